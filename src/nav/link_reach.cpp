// The routes the stage tools and the computer player foresee: the walkers' own search (findRoute)
// on a grid the asker owns, with the cell it walls blocked just as a tower's cell is blocked in play
// (blockCell), and put back exactly as it was afterwards.
#include "nav/path_search.h"

#include <algorithm>

void copyBuiltGrid(const MapGrid& stage, MapGrid& out) {
    out = stage;
    out.cells = out.baseCells;
    out.kinds = out.baseKinds;
    // The copied memos and packed links describe the stage's towers, not these cells.
    out.linkRevision++;
    out.linkChangedCell = -1;
    for (RouteMemo& memo : out.routeMemos) memo.used = 0;
}

namespace {

// The cells blockCell changes (the walled one and its eight neighbours), kept to be put back.
struct Neighbourhood {
    int cell = -1;
    int kind = 0;
    int saved[9];
    MapCell cells[9];
    int count = 0;
};

Neighbourhood wallCell(MapGrid& grid, int cell) {
    Neighbourhood n;
    if (cell < 0 || cell >= grid.cellCount) return n;
    n.cell = cell;
    n.kind = grid.kinds[size_t(cell)];
    int col = cell % grid.cols, row = cell / grid.cols % grid.rows, layer = cell / grid.cols / grid.rows;
    for (int r = row - 1; r <= row + 1; r++)
        for (int c = col - 1; c <= col + 1; c++) {
            if (!cellInGrid(grid, c, layer, r)) continue;
            int i = cellIndex(grid, c, layer, r);
            n.saved[n.count] = i;
            n.cells[n.count++] = grid.cells[size_t(i)];
        }
    blockCell(&grid, col, layer, row);
    return n;
}

void putBack(MapGrid& grid, const Neighbourhood& n) {
    if (n.cell < 0) return;
    for (int i = 0; i < n.count; i++) grid.cells[size_t(n.saved[i])] = n.cells[i];
    grid.kinds[size_t(n.cell)] = n.kind;
    grid.linkRevision++;
    grid.linkChangedCell = n.cell; // the packed links of these nine cells are renewed
}

RouteNode nodeOf(const MapGrid& grid, int cell) {
    const MapCell& c = grid.cells[size_t(cell)];
    return RouteNode{c.x, c.z, c.y, c.col, c.layer, c.row, cell};
}

} // namespace

std::vector<int> searchRoute(MapGrid& grid, int from, int to, long* cost, int walled) {
    std::vector<int> cells;
    if (cost) *cost = -1;
    if (from < 0 || from >= grid.cellCount || to < 0 || to >= grid.cellCount) return cells;
    if (from == to) {
        if (cost) *cost = 0;
        cells.push_back(from);
        return cells;
    }
    // A grid the tools link by hand (buildLinks over kinds, no map text) has no route buffers yet.
    if (grid.route.size() < size_t(grid.cellCount)) grid.route.assign(size_t(grid.cellCount), RouteNode{});
    if (grid.scratchRoute.size() < size_t(grid.cellCount)) grid.scratchRoute.assign(size_t(grid.cellCount), RouteNode{});
    Neighbourhood wall = wallCell(grid, walled);
    grid.start = nodeOf(grid, from);
    grid.goal = nodeOf(grid, to);
    if (findRoute(grid) == 0) {
        for (int i = 0; i < grid.routeLength; i++) cells.push_back(grid.route[size_t(i)].cell);
        if (cost) *cost = grid.cells[size_t(to)].distance;
    }
    putBack(grid, wall);
    return cells;
}
