// Enemies: spawning, speed, the shield aura, walking, taking souls, defeat and leaving.
#include "sim/sim_fixture.h"

#include "sim/enemies.h"
#include "sim/game_tick.h"
#include "sim/souls.h"

namespace {

class EnemiesTest : public SimTest {};

// Counts flags rather than reading g_game.aliveEnemies, so that the counter can be checked against
// the slots.
int activeEnemies() {
    int n = 0;
    for (const Enemy& e : g_game.enemy) n += e.active;
    return n;
}

// Lines a and b share start frame 10 and c waits for 20. Frame 9 must bring nobody and frame 10
// exactly two, with slots and ids following the order of the roster. nextSpawn then points at c.
TEST_F(EnemiesTest, SameFrameEnemiesAppearTogetherInRosterOrder) {
    RosterLine a{10, 1, "pell"};
    a.count = 1;
    a.hitPoints = 111;
    RosterLine b{10, 1, "wisk"};
    b.hitPoints = 222;
    RosterLine c{20, 1, "pell"};
    loadFixtureStage(fieldMap(), {a, b, c});
    g_game.waveStarted = 1;
    g_game.waveFrame = 9;
    updateEnemies();
    EXPECT_EQ(activeEnemies(), 0);
    g_game.waveFrame = 10;
    updateEnemies();
    ASSERT_EQ(activeEnemies(), 2);
    EXPECT_EQ(g_game.enemy[0].hitPoints, 111);
    EXPECT_EQ(g_game.enemy[0].id, 0);
    EXPECT_EQ(g_game.enemy[1].hitPoints, 222);
    EXPECT_EQ(g_game.enemy[1].kind, 2);
    EXPECT_EQ(g_game.enemy[1].id, 1);
    EXPECT_EQ(g_game.nextSpawn, 2);
    EXPECT_EQ(g_game.aliveEnemies, 2);
    // spawned at point 0, (0, 3), and already one step on its way in the same update
    EXPECT_DOUBLE_EQ(g_game.enemy[0].x, 17);
    // The centre of row 3 is y 112. The first step goes straight east, from x 16 to 17, so y does
    // not change.
    EXPECT_DOUBLE_EQ(g_game.enemy[0].y, 3 * 32 + 16);
}

TEST_F(EnemiesTest, AHeldBackEnemyAppearsLateOnceASlotFrees) {
    RosterLine crowd{1, 1, "pell"};
    // With an interval of 0 all 256 are due on frame 1, but a wave fills only slots 0 to 254.
    // nextSpawn stops at 255, the one still waiting.
    crowd.count = 256;
    crowd.interval = 0;
    loadFixtureStage(fieldMap(), {crowd});
    g_game.waveStarted = 1;
    g_game.waveFrame = 1;
    updateEnemies();
    EXPECT_EQ(g_game.aliveEnemies, 255);
    EXPECT_EQ(g_game.nextSpawn, 255);
    EXPECT_EQ(g_game.enemy[255].active, 0);
    // frames pass while the field is full: the last one waits
    for (int t = 2; t < 10; t++) {
        g_game.waveFrame = t;
        updateEnemies();
        EXPECT_EQ(g_game.nextSpawn, 255);
    }
    // The slot frees too late for the spawn of the same update, so the waiting enemy comes one
    // update later. It takes slot 17 but keeps id 255: an id is the place in the roster, not the
    // slot.
    g_game.enemy[17].hitPoints = 0; // defeated this update, so the slot frees
    g_game.waveFrame = 10;
    updateEnemies();
    EXPECT_EQ(g_game.nextSpawn, 255);
    updateEnemies();
    EXPECT_EQ(g_game.nextSpawn, 256);
    EXPECT_EQ(g_game.enemy[17].active, 1);
    EXPECT_EQ(g_game.enemy[17].id, 255);
}

TEST_F(EnemiesTest, SpeedFollowsKindSlowAndCarrying) {
    struct Case { int kind; byte slowed; byte carrying; double expected; };
    // For kinds 28, 14 and 41 a slow or a carried soul alone halves the speed, and both together
    // divide it by 2.5, so 4 becomes 1.6 and not 1. For kind 0 only the slow counts, and carrying
    // changes nothing.
    const Case cases[] = {
        {28, 1, 1, 4 / 2.5}, {28, 1, 0, 2}, {28, 0, 1, 2}, {28, 0, 0, 4},
        {14, 1, 1, 4 / 2.5}, {41, 0, 1, 2},
        {0, 1, 1, 2},        {0, 1, 0, 2},  {0, 0, 1, 4},  {0, 0, 0, 4},
    };
    loadFixtureStage(fieldMap(), {});
    for (const Case& c : cases) {
        Enemy& e = placeEnemy(0, 100, 100);
        e.kind = c.kind;
        e.baseSpeed = 4;
        e.soulCapacity = 1;
        e.carrying[0] = c.carrying;
        e.slowed = c.slowed;
        // Long enough that the slow cannot run out in the single call under test.
        e.slowDuration = 100;
        updateEnemySpeed(0);
        EXPECT_DOUBLE_EQ(e.speed, c.expected) << "kind " << c.kind;
    }
}

TEST_F(EnemiesTest, ASlowOfThirtyFramesLastsExactlyThirtyUpdates) {
    loadFixtureStage(fieldMap(), {});
    Enemy& e = placeEnemy(0, 100, 100);
    e.kind = 28;
    e.baseSpeed = 1;
    e.soulCapacity = 1;
    e.carrying[0] = 1;
    e.slowed = 1;
    e.slowDuration = 30;
    // Each call uses up one frame of the slow, and the 30th still runs at 0.4. From the 31st only
    // the carried soul counts, which leaves half of the base speed.
    for (int u = 1; u <= 30; u++) {
        updateEnemySpeed(0);
        EXPECT_DOUBLE_EQ(e.speed, 1 / 2.5) << u;
    }
    updateEnemySpeed(0);
    EXPECT_DOUBLE_EQ(e.speed, 0.5);
}

TEST_F(EnemiesTest, ShieldAuraGivesOnceAndOnlyFromAnUnbrokenGiver) {
    struct Case { int giverShield; int targetShield; byte given; double targetZ; int expectedShield; };
    // The reach is compared by squared distance over x, y and the height. In the fifth case the
    // height 3.9 is cut to 3, which gives 59. Uncut it would give about 65.2, close to the 66 that
    // is already out of reach.
    const Case cases[] = {
        {0, 0, 0, 0, 150},    // a giver with shield 0 still gives
        {-1, 0, 0, 0, 0},     // a broken giver does not
        {10, 0, 1, 0, 0},     // never a second time
        {10, 500, 0, 0, 500}, // a stronger shield stays
        {0, 0, 0, 3.9, 150},  // height counts, truncated: 5² + 3² + 5² = 59
        {0, 0, 0, -4, 0},     // 5² + 4² + 5² = 66: out of reach, though x and y alone are in
    };
    for (const Case& c : cases) {
        loadFixtureStage(fieldMap(), {});
        Enemy& giver = placeEnemy(0, 100, 100, 1000, c.giverShield);
        giver.kind = 54;
        Enemy& other = placeEnemy(1, 105, 105, 1000, c.targetShield);
        other.shieldGiven = c.given;
        other.z = c.targetZ;
        // 6² + 6² = 72, so this one stays without a shield in each case, whatever the giver's
        // state.
        Enemy& far = placeEnemy(2, 106, 106, 1000, 0); // 8.5 pixels away
        updateEnemies();
        EXPECT_EQ(other.shield, c.expectedShield) << c.giverShield << " z " << c.targetZ;
        EXPECT_EQ(far.shield, 0);
        if (c.expectedShield == 150) {
            EXPECT_EQ(other.maxShield, 150);
            EXPECT_EQ(other.shieldGiven, 1);
        }
    }
}

TEST_F(EnemiesTest, DamageBreaksTheShieldFirst) {
    struct Case { int shield; int hp; int damage; int multiplier; int shieldAfter; int hpAfter; };
    // The shield takes damage times multiplier. If that breaks it, the hit points lose the
    // overshoot and the plain damage as well: 7500 * 6 = 45000 against 30000 leaves -15000, so
    // 15000 + 7500 = 22500 go. A shield that holds keeps the hit points whole, and with no shield
    // the multiplier has no effect.
    const Case cases[] = {
        {5, 100000, 10000, 1, -9995, 100000 - 19995},
        {30000, 100000, 7500, 6, -15000, 100000 - 22500},
        {30000, 100000, 1000, 1, 29000, 100000},
        {0, 5000, 1000, 6, 0, 4000},
    };
    loadFixtureStage(fieldMap(), {});
    for (const Case& c : cases) {
        placeEnemy(3, 50, 50, c.hp, c.shield);
        damageEnemy(3, c.damage, c.multiplier);
        EXPECT_EQ(g_game.enemy[3].shield, c.shieldAfter);
        EXPECT_EQ(g_game.enemy[3].hitPoints, c.hpAfter);
    }
}

TEST_F(EnemiesTest, EnemyWalksToTheLampTakesASoulAndLeavesWithIt) {
    RosterLine r{1, 1, "pell"};
    r.speed = 2;
    r.soulCapacity = 1;
    loadFixtureStage(fieldMap(), {r});
    g_game.waveStarted = 1;
    int tookAt = -1, leftAt = -1;
    // Runs whole ticks, so spawning, walking, the soul's flight and the end of the stage work
    // together. The cap of 1000 ticks ends the loop if the enemy never leaves.
    for (int t = 0; t < 1000 && leftAt < 0; t++) {
        gameTick({});
        if (tookAt < 0 && g_game.soulsAway == 1) tookAt = t;
        if (g_game.soulsLost == 1) leftAt = t;
    }
    ASSERT_GE(tookAt, 0);
    ASSERT_GE(leftAt, tookAt);
    EXPECT_EQ(g_game.soulsAtLamp, 19);
    EXPECT_EQ(g_game.soulsAway, 0);
    EXPECT_EQ(g_game.soul[0].state, SOUL_LOST);
    EXPECT_EQ(g_game.aliveEnemies, 0);
    // The stage counts as cleared even though a soul was lost: the only enemy has spawned and is
    // gone, and one soul of twenty is no defeat.
    EXPECT_EQ(g_game.cleared, 1);
    EXPECT_EQ(g_game.lost, 0);
}

TEST_F(EnemiesTest, CapacityDecidesHowManySoulsAreTakenAtOnce) {
    for (int capacity : {0, 2, 3}) {
        loadFixtureStage(fieldMap(), {});
        Enemy& e = placeEnemy(0, 6 * 32 + 16, 3 * 32 + 16); // on the lamp access cell
        e.soulCapacity = capacity;
        // placeEnemy puts the goal out of reach, so it is moved under the enemy's feet to be
        // reached in the first update.
        e.goalX = e.x, e.goalY = e.y;
        updateEnemies();
        EXPECT_EQ(g_game.soulsAtLamp, 20 - capacity);
        EXPECT_EQ(g_game.soulsAway, capacity);
        EXPECT_EQ(e.headingToExit, 1); // its goal cell turns it either way
        // Souls are taken from the lowest index up, one for each carrying slot, so soul s rides in
        // slot s. With capacity 0 the loop has nothing to check.
        for (int s = 0; s < capacity; s++) {
            EXPECT_EQ(e.carriedSoul[s], s);
            EXPECT_EQ(g_game.soul[s].state, SOUL_FLYING);
            EXPECT_EQ(g_game.soul[s].carrier, 0);
            EXPECT_EQ(g_game.soul[s].carrySlot, s);
        }
    }
}

TEST_F(EnemiesTest, DefeatPaysCoinsDropsSoulsAndVanishes) {
    loadFixtureStage(fieldMap(), {});
    // Placed with 0 hit points, so the first update already treats it as defeated.
    Enemy& e = placeEnemy(5, 200, 100, 0);
    e.reward = 13;
    e.soulCapacity = 2;
    e.carrying[0] = 1, e.carriedSoul[0] = 4;
    e.carrying[1] = 1, e.carriedSoul[1] = 9;
    // A dropped soul takes over the enemy's route and its place on it, and is marked to get a new
    // route later. The third point is set so that the copy can be recognised.
    e.totalPath = 3;
    e.pathIndex = 1;
    e.path[2] = {300, 0, 100};
    g_game.soul[4].state = SOUL_CARRIED;
    // A soul still flying to its carrier must drop in the same way as one already carried.
    g_game.soul[9].state = SOUL_FLYING;
    g_game.soulsAway = 2;
    updateEnemies();
    EXPECT_EQ(e.active, 0);
    EXPECT_EQ(g_game.aliveEnemies, 0);
    EXPECT_EQ(g_game.pickupCount, 2);
    EXPECT_EQ(g_game.pickup[0].value, 6);
    for (int k : {4, 9}) {
        EXPECT_EQ(g_game.soul[k].state, SOUL_DROPPED);
        EXPECT_EQ(g_game.soul[k].reroutePending, 1);
        EXPECT_EQ(g_game.soul[k].totalPath, 3);
        EXPECT_EQ(g_game.soul[k].pathIndex, 1);
        EXPECT_EQ(g_game.soul[k].path[2].x, 300);
    }
    EXPECT_EQ(g_game.effect[0].active, 1);
    EXPECT_EQ(g_game.effect[0].kind, EFFECT_VANISH);
    EXPECT_EQ(g_game.soulsAway, 2); // dropped souls are still away
}

TEST_F(EnemiesTest, LeavingWithTwoSoulsLosesBoth) {
    loadFixtureStage(fieldMap(), {});
    Enemy& e = placeEnemy(0, 11 * 32 + 16, 3 * 32 + 16);
    e.headingToExit = 1;
    e.exitX = e.x, e.exitY = e.y;
    e.soulCapacity = 3;
    // The middle slot is left empty on purpose: the search for carried souls must not stop at the
    // first gap.
    e.carrying[0] = e.carrying[2] = 1;
    e.carriedSoul[0] = 0, e.carriedSoul[2] = 1;
    g_game.soulsAtLamp = 18;
    g_game.soulsAway = 2;
    updateEnemies();
    EXPECT_EQ(e.active, 0);
    EXPECT_EQ(g_game.soulsLost, 2);
    EXPECT_EQ(g_game.soulsAway, 0);
    // Leaving is not a defeat, so it pays no coins and shows no vanishing effect.
    EXPECT_EQ(g_game.pickupCount, 0);
    EXPECT_EQ(g_game.effect[0].active, 0);
}

TEST_F(EnemiesTest, DroppedSoulWithinSevenPixelsTurnsTheEnemyHome) {
    loadFixtureStage(fieldMap(), {});
    Enemy& e = placeEnemy(0, 100, 100);
    e.soulCapacity = 1;
    g_game.soul[3].state = SOUL_DROPPED;
    g_game.soul[3].x = 104, g_game.soul[3].y = 106; // 4, 6: 52 > 49
    g_game.soul[5].state = SOUL_DROPPED;
    // Exactly 7 pixels away, and 49 is still within reach. Soul 3 has the lower index but lies at
    // 52, so it must be passed over.
    g_game.soul[5].x = 107, g_game.soul[5].y = 100;
    updateEnemies();
    EXPECT_EQ(e.carriedSoul[0], 5);
    EXPECT_EQ(e.headingToExit, 1);
    EXPECT_EQ(g_game.soul[5].state, SOUL_FLYING);
    EXPECT_EQ(g_game.soul[3].state, SOUL_DROPPED);
}

TEST_F(EnemiesTest, AnEnemyWithNoRouteStandsStill) {
    // Walls close in the lamp access cell at column 6, row 3 on all sides, so no route leads from
    // the spawn point to the goal.
    FixtureMap map = fieldMap();
    map.ground[2] = "#....###...#";
    map.ground[3] = ".....#.#....";
    map.ground[4] = "#....###...#";
    map.ground[1] = "#.FFF#L#FFF#";
    map.ground[5] = "#.FFF...FFF#";
    map.ground[4] = "#....###...#";
    RosterLine r{1, 1, "pell"};
    loadFixtureStage(map, {r});
    g_game.waveStarted = 1;
    for (int t = 0; t < 120; t++) gameTick({});
    ASSERT_EQ(g_game.aliveEnemies, 1);
    // With no route the path stays empty, and the enemy stands on the centre of its spawn cell for
    // all 120 ticks.
    EXPECT_EQ(g_game.enemy[0].totalPath, 0);
    EXPECT_EQ(g_game.enemy[0].x, 16);
    EXPECT_EQ(g_game.enemy[0].y, 3 * 32 + 16);
}

TEST_F(EnemiesTest, OnAStairTheHeightFollowsTheWalk) {
    loadFixtureStage(fieldMap(), {});
    Enemy& e = placeEnemy(0, 100, 100);
    e.baseSpeed = 2;
    e.totalPath = 3;
    // Path points are x, height, y. This leg goes 40 pixels north and 32 up, so a step of 2 covers
    // 2 / 40 of the way and lifts the enemy by 1.6.
    e.path[0] = {100, 0, 100};
    e.path[1] = {100, 32, 60};
    e.path[2] = {100, 32, 20};
    updateEnemies();
    EXPECT_DOUBLE_EQ(e.y, 98);
    EXPECT_DOUBLE_EQ(e.z, 32 * 2 / 40.0);
    EXPECT_EQ(e.facing, 0); // north
}

} // namespace
