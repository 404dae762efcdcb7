// reference_search.h — the route search as first written: a linear, append-only open list scanned
// in full each step, running until every reachable cell is closed. Kept as the yardstick the fast
// search must match route for route.
#pragma once

#include "stage/map_grid.h"

int findRouteLiteral(MapGrid& grid);
