// full_load_stage.h — the busiest stage the simulation meets, shared by the tick's benchmark and the
// test that holds its results: 255 enemies walking among 192 firing towers, every shot slot in use,
// the random numbers seeded.
#pragma once

#include "control/stage_setup.h"
#include "platform/kit.h"
#include "platform/steady_math.h"
#include "sim/game_tick.h"
#include "sim/tower_kinds.h"
#include "stage/map_grid.h"
#include "stage/roster.h"
#include "state/game.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace full_load {

constexpr int kCols = 48, kRows = 30;
constexpr uint32_t kSeed = 20240611u;

// A 48 x 30 field with six rows of 32 tower floors, a lamp in the north-east and a road from the
// west edge to the east edge.
inline std::string benchMapText() {
    std::vector<std::vector<int>> blocks(11, std::vector<int>(kCols * kRows, 0));
    for (int p = 0; p < 5; p++) std::fill(blocks[p].begin(), blocks[p].end(), 255);
    for (int b = 7; b < 11; b++) std::fill(blocks[b].begin(), blocks[b].end(), -1);
    for (int r = 0; r < kRows; r++)
        for (int c = 0; c < kCols; c++) {
            bool border = r == 0 || r == kRows - 1 || ((c == 0 || c == kCols - 1) && r != 14);
            blocks[5][r * kCols + c] = border ? 1 : 0;
            blocks[6][r * kCols + c] = 1;
            if (r % 4 == 0 && r >= 4 && r <= 24 && c >= 8 && c < 40) blocks[2][r * kCols + c] = 29;
        }
    blocks[2][2 * kCols + 44] = 19;                       // lamp
    blocks[7][14 * kCols + 0] = 0;                        // spawn
    blocks[8][14 * kCols + 42] = 0;                       // goal
    blocks[9][14 * kCols + 47] = 0;                       // exit
    blocks[10][14 * kCols + 42] = 0;                      // lamp access
    const int order[11] = {0, 1, 2, 5, 3, 6, 4, 7, 8, 9, 10};
    std::string text = std::to_string(kCols) + "," + std::to_string(kRows) + ",0,32\n";
    for (int i = 0; i < 11; i++) {
        if (i) text += "-\n";
        for (int r = 0; r < kRows; r++) {
            for (int c = 0; c < kCols; c++) {
                if (c) text += ",";
                text += std::to_string(blocks[order[i]][r * kCols + c]);
            }
            text += "\n";
        }
    }
    return text;
}

inline std::string rosterText(int groups, int perGroup, int hitPoints, int interval, int gap) {
    std::string text = "header\n";
    for (int g = 0; g < groups; g++) {
        char line[256];
        std::snprintf(line, sizeof line, "1,%d,0,%d,\"pell\",\"pell\",%d,%d,0,1.0,8,1,15,%d,0,0,0\n", 1 + g * gap,
                      g + 1, perGroup, hitPoints, interval);
        text += line;
    }
    return text + "0\n";
}

inline void loadBenchStage(const std::string& roster) {
    freeStageBuffers();
    std::memset(&g_game, 0, sizeof g_game);
    std::memset(&g_stage, 0, sizeof g_stage);
    g_game.stage = 12;
    g_game.map = createMapGrid();
    std::string map = benchMapText();
    DataError error{};
    if (loadMapText(*g_game.map, map.data(), map.size(), "bench_map.csv", &error) ||
        readMarkersText(*g_game.map, map.data(), map.size(), g_stage.spawnPoints, g_stage.goalPoints, g_stage.exitPoints,
                        g_stage.lampAccess, &error)) {
        std::fprintf(stderr, "bench map rejected: %d: %s\n", error.line, error.what);
        std::abort();
    }
    buildLinks(g_game.map);
    createCellInfo(g_game.map->cellCount);
    RosterReport report{};
    if (readRosterText(g_stage, roster.data(), roster.size(), &report, &error)) {
        std::fprintf(stderr, "bench roster rejected: %d: %s\n", error.line, error.what);
        std::abort();
    }
    prepareStageData(12, 0);
    g_game.sortBuffer = createSortBuffer(g_game.map->sortScale, g_game.map->rows);
    g_game.cursorMode = CURSOR_MAP;
    g_game.soulsAtLamp = 20;
}

// Every tower floor gets an idle tower, the kinds taking turns.
inline void standTowers(int count) {
    int i = 0;
    for (int r = 4; r <= 24 && i < count; r += 4)
        for (int c = 8; c < 40 && i < count; c++, i++) {
            Tower& t = g_game.tower[i];
            const TowerKindRow& k = kTowerKindTable[i % kTowerKinds];
            t = Tower{};
            t.active = 1;
            t.kind = i % kTowerKinds;
            t.range = k.range[0], t.damage = k.damage[0], t.size = k.size[0], t.speed = k.speed[0];
            t.interval = k.interval[0];
            t.state = TOWER_IDLE;
            t.target = -1;
            t.col = c, t.row = r;
            t.x = 32.0 * c + 16, t.y = 32.0 * r + 16;
            t.cell = cellIndex(*g_game.map, c, 0, r);
            g_game.cellInfo[t.cell].occupied = 1;
            g_game.cellInfo[t.cell].tower = i;
            g_game.towerCount++;
        }
}

// Fills the free shot slots as towers would: mostly straight shots and fire flying out from the
// towers, one slot in eight a beam across the road.
inline void fillShots() {
    int k = 0;
    for (Bullet& b : g_game.bullet) {
        k++;
        if (b.active) continue;
        const Tower& t = g_game.tower[k % kTowers];
        b = Bullet{};
        b.active = 1;
        b.kind = k % 8 == 5 ? FENNO : (k % 2 ? QUENDO : TOVRA);
        b.damage = 1;
        b.size = b.kind == FENNO ? 3600 : 3;
        b.range = 4000;
        b.speed = 1;
        b.lifetime = 1000;
        b.frames = 3;
        b.angle = 0.37 * k;
        b.originX = b.x = t.x + 20 * steadyCos(b.angle);
        b.originY = b.y = t.y + 20 * steadySin(b.angle);
        if (b.kind == FENNO)
            b.quad[0] = {600, 440}, b.quad[1] = {1400, 440}, b.quad[2] = {1400, 472}, b.quad[3] = {600, 472};
        g_game.bulletCount++;
    }
}

// The full load: the seeded stage with every enemy out, 120 ticks of towers at work, then every
// shot slot filled.
inline void startFullLoad() {
    seedRandom(kSeed);
    loadBenchStage(rosterText(1, 255, 2000000000, 2, 0));
    standTowers(kTowers);
    g_game.waveStarted = 1;
    while (g_game.nextSpawn < g_stage.enemyListB.enemyAmt) gameTick({});
    for (int t = 0; t < 120; t++) gameTick({});
    fillShots();
}

} // namespace full_load
