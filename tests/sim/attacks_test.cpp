// Targets, firing and the eight kinds of shots.
#include "sim/sim_fixture.h"

#include "sim/attacks.h"
#include "sim/towers.h"

#include <cmath>

namespace {

// Checks targeting, firing and damage by placing towers and enemies at exact pixels and comparing
// the results with hand-worked numbers. A test sets up the field, calls attack() to let a tower
// aim and fire, then lets runShot() step the shot until it ends, and reads hit points, shields,
// effects and tick counts. All of this lives in the shared g_game, where the first shot on a fresh
// stage lands in bullet slot 0. Aiming and shot movement are separate calls, so enemies can be
// moved or removed between them.
class AttacksTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        loadFixtureStage(fieldMap(), {{100000, 1, "pell"}}, 12);
    }
    // An idle tower of the kind at map pixel centre (x, y), ready to fire.
    Tower& towerAt(int i, int kind, double x, double y) {
        // The position is overwritten after placing, so the distances in the tests are exact pixel
        // counts.
        Tower& t = placeTower(i, kind, 0, 0, 0);
        t.x = x;
        t.y = y;
        return t;
    }
    void attack(int i) {
        // Gathered anew on each call because tests move, add and deactivate enemies between
        // attacks. updateBullets is left out, so repeated calls run down the cooldown without
        // moving a shot.
        gatherEnemySpots();
        towerAttack(i);
    }
    int activeBullets() {
        int n = 0;
        for (const Bullet& b : g_game.bullet) n += b.active;
        return n;
    }
    // Runs the shot in slot 0 until it ends; returns the ticks it lived.
    int runShot(int limit = 2000) {
        // The limit turns a shot that never ends into a wrong tick count and not a hang. The tick
        // that removes the shot is counted, and an empty slot gives 0.
        int ticks = 0;
        while (g_game.bullet[0].active && ticks < limit) {
            updateBullets();
            ticks++;
        }
        return ticks;
    }
};

TEST_F(AttacksTest, NearestEnemyWinsAndTheLowerSlotOnATie) {
    Tower& t = towerAt(0, TOVRA, 500, 500);
    // Slots 1 and 3 are both 60 pixels away and slot 2 is 30 away. Slot 3 is placed first, so when
    // slot 2 is gone the choice of 1 shows that the slot number breaks the tie, not the order of
    // placing.
    placeEnemy(3, 560, 500);
    placeEnemy(1, 500, 440);
    placeEnemy(2, 530, 500);
    placeEnemy(0, 700, 500); // out of range (144)
    attack(0);
    EXPECT_EQ(t.target, 2);
    g_game.enemy[2].active = 0;
    attack(0);
    EXPECT_EQ(t.target, 1);
}

TEST_F(AttacksTest, TalismanTowerPrefersAShieldedEnemy) {
    Tower& t = towerAt(0, BALSO, 500, 500);
    // Wide enough to reach the shielded enemy 150 pixels away, which must win over the unshielded
    // one at 10.
    t.range = 160;
    placeEnemy(0, 510, 500);
    placeEnemy(1, 650, 500, 1000, 10);
    attack(0);
    EXPECT_EQ(t.target, 1);
}

TEST_F(AttacksTest, SomeKindsIgnoreEnemiesTooClose) {
    struct Case { int kind; double distance; bool targeted; };
    const Case cases[] = {{HORLA, 90, false}, {HORLA, 100, true}, {FENNO, 95, false}, {FENNO, 96, true},
                          {GADDO, 111, false}, {GADDO, 112, true}, {TOVRA, 10, true}};
    for (const Case& c : cases) {
        // Reloads the stage so that nothing from the previous case is left to be targeted. The
        // minimum distance itself is allowed: FENNO refuses 95 and accepts 96.
        loadFixtureStage(fieldMap(), {}, 12);
        Tower& t = towerAt(0, c.kind, 500, 500);
        placeEnemy(0, 500 + c.distance, 500);
        attack(0);
        EXPECT_EQ(t.target, c.targeted ? 0 : -1) << c.kind << " at " << c.distance;
    }
}

TEST_F(AttacksTest, CooldownCountsDownEveryTickAndAFullShotArrayWaits) {
    Tower& t = towerAt(0, TOVRA, 500, 500);
    placeEnemy(0, 550, 500);
    attack(0);
    EXPECT_EQ(activeBullets(), 1);
    EXPECT_EQ(t.cooldown, 10);
    EXPECT_EQ(t.facing, 2);
    // The shot set the cooldown to 10 and nine calls bring it down to 1, so nothing fires yet. The
    // tenth call below reaches 0 but finds every slot taken.
    for (int k = 0; k < 9; k++) attack(0);
    EXPECT_EQ(activeBullets(), 1);
    for (Bullet& b : g_game.bullet) b.active = 1;
    attack(0);
    EXPECT_EQ(t.cooldown, 0); // kept, so it fires as soon as a slot frees
    g_game.bullet[7].active = 0;
    attack(0);
    EXPECT_EQ(g_game.bullet[7].active, 1);
    EXPECT_EQ(t.cooldown, 10);
}

TEST_F(AttacksTest, StraightShotHitsTheFirstEnemyAndLeavesAnEffect) {
    towerAt(0, TOVRA, 500, 500);
    placeEnemy(0, 560, 500, 100000, 5);
    placeEnemy(1, 560, 500, 100000, 0);
    attack(0);
    int ticks = runShot();
    EXPECT_EQ(ticks, 6); // 10 pixels a tick, radius 2 + 8
    // The hit takes 10000 from a shield of 5, leaving -9995. The overshoot is added to the normal
    // damage, so hit points lose 10000 + 9995 = 19995. The enemy in slot 1 on the same spot is
    // untouched, as the shot ends at its first hit.
    EXPECT_EQ(g_game.enemy[0].shield, -9995);
    EXPECT_EQ(g_game.enemy[0].hitPoints, 100000 - 19995);
    EXPECT_EQ(g_game.enemy[1].hitPoints, 100000);
    EXPECT_EQ(g_game.effect[0].kind, EFFECT_TOVRA_HIT);
    EXPECT_EQ(g_game.bulletCount, 0);
}

TEST_F(AttacksTest, TalismanHitsShieldsSixfold) {
    Tower& t = towerAt(0, BALSO, 500, 500);
    placeEnemy(0, 540, 500, 100000, 30000);
    attack(0);
    runShot();
    // The base damage is 7500, so the shield loses 6 * 7500 = 45000 and goes from 30000 to -15000.
    // Hit points then lose 7500 + 15000 = 22500.
    EXPECT_EQ(g_game.enemy[0].shield, -15000);
    EXPECT_EQ(g_game.enemy[0].hitPoints, 100000 - 22500);
    EXPECT_EQ(g_game.effect[0].kind, EFFECT_BALSO_HIT);
    (void)t;
}

TEST_F(AttacksTest, AShotVanishesInTheNextTowerOfARowNeverInItsOwn) {
    towerAt(0, TOVRA, 500, 500);
    // The shot starts on top of its own tower and still flies on, so only this second tower can
    // stop it before the enemy.
    towerAt(1, TOVRA, 564, 500);
    placeEnemy(0, 620, 500);
    attack(0);
    int ticks = runShot();
    EXPECT_EQ(ticks, 6); // at 560 it is within 12 of the tower at 564
    EXPECT_EQ(g_game.enemy[0].hitPoints, 1000);
}

TEST_F(AttacksTest, StraightShotEndsOutOfRange) {
    towerAt(0, TOVRA, 500, 500);
    placeEnemy(0, 600, 500);
    attack(0);
    // The enemy had to be within 144 pixels for the tower to fire, and has to go so that nothing
    // stops the shot. It is 140 pixels out after 14 ticks and 150 after 15.
    g_game.enemy[0].active = 0; // the target vanished
    int ticks = runShot();
    EXPECT_EQ(ticks, 15); // beyond 144 pixels on the 15th tick
}

TEST_F(AttacksTest, FireGoesThroughEveryEnemyUntilOutOfRange) {
    towerAt(0, QUENDO, 500, 500);
    placeEnemy(0, 530, 500, 1000000);
    placeEnemy(1, 540, 500, 1000000);
    attack(0);
    const Bullet& b = g_game.bullet[0];
    // 56 ticks of travel at 2 pixels each cover the range of 112, and 20 less gives 36. The shot
    // outlives this value, as the tick count below shows.
    EXPECT_EQ(b.lifetime, 112 / 2 - 20);
    EXPECT_EQ(b.alpha, 255);
    // The direction varies within this spread, so the checks that follow use bounds, plus the rule
    // that damage comes in whole steps of 900.
    EXPECT_LE(std::abs(b.angle), 0.24 + 1e-9);
    int ticks = runShot();
    EXPECT_GE(ticks, 56);
    EXPECT_LT(g_game.enemy[0].hitPoints, 1000000);
    EXPECT_LT(g_game.enemy[1].hitPoints, 1000000);
    EXPECT_EQ((1000000 - g_game.enemy[0].hitPoints) % 900, 0);
}

TEST_F(AttacksTest, StillclockFiresWithoutATargetEvery240TicksAndSlows) {
    Tower& t = towerAt(0, VEXA, 500, 500);
    attack(0);
    EXPECT_EQ(activeBullets(), 1);
    EXPECT_EQ(t.cooldown, 240);
    Enemy& e = placeEnemy(0, 560, 500);
    int ticks = runShot();
    EXPECT_EQ(ticks, 91); // grows for 90 ticks to the full 112
    EXPECT_EQ(e.slowed, 1);
    EXPECT_EQ(e.slowDuration, 90);
    // runShot never calls towerAttack, so the cooldown is still 240 here. 239 calls leave it at 1
    // and the next one fires.
    for (int k = 0; k < 239; k++) attack(0);
    EXPECT_EQ(activeBullets(), 0);
    attack(0);
    EXPECT_EQ(activeBullets(), 1);
}

// The fire and the field are removed first and still touch on that last tick.
TEST_F(AttacksTest, FireAndFieldTouchOnTheTickTheyAreRemoved) {
    struct Case {
        int kind;
        double enemyX;
    };
    const Case cases[] = {
        {QUENDO, 613}, // the fire steps from 111 to 113 pixels out, past its 112 range, onto the enemy
        {VEXA, 610},   // the field reaches its full 112 radius, the enemy's edge 2 pixels inside it
    };
    for (const Case& c : cases) {
        TearDown(); // a fresh stage for each case
        SetUp();
        towerAt(0, c.kind, 500, 500);
        Enemy& e = placeEnemy(0, 540, 500, 1000000);
        attack(0);
        Bullet& b = g_game.bullet[0];
        ASSERT_EQ(b.active, 1) << c.kind;
        if (c.kind == QUENDO) {
            // Aims the fire due east from 111 pixels out, so that a single update carries it past
            // its range and onto the enemy.
            b.angle = 0;
            b.x = 611;
            b.y = 500;
        } else {
            b.frames = 90; // t = 1: full size this tick
        }
        // Moved only after firing, because at 613 the enemy would be out of the fire tower's range
        // and no shot would exist.
        e.x = c.enemyX;
        updateBullets();
        EXPECT_EQ(b.active, 0) << c.kind;
        if (c.kind == QUENDO) {
            // Exactly one step of 900 in the same update that removed the shot.
            EXPECT_EQ(e.hitPoints, 1000000 - 900);
            EXPECT_EQ(e.hitFlash, 2);
        } else {
            EXPECT_EQ(e.slowed, 1);
            EXPECT_EQ(e.slowDuration, 90);
        }
    }
}

TEST_F(AttacksTest, DollHitsOnlyItsTarget) {
    towerAt(0, HORLA, 500, 500);
    placeEnemy(0, 620, 500, 1000000);
    // The doll flies along y = 500 straight over this enemy, whose hit points must stay whole.
    placeEnemy(1, 560, 500, 1000000); // too close: not the target, and in the doll's way
    attack(0);
    EXPECT_EQ(g_game.bullet[0].targetId, 0);
    runShot();
    EXPECT_EQ(g_game.enemy[1].hitPoints, 1000000);
    EXPECT_EQ(g_game.enemy[0].hitPoints, 1000000 - 120000);
    EXPECT_EQ(g_game.effect[0].kind, EFFECT_DOLL);
}

TEST_F(AttacksTest, BeamDamagesEveryEnemyOnItFor151Ticks) {
    towerAt(0, FENNO, 100, 100);
    placeEnemy(0, 300, 100, 100000000);
    // Far from the tower and 10 pixels off the axis, yet damaged in full: the beam has no end at
    // this distance. Slot 2 is 30 pixels off the axis, while half the beam is 16.
    placeEnemy(1, 3000, 110, 100000000);
    placeEnemy(2, 300, 130, 100000000); // beside the beam, 32 pixels wide
    attack(0);
    int ticks = runShot();
    EXPECT_EQ(ticks, 151);
    EXPECT_EQ(g_game.enemy[0].hitPoints, 100000000 - 151 * 1800);
    EXPECT_EQ(g_game.enemy[1].hitPoints, 100000000 - 151 * 1800);
    EXPECT_EQ(g_game.enemy[2].hitPoints, 100000000);
}

TEST_F(AttacksTest, MissileExplodesWhereTheTargetStood) {
    towerAt(0, GADDO, 100, 100);
    Enemy& target = placeEnemy(0, 300, 100, 10000000);
    attack(0);
    // The missile keeps the point it was fired at, 300, 100. The target is then 100 pixels from
    // the blast and escapes unharmed.
    target.x = 400; // moves on
    Enemy& near = placeEnemy(1, 300, 150, 10000000);  // 50 from the blast: 48 + 8 reaches it
    Enemy& far = placeEnemy(2, 300, 160, 10000000);   // 60: out of reach
    int ticks = runShot();
    EXPECT_EQ(ticks, 48); // 200 pixels at 4 a tick, within 12 on the 48th
    EXPECT_EQ(target.hitPoints, 10000000);
    EXPECT_EQ(near.hitPoints, 10000000 - 100000);
    EXPECT_EQ(near.hitFlash, 24);
    EXPECT_EQ(far.hitPoints, 10000000);
    EXPECT_EQ(g_game.effect[0].kind, EFFECT_MISSILE);
}

TEST_F(AttacksTest, BladeTurnsMoreThanOnceAroundFor86Ticks) {
    towerAt(0, ZIREL, 500, 500);
    placeEnemy(0, 560, 500, 100000000);
    // Just as far away as slot 0, so the tie makes slot 0 the target. This one stands a quarter
    // turn from the aim and is reached only because the blade sweeps round.
    placeEnemy(1, 500, 440, 100000000);
    attack(0);
    const Bullet& b = g_game.bullet[0];
    EXPECT_NEAR(b.angle, 0.785 * 0 - 0.13, 1e-12); // target east: sector 2 snaps to 0
    int ticks = runShot();
    EXPECT_EQ(ticks, 86);
    for (int e : {0, 1}) {
        // Each hit costs 25000, so the division gives the number of ticks on which the blade
        // touched. Only bounds are checked.
        int hits = (100000000 - g_game.enemy[e].hitPoints) / 25000;
        EXPECT_GE(hits, 2) << e;
        EXPECT_LE(hits, 12) << e;
    }
}

TEST_F(AttacksTest, PointInQuadKeepsEdgesOutside) {
    const QuadPoint quad[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case { int x, y, inside; };
    const Case cases[] = {{5, 5, 1}, {1, 9, 1}, {0, 5, 0}, {10, 5, 0}, {5, 0, 0}, {11, 5, 0}, {-1, -1, 0}};
    for (const Case& c : cases) EXPECT_EQ(pointInQuad(quad, c.x, c.y), c.inside) << c.x << "," << c.y;
    // The same square with its corners in the opposite order: the result must not depend on the
    // winding.
    const QuadPoint reversed[4] = {{0, 10}, {10, 10}, {10, 0}, {0, 0}};
    EXPECT_EQ(pointInQuad(reversed, 5, 5), 1);
}

TEST_F(AttacksTest, EasingIsNearlyLinearAndClamped) {
    EXPECT_EQ(bezierEase(-1), 0.0f);
    EXPECT_EQ(bezierEase(0), 0.0f);
    EXPECT_FLOAT_EQ(bezierEase(1), 1.0f);
    EXPECT_FLOAT_EQ(bezierEase(2), 1.0f);
    // Adding 0.05 repeatedly may not land exactly on 1, which is why the end point has its own
    // check above.
    for (double t = 0; t <= 1; t += 0.05) EXPECT_NEAR(bezierEase(t), t, 1e-5);
}

} // namespace
