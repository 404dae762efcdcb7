// draw_game.cpp — one frame of the game scene: the tile planes with the units between them, the
// flying things, the darkness, then the head-up display and the screens over it.
#include "render/draw_game.h"

#include "platform/kit.h"
#include "stage/map_grid.h"
#include "state/game.h"
#include "state/stage_data.h"
#include "state/invariant.h"

namespace {

void drawDepthList(const DepthList& list) {
    for (int j = 0; j < list.count && j < kDepthCapacity; j++) {
        int e = list.order[j];
        LW_INVARIANT(e >= 0 && e < list.count); // the order is a permutation of the entries
        drawDepthEntry(list.kind[e], list.index[e]);
    }
}

// Enemies at the foot of a stair again, clipped to the stair's box, over the upper floor.
void drawStairOverlays() {
    const Game& g = g_game;
    const StairOverlayList& list = g.stairOverlays;
    for (int j = 0; j < list.count && j < kDepthCapacity; j++) {
        const OverlayRect& r = list.rect[j];
        // The rectangles are kept in map pixels, so the scroll is added here just as it is for the
        // tiles. The clip is set for one entry and then lifted, so that it cannot cut the next
        // draw. The flag is passed on as the entry's kind.
        setDrawArea(r.x1 + g.scrollX, r.y1 + g.scrollY, r.x2 + g.scrollX, r.y2 + g.scrollY);
        drawDepthEntry(list.flag[j], list.enemy[j]);
        resetDrawArea();
    }
}

// The cells colFirst..colLast-1 by rowFirst..rowLast-1 of one plane, the map's origin at (originX, originY).
void drawTileWindow(int plane, int originX, int originY, int colFirst, int colLast, int rowFirst, int rowLast) {
    const Game& g = g_game;
    const MapGrid* map = g.map;
    if (!map) return;
    LW_INVARIANT(plane >= 0 && plane < kTilePlanes);
    rowFirst = rowFirst < 0 ? 0 : rowFirst;
    colFirst = colFirst < 0 ? 0 : colFirst;
    rowLast = rowLast > map->rows ? map->rows : rowLast;
    colLast = colLast > map->cols ? map->cols : colLast;
    const int* tiles = map->tiles.data() + size_t(plane) * map->rows * map->cols;
    LW_INVARIANT(map->tiles.size() >= size_t(plane + 1) * map->rows * map->cols);
    for (int row = rowFirst; row < rowLast; row++) {
        const int* line = tiles + size_t(row) * map->cols;
        int y = row * kCellPixels + originY;
        for (int col = colFirst; col < colLast; col++) {
            int chip = line[col];
            if (chip == kTileNothing || chip < 0 || chip >= kTileCodes) continue;
            int x = col * kCellPixels + originX;
            if (plane == 4 && chip == kTileHalfTransparent) {
                setBlendMode(BLEND_ALPHA, 128);
                drawImage(x, y, g_stage.mapChip[31], 1);
                setBlendMode(BLEND_NONE, 0);
            } else {
                drawImage(x, y, g_stage.mapChip[chip], 1);
            }
        }
    }
}

} // namespace

void drawTilePlane(int plane) {
    const Game& g = g_game;
    drawTileWindow(plane, g.scrollX, g.scrollY, g.visibleColFirst, g.visibleColLast, g.visibleRowFirst, g.visibleRowLast);
}

void drawWholeMap() {
    const Game& g = g_game;
    if (!g.map) return;
    // the map's last column and row are the border the camera never reaches
    int cols = g.map->cols - 1, rows = g.map->rows - 1;
    for (int plane = 0; plane < kTilePlanes; plane++) {
        drawTileWindow(plane, 0, 0, 0, cols, 0, rows);
        if (plane == 2 || plane == 3) {
            // after the planes of its floor, each lamp stands on its cell and rises one cell above it
            for (int i = 0; i < kLamps; i++) {
                const LampMark& m = g_stage.lampMarks[i];
                if (m.present != 0 && m.layer == plane - 2)
                    drawImage(m.col * kCellPixels, m.row * kCellPixels - kCellPixels, g_stage.lampImg, 1);
            }
        }
    }
}

void drawLampGlows(int layer) {
    const Game& g = g_game;
    for (int i = 0; i < kLamps; i++) {
        const Lamp& lamp = g.lamps[i];
        if (lamp.present == 0 || lamp.layer != layer) continue;
        setBlendMode(BLEND_ADDITIVE, int(lamp.glow));
        drawImage(lamp.col * kCellPixels + g.scrollX + 2, lamp.row * kCellPixels + g.scrollY + 2, g_stage.pentagramImg, 1);
        setBlendMode(BLEND_NONE, 0);
    }
}

void drawDepthEntry(int kind, int index) {
    const Game& g = g_game;
    switch (kind) {
        case DEPTH_ENEMY: drawEnemy(index); break;
        case DEPTH_TOWER: drawTower(index); break;
        case DEPTH_LAMP:
            LW_INVARIANT(index >= 0 && index < kLamps);
            if (g_stage.lampMarks[index].present == 0) return;
            // the lamp stands on its cell and rises one cell above it
            drawImage(g_stage.lampMarks[index].col * kCellPixels + g.scrollX,
                      g_stage.lampMarks[index].row * kCellPixels + g.scrollY - kCellPixels, g_stage.lampImg, 1);
            break;
        default: break;
    }
}

void drawMapArrows() {
    const Game& g = g_game;
    for (const RouteMarker& m : g_stage.mapArrows) {
        if (m.present != 1) continue;
        LW_INVARIANT(m.kind >= 0 && m.kind <= 7); // the stage table's marker kinds
        drawImageRotated(m.x + g.scrollX, m.y + g.scrollY, 1.0, m.angle, g_stage.arrowImg[m.kind], 1, 0);
    }
}

void drawGameScene() {
    const Game& g = g_game;
    // The kit collects the draws and makes them on its threads, band by band, with the same result.
    beginDrawBatch();
    drawGroundPlanes();
    drawLampGlows(0);
    drawDepthList(g.groundList);
    setBlendMode(BLEND_ADDITIVE, 255); // souls glow
    drawSouls(1);
    setBlendMode(BLEND_NONE, 0);
    drawTilePlane(3);
    drawLampGlows(1);
    drawDepthList(g.upperList);
    drawStairOverlays();
    setBlendMode(BLEND_ADDITIVE, 255);
    drawSouls(2);
    setBlendMode(BLEND_NONE, 0);
    drawTilePlane(4);
    if (g.waveStarted == 0) drawMapArrows();
    drawBullets();
    drawPickups();
    drawHitEffects();
    if (g.darknessOn == 1) drawDarknessOverlay();
    drawCentreMarker();
    drawStageMessage();
    if (g.panelVisible == 1) drawTowerPanel();
    drawResourceFrame();
    drawProgressMeter();
    drawSoulGauge();
    if (g.pauseMenuShown == 1) drawPauseMenu();
    if (g.settingsShown == 1) drawSettingsScreen();
    endDrawBatch();
}
