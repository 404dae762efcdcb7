// The answers of the last few searches, reused while the grid's links are unchanged.
#include "nav/route_memo.h"

int recallRoute(MapGrid& grid, int* found) {
    for (const RouteMemo& memo : grid.routeMemos) {
        if (!memo.used || memo.revision != grid.linkRevision || memo.startCell != grid.start.cell ||
            memo.goalCell != grid.goal.cell)
            continue;
        // The chain holds triples of cell, parent and distance, goal cell first. A remembered
        // failure has an empty chain, so no cell is touched and the caller still gets 1, with
        // *found 0.
        for (size_t i = 0; i + 2 < memo.chain.size(); i += 3) {
            MapCell& cell = grid.cells[size_t(memo.chain[i])];
            cell.parent = memo.chain[i + 1];
            cell.distance = memo.chain[i + 2];
            cell.state = 2;
        }
        grid.openCount = memo.openCount;
        *found = memo.found;
        return 1;
    }
    return 0;
}

void rememberRoute(MapGrid& grid, int found, const int* parent, const int* distance) {
    RouteMemo& memo = grid.routeMemos[grid.nextRouteMemo];
    // Slots are filled in turn, so once all are used a new answer replaces the oldest.
    grid.nextRouteMemo = (grid.nextRouteMemo + 1) % kRouteMemos;
    memo.used = 1;
    memo.startCell = grid.start.cell;
    memo.goalCell = grid.goal.cell;
    memo.revision = grid.linkRevision;
    memo.found = found;
    memo.openCount = grid.openCount;
    memo.chain.clear();
    if (!found) return;
    // Must run before findRoute resets distance[] to unreached. The start cell gets no triple, so
    // equal start and goal cells leave the chain empty.
    for (int c = grid.goal.cell; c >= 0 && c != grid.start.cell; c = parent[c]) {
        memo.chain.push_back(c);
        memo.chain.push_back(parent[c]);
        memo.chain.push_back(distance[c]);
    }
}
