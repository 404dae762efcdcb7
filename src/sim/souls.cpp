/*
 * Moves the souls between their lamp, the enemies that carry them and the way home. placeSouls
 * gives each soul its home, copied from the stage's lamp data, so that data must be filled in
 * first. After that updateSouls runs once per tick and acts on the soul's state: it chases a
 * carrier, copies its position, walks a planned path to the lamp's access cell, or flies the last
 * stretch to the lamp.
 */
#include "sim/souls.h"

#include "nav/path_search.h"
#include "platform/kit.h"
#include "sim/walking.h"
#include "stage/stage_tables.h"
#include "state/game.h"
#include "state/stage_data.h"

#include <cmath>

namespace {

constexpr double kSoulFlySpeed = 3;
constexpr double kDriftLimit = 6;

// Moves (x, z, y) towards (tx, tz, ty) by 3 pixels; 1 once within 3 pixels horizontally.
bool flyTowards(Soul& soul, double tx, double tz, double ty) {
    double dx = tx - soul.x, dz = tz - soul.z, dy = ty - soul.y;
    // Height is left out of the distance but scaled by the same ratio, so all three axes arrive
    // together: dx 6, dy 8, dz 32 gives d 10 and a step of 1.8, 2.4 and 9.6. The early return also
    // keeps a zero d out of the divisions.
    double d = std::sqrt(dx * dx + dy * dy);
    if (d <= kSoulFlySpeed) return true;
    soul.x += dx * kSoulFlySpeed / d;
    soul.z += dz * kSoulFlySpeed / d;
    soul.y += dy * kSoulFlySpeed / d;
    return false;
}

double drift(double value) {
    value += randomInt(2) * 0.5 - 0.5;
    if (value < -kDriftLimit) value = -kDriftLimit;
    if (value > kDriftLimit) value = kDriftLimit;
    return value;
}

void updateDroppedSoul(int k) {
    Soul& soul = g_game.soul[k];
    // Home here is the access cell, where the walk ends; homeX, homeZ and homeY are the lamp's own
    // point, reached by flying from the next tick on.
    if (cellOf(soul.x) == soul.homeCol && cellOf(soul.z) == soul.homeLayer && cellOf(soul.y) == soul.homeRow)
        soul.state = SOUL_RETURNING; // the walk below still runs this tick
    if (advanceReroute(&soul.reroutePending, &soul.rerouteNow, &soul.rerouteDelay, soul.z)) {
        soul.totalPath = planRoute(soul.x, soul.z, soul.y, soul.homeCol * 32, soul.homeLayer * 32,
                                   soul.homeRow * 32, soul.path, "soul", k);
        // The old index belongs to the replaced path, so the walk restarts at the new one's
        // beginning.
        soul.pathIndex = 0;
    }
    double angle;
    stepAlongPath(soul.x, soul.z, soul.y, soul.speed, soul.path, soul.totalPath, soul.pathIndex, &angle);
}

} // namespace

void placeSouls(int mode, int stage) {
    if (mode != 0 && mode != 1) return;
    for (int k = 0; k < kSouls; k++) {
        int which = (stageHasTwoLamps(stage) && k >= 10) ? 1 : 0;
        Soul& soul = g_game.soul[k];
        const MapPoint& access = g_stage.lampAccess[which];
        const Lamp& lamp = g_game.lamps[which];
        soul.state = SOUL_AT_LAMP;
        soul.homeCol = access.col;
        soul.homeLayer = access.layer;
        soul.homeRow = access.row;
        // where the four cells of the lamp meet
        soul.homeX = (lamp.col + 1) * 32.0;
        soul.homeZ = lamp.layer * 32.0;
        soul.homeY = (lamp.row + 1) * 32.0;
        soul.x = soul.homeX;
        soul.z = soul.homeZ;
        soul.y = soul.homeY;
        soul.speed = stageSoulSpeed(stage);
    }
}

void updateSouls() {
    for (int k = 0; k < kSouls; k++) {
        Soul& soul = g_game.soul[k];
        // Guards the enemy index: without a valid carrier, a flying or carried soul stays where it
        // is.
        bool carrierKnown = soul.carrier >= 0 && soul.carrier < kEnemies;
        switch (soul.state) {
        case SOUL_FLYING: {
            if (!carrierKnown) break;
            const Enemy& carrier = g_game.enemy[soul.carrier];
            if (flyTowards(soul, carrier.x, carrier.z, carrier.y)) {
                soul.x = carrier.x, soul.z = carrier.z, soul.y = carrier.y;
                soul.state = SOUL_CARRIED;
            }
            break;
        }
        case SOUL_CARRIED: {
            if (!carrierKnown) break;
            const Enemy& carrier = g_game.enemy[soul.carrier];
            // gameTick updates enemies before souls, so this is the carrier's position of the
            // current tick.
            soul.x = carrier.x, soul.z = carrier.z, soul.y = carrier.y;
            break;
        }
        case SOUL_DROPPED: updateDroppedSoul(k); break;
        case SOUL_RETURNING:
            if (flyTowards(soul, soul.homeX, soul.homeZ, soul.homeY)) {
                soul.x = soul.homeX, soul.z = soul.homeZ, soul.y = soul.homeY;
                soul.state = SOUL_AT_LAMP;
                // Counted only on arrival, so a soul still on its way adds nothing to the P
                // interest.
                g_game.soulsAway -= 1;
                g_game.soulsAtLamp += 1;
            }
            break;
        default: break;
        }
        soul.driftX = drift(soul.driftX);
        soul.driftY = drift(soul.driftY);
    }
}
