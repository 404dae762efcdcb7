/*
 * Repeatedly closes the nearest open cell and relaxes its links, keeping distance, parent and
 * state in the grid's own cells, then hands the grid to collectRoute.
 */
#include "reference_search.h"

#include "nav/path_search.h"

int findRouteLiteral(MapGrid& grid) {
    if (grid.cellCount == 0 || grid.start.cell < 0 || grid.goal.cell < 0) {
        grid.routeLength = 0;
        return -1;
    }
    MapCell* cells = grid.cells.data();
    for (int i = 0; i < grid.cellCount; i++) cells[i].distance = kUnreachedDistance;
    int startCell = grid.start.cell, goalCell = grid.goal.cell;
    cells[startCell].distance = 0;
    cells[startCell].state = 1;
    grid.openList[0] = startCell;
    grid.openCount = 1;
    int goalReached = 0;
    for (;;) {
        // The smallest distance among open entries; on a tie the entry nearer the front wins.
        int best = -1;
        for (int i = 0; i < grid.openCount; i++) {
            int c = grid.openList[size_t(i)];
            // Entries are never removed, so closed cells are passed over here; a cell listed twice
            // is harmless, since its state is shared.
            if (cells[c].state != 1) continue;
            if (best < 0 || cells[c].distance < cells[best].distance) {
                best = c;
                // Set even if a nearer cell later in this scan displaces the goal; the search goes
                // on regardless.
                if (c == goalCell) goalReached = 1;
            }
        }
        if (best < 0) break;
        cells[best].state = 2;
        for (int l = 0; l < kCellLinks; l++) {
            const CellLink& link = cells[best].links[l];
            if (link.connected != 1) continue;
            int distance = cells[best].distance + link.cost;
            MapCell& target = cells[link.target];
            // Equal distances keep the earlier parent: after reaching a cell at 20, another path
            // costing 20 changes nothing, but 19 reopens it even if closed.
            if (distance >= target.distance) continue;
            target.distance = distance;
            target.parent = best;
            target.state = 1;
            if (grid.openCount < int(grid.openList.size())) grid.openList[size_t(grid.openCount++)] = link.target;
        }
    }
    return collectRoute(grid, goalReached);
}
