// route_memo.h — the answers of the last few searches, reused while the grid's links are unchanged.
//
// A search's answer depends only on the links and costs of the cells, the start cell and the goal
// cell; the exact start and goal positions only enter when the route is collected. So a request
// between the same two cells on unchanged links (linkRevision) gets the same route as searching
// again: enemies spawned at one point, or souls dropped together, plan it once.
#pragma once

#include "stage/map_grid.h"

// When a search between grid.start's and grid.goal's cells was made on the links as they are now,
// leaves the cells' parents, distances and states along its route, and openCount, as that search
// left them, sets *found and returns 1. Otherwise returns 0.
int recallRoute(MapGrid& grid, int* found);
// Keeps the answer of the search just made; its route runs from the goal cell through parent[].
void rememberRoute(MapGrid& grid, int found, const int* parent, const int* distance);
