/*
 * Runs the enemies for one tick: brings in those that are due, then takes each active one through
 * speed, shields, defeat, turning home, routing, walking and picking up souls. Shots only lower
 * hit points through damageEnemy; the defeat itself happens in the enemy's next update. Enemies
 * and souls refer to each other by slot number, and aliveEnemies and the soul counters in g_game
 * must change together with the states they count.
 */
#include "sim/enemies.h"

#include "audio/sound.h"
#include "nav/path_search.h"
#include "sim/economy.h"
#include "sim/game_tick.h"
#include "sim/walking.h"
#include "stage/roster.h"
#include "state/game.h"
#include "state/invariant.h"

namespace {

// Both reaches are squared and tested with >, so an enemy at exactly 8 pixels or a soul at exactly
// 7 is still reached.
constexpr int kAuraReach2 = 64;      // 8 pixels
constexpr int kDroppedSoulReach2 = 49; // 7 pixels

// A kind's character in the roster's table (kind = 2 * character + variant), null outside it.
const EnemyCharacter* characterOf(int kind) { return kind >= 0 && kind < kKinds ? &kEnemyCharacters[kind / 2] : nullptr; }

// Kinds that walk at half speed while carrying a soul (and slower still when slowed as well).
bool slowsWhenCarrying(int kind) {
    const EnemyCharacter* c = characterOf(kind);
    return c && c->slowWhenCarrying;
}

bool givesShield(int kind) {
    const EnemyCharacter* c = characterOf(kind);
    return c && c->givesShield;
}

// Clamped to 0..3, since an enemy record has three carrying slots whatever the roster says.
int carryLimit(const Enemy& e) {
    int n = e.soulCapacity;
    if (n < 0) return 0;
    return n > 3 ? 3 : n;
}

bool isCarrying(const Enemy& e) {
    for (int s = 0; s < carryLimit(e); s++)
        if (e.carrying[s]) return true;
    return false;
}

// Due enemies appear in roster order. One whose frame has already passed (held back by the limit
// of alive enemies) appears late rather than never, so the stage always runs to its end.
void spawnDueEnemies() {
    const EnemyListB& list = g_stage.enemyListB;
    while (g_game.nextSpawn < list.enemyAmt && g_game.nextSpawn < kSpawnEntries) {
        if (g_game.aliveEnemies >= kMaxAliveEnemies) return;
        const SpawnEntry& entry = list.entry[g_game.nextSpawn];
        // Stops at the first entry that is not due, so a later entry with an earlier frame waits
        // behind it.
        if (entry.spawnFrame > g_game.waveFrame) return;
        int slot = 0;
        while (slot < kEnemies && g_game.enemy[slot].active == 1) slot++;
        // nextSpawn has not moved, so the same entry is tried again on the next tick.
        if (slot == kEnemies) return;
        Enemy& e = g_game.enemy[slot];
        e = Enemy{};
        e.active = 1;
        // The id is the roster position, not the slot. A doll shot looks for its target by id, so
        // it does not take a newcomer in a reused slot for its old target.
        e.id = g_game.nextSpawn;
        e.kind = entry.kind;
        e.drawType = entry.drawType;
        e.maxHitPoints = e.hitPoints = entry.hitPoints;
        e.maxShield = e.shield = entry.shield;
        e.baseSpeed = entry.speed;
        e.size = entry.size;
        e.soulCapacity = entry.soulCapacity;
        e.reward = entry.reward;
        e.x = entry.spawnX, e.z = entry.spawnZ, e.y = entry.spawnY;
        e.goalX = entry.goalX, e.goalZ = entry.goalZ, e.goalY = entry.goalY;
        e.exitX = entry.exitX, e.exitZ = entry.exitZ, e.exitY = entry.exitY;
        e.reroutePending = 1;
        e.rerouteNow = 0;
        e.rerouteDelay = 0;
        g_game.aliveEnemies += 1;
        g_game.nextSpawn += 1;
    }
}

// Felwyn gives every enemy within 8 pixels a shield of 15 % of its hit points, once.
void giveShields(int i) {
    const Enemy& giver = g_game.enemy[i];
    // damageEnemy can leave a broken shield below zero, and such a giver stops giving; one whose
    // shield is exactly 0 still gives.
    if (!givesShield(giver.kind) || giver.shield < 0) return;
    int gx = (int)giver.x, gz = (int)giver.z, gy = (int)giver.y;
    for (int j = 0; j < kEnemies; j++) {
        Enemy& other = g_game.enemy[j];
        if (j == i || !other.active || givesShield(other.kind) || other.shieldGiven) continue;
        // the whole position: an enemy on the raised floor above is not within reach
        int dx = (int)other.x - gx, dz = (int)other.z - gz, dy = (int)other.y - gy;
        if (dx * dx + dz * dz + dy * dy > kAuraReach2) continue;
        // 90 hit points give 13.5, cut to 13. An enemy whose shield is already that strong is left
        // unmarked, so it can still receive one after its own has worn down.
        int shield = (int)(other.maxHitPoints * 0.15);
        if (other.shield < shield) {
            other.maxShield = shield;
            other.shield = shield;
            other.shieldGiven = 1;
            requestSoundEffect(SE_POWER32_LOW);
        }
    }
}

// Dropped souls still count in soulsAway, so no soul counter changes here. Each soul gets its own
// copy of the path, because the enemy's slot may soon be reused.
void defeat(int i) {
    Enemy& e = g_game.enemy[i];
    spawnPickups(e);
    for (int s = 0; s < 3; s++) {
        if (!e.carrying[s]) continue;
        int k = e.carriedSoul[s];
        LW_INVARIANT(k >= 0 && k < kSouls); // a carried soul's number
        Soul& soul = g_game.soul[k];
        soul.state = SOUL_DROPPED;
        soul.reroutePending = 1;
        soul.rerouteNow = 0;
        soul.rerouteDelay = 0;
        soul.totalPath = e.totalPath;
        soul.pathIndex = e.pathIndex;
        for (int n = 0; n < kPathCapacity; n++) soul.path[n] = e.path[n];
    }
    e.active = 0;
    g_game.aliveEnemies -= 1;
    requestSoundEffect(SE_SKELETON_DISAPPEAR);
    addEffect(EFFECT_VANISH, e.x, e.z, e.y);
}

// An enemy that gets away pays no coins, and each soul it carries moves from soulsAway to
// soulsLost.
void leave(int i) {
    Enemy& e = g_game.enemy[i];
    for (int s = 0; s < 3; s++) {
        if (!e.carrying[s]) continue;
        int k = e.carriedSoul[s];
        LW_INVARIANT(k >= 0 && k < kSouls); // a carried soul's number
        g_game.soul[k].state = SOUL_LOST;
        g_game.soulsAway -= 1;
        g_game.soulsLost += 1;
    }
    // The carrying flags stay set in the freed slot; spawnDueEnemies resets the whole record
    // before using it again.
    e.active = 0;
    g_game.aliveEnemies -= 1;
}

// Links enemy and soul in both directions. The counters are left to the caller, since a soul from
// a lamp changes them and a dropped one is already counted as away.
void takeSoul(Enemy& e, int i, int slot, int k) {
    Soul& soul = g_game.soul[k];
    e.carrying[slot] = 1;
    e.carriedSoul[slot] = k;
    soul.state = SOUL_FLYING;
    soul.carrier = i;
    soul.carrySlot = slot;
    soul.driftX = 0;
    soul.driftY = 0;
}

// Souls at a lamp are taken on the lamp's access cell, dropped ones within 7 pixels.
void pickUpSouls(int i) {
    Enemy& e = g_game.enemy[i];
    int col = cellOf(e.x), layer = cellOf(e.z), row = cellOf(e.y);
    // Each free slot takes the first soul that fits. A taken soul becomes SOUL_FLYING, so the next
    // slot passes over it.
    for (int slot = 0; slot < carryLimit(e); slot++) {
        if (e.carrying[slot]) continue;
        for (int k = 0; k < kSouls; k++) {
            const Soul& soul = g_game.soul[k];
            if (soul.state == SOUL_AT_LAMP) {
                if (soul.homeCol != col || soul.homeLayer != layer || soul.homeRow != row) continue;
                takeSoul(e, i, slot, k);
                g_game.soulsAtLamp -= 1;
                g_game.soulsAway += 1;
                requestSoundEffect(SE_CURSOR01);
                break;
            }
            if (soul.state == SOUL_DROPPED) {
                int dx = (int)soul.x - (int)e.x, dy = (int)soul.y - (int)e.y;
                if (dx * dx + dy * dy > kDroppedSoulReach2) continue;
                // The distance test covers x and y only; without this one, a soul on another floor
                // could be taken.
                if ((int)soul.z / 32 != layer) continue;
                takeSoul(e, i, slot, k);
                e.headingToExit = 1; // a found soul turns the enemy home at once
                e.rerouteNow = 1;
                break;
            }
        }
    }
}

bool inCellOf(const Enemy& e, double x, double z, double y) {
    return cellOf(e.x) == cellOf(x) && cellOf(e.z) == cellOf(z) && cellOf(e.y) == cellOf(y);
}

void updateEnemy(int i) {
    Enemy& e = g_game.enemy[i];
    e.hitFlash -= 1;
    updateEnemySpeed(i);
    giveShields(i);
    // Comes after giveShields, so a giver still shields its neighbours on the tick it is defeated.
    // The return keeps the freed slot from walking, taking souls or being drawn.
    if (e.hitPoints <= 0) {
        defeat(i);
        return;
    }
    // Tested before the exit, so an enemy whose goal and exit share a cell turns and leaves in one
    // tick.
    if (!e.headingToExit && inCellOf(e, e.goalX, e.goalZ, e.goalY)) {
        e.headingToExit = 1;
        e.rerouteNow = 1;
    }
    if (e.headingToExit && inCellOf(e, e.exitX, e.exitZ, e.exitY)) {
        leave(i);
        return;
    }
    if (advanceReroute(&e.reroutePending, &e.rerouteNow, &e.rerouteDelay, e.z)) {
        double gx = e.headingToExit ? e.exitX : e.goalX;
        double gz = e.headingToExit ? e.exitZ : e.goalZ;
        double gy = e.headingToExit ? e.exitY : e.goalY;
        e.totalPath = planRoute(e.x, e.z, e.y, gx, gz, gy, e.path, "enemy", i);
        // The index belongs to the old path and must restart with the new one.
        e.pathIndex = 0;
    }
    // Holds no value until stepAlongPath sets it, so facing changes only when that call returns
    // true.
    double angle;
    if (stepAlongPath(e.x, e.z, e.y, e.speed, e.path, e.totalPath, e.pathIndex, &angle))
        e.facing = angleToSector(angle);
    pickUpSouls(i);
    e.animFrame += 1;
    if (e.animFrame >= 40) e.animFrame = 0;
    addDepthEntry(cellOf(e.z), (int)e.y, DEPTH_ENEMY, i);
}

} // namespace

// Speed is worked out afresh from baseSpeed, so slowdowns do not pile up from tick to tick. For a
// kind slowed by carrying, base speed 2 becomes 1 when carrying or slowed, and 0.8 when both.
void updateEnemySpeed(int i) {
    Enemy& e = g_game.enemy[i];
    bool carrying = isCarrying(e);
    if (slowsWhenCarrying(e.kind)) {
        if (e.slowed) e.speed = carrying ? e.baseSpeed / 2.5 : e.baseSpeed * 0.5;
        else e.speed = carrying ? e.baseSpeed * 0.5 : e.baseSpeed;
    } else {
        e.speed = e.slowed ? e.baseSpeed * 0.5 : e.baseSpeed;
    }
    // Counted after the speed is set, so a slowDuration of 3 gives three slow updates. The slowing
    // field sets slowFrames back to 0 while it touches, so the count really starts once it lets
    // go.
    if (e.slowed) {
        e.slowFrames += 1;
        if (e.slowDuration <= e.slowFrames) e.slowed = 0;
    }
}

// While a shield holds, hit points are untouched. The hit that breaks it costs the overshoot plus
// the damage: shield 30, damage 10 and multiplier 6 leave the shield at -30 and take 40 hit
// points. Later hits take plain damage.
void damageEnemy(int index, int damage, int shieldMultiplier) {
    Enemy& e = g_game.enemy[index];
    if (e.shield > 0) {
        e.shield -= shieldMultiplier * damage;
        if (e.shield <= 0) e.hitPoints += e.shield - damage;
    } else {
        e.hitPoints -= damage;
    }
}

// Newcomers already act on the tick they appear. Slots run in order, so when two enemies could
// take the same soul, the lower slot gets it.
void updateEnemies() {
    spawnDueEnemies();
    for (int i = 0; i < kEnemies; i++)
        if (g_game.enemy[i].active) updateEnemy(i);
}
