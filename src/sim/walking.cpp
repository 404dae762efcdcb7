/*
 * Moves walkers from waypoint to waypoint, with pathIndex naming the one last reached, and asks
 * for new routes when a tower changes the grid. stepAlongPath updates the caller's position and
 * index in place, while scheduleReroutes hands each active enemy's and dropped soul's re-route
 * fields to requestReroute.
 */
#include "sim/walking.h"

#include "nav/path_search.h"
#include "platform/steady_math.h"

#include <cmath>

int stepAlongPath(double& x, double& z, double& y, double speed, const PathPoint* path, int totalPath,
                  int& pathIndex, double* angle) {
    int limit = totalPath < kPathCapacity ? totalPath : kPathCapacity;
    if (pathIndex < 0 || pathIndex + 1 >= limit) return 0; // no waypoint ahead: stand still
    const PathPoint& next = path[pathIndex + 1];
    double dx = next.x - x, dz = next.z - z, dy = next.y - y;
    double d = std::sqrt(dx * dx + dy * dy);
    *angle = steadyAtan2(dy, dx);
    // Snapping is followed by a full step of speed towards the next waypoint: 1 pixel short at
    // speed 2 on a straight flat path, a walker covers 3 pixels. *angle keeps the direction to the
    // waypoint just reached.
    if (d <= speed) {
        pathIndex += 1;
        x = next.x;
        z = next.z;
        y = next.y;
        if (pathIndex + 1 < limit) {
            const PathPoint& after = path[pathIndex + 1];
            dx = after.x - x;
            dz = after.z - z;
            dy = after.y - y;
        } else {
            // At the last waypoint d becomes 0, which skips the division below.
            dx = dz = dy = 0;
        }
        d = std::sqrt(dx * dx + dz * dz + dy * dy);
    }
    if (d != 0) {
        x += dx * speed / d;
        z += dz * speed / d;
        y += dy * speed / d;
    }
    return 1;
}

void scheduleReroutes(double towerX, double towerY) {
    for (int i = 0; i < kEnemies; i++) {
        Enemy& e = g_game.enemy[i];
        if (!e.active) continue;
        requestReroute(&e.reroutePending, &e.rerouteNow, &e.rerouteDelay, towerX, towerY, e.x, e.y, i);
    }
    for (int j = 0; j < kSouls; j++) {
        Soul& s = g_game.soul[j];
        if (s.state != SOUL_DROPPED) continue;
        requestReroute(&s.reroutePending, &s.rerouteNow, &s.rerouteDelay, towerX, towerY, s.x, s.y, j);
    }
}
