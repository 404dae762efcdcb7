// The game scene's drawing at its busiest, on a map the size of the largest stage, drawn by the
// headless kit with pictures of the game's sizes:
//   BusyFrame    every tower floor in view built (192 towers of mixed kinds and levels), the darkness
//                overlay on, 255 enemies, 512 shots, the tower panel open; goal below 0.25 of a frame.
//   ExtremeLights 192 towers of the longest range (336) in view with the darkness overlay on; must
//                stay below one frame.
// "frame_budget_fraction" is the wall-clock time of a frame's drawing over 16.7 ms (what the player
// feels); "cpu_ms" is the processor time of every thread of the process per frame; "threads" is how
// many threads drew (the kit's drawing threads, the caller included). The argument is the thread
// count asked for, 0 for the kit's default.
// LANTERNWARD_PLANE_CACHE=0 draws the ground planes chip by chip every frame instead of copying the
// picture kept of them, to compare.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/kit.h"
#include "render/draw_game.h"
#include "stage/map_grid.h"
#include "state/game.h"
#include "state/stage_data.h"

namespace {

constexpr int kCols = 95, kRows = 60; // the largest stage's map

int picture(int w, int h, int r, int g, int b, bool alphaHoles) {
    int img = makeScreen(w, h, 1);
    setDrawTarget(img);
    setBlendMode(0, 0);
    if (alphaHoles) drawCircle(w / 2, h / 2, std::min(w, h) / 2 - 1, makeColor(r, g, b), 1);
    else drawBox(0, 0, w, h, makeColor(r, g, b), 1);
    setDrawTarget(-2);
    return img;
}

void strip(int* cells, int n, int w, int h, bool holes) {
    for (int i = 0; i < n; i++) cells[i] = picture(w, h, 40 + i * 7 % 200, 90, 160 - i % 100, holes);
}

// The light: white at its edge, darker towards the middle, opaque like the game's.
int lightPicture() {
    int img = makeScreen(256, 256, 0);
    setDrawTarget(img);
    drawBox(0, 0, 256, 256, makeColor(255, 255, 255), 1);
    for (int r = 127; r > 0; r -= 4) {
        int v = 150 + r * 100 / 127;
        drawCircle(128, 128, r, makeColor(v, v, v), 1);
    }
    setDrawTarget(-2);
    return img;
}

void loadPictures() {
    strip(g_stage.mapChip, 128, 32, 32, false);
    for (int c = 64; c < 128; c++) g_stage.mapChip[c] = picture(32, 32, 90, 120, 60, true);
    g_stage.lampImg = picture(32, 64, 200, 200, 120, true);
    g_stage.pentagramImg = picture(28, 28, 120, 60, 200, true);
    for (int k = 0; k < kTowerKinds; k++) strip(g_stage.towerImg[k], 8, k == 7 ? 48 : 32, k == 0 || k == 7 ? 56 : 48, true);
    for (int c = 0; c < 12; c++) strip(g_stage.enemyImg[c], 32, 24, 24, true);
    strip(g_stage.soulImg, 16, 16, 16, true);
    strip(g_stage.missileImg, 4, 16, 16, true);
    strip(g_stage.pyra00Img, 9, 16, 16, true);
    strip(g_stage.pyra01Img, 9, 16, 16, true);
    strip(g_stage.pyra02Img, 9, 16, 16, true);
    g_stage.talismanImg = picture(16, 16, 200, 200, 200, true);
    g_stage.bulletDollImg = picture(24, 24, 200, 100, 200, true);
    g_stage.stillclockImg = picture(64, 64, 100, 100, 250, true);
    for (int r = 0; r < 5; r++) strip(g_stage.fennoLaserCell[r], 4, 32, 32, false);
    strip(g_stage.gaddoMissileImg, 4, 48, 48, true);
    strip(g_stage.zirelBrandImg, 4, 128, 32, true);
    strip(g_stage.enemyDisappearImg, 16, 54, 54, true);
    g_stage.shadowCharaSmallImg = picture(16, 8, 20, 20, 20, true);
    g_stage.shadowCharaBigImg = picture(34, 12, 20, 20, 20, true);
    g_stage.shieldImg = picture(32, 32, 100, 200, 255, true);
    g_stage.towerFloorGreenImg = picture(32, 32, 0, 120, 0, false);
    g_stage.towerFloorYellowImg = picture(32, 32, 120, 120, 0, false);
    g_stage.towerFloorRedImg = picture(32, 32, 120, 0, 0, false);
    g_stage.dotCollectPImg = picture(12, 12, 250, 220, 60, true);
    g_stage.shadowLampImg = lightPicture();
    g_stage.darknessCanvas = makeScreen(800, 600, 0);
    strip(g_stage.font00, 10, 11, 17, false);
    strip(g_stage.font01, 10, 7, 10, false);
    strip(g_stage.towerCostFont, 10, 14, 17, false);
    g_stage.resourceFrameImg = picture(150, 40, 60, 40, 20, false);
    g_stage.progressMeterFrame = picture(450, 40, 60, 40, 20, true);
    g_stage.gaugeBaseImg = picture(160, 24, 60, 40, 20, false);
    strip(g_stage.gaugeGreenImg, 20, 5, 15, false);
    g_stage.towerSelectFrameImg = picture(196, 420, 30, 30, 60, false);
    for (int k = 0; k < kTowerKinds; k++) {
        strip(g_stage.towerSelectImg[k], 2, 190, 33, false);
        strip(g_stage.towerPerformanceImg[k], 3, 190, 100, false);
    }
    strip(g_stage.towerSelectBackImg, 2, 190, 33, false);
    g_stage.towerSelectCursorImg = picture(16, 16, 255, 255, 255, true);
    g_stage.towerRangeGreenImg = picture(64, 64, 0, 255, 0, true);
    for (int c = 0; c < kEnemyKinds; c++) g_stage.progressFaceImg[c] = picture(16, 16, 200, 100, 100, true);
}

void buildMap() {
    MapGrid* m = createMapGrid();
    m->cols = kCols;
    m->rows = kRows;
    m->cellCount = 2 * kCols * kRows;
    m->tiles.assign(size_t(5) * kCols * kRows, kTileNothing);
    for (int p = 0; p < 5; p++)
        for (int r = 0; r < kRows; r++)
            for (int c = 0; c < kCols; c++) {
                int v = (r * 31 + c * 17 + p * 7) % 100;
                int chip = p == 0 ? (r + c) % 64 : v < 50 - 10 * p ? 64 + v % 60 : kTileNothing;
                m->tiles[(size_t(p) * kRows + r) * kCols + c] = chip;
            }
    g_game.map = m;
}

// The camera in the middle of the map with every cell of the view in the window.
void placeCamera() {
    Game& g = g_game;
    g.scrollX = -1200 - 13;
    g.scrollY = -800 - 7;
    g.visibleColFirst = 1213 / 32;
    g.visibleRowFirst = 807 / 32;
    g.visibleColLast = g.visibleColFirst + 26;
    g.visibleRowLast = g.visibleRowFirst + 20;
}

// 192 towers on every other cell of the view (16 x 12); kind and level mixed, or all of range 336.
void placeTowers(bool longest) {
    Game& g = g_game;
    constexpr int kRanges[kTowerKinds][3] = {{144, 160, 176}, {112, 128, 144}, {144, 160, 176}, {112, 144, 176},
                                             {240, 248, 256}, {240, 248, 256}, {336, 336, 336}, {128, 128, 128}};
    int n = 0;
    for (int r = 0; r < 12; r++)
        for (int c = 0; c < 16; c++, n++) {
            Tower& t = g.tower[n];
            t = Tower{};
            t.active = 1;
            t.kind = longest ? GADDO : n % kTowerKinds;
            t.level = n % 3;
            t.range = kRanges[t.kind][t.level];
            t.state = n % 11 == 0 ? TOWER_UPGRADING : TOWER_IDLE;
            t.stateFrames = (n * 37) % 800;
            t.col = g.visibleColFirst + 1 + c * 3 / 2;
            t.row = g.visibleRowFirst + 1 + r * 3 / 2;
            t.x = t.col * 32 + 16;
            t.y = t.row * 32 + 16;
            t.facing = n % 8;
            DepthList& list = g.groundList;
            list.key[list.count] = int(t.y);
            list.kind[list.count] = DEPTH_TOWER;
            list.index[list.count] = n;
            list.order[list.count] = list.count;
            list.count++;
        }
}

void placeEnemiesAndShots() {
    Game& g = g_game;
    for (int i = 0; i < 255; i++) {
        Enemy& e = g.enemy[i];
        e.active = 1;
        e.drawType = i % 12;
        e.facing = i % 8;
        e.animFrame = i % 40;
        e.x = 1230 + (i * 37) % 780;
        e.y = 820 + (i * 53) % 580;
        e.maxHitPoints = 100;
        e.hitPoints = 1 + i % 100;
        e.shield = i % 5 == 0 ? 3 : 0;
        e.maxShield = 5;
        e.hitFlash = i % 7 == 0;
        DepthList& list = g.groundList;
        list.kind[list.count] = DEPTH_ENEMY;
        list.index[list.count] = i;
        list.order[list.count] = list.count;
        list.count++;
    }
    for (int b = 0; b < kBullets; b++) {
        Bullet& s = g.bullet[b];
        s.active = 1;
        s.kind = b % 8;
        s.level = b % 3;
        s.size = 12;
        s.alpha = 200;
        s.x = 1220 + (b * 29) % 790;
        s.y = 810 + (b * 41) % 590;
        s.angle = b * 0.37;
        s.frames = b % 160;
        int x = int(s.x), y = int(s.y);
        s.quad[0] = {x, y};
        s.quad[1] = {x + 200, y + 40};
        s.quad[2] = {x + 196, y + 56};
        s.quad[3] = {x - 4, y + 16};
    }
    for (int k = 0; k < 3; k++) {
        g.towerKind[k].defined = 1;
        g.towerKind[k].canBuild = 1;
    }
}

void buildScene(bool longest) {
    kitUseHeadless(1);
    setGraphMode(800, 600, 32, 60);
    kitInit();
    freeAllImages(0);
    if (g_game.map) destroyMapGrid(g_game.map);
    std::memset(static_cast<void*>(&g_game), 0, sizeof g_game);
    std::memset(static_cast<void*>(&g_stage), 0, sizeof g_stage);
    loadPictures();
    buildMap();
    placeCamera();
    placeTowers(longest);
    Game& g = g_game;
    g.stage = 0;
    g.darknessOn = 1;
    g.waveStarted = 1;
    g.waveFrame = 1234;
    g.p = 123456.7;
    g.soulsAtLamp = 17;
    g.soulsAway = 2;
    g.soulsLost = 1;
    if (!longest) {
        placeEnemiesAndShots();
        g.panelVisible = 1;
        g.panelAlpha = 255;
        g.cursorMode = CURSOR_PANEL;
        g.hoverButton = 2;
        g.cursorCol = g.visibleColFirst + 12;
        g.cursorRow = g.visibleRowFirst + 9;
    }
}

double processSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

void runFrames(benchmark::State& state) {
    const int asked = int(state.range(0));
    const int before = drawThreads();
    if (asked > 0) setDrawThreads(asked);
    drawGameScene(); // the first frame stretches the lights once
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        double c0 = processSeconds();
        auto t0 = std::chrono::steady_clock::now();
        clearScreen();
        drawGameScene();
        presentFrame();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += processSeconds() - c0;
    }
    state.counters["frame_budget_fraction"] = wall / state.iterations() / (1.0 / 60.0);
    state.counters["wall_ms"] = wall / state.iterations() * 1000.0;
    state.counters["cpu_ms"] = cpu / state.iterations() * 1000.0;
    state.counters["threads"] = drawThreads();
    setDrawThreads(before);
}

void BusyFrame(benchmark::State& state) {
    buildScene(false);
    runFrames(state);
}

void ExtremeLights(benchmark::State& state) {
    buildScene(true);
    runFrames(state);
}

} // namespace

BENCHMARK(BusyFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ExtremeLights)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
