// How far every cell lies from one cell over the links of the stage as built: the search the stage
// compiler's rules and the computer player's survey share. The walkers plan with findRoute.
#include "nav/path_search.h"

#include <functional>
#include <queue>
#include <utility>

namespace {

// The cost of link `l` out of cell `c`; with a walled cell, a step onto it, or a diagonal step past one
// of its corners, costs what the game makes it cost while a tower stands there.
long stepCost(const MapGrid& grid, int c, int l, const MapCell* walled) {
    const MapCell& cell = grid.baseCells[size_t(c)];
    long step = cell.links[l].cost;
    if (!walled || l >= 8) return step;
    auto at = [&](int col, int row) { return col == walled->col && row == walled->row && cell.layer == walled->layer; };
    int dx = kDirections[l].dx, dy = kDirections[l].dy;
    bool diagonal = dx != 0 && dy != 0;
    if (at(cell.col + dx, cell.row + dy)) return diagonal ? kBlockedDiagonalCost : kBlockedStraightCost;
    if (diagonal && (at(cell.col + dx, cell.row) || at(cell.col, cell.row + dy))) return kBlockedDiagonalCost;
    return step;
}

bool usable(const CellLink& link, int n) { return link.connected && link.target >= 0 && link.target < n; }

} // namespace

void reachOverLinks(const MapGrid& grid, int from, int backward, int stopAt, std::vector<long>& cost,
                    std::vector<int>* parent, int walled) {
    const int n = grid.cellCount;
    cost.assign(size_t(n), -1);
    if (parent) parent->assign(size_t(n), -1);
    if (from < 0 || from >= n) return;
    const MapCell* wall = walled >= 0 && walled < n ? &grid.baseCells[size_t(walled)] : nullptr;
    // With `backward`, each cell's ways in, in the order of the cells and links they leave by; going
    // forward the cell's own links are its ways out, in link order.
    std::vector<std::vector<std::pair<int, long>>> waysIn;
    if (backward) {
        waysIn.resize(size_t(n));
        for (int c = 0; c < n; c++)
            for (int l = 0; l < kCellLinks; l++) {
                const CellLink& link = grid.baseCells[size_t(c)].links[l];
                if (usable(link, n)) waysIn[size_t(link.target)].push_back({c, stepCost(grid, c, l, wall)});
            }
    }
    using Item = std::pair<long, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    auto reach = [&](int cell, long d, int next, long step) {
        long nd = d + step;
        if (cost[size_t(next)] < 0 || nd < cost[size_t(next)]) {
            cost[size_t(next)] = nd;
            if (parent) (*parent)[size_t(next)] = cell;
            open.push({nd, next});
        }
    };
    cost[size_t(from)] = 0;
    open.push({0, from});
    while (!open.empty()) {
        auto [d, cell] = open.top();
        open.pop();
        if (d != cost[size_t(cell)]) continue;
        if (cell == stopAt) break;
        if (backward) {
            for (auto [next, step] : waysIn[size_t(cell)]) reach(cell, d, next, step);
            continue;
        }
        for (int l = 0; l < kCellLinks; l++) {
            const CellLink& link = grid.baseCells[size_t(cell)].links[l];
            if (usable(link, n)) reach(cell, d, link.target, stepCost(grid, cell, l, wall));
        }
    }
}

std::vector<int> routeOverLinks(const MapGrid& grid, int from, int to, long* cost, int walled) {
    std::vector<long> costs;
    std::vector<int> parent;
    reachOverLinks(grid, from, 0, to, costs, &parent, walled);
    std::vector<int> cells;
    long found = to >= 0 && to < grid.cellCount ? costs[size_t(to)] : -1;
    if (cost) *cost = found;
    if (found < 0) return cells;
    for (int c = to; c != -1; c = parent[size_t(c)]) cells.push_back(c);
    return cells;
}
