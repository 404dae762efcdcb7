// Souls: placement, flying to a carrier, walking home, returning, drift.
#include "sim/sim_fixture.h"

#include "sim/game_tick.h"
#include "sim/souls.h"

namespace {

// Drives soul movement on small fixture stages. The tests write soul states, carriers and the
// lamp, away and lost counters by hand, because nothing in them goes through a normal theft first.
// Some then call updateSouls alone to watch one movement rule. Those that need an enemy to take a
// soul or leave the map run whole ticks with gameTick. Counters set by hand have to add up to
// twenty with the states, or the loss check would judge a wrong stage.
class SoulsTest : public SimTest {};

// Adds a second lamp at column 6 of row 5 to the field, and an access mark numbered 1 on the open
// cell above it, at row 4.
FixtureMap twoLampMap() {
    FixtureMap map = fieldMap();
    map.ground[5] = "#.FFF.L.FFF#";
    map.marks.push_back({3, 6, 0, 4, 1});
    return map;
}

// The home point is a corner, not a cell centre: the lamp at (6, 1) gives x = 7 * 32 = 224 and y =
// 2 * 32 = 64, where columns 6 and 7 meet rows 1 and 2.
TEST_F(SoulsTest, SoulsFloatWhereTheFourLampCellsMeet) {
    struct Case { int stage; bool split; double speed; };
    const Case cases[] = {{0, false, 0.4}, {1, false, 0.35}, {8, true, 0.4}, {13, true, 0.4}, {14, true, 0.4}, {9, false, 0.4}};
    for (const Case& c : cases) {
        loadFixtureStage(twoLampMap(), {}, c.stage);
        ASSERT_EQ(g_game.lamps[1].present, 1);
        for (int k = 0; k < kSouls; k++) {
            const Soul& s = g_game.soul[k];
            // On the split stages souls 0 to 9 stay at the first lamp and 10 to 19 belong to the
            // second.
            bool second = c.split && k >= 10;
            EXPECT_EQ(s.state, SOUL_AT_LAMP);
            EXPECT_EQ(s.homeX, 7 * 32);
            EXPECT_EQ(s.homeY, (second ? 6 : 2) * 32) << "stage " << c.stage << " soul " << k;
            EXPECT_EQ(s.homeRow, second ? 4 : 3);
            EXPECT_EQ(s.x, s.homeX);
            EXPECT_DOUBLE_EQ(s.speed, c.speed);
        }
    }
}

TEST_F(SoulsTest, ATakenSoulCatchesUpAtThreePixelsATick) {
    loadFixtureStage(fieldMap(), {});
    Enemy& e = placeEnemy(4, 300, 64);
    Soul& s = g_game.soul[0];
    s.state = SOUL_FLYING;
    s.carrier = 4;
    s.x = 224, s.y = 64;
    int ticks = 0;
    while (s.state == SOUL_FLYING && ticks < 100) {
        e.x += 1; // the carrier walks away at one pixel a tick
        updateSouls();
        ticks++;
    }
    EXPECT_EQ(ticks, 38); // closes 2 pixels a tick on a 76-pixel gap
    EXPECT_EQ(s.state, SOUL_CARRIED);
    EXPECT_EQ(s.x, e.x);
    // Once carried, a soul takes over its carrier's position within a single update, with no
    // catching up.
    e.y = 80;
    updateSouls();
    EXPECT_EQ(s.y, 80);
}

TEST_F(SoulsTest, ADroppedSoulWalksHomeAndReturnsToItsLamp) {
    loadFixtureStage(fieldMap(), {});
    g_game.soulsAtLamp = 19;
    g_game.soulsAway = 1;
    Soul& s = g_game.soul[2];
    s.state = SOUL_DROPPED;
    s.x = 40, s.y = 3 * 32 + 16;
    s.reroutePending = 1;
    int walkedIn = -1, home = -1;
    for (int t = 0; t < 2000 && home < 0; t++) {
        updateSouls();
        if (walkedIn < 0 && s.state == SOUL_RETURNING) walkedIn = t;
        if (s.state == SOUL_AT_LAMP) home = t;
    }
    ASSERT_GT(walkedIn, 0);
    ASSERT_GT(home, walkedIn);
    // From x = 40 to the left edge of the access column at 192 is 152 pixels, or 380 ticks at 0.4;
    // five ticks are allowed for the ends.
    EXPECT_GE(walkedIn, (6 * 32 - 40) / 0.4 - 5); // walked at 0.4 pixels a tick
    EXPECT_EQ(s.x, s.homeX);
    EXPECT_EQ(s.y, s.homeY);
    EXPECT_EQ(g_game.soulsAtLamp, 20);
    EXPECT_EQ(g_game.soulsAway, 0);
}

TEST_F(SoulsTest, AReturningSoulCannotBeTakenUntilItIsHome) {
    loadFixtureStage(fieldMap(), {});
    // With the others lost, soul 0 is the one thing the enemy could take.
    for (int k = 1; k < kSouls; k++) g_game.soul[k].state = SOUL_LOST;
    Soul& s = g_game.soul[0];
    s.state = SOUL_RETURNING;
    s.x = s.homeX, s.y = s.homeY + 40;
    g_game.soulsAtLamp = 0;
    g_game.soulsAway = 1;
    g_game.soulsLost = 19;
    Enemy& e = placeEnemy(0, 6 * 32 + 16, 3 * 32 + 16);
    e.soulCapacity = 1;
    e.speed = e.baseSpeed = 0;
    gameTick({});
    EXPECT_EQ(e.carrying[0], 0);
    for (int t = 0; t < 20; t++) gameTick({});
    EXPECT_EQ(g_game.lost, 0); // nineteen lost and one home: the stage goes on
    EXPECT_EQ(e.carrying[0], 1);
    // The soul came home and was taken again, so it counts as away once more.
    EXPECT_EQ(g_game.soulsAway, 1);
}

TEST_F(SoulsTest, DriftStaysWithinSixPixels) {
    loadFixtureStage(fieldMap(), {});
    // Starting on the limits makes the first outward step show at once.
    g_game.soul[0].driftX = 6;
    g_game.soul[1].driftY = -6;
    for (int t = 0; t < 5000; t++) {
        updateSouls();
        for (const Soul& s : g_game.soul) {
            ASSERT_GE(s.driftX, -6);
            ASSERT_LE(s.driftX, 6);
            ASSERT_GE(s.driftY, -6);
            ASSERT_LE(s.driftY, 6);
        }
    }
}

TEST_F(SoulsTest, TwentySoulsCarriedOutLoseTheStage) {
    loadFixtureStage(fieldMap(), {});
    Enemy& e = placeEnemy(0, 11 * 32 + 16, 3 * 32 + 16);
    e.headingToExit = 1;
    // The exit is put where the enemy stands, so a single tick carries the soul out.
    e.exitX = e.x, e.exitY = e.y;
    e.soulCapacity = 3;
    for (int k = 0; k < kSouls; k++) g_game.soul[k].state = SOUL_LOST;
    g_game.soulsLost = 19;
    g_game.soulsAtLamp = 0;
    g_game.soulsAway = 1;
    // Soul 0 was marked lost with the rest and becomes the last one still away.
    g_game.soul[0].state = SOUL_CARRIED;
    e.carrying[0] = 1;
    e.carriedSoul[0] = 0;
    gameTick({});
    EXPECT_EQ(g_game.soulsLost, 20);
    EXPECT_EQ(g_game.lost, 1);
}

} // namespace
