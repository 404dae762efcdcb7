/*
 * Pays out a defeated enemy's reward as coins, plays short effect animations and sums up the stage
 * score. Coins and effects sit in fixed slot arrays in g_game, and a new one takes the first free
 * slot. Each coin moves from rising to flying to arrived, and g_game.p grows only when a flying
 * coin reaches the counter. computeScore also counts the coins still on their way.
 */
#include "sim/economy.h"

#include "audio/sound.h"
#include "platform/kit.h"
#include "platform/steady_math.h"
#include "sim/tower_kinds.h"
#include "state/game.h"

#include <cmath>

namespace {

constexpr double kCounterX = 24; // the P counter on screen
constexpr double kCounterY = 21;
constexpr double kPickupFlySpeed = 10;

// Coins spread wider the more of them there are.
int scatterFor(int n) {
    if (n <= 1) return 0;
    if (n <= 5) return 8;
    if (n <= 10) return 16;
    if (n <= 20) return 24;
    return 32;
}

int effectCells(int kind) {
    switch (kind) {
    case EFFECT_VANISH: return 16;
    case EFFECT_DOLL: return 9;
    case EFFECT_MISSILE: return 25;
    default: return 4;
    }
}

} // namespace

// A reward of 23 gives n = 4 coins of 23 / 4 = 5 P, so 20 P in all: both divisions drop their
// remainder. A reward of 9 is one coin worth 9.
void spawnPickups(const Enemy& enemy) {
    int reward = enemy.reward;
    int n = reward / 5;
    if (n <= 0) return;
    int s = scatterFor(n);
    for (int k = 0; k < n; k++) {
        int slot = 0;
        while (slot < kPickups && g_game.pickup[slot].active == 1) slot++;
        if (slot == kPickups) return; // the rest of the coins are lost
        PPickup& coin = g_game.pickup[slot];
        coin = PPickup{};
        coin.active = 1;
        coin.value = reward / n;
        coin.x = enemy.x;
        coin.y = enemy.y;
        // A lone coin stays on the enemy's spot and makes no randomInt call.
        if (s > 0) {
            coin.x += randomInt(2 * s) - s;
            coin.y += randomInt(2 * s) - s;
        }
        g_game.pickupCount += 1;
    }
}

void updatePickups() {
    for (PPickup& coin : g_game.pickup) {
        if (!coin.active) continue;
        if (coin.state == PICKUP_RISING) {
            // 30 ticks at 2 pixels up, 10 at 1 up and 10 at 1 down leave the coin 60 pixels above
            // its start.
            if (coin.age < 30) {
                coin.age += 1;
                coin.y -= 2;
                coin.spin += 0.6;
            } else if (coin.age < 40) {
                coin.age += 1;
                coin.y -= 1;
                coin.spin = 0;
            } else if (coin.age < 50) {
                coin.age += 1;
                coin.y += 1;
            } else {
                // from now on the coin lives in screen pixels
                coin.x += g_game.scrollX;
                coin.y += g_game.scrollY;
                coin.state = PICKUP_FLYING;
                coin.age = 0;
            }
        } else if (coin.state == PICKUP_FLYING) {
            double theta = steadyAtan2(kCounterY - coin.y, kCounterX - coin.x);
            coin.x += kPickupFlySpeed * steadyCos(theta);
            coin.y += kPickupFlySpeed * steadySin(theta);
            double dx = kCounterX - coin.x, dy = kCounterY - coin.y;
            // Within 6 pixels counts as arrived. A step is 10 pixels, so the radius must stay
            // above half a step, or a coin could hop back and forth across the counter.
            if (dx * dx + dy * dy < 36) {
                g_game.p += coin.value;
                coin.state = PICKUP_ARRIVED;
                g_game.pBumpOn = 1;
                g_game.pBumpTimer = 0;
                requestSoundEffect(SE_KACHI04_E); // its cool-down keeps it to one per tick
            }
        } else {
            coin.active = 0;
            g_game.pickupCount -= 1;
        }
    }
}

void addEffect(int kind, double x, double z, double y) {
    for (Effect& effect : g_game.effect) {
        if (effect.active == 1) continue;
        effect.active = 1;
        effect.kind = kind;
        effect.x = (int)x;
        effect.z = (int)z;
        effect.y = (int)y;
        effect.cell = 0;
        effect.tick = 0;
        return;
    }
}

void updateEffects() {
    for (Effect& effect : g_game.effect) {
        if (!effect.active) continue;
        if (effect.kind == EFFECT_TOVRA_HIT || effect.kind == EFFECT_BALSO_HIT) {
            if (effect.cell >= 0 && effect.cell <= 3) {
                effect.tick += 1;
                if (effect.tick >= 2) {
                    effect.cell += 1;
                    effect.tick = 0;
                }
            }
            if (effect.cell >= 4) effect.active = 0;
        } else {
            // Two ticks a cell: the 16 cells of EFFECT_VANISH last 32 ticks.
            effect.tick += 1;
            if (effect.tick >= 2) {
                effect.cell += 1;
                effect.tick = 0;
            }
            if (effect.cell >= effectCells(effect.kind)) effect.active = 0;
        }
    }
}

// Tower values and P are added onto what the fields already hold, so a second run would count them
// twice; souls and the total are assigned.
void computeScore() {
    for (const Tower& tower : g_game.tower)
        if (tower.active) g_game.scoreTowers += kTowerKindTable[tower.kind].sellValue[tower.level];
    // Arrived coins are skipped because their value is already in g_game.p.
    for (const PPickup& coin : g_game.pickup)
        if (coin.active && coin.state != PICKUP_ARRIVED) g_game.scoreP += coin.value;
    g_game.scoreP += (int)g_game.p;
    g_game.scoreSouls = 1000 * (g_game.soulsAtLamp + g_game.soulsAway);
    g_game.scoreTotal = g_game.scoreSouls + g_game.scoreP + g_game.scoreTowers;
}
