// Coins, effects and the score.
#include "sim/sim_fixture.h"

#include "sim/economy.h"
#include "sim/game_tick.h"
#include "state/save_data.h"

#include <cstring>

namespace {

// The stage has an empty roster, so no enemy spawns by itself and the coins and effects seen are
// those a test asks for.
class EconomyTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        loadFixtureStage(fieldMap(), {});
    }
    // Counts the slots by their flags, independently of g_game.pickupCount, so a test can hold one
    // against the other.
    int activePickups() {
        int n = 0;
        for (const PPickup& p : g_game.pickup) n += p.active;
        return n;
    }
};

TEST_F(EconomyTest, RewardBecomesCoinsOfRewardOverN) {
    struct Case { int reward, coins, value; };
    // A coin is made for each full 5 of the reward, and each is worth reward / coins rounded down.
    // 13 gives 13 / 5 = 2 coins of 13 / 2 = 6, and the odd 1 is not paid. Below 5 there is no coin
    // at all.
    const Case cases[] = {{0, 0, 0}, {4, 0, 0}, {5, 1, 5}, {12, 2, 6}, {13, 2, 6}, {29, 5, 5}, {100, 20, 5}, {212, 42, 5}};
    for (const Case& c : cases) {
        // The checks below read coin k from slot k, which holds only if the array starts out
        // empty.
        std::memset(g_game.pickup, 0, sizeof g_game.pickup);
        g_game.pickupCount = 0;
        Enemy e{};
        e.reward = c.reward;
        e.x = 200;
        e.y = 100;
        spawnPickups(e);
        EXPECT_EQ(activePickups(), c.coins) << "reward " << c.reward;
        EXPECT_EQ(g_game.pickupCount, c.coins);
        for (int k = 0; k < c.coins; k++) EXPECT_EQ(g_game.pickup[k].value, c.value) << "reward " << c.reward;
    }
}

TEST_F(EconomyTest, CoinScatterGrowsWithTheirNumber) {
    struct Case { int reward, spread; };
    // The spread is the furthest a coin may lie from the enemy on each axis, not a distance it
    // must reach. A reward of 25 makes five coins, each within 292 to 308.
    const Case cases[] = {{5, 0}, {25, 8}, {50, 16}, {100, 24}, {200, 32}};
    for (const Case& c : cases) {
        std::memset(g_game.pickup, 0, sizeof g_game.pickup);
        Enemy e{};
        e.reward = c.reward;
        e.x = 300;
        e.y = 300;
        spawnPickups(e);
        for (const PPickup& p : g_game.pickup) {
            if (!p.active) continue;
            EXPECT_LE(std::abs(p.x - 300), c.spread);
            EXPECT_LE(std::abs(p.y - 300), c.spread);
        }
    }
}

TEST_F(EconomyTest, FullPickupArrayDropsTheRestOfTheCoins) {
    // Only the flags are set and pickupCount stays 0, so the 1 expected at the end is the one coin
    // that found room.
    for (int k = 0; k < kPickups - 1; k++) g_game.pickup[k].active = 1;
    Enemy e{};
    e.reward = 13; // two coins, room for one
    spawnPickups(e);
    EXPECT_EQ(g_game.pickup[kPickups - 1].active, 1);
    EXPECT_EQ(g_game.pickupCount, 1);
}

TEST_F(EconomyTest, CoinCreditsPOnlyWhenItReachesTheCounter) {
    g_game.p = 100;
    // World pixels become screen pixels by adding the scroll, so the enemy at (600, 400) stands at
    // (400, 300) on the screen.
    g_game.scrollX = -200;
    g_game.scrollY = -100;
    Enemy e{};
    e.reward = 5;
    e.x = 600;
    e.y = 400;
    spawnPickups(e);
    int ticks = 0;
    // p is checked before each update, so it must still be 100 going into the update that brings
    // the coin to state 2. The cap of 500 ends the loop if the coin never arrives.
    while (g_game.pickup[0].state != 2 && ticks < 500) {
        EXPECT_EQ(g_game.p, 100) << "tick " << ticks;
        updatePickups();
        ticks++;
        if (ticks == 50) EXPECT_EQ(g_game.pickup[0].state, 0); // rising for 50 ticks
        if (ticks == 51) {
            EXPECT_EQ(g_game.pickup[0].state, 1);
            // The sum comes to 240: 340 in the world, plus the scrollY of -100.
            EXPECT_EQ(g_game.pickup[0].y, 400 - 60 - 10 + 10 - 100); // rose 70, fell 10, then to screen pixels
        }
    }
    EXPECT_EQ(g_game.p, 105);
    EXPECT_EQ(g_game.pBumpOn, 1);
    EXPECT_EQ(g_game.pickup[0].active, 1);
    // An arrived coin keeps its slot until the next update, which frees it without paying a second
    // time.
    updatePickups();
    EXPECT_EQ(g_game.pickup[0].active, 0);
    EXPECT_EQ(g_game.pickupCount, 0);
}

TEST_F(EconomyTest, EveryEffectCellShowsForTwoTicks) {
    struct Case { int kind, ticks; };
    // Ticks are twice the number of cells, so the 8 ticks of a hit are 4 cells and the 50 of the
    // missile are 25.
    const Case cases[] = {{EFFECT_TOVRA_HIT, 8}, {EFFECT_BALSO_HIT, 8}, {EFFECT_VANISH, 32}, {EFFECT_DOLL, 18}, {EFFECT_MISSILE, 50}};
    for (const Case& c : cases) {
        std::memset(g_game.effect, 0, sizeof g_game.effect);
        // The arguments run x, height, y, so 20.9 is the y. Both are cut to whole pixels, not
        // rounded.
        addEffect(c.kind, 10.7, 0, 20.9);
        EXPECT_EQ(g_game.effect[0].x, 10);
        EXPECT_EQ(g_game.effect[0].y, 20);
        int ticks = 0;
        while (g_game.effect[0].active && ticks < 100) {
            updateEffects();
            ticks++;
        }
        EXPECT_EQ(ticks, c.ticks) << "kind " << c.kind;
    }
}

TEST_F(EconomyTest, FullEffectArrayRefusesQuietly) {
    for (Effect& e : g_game.effect) e.active = 1, e.kind = 1;
    addEffect(EFFECT_VANISH, 1, 2, 3);
    for (const Effect& e : g_game.effect) EXPECT_EQ(e.kind, 1);
}

// p is cut from 123.9 to 123 and the flying coin adds 6, which makes 129. Souls at the lamp and
// souls away count alike at 1000 each: 12 + 3 give 15000. With the tower's 225 the total is 15354.
TEST_F(EconomyTest, ScoreAddsTruncatedPCoinsInFlightTowersAndSouls) {
    std::memset(&g_saveData, 0, sizeof g_saveData);
    g_game.stage = 3;
    g_game.mode = 1;
    g_game.p = 123.9;
    g_game.pickup[0] = {1, 6, 0, PICKUP_FLYING, 0, 0, 0, 0}; // flying: counted
    g_game.pickup[1] = {1, 6, 0, PICKUP_ARRIVED, 0, 0, 0, 0}; // arrived: already in p
    g_game.tower[4].active = 1;
    g_game.tower[4].level = 1; // a tovra: 225 back on a scrap
    g_game.soulsAtLamp = 12;
    g_game.soulsAway = 3;
    computeScore();
    EXPECT_EQ(g_game.scoreP, 129);
    EXPECT_EQ(g_game.scoreTowers, 225);
    EXPECT_EQ(g_game.scoreSouls, 15000);
    EXPECT_EQ(g_game.scoreTotal, 15354);
    EXPECT_EQ(g_saveData.stageRecords[3].modes[1].bestScores[0], 0); // the clear records it, not the count
}

TEST_F(EconomyTest, ScoreTakesItsPlaceAmongTheBestThree) {
    struct Case { int before[3]; int total; int after[3]; };
    // A total that only equals the lowest score changes nothing to be seen. A better one pushes
    // the lower scores down a place, and the last drops out: 600 moves 500 and 300 down and 100 is
    // gone.
    const Case cases[] = {
        {{500, 300, 300}, 300, {500, 300, 300}},
        {{500, 300, 300}, 400, {500, 400, 300}},
        {{0, 0, 0}, 10, {10, 0, 0}},
        {{500, 300, 100}, 600, {600, 500, 300}},
    };
    for (const Case& c : cases) {
        std::memset(&g_saveData, 0, sizeof g_saveData);
        std::memcpy(g_saveData.stageRecords[0].modes[0].bestScores, c.before, sizeof c.before);
        insertBestScore(0, 0, c.total);
        for (int k = 0; k < 3; k++) EXPECT_EQ(g_saveData.stageRecords[0].modes[0].bestScores[k], c.after[k]);
    }
}

// The reward of 10 makes two coins of 5 that have not reached p yet, so the score is 50 + 10.
TEST_F(EconomyTest, CoinInFlightAtTheClearIsCountedOnce) {
    std::memset(&g_saveData, 0, sizeof g_saveData);
    g_game.p = 50;
    Enemy e{};
    e.reward = 10;
    spawnPickups(e);
    computeScore();
    EXPECT_EQ(g_game.scoreP, 60);
}

} // namespace
