// path_search.h — least-cost routes on the map grid, their straightening, facing sectors and the
// re-route requests of walkers.
//
// One search answers the walkers, the stage tools and the computer player alike (path_search.cpp
// says how): the tools and the player ask it on a grid of their own, so what they foresee is the
// route the walkers take. One set of buffers lives in the MapGrid, so one route is computed at a
// time; callers copy the result out at once. The functions without a grid argument work on
// g_game.map.
#pragma once

#include <vector>

#include "stage/map_grid.h"
#include "state/game.h"

constexpr int kUnreachedDistance = 1000000000;

// Fill grid.start / grid.goal from a pixel position: col = x/32, layer = z/32, row = y/32.
// A position outside the grid gets cell -1.
void setRouteStart(int x, int y, int z);
void setRouteGoal(int x, int y, int z);
void setRouteStart(MapGrid& grid, int x, int y, int z);
void setRouteGoal(MapGrid& grid, int x, int y, int z);

// Least-cost search from start to goal over the links of grid.cells. On success fills route
// (start first; route[0] the exact start, the last node the exact goal) and returns 0; when the
// goal cannot be reached, or start or goal lies outside the grid, routeLength is 0 and it returns
// -1. Of two equal-cost ways the one entered through the earlier link (north, north-east, ...,
// stair) wins. Start cell = goal cell gives the route [start, goal].
int findRoute();
int findRoute(MapGrid& grid);
// Copies route into routeCopy; -1 when routeLength is 0.
int copyRoute();
int copyRoute(MapGrid& grid);
// Builds waypoints from routeCopy; -1 with waypointCount 0 when routeCopyLength is 0, else 0.
int straightenRoute();
int straightenRoute(MapGrid& grid);

// Builds route from the parents the search left in grid.cells (shared by every search variant).
// Returns 0, or -1 with routeLength 0 when the goal was not reached.
int collectRoute(MapGrid& grid, int goalReached);

// 1 when (px, py) lies within radius of the segment from (sx, sy) to (sx + dx, sy + dy);
// computed in single precision.
int pointNearSegment(float px, float py, float radius, float sx, float sy, float dx, float dy);

// Facing sector 0-7 (north, then clockwise) of an atan2 angle with y down; -1 outside (-3.15, 3.15].
int angleToSector(double angle);

// ---- The same search for the stage tools and the computer player ----------------------------------

// `out` becomes a copy of `stage` whose working cells and kinds are the ones it was built with, no
// tower counted: a grid of one's own to ask searchRoute about the stage as built.
void copyBuiltGrid(const MapGrid& stage, MapGrid& out);
// The route the walkers would take from cell `from` to cell `to` over grid.cells (findRoute itself,
// tie-break included), start first; empty when there is none or a cell lies outside the grid. `cost`,
// when given, gets its cost or -1. `walled` (-1: none) is blocked for the search as a tower's cell is
// (blockCell), and it and its neighbours are put back as they were after; a tower already standing
// there stays. The search's buffers, the route memo and grid.route are the grid's: use a grid that no
// walker plans on.
std::vector<int> searchRoute(MapGrid& grid, int from, int to, long* cost = nullptr, int walled = -1);
// Least costs over the links of grid.cells from cell `from` to every cell, or with `backward` from
// every cell to `from`, by the same search with no goal; -1 where no way leads (and everywhere when
// `from` lies outside the grid).
void searchCosts(MapGrid& grid, int from, int backward, std::vector<long>& cost);

// ---- Route requests ------------------------------------------------------------------------------

// Delay before a walker re-plans after a tower change: d2 is the squared pixel distance (x, y only)
// between the tower cell's centre and the walker, index its slot. <= 1089 -> 0, <= 2304 -> i mod 4,
// <= 4356 -> i mod 9, else i mod 15.
int rerouteDelayFor(double d2, int index);
// A tower was built or freed its cell at (cellX, cellY): the walker re-plans after a delay.
void requestReroute(byte* reroutePending, byte* rerouteNow, int* rerouteDelay, double cellX, double cellY,
                    double x, double y, int index);
// One update of a walker's request flags. Returns 1 when the walker must plan its route now
// (rerouteNow is then cleared); a walker on a stair (0 < z < 32) keeps its request waiting.
int advanceReroute(byte* reroutePending, byte* rerouteNow, int* rerouteDelay, double z);

// The whole planning of one walker's route on g_game.map (or the given grid): start at the
// walker's position truncated to ints, goal, search, copy, straighten, then copy at most 128
// waypoints into `path`. More waypoints write one debug line per extra index ("g_game.<who>[i]
// .totalPath が規定数を超えました") and keep a path that still ends at the goal. No route: 0.
// Returns the number of points stored.
int planRoute(double x, double z, double y, double goalX, double goalZ, double goalY, PathPoint path[kPathCapacity],
              const char* who, int index);
int planRoute(MapGrid& grid, double x, double z, double y, double goalX, double goalZ, double goalY,
              PathPoint path[kPathCapacity], const char* who, int index);
