// How far every cell lies from one cell over the links of the stage as built: the search the stage
// compiler's rules and the computer player's survey share. The walkers plan with findRoute.
#include "nav/path_search.h"

#include <functional>
#include <queue>
#include <utility>

void reachOverLinks(const MapGrid& grid, int from, int backward, int stopAt, std::vector<long>& cost,
                    std::vector<int>* parent) {
    const int n = grid.cellCount;
    cost.assign(size_t(n), -1);
    if (parent) parent->assign(size_t(n), -1);
    if (from < 0 || from >= n) return;
    // Each cell's ways out, or with `backward` its ways in, in link order.
    std::vector<std::vector<std::pair<int, int>>> ways(static_cast<size_t>(n));
    for (int c = 0; c < n; c++)
        for (const CellLink& link : grid.baseCells[size_t(c)].links) {
            if (!link.connected || link.target < 0 || link.target >= n) continue;
            if (backward) ways[size_t(link.target)].push_back({c, link.cost});
            else ways[size_t(c)].push_back({link.target, link.cost});
        }
    using Item = std::pair<long, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    cost[size_t(from)] = 0;
    open.push({0, from});
    while (!open.empty()) {
        auto [d, cell] = open.top();
        open.pop();
        if (d != cost[size_t(cell)]) continue;
        if (cell == stopAt) break;
        for (auto [next, step] : ways[size_t(cell)]) {
            long nd = d + step;
            if (cost[size_t(next)] < 0 || nd < cost[size_t(next)]) {
                cost[size_t(next)] = nd;
                if (parent) (*parent)[size_t(next)] = cell;
                open.push({nd, next});
            }
        }
    }
}

std::vector<int> routeOverLinks(const MapGrid& grid, int from, int to, long* cost) {
    std::vector<long> costs;
    std::vector<int> parent;
    reachOverLinks(grid, from, 0, to, costs, &parent);
    std::vector<int> cells;
    long found = to >= 0 && to < grid.cellCount ? costs[size_t(to)] : -1;
    if (cost) *cost = found;
    if (found < 0) return cells;
    for (int c = to; c != -1; c = parent[size_t(c)]) cells.push_back(c);
    return cells;
}
