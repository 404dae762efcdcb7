// walking.h — what enemies and dropped souls share: the step along a path and the re-routing after
// a tower change.
#pragma once

#include "state/game.h"

// One step of `speed` towards waypoint pathIndex + 1. Reaching it (horizontal distance <= speed)
// puts the walker on it and the rest of the step heads for the next one, normalised by the full
// 3-D distance; a step short of it is normalised by the horizontal distance, so on a stair the
// height follows the walk. A walker at the end of its path, or with no path, stands still.
// Returns 1 and the atan2 direction towards the waypoint in *angle when there was one to face.
int stepAlongPath(double& x, double& z, double& y, double speed, const PathPoint* path, int totalPath,
                  int& pathIndex, double* angle);

// (int)(v * 0.03125): the cell coordinate of a map position, truncating.
inline int cellOf(double v) { return (int)(v * 0.03125); }

// Route requests after a tower was built or removed at (towerX, towerY): every alive enemy and
// every dropped soul re-plans, close ones at once, far ones spread over the next ticks.
void scheduleReroutes(double towerX, double towerY);
