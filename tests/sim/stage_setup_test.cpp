// Stage set-up: file names, per-stage tables, snapshot frames, derived data on a fixture.
#include "sim/sim_fixture.h"

#include "control/stage_setup.h"
#include "state/stage_data.h"
#include "stage/stage_tables.h"

#include <cstring>
#include <string>

namespace {

// Checks the tables and derived data that a stage gets before its first tick. Most tests call one
// set-up function for a list of stages and compare what it writes into g_game or g_stage. Both are
// shared records, so those tests clear the fields concerned before each case; otherwise a value
// left by the previous stage could pass for the new one. The prepared-stage test instead goes
// through loadFixtureStage and looks at the combined result.
class StageSetupTest : public SimTest {};

// Stage and mode are each padded to two digits, so stage 3 in mode 1 gives 03_01.
TEST_F(StageSetupTest, DataFilesAreNamedByStageAndModeDigits) {
    struct Case { const char* what; int stage, mode; const char* path; };
    const Case cases[] = {{"map", 0, 0, "data/stage/map_00_00.csv"}, {"map", 10, 0, "data/stage/map_10_00.csv"},
                          {"enemy", 3, 1, "data/stage/enemy_03_01.csv"}, {"enemy", 21, 1, "data/stage/enemy_21_01.csv"}};
    for (const Case& c : cases) {
        char path[64];
        stageFileName(path, sizeof path, c.what, c.stage, c.mode);
        EXPECT_STREQ(path, c.path);
    }
}

// Scroll values are zero or negative, and each starting view lies between its minimum and maximum:
// stage 0 starts at x = -224 within -384 to 0. Stages 30 and -1 have to end with zeros.
TEST_F(StageSetupTest, CameraTableByStage) {
    struct Case { int stage; int x, y, maxX, maxY, minX, minY; };
    const Case cases[] = {{0, -224, -228, 0, -100, -384, -452},     {8, -928, -356, -64, -68, -1920, -772},
                          {21, -1120, -804, 0, -4, -2240, -1508},  {5, -352, -164, 0, -4, -800, -740},
                          {25, -352, -164, 0, -4, -800, -740},     {30, 0, 0, 0, 0, 0, 0},
                          {-1, 0, 0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        g_game.scrollX = g_game.scrollY = 0;
        g_stage.scrollMaxX = g_stage.scrollMaxY = g_stage.scrollMinX = g_stage.scrollMinY = 0;
        setInitialScroll(c.stage);
        setScrollLimits(c.stage);
        EXPECT_EQ(g_game.scrollX, c.x) << c.stage;
        EXPECT_EQ(g_game.scrollY, c.y);
        EXPECT_EQ(g_stage.scrollMaxX, c.maxX);
        EXPECT_EQ(g_stage.scrollMaxY, c.maxY);
        EXPECT_EQ(g_stage.scrollMinX, c.minX);
        EXPECT_EQ(g_stage.scrollMinY, c.minY);
    }
}

// The first marker of stage 4 has another angle and place in mode 1, while the count stays at two.
// Stage 3 in mode 2 gets no marker.
TEST_F(StageSetupTest, RouteMarkersDifferOnStageFourByMode) {
    struct Case { int stage, mode, count, firstKind; double firstAngle; int firstX, firstY; };
    const Case cases[] = {{4, 0, 2, 2, kPi, 752, 182}, {4, 1, 2, 2, kThreeHalfPi, 1088, 784},
                          {15, 0, 8, 2, kPi, 737, 382}, {0, 1, 1, 6, 0, 463, 368},
                          {23, 0, 1, 6, 0, 911, 368},   {3, 2, 0, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        std::memset(g_stage.mapArrows, 0, sizeof g_stage.mapArrows);
        // The mode comes before the stage here, the reverse of the order in Case.
        setRouteMarkers(c.mode, c.stage);
        int count = 0;
        for (const RouteMarker& m : g_stage.mapArrows) count += m.present;
        EXPECT_EQ(count, c.count) << c.stage << "/" << c.mode;
        EXPECT_EQ(g_stage.mapArrows[0].kind, c.firstKind);
        EXPECT_EQ(g_stage.mapArrows[0].angle, c.firstAngle);
        EXPECT_EQ(g_stage.mapArrows[0].x, c.firstX);
        EXPECT_EQ(g_stage.mapArrows[0].y, c.firstY);
    }
}

// With waves 100 frames apart, ten waves give snapshots at waves 0, 3, 6 and 9, then kIntMax as
// the end mark. The list stops at fifteen snapshots, so 60 waves give the same frames as 45.
TEST_F(StageSetupTest, SnapshotsAtTheStartAndEveryThirdWave) {
    struct Case { int waves; std::vector<int> expected; };
    const Case cases[] = {
        {0, {0, kIntMax}},
        {3, {0, kIntMax}},
        {4, {0, 300, kIntMax}},
        {10, {0, 300, 600, 900, kIntMax}},
        {45, {0, 300, 600, 900, 1200, 1500, 1800, 2100, 2400, 2700, 3000, 3300, 3600, 3900, 4200, kIntMax}},
        {60, {0, 300, 600, 900, 1200, 1500, 1800, 2100, 2400, 2700, 3000, 3300, 3600, 3900, 4200, kIntMax}},
    };
    for (const Case& c : cases) {
        std::memset(g_stage.snapshotFrames, 0, sizeof g_stage.snapshotFrames);
        g_stage.waveCount = c.waves;
        // Starts are filled in beyond waveCount too, so the count alone has to end the list.
        for (int w = 0; w < kWaves; w++) g_stage.waveStarts[w] = w * 100;
        computeSnapshotFrames();
        for (size_t k = 0; k < c.expected.size(); k++)
            EXPECT_EQ(g_stage.snapshotFrames[k], c.expected[k]) << c.waves << " waves, slot " << k;
    }
}

TEST_F(StageSetupTest, PreparedStageHasItsRateKindsSoulsAndFloors) {
    struct Case { int stage; double rate; int kinds; };
    const Case cases[] = {{0, 0.0000005, 1}, {5, 0.0000005, 4}, {6, 0.000001, 5}, {21, 0.000001, 8}};
    for (const Case& c : cases) {
        RosterLine a{60, 1, "pell"};
        a.count = 3;
        loadFixtureStage(fieldMap(), {a, {600, 2, "wisk"}}, c.stage);
        EXPECT_EQ(g_stage.pRate, c.rate);
        int kinds = 0;
        for (const TowerKind& k : g_game.towerKind) kinds += k.defined;
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(g_stage.enemyListB.enemyAmt, 4);
        // Three walkers from frame 60 at the default interval of 60 come at 60, 120 and 180; the
        // wisk is the fourth entry.
        EXPECT_EQ(g_stage.enemyListB.entry[2].spawnFrame, 180);
        EXPECT_EQ(g_game.soul[19].homeCol, 6);
        // Cells are indexed as row * 12 + column on the ground layer: column 2 of row 1 is a tower
        // floor, column 1 is not.
        EXPECT_EQ(g_game.cellInfo[1 * 12 + 2].placeable, 1);
        EXPECT_EQ(g_game.cellInfo[1 * 12 + 1].placeable, 0);
        EXPECT_EQ(g_game.cellInfo[2 * 12 + 2].tower, -1);
        // Two waves never reach a third step, so the end mark follows the first snapshot directly.
        EXPECT_EQ(g_stage.snapshotFrames[1], kIntMax);
        // 32 keys for each of the seven rows and one more make 225.
        EXPECT_EQ(g_game.sortBuffer->keyCount, 32 * 7 + 1);
        EXPECT_EQ(g_stage.mapArrows[0].present, 1);
    }
}

TEST_F(StageSetupTest, StagesFallIntoTheirAreas) {
    struct Case { int stage, area; };
    // The cases sit on both sides of the area borders at 5/6 and 9/10; stage 22 falls back to the
    // first area.
    const Case cases[] = {{0, AREA_OSTMERE}, {5, AREA_OSTMERE}, {6, AREA_VELDEN}, {9, AREA_VELDEN}, {10, AREA_HARROWBY},
                          {14, AREA_DELMOOR}, {18, AREA_CRESTFALL}, {21, AREA_CRESTFALL}, {22, AREA_OSTMERE}};
    for (const Case& c : cases) EXPECT_EQ(stageArea(c.stage), c.area) << c.stage;
}

} // namespace
