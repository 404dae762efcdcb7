// Planning one walker's route and copying it into the walker's own path.
#include "nav/path_search.h"
#include "platform/kit.h"

int planRoute(MapGrid& grid, double x, double z, double y, double goalX, double goalZ, double goalY,
              PathPoint path[kPathCapacity], const char* who, int index) {
    setRouteStart(grid, int(x), int(y), int(z));
    setRouteGoal(grid, int(goalX), int(goalY), int(goalZ));
    findRoute(grid);
    copyRoute(grid);
    straightenRoute(grid);
    int count = grid.waypointCount;
    for (int i = kPathCapacity; i < count; i++) debugPrint("g_game.%s[%d].totalPath が規定数を超えました", who, index);
    // A walker holds 128 points: a longer path keeps its first 127 and the goal, so it still ends there.
    int kept = count < kPathCapacity ? count : kPathCapacity;
    for (int i = 0; i < kept; i++) {
        const RouteNode& w = grid.waypoints[size_t(i == kept - 1 ? count - 1 : i)];
        path[i] = PathPoint{w.x, w.z, w.y};
    }
    return kept;
}

int planRoute(double x, double z, double y, double goalX, double goalZ, double goalY, PathPoint path[kPathCapacity],
              const char* who, int index) {
    return planRoute(*g_game.map, x, z, y, goalX, goalZ, goalY, path, who, index);
}
