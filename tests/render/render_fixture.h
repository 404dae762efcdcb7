// render_fixture.h — the headless kit with an empty stage record and solid-colour fixture pictures
// written to a temporary folder, so a test can tell which picture covers which pixel.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/kit_fixture.h"
#include "render/draw_game.h"
#include "stage/map_grid.h"
#include "state/game.h"
#include "state/stage_data.h"

inline uint32_t rgb(int r, int g, int b) { return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b); }
inline uint32_t colourAt(int x, int y) { return backPixel(x, y) & 0xFFFFFFu; }
inline const uint32_t* framePixelsOf() {
    int w = 0, h = 0, pitch = 0;
    return imagePixels(-2, &w, &h, &pitch); // 800 x 600, pitch 800
}

// A w x h picture of one colour (no alpha channel).
inline int solid(int w, int h, uint32_t colour) {
    return imageFrom(std::vector<uint32_t>(size_t(w) * h, 0xFF000000u | colour), w, h, false);
}

// The bounding box of the pixels of one colour inside a search window; false when none.
inline bool boxOf(uint32_t colour, int x1, int y1, int x2, int y2, int box[4]) {
    box[0] = box[1] = 1 << 30;
    box[2] = box[3] = -(1 << 30);
    for (int y = std::max(0, y1); y < std::min(600, y2); y++)
        for (int x = std::max(0, x1); x < std::min(800, x2); x++)
            if (colourAt(x, y) == colour) {
                box[0] = std::min(box[0], x);
                box[1] = std::min(box[1], y);
                box[2] = std::max(box[2], x + 1);
                box[3] = std::max(box[3], y + 1);
            }
    return box[0] < box[2];
}

struct Box {
    int x1, y1, x2, y2;
};

// The whole frame's bounding box of one colour; all zero when absent.
inline Box boxOfColour(uint32_t colour) {
    int b[4];
    if (!boxOf(colour, 0, 0, 800, 600, b)) return {0, 0, 0, 0};
    return {b[0], b[1], b[2], b[3]};
}

inline uint32_t div255(uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

class RenderTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        std::memset(static_cast<void*>(&g_game), 0, sizeof g_game);
        std::memset(static_cast<void*>(&g_stage), 0, sizeof g_stage);
        setDrawTarget(kBackBuffer);
        clearScreen();
    }
    void TearDown() override {
        if (g_game.map) destroyMapGrid(g_game.map);
        g_game.map = nullptr;
        KitTest::TearDown();
    }
    // A map of cols x rows with every tile empty.
    MapGrid* makeMap(int cols, int rows) {
        MapGrid* m = createMapGrid();
        m->cols = cols;
        m->rows = rows;
        m->cellCount = 2 * cols * rows;
        m->tiles.assign(size_t(5) * cols * rows, kTileNothing);
        g_game.map = m;
        return m;
    }
    void setTile(int plane, int col, int row, int chip) {
        MapGrid* m = g_game.map;
        m->tiles[(size_t(plane) * m->rows + row) * m->cols + col] = chip;
    }
};
