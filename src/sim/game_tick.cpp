#include "sim/game_tick.h"

#include "sim/attacks.h"
#include "sim/economy.h"
#include "sim/enemies.h"
#include "sim/souls.h"
#include "sim/stage_pacing.h"
#include "sim/tower_panel.h"
#include "sim/towers.h"
#include "stage/map_grid.h"
#include "state/game.h"
#include "state/stage_data.h"

#include <cstring>

namespace {

constexpr int kGlowCycle = 325;

void updateLampGlow() {
    for (Lamp& lamp : g_game.lamps) {
        if (!lamp.present) continue;
        lamp.glowCounter += 1;
        if (lamp.glowCounter >= kGlowCycle) {
            lamp.glowCounter = 0;
            lamp.glow = 0;
        } else if (lamp.glowCounter < 100) {
            lamp.glow = 0;
        } else if (lamp.glowCounter < 250) {
            lamp.glow += 1.0;
        } else {
            lamp.glow -= 2.0;
        }
    }
}

// 0 none, 1 a tower floor on the ground, 2 one on the upper floor (the upper one wins).
int floorUnderCursor() {
    const MapGrid* map = g_game.map;
    if (!map || !g_game.cellInfo) return 0;
    int col = g_game.cursorCol, row = g_game.cursorRow;
    // the scroll clamp keeps the centre on the map; a map smaller than its limits has no floor outside
    if (col < 0 || col >= map->cols || row < 0 || row >= map->rows) return 0;
    int floor = 0;
    if (g_game.cellInfo[(0 * map->rows + row) * map->cols + col].placeable == 1) floor = 1;
    if (g_game.cellInfo[(1 * map->rows + row) * map->cols + col].placeable == 1) floor = 2;
    return floor;
}

// In play the map moves under the fixed centre marker by the command's travel, held inside the
// stage's scroll limits (the minimum wins when they overlap), and the cell under the marker follows.
void moveView(const TickCommand& cmd) {
    Game& g = g_game;
    g.scrollX += cmd.scrollX;
    g.scrollY += cmd.scrollY;
    const StageData& s = g_stage;
    if (g.scrollX > s.scrollMaxX) g.scrollX = s.scrollMaxX;
    if (g.scrollY > s.scrollMaxY) g.scrollY = s.scrollMaxY;
    if (g.scrollX < s.scrollMinX) g.scrollX = s.scrollMinX;
    if (g.scrollY < s.scrollMinY) g.scrollY = s.scrollMinY;
    g.cursorMapX = cmd.centreX - g.scrollX;
    g.cursorMapY = cmd.centreY - g.scrollY;
    g.cursorCol = g.cursorMapX / kCellPixels;
    g.cursorRow = g.cursorMapY / kCellPixels;
    g.cursorFloor = floorUnderCursor();
}

void runStageController(const TickCommand& cmd) {
    if (g_game.lost) afterLossController(cmd);
    else if (g_game.cleared) afterClearController(cmd);
    else if (!g_game.waveStarted) preWaveController(cmd);
    else inWaveController();
}

// Enemies standing at a stair get the rectangle above the stair redrawn over them.
void collectStairOverlays() {
    StairOverlayList& overlays = g_game.stairOverlays;
    overlays.count = 0;
    const DepthList& ground = g_game.groundList;
    for (int s = 0; s < g_stage.stairCount && s < kStairs; s++) {
        int col = g_stage.stairs[s].lowerCol;
        int row = g_stage.stairs[s].lowerRow;
        for (int n = 0; n < ground.count; n++) {
            int entry = ground.order[n];
            if (ground.kind[entry] != DEPTH_ENEMY) continue;
            const Enemy& e = g_game.enemy[ground.index[entry]];
            if (e.x < 32.0 * col || e.x > 32.0 * col + 32) continue;
            if (e.y < 32.0 * row - 16 || e.y > 32.0 * row + 48) continue;
            if (overlays.count >= kDepthCapacity) return;
            int k = overlays.count++;
            overlays.flag[k] = 0;
            overlays.enemy[k] = ground.index[entry];
            overlays.rect[k] = {32 * col - 32, 32 * (row - 2), 32 * (col + 2), 32 * row};
        }
    }
}

} // namespace

static_assert(kEnemies + kTowers + kLamps <= kDepthCapacity, "a depth list holds every unit of a layer");

void addDepthEntry(int layer, int key, int kind, int index) {
    DepthList& list = layer == 0 ? g_game.groundList : g_game.upperList;
    if (list.count >= kDepthCapacity) return; // a step run without the tick (a test) does not empty the lists
    // A unit above the map's top or below its sort range would count outside the buffer.
    if (key < 0) key = 0;
    if (g_game.sortBuffer && key > g_game.sortBuffer->keyCount - 1) key = g_game.sortBuffer->keyCount - 1;
    int n = list.count++;
    list.key[n] = key;
    list.kind[n] = kind;
    list.index[n] = index;
    list.order[n] = n;
}

void depthSort(DepthList& list) {
    SortBuffer* buffer = g_game.sortBuffer;
    if (!buffer || buffer->keyCount <= 0) return;
    int n = buffer->keyCount;
    int* counters = buffer->counters;
    std::memset(counters, 0, sizeof(int) * (n + 1));
    for (int i = 0; i < list.count; i++) counters[list.key[i] + 1] += 1;
    for (int c = 1; c < n; c++) counters[c] += counters[c - 1];
    for (int i = 0; i < list.count; i++) {
        list.order[counters[list.key[i]]] = i;
        counters[list.key[i]] += 1;
    }
}

void gameTick(const TickCommand& cmd) {
    g_game.tickEvents = 0; // this tick's only

    // the view, in play only (the panel holds it still)
    if (g_game.cursorMode == CURSOR_MAP) moveView(cmd);

    // clocks: the wave clock only runs once the first tower stands
    g_game.frameCount += 1;
    if (g_game.waveStarted) g_game.waveFrame += 1;
    g_game.framesSinceRewind += 1;

    // lamp glow
    updateLampGlow();

    // P interest while the wave runs (also after a loss, never after a clear)
    if (g_game.waveStarted && !g_game.cleared)
        g_game.p = g_game.p + (g_game.soulsAtLamp + 1) * g_game.p * g_stage.pRate;

    // the depth lists are rebuilt every tick
    g_game.groundList.count = 0;
    g_game.upperList.count = 0;

    // exactly one stage controller
    runStageController(cmd);

    // the tower panel, then the units
    updateTowerPanel(cmd);
    updateTowers();
    updateBullets();
    updateEnemies();
    updateSouls();
    updatePickups();
    updateEffects();

    // P counter flash
    if (g_game.pBumpOn) {
        if (g_game.pBumpTimer >= 8) g_game.pBumpOn = 0;
        g_game.pBumpTimer += 1;
    }

    // lamps into the depth lists, keyed on the bottom edge of the lamp's cell
    for (int k = 0; k < kLamps; k++)
        if (g_stage.lampMarks[k].present)
            addDepthEntry(g_stage.lampMarks[k].layer, (g_game.lamps[k].row + 1) * 32, DEPTH_LAMP, k);

    // loss before clear: both in one tick is a loss
    if (g_game.soulsLost == kSouls && !g_game.lost) {
        g_game.lost = 1;
        g_game.buildAllowed = 0;
    }
    if (g_game.nextSpawn == g_stage.enemyListB.enemyAmt && g_game.aliveEnemies == 0 && !g_game.lost &&
        !g_game.cleared) {
        g_game.cleared = 1;
        g_game.buildAllowed = 0;
    }

    // depth sort
    depthSort(g_game.groundList);
    depthSort(g_game.upperList);

    // stair overlays
    collectStairOverlays();

    // wave progress, one wave per tick; past the last wave the counter stays
    if (g_game.nextWave < g_stage.waveCount && g_game.nextWave < kWaves &&
        g_stage.waveStarts[g_game.nextWave] == g_game.waveFrame)
        g_game.nextWave += 1;
}
