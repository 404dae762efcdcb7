/*
 * Turns a map drawn as characters into the comma-separated text of a map file, then loads such a
 * text through the game's own readers. mapText fills eleven blocks of rows * cols numbers and
 * writes them in file order; loadText hands a text to the loader, the marker reader, buildLinks
 * and findStairs, in that order, and collects the results in a TestMap. loadPicture joins the two,
 * so a picture goes through the same parsing as a file.
 */
#include "map/map_fixture.h"

#include <gtest/gtest.h>

#include <map>

static int kindOf(char c) {
    switch (c) {
    case '#': return 1;
    case '^': return 32;
    case '<': return 33;
    case 'v': return 34;
    case '>': return 35;
    case '=': return 36;
    // 'S' lands here with '.', so a stair cell is open ground and its stair is only the tile code.
    default: return 0;
    }
}

std::string mapText(const MapPicture& picture) {
    int rows = int(picture.ground.size());
    int cols = rows ? int(picture.ground[0].size()) : 0;
    // plane (0-4), kinds (5, 6 for layers 0, 1), marks (7-10)
    std::vector<std::vector<int>> blocks(11, std::vector<int>(size_t(rows * cols), 0));
    // -1 marks nothing, while 0 would be a real mark: point 0 on layer 0.
    for (int b = 7; b < 11; b++) std::fill(blocks[size_t(b)].begin(), blocks[size_t(b)].end(), -1);
    for (int p = 0; p < 5; p++) std::fill(blocks[size_t(p)].begin(), blocks[size_t(p)].end(), 255);
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            char g = picture.ground[size_t(r)][size_t(c)];
            blocks[5][size_t(r * cols + c)] = kindOf(g);
            if (g == 'S') blocks[2][size_t(r * cols + c)] = 118;
            blocks[6][size_t(r * cols + c)] =
                picture.upper.empty() ? 1 : kindOf(picture.upper[size_t(r)][size_t(c)]);
        }
    }
    // Written after the ground, so an extra tile on plane 2 replaces the 118 of an 'S' in the same
    // cell.
    for (const auto& t : picture.tiles) blocks[size_t(t.plane)][size_t(t.row * cols + t.col)] = t.code;
    for (const auto& m : picture.marks) blocks[size_t(7 + m.block)][size_t(m.row * cols + m.col)] = m.value;
    // File order: planes 0, 1, 2, kinds 0, plane 3, kinds 1, plane 4, then the marker blocks.
    const int order[11] = {0, 1, 2, 5, 3, 6, 4, 7, 8, 9, 10};
    std::string text = std::to_string(cols) + "," + std::to_string(rows) + ",0," + std::to_string(picture.sortScale) + "\n";
    for (int i = 0; i < 11; i++) {
        if (i > 0) text += "separator\n";
        for (int r = 0; r < rows; r++) {
            for (int c = 0; c < cols; c++) {
                if (c) text += ",";
                text += std::to_string(blocks[size_t(order[i])][size_t(r * cols + c)]);
            }
            text += "\n";
        }
    }
    return text;
}

TestMap loadText(const std::string& text) {
    TestMap map;
    map.game.reset(new Game{});
    map.stage.reset(new StageData{});
    map.grid = createMapGrid();
    DataError error{};
    StageData& g = *map.stage;
    // The markers are read only once the map itself is accepted.
    if (loadMapText(*map.grid, text.data(), text.size(), "test.csv", &error) ||
        readMarkersText(*map.grid, text.data(), text.size(), g.spawnPoints, g.goalPoints, g.exitPoints, g.lampAccess,
                        &error)) {
        ADD_FAILURE() << "map rejected at line " << error.line << ": " << error.what;
        return map;
    }
    buildLinks(map.grid);
    findStairs(*map.grid, g);
    return map;
}

TestMap loadPicture(const MapPicture& picture) {
    return loadText(mapText(picture));
}
