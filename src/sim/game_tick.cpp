#include "sim/game_tick.h"

#include "sim/attacks.h"
#include "sim/economy.h"
#include "sim/enemies.h"
#include "sim/souls.h"
#include "sim/stage_pacing.h"
#include "sim/tower_panel.h"
#include "sim/towers.h"
#include "state/game.h"

#include <cstring>

namespace {

constexpr int kGlowCycle = 325;
constexpr int kSoulCount = 20;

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

void runStageController() {
    if (g_game.lost) afterLossController();
    else if (g_game.cleared) afterClearController();
    else if (!g_game.waveStarted) preWaveController();
    else inWaveController();
}

// Enemies standing at a stair get the rectangle above the stair redrawn over them.
void collectStairOverlays() {
    StairOverlayList& overlays = g_game.stairOverlays;
    overlays.count = 0;
    const DepthList& ground = g_game.groundList;
    for (int s = 0; s < g_game.stairCount && s < kStairs; s++) {
        int col = g_game.stairs[s].lowerCol;
        int row = g_game.stairs[s].lowerRow;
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

void addDepthEntry(int layer, int key, int kind, int index) {
    DepthList& list = layer == 0 ? g_game.groundList : g_game.upperList;
    if (list.count >= kDepthCapacity) return;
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

void gameTick() {
    // clocks: the wave clock only runs once the first tower stands
    g_game.frameCount += 1;
    if (g_game.waveStarted) g_game.waveFrame += 1;
    g_game.framesSinceRewind += 1;

    // lamp glow
    updateLampGlow();

    // P interest while the wave runs (also after a loss, never after a clear)
    if (g_game.waveStarted && !g_game.cleared)
        g_game.p = g_game.p + (g_game.soulsAtLamp + 1) * g_game.p * g_game.pRate;

    // the depth lists are rebuilt every tick
    g_game.groundList.count = 0;
    g_game.upperList.count = 0;

    // exactly one stage controller
    runStageController();

    // the tower panel, then the units
    updateTowerPanel();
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
        if (g_game.lampMarks[k].present)
            addDepthEntry(g_game.lampMarks[k].layer, (g_game.lamps[k].row + 1) * 32, DEPTH_LAMP, k);

    // loss before clear: both in one tick is a loss
    if (g_game.soulsLost == kSoulCount && !g_game.lost) {
        g_game.lost = 1;
        g_game.buildAllowed = 0;
    }
    if (g_game.nextSpawn == g_game.enemyListB.enemyAmt && g_game.aliveEnemies == 0 && !g_game.lost &&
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
    if (g_game.nextWave < g_game.waveCount && g_game.nextWave < kWaves &&
        g_game.waveStarts[g_game.nextWave] == g_game.waveFrame)
        g_game.nextWave += 1;
}
