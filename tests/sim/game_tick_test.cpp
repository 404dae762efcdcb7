// The tick: clocks, glow, interest, depth lists, loss before clear, wave progress.
#include "sim/sim_fixture.h"

#include "sim/game_tick.h"
#include "state/stage_data.h"

namespace {

class GameTickTest : public SimTest {
protected:
    // Two waves of one enemy each. Their starts at 600 and 1200 lie far enough out that no enemy
    // walks in during the tests that run only a few ticks.
    void SetUp() override {
        SimTest::SetUp();
        loadFixtureStage(fieldMap(), {{600, 1, "pell"}, {1200, 2, "pell"}});
    }
};

// frameCount and framesSinceRewind run from the first tick, while waveFrame stands still until
// waveStarted is set.
TEST_F(GameTickTest, WaveClockRunsOnlyOnceTheWaveStarted) {
    gameTick({});
    EXPECT_EQ(g_game.frameCount, 1);
    EXPECT_EQ(g_game.waveFrame, 0);
    EXPECT_EQ(g_game.framesSinceRewind, 1);
    g_game.waveStarted = 1;
    gameTick({});
    gameTick({});
    EXPECT_EQ(g_game.frameCount, 3);
    EXPECT_EQ(g_game.waveFrame, 2);
}

TEST_F(GameTickTest, LampGlowRestsRisesAndFallsOver325Ticks) {
    ASSERT_EQ(g_game.lamps[0].present, 1);
    ASSERT_EQ(g_game.lamps[1].present, 0);
    double peak = 0;
    // One full cycle: the glow stays at 0 for the first 99 ticks, peaks at 150, and on tick 325
    // the counter is back at 0 for the next round.
    for (int t = 1; t <= 325; t++) {
        gameTick({});
        double glow = g_game.lamps[0].glow;
        if (t < 100) EXPECT_EQ(glow, 0) << t;
        if (glow > peak) peak = glow;
    }
    EXPECT_EQ(peak, 150);
    EXPECT_EQ(g_game.lamps[0].glowCounter, 0);
    EXPECT_EQ(g_game.lamps[0].glow, 0);
    EXPECT_EQ(g_game.lamps[1].glowCounter, 0); // absent lamps do not animate
}

TEST_F(GameTickTest, InterestGrowsPWithTheSoulsAtHome) {
    struct Case { int stage; byte waveStarted, cleared, lost; int soulsAtLamp; double expected; };
    // Each tick adds p * (souls at the lamp + 1) * rate. At stage 0 that is 1000 * 21 * 0.0000005
    // = 0.0105, and the rate of stage 7 is twice as high. The + 1 keeps a little interest coming
    // with no soul left at the lamp.
    const Case cases[] = {
        {0, 1, 0, 0, 20, 1000 + 21 * 1000 * 0.0000005},
        {7, 1, 0, 0, 20, 1000 + 21 * 1000 * 0.000001},
        {7, 1, 0, 0, 0, 1000 + 1 * 1000 * 0.000001},
        {0, 0, 0, 0, 20, 1000},                          // before the first tower
        {0, 1, 1, 0, 20, 1000},                          // after a clear
        {0, 1, 0, 1, 20, 1000 + 21 * 1000 * 0.0000005},  // still after a loss
    };
    for (const Case& c : cases) {
        loadFixtureStage(fieldMap(), {{600, 1, "pell"}}, c.stage);
        g_game.p = 1000;
        g_game.waveStarted = c.waveStarted;
        g_game.cleared = c.cleared;
        g_game.lost = c.lost;
        g_game.soulsLost = c.lost ? 20 : 0;
        g_game.soulsAtLamp = c.soulsAtLamp;
        gameTick({});
        EXPECT_DOUBLE_EQ(g_game.p, c.expected) << "stage " << c.stage;
    }
}

TEST_F(GameTickTest, LossBeatsClearInTheSameTick) {
    // Everybody has spawned and nobody is alive, so the clear would be due in the same tick as the
    // loss of the twentieth soul. The loss has to be decided first.
    g_game.nextSpawn = g_stage.enemyListB.enemyAmt;
    g_game.soulsLost = 20;
    g_game.soulsAtLamp = 0;
    g_game.buildAllowed = 1;
    gameTick({});
    EXPECT_EQ(g_game.lost, 1);
    EXPECT_EQ(g_game.cleared, 0);
    EXPECT_EQ(g_game.buildAllowed, 0);
}

TEST_F(GameTickTest, ClearNeedsEveryEnemySpawnedAndNoneLeft) {
    // One of two has spawned and nobody is alive, as between two waves. That must not count as a
    // clear.
    g_game.nextSpawn = 1;
    gameTick({});
    EXPECT_EQ(g_game.cleared, 0);
    g_game.nextSpawn = 2;
    g_game.aliveEnemies = 1;
    gameTick({});
    EXPECT_EQ(g_game.cleared, 0);
    g_game.aliveEnemies = 0;
    gameTick({});
    EXPECT_EQ(g_game.cleared, 1);
    EXPECT_EQ(g_game.buildAllowed, 0);
}

TEST_F(GameTickTest, EqualKeysDrawTowerThenEnemyThenLamp) {
    // Emptied first, because the checks read the sorted list from its start.
    g_game.groundList.count = 0;
    addDepthEntry(0, 80, DEPTH_TOWER, 3);
    addDepthEntry(0, 40, DEPTH_ENEMY, 7);
    addDepthEntry(0, 80, DEPTH_ENEMY, 2);
    addDepthEntry(0, 80, DEPTH_LAMP, 0);
    addDepthEntry(0, 10, DEPTH_ENEMY, 9);
    // The sort leaves the entries where they are and writes their positions to order, so kind and
    // index are read through order[n]. Keys 10 and 40 come first, then the three entries with 80
    // in the order they were added.
    depthSort(g_game.groundList);
    const int expectedKinds[] = {DEPTH_ENEMY, DEPTH_ENEMY, DEPTH_TOWER, DEPTH_ENEMY, DEPTH_LAMP};
    const int expectedIndex[] = {9, 7, 3, 2, 0};
    for (int n = 0; n < 5; n++) {
        int e = g_game.groundList.order[n];
        EXPECT_EQ(g_game.groundList.kind[e], expectedKinds[n]) << n;
        EXPECT_EQ(g_game.groundList.index[e], expectedIndex[n]) << n;
    }
}

TEST_F(GameTickTest, KeysOutsideTheSortRangeAreClamped) {
    int last = g_game.sortBuffer->keyCount - 1; // 32 * 7
    g_game.upperList.count = 0;
    // The clamp happens when an entry is added, so the stored key is already 0 or the last one and
    // the sort never sees a key outside its range.
    addDepthEntry(1, -50, DEPTH_ENEMY, 0);
    addDepthEntry(1, 100000, DEPTH_ENEMY, 1);
    addDepthEntry(1, 5, DEPTH_ENEMY, 2);
    EXPECT_EQ(g_game.upperList.key[0], 0);
    EXPECT_EQ(g_game.upperList.key[1], last);
    depthSort(g_game.upperList);
    EXPECT_EQ(g_game.upperList.order[0], 0);
    EXPECT_EQ(g_game.upperList.order[1], 2);
    EXPECT_EQ(g_game.upperList.order[2], 1);
}

TEST_F(GameTickTest, LampsEnterTheirLayerKeyedOnTheirCellsBottom) {
    gameTick({});
    ASSERT_EQ(g_game.groundList.count, 1);
    EXPECT_EQ(g_game.groundList.kind[0], DEPTH_LAMP);
    // The lamp stands in row 1, whose bottom edge is at 2 * 32 = 64.
    EXPECT_EQ(g_game.groundList.key[0], 64);
    EXPECT_EQ(g_game.upperList.count, 0);
}

TEST_F(GameTickTest, WaveCounterStepsOnlyOnTheExactFrameAndStopsAfterTheLast) {
    ASSERT_EQ(g_stage.waveCount, 2);
    g_game.waveStarted = 1;
    // The tick moves the clock on before it compares, so 598 is seen as 599 and the next tick as
    // 600.
    g_game.waveFrame = 598;
    gameTick({}); // 599
    EXPECT_EQ(g_game.nextWave, 0);
    gameTick({}); // 600
    EXPECT_EQ(g_game.nextWave, 1);
    g_game.waveFrame = 1300; // 1200 was skipped: the counter waits for the exact frame
    gameTick({});
    EXPECT_EQ(g_game.nextWave, 1);
    g_game.waveFrame = 1199;
    gameTick({});
    EXPECT_EQ(g_game.nextWave, 2);
    // Past the last wave the unused starts (0) are never matched, even before the wave clock runs.
    loadFixtureStage(fieldMap(), {{0, 1, "pell"}});
    // This wave starts at frame 0 and the clock stays at 0 for all 300 ticks, because waveStarted
    // is not set. The wave is counted once, and the unused starts, which also hold 0, must not
    // push the counter further.
    for (int t = 0; t < 300; t++) gameTick({});
    EXPECT_EQ(g_game.nextWave, 1);
}

TEST_F(GameTickTest, EnemiesAtAStairGetAnOverlayPerStair) {
    FixtureMap map = fieldMap();
    map.ground[4] = "#...S......#";
    map.upper = {
        "############",
        "############",
        "############",
        "####.#######",
        "############",
        "############",
        "############",
    };
    loadFixtureStage(map, {});
    ASSERT_EQ(g_stage.stairCount, 1);
    // The stair is in column 4, row 4, so y may run from 112 to 176. This enemy stands at 168, the
    // next at 177, one pixel too low, and the third at x 161, just past the stair's right edge.
    placeEnemy(0, 4 * 32 + 16, 4 * 32 + 40); // 32 row - 16 <= y <= 32 row + 48
    placeEnemy(1, 4 * 32 + 16, 4 * 32 + 49);
    placeEnemy(2, 4 * 32 + 33, 4 * 32 + 16);
    for (int i = 0; i < 3; i++) g_game.enemy[i].speed = 0;
    gameTick({});
    ASSERT_EQ(g_game.stairOverlays.count, 1);
    EXPECT_EQ(g_game.stairOverlays.enemy[0], 0);
    // The overlay covers columns 3 to 5 and rows 2 to 3: one column to each side of the stair, and
    // the two rows above it.
    OverlayRect r = g_game.stairOverlays.rect[0];
    EXPECT_EQ(r.x1, 96);
    EXPECT_EQ(r.y1, 64);
    EXPECT_EQ(r.x2, 192);
    EXPECT_EQ(r.y2, 128);
}

} // namespace
