// The way round a tower that the planner expects must cost the thieves what the way they walk once
// the tower stands costs: a wall it models wrongly (a corner cut, a step left cheap) would make it
// value floors by a way nobody takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoplay/autoplay.h"
#include "map/map_fixture.h"
#include "nav/path_search.h"

namespace {

int cellAt(const MapGrid& g, int col, int row) { return row * g.cols + col; }

// What a route (in either order) costs over the links as they stand, towers counted; -1 when two of
// its cells are not linked.
long costNow(const MapGrid& g, const std::vector<int>& cells) {
    long total = 0;
    for (size_t i = 1; i < cells.size(); i++) {
        long step = -1;
        for (const CellLink& link : g.cells[size_t(cells[i - 1])].links)
            if (link.connected && link.target == cells[i]) step = link.cost;
        if (step < 0) return -1;
        total += step;
    }
    return total;
}

// The route the walkers take, start first.
std::vector<int> walked(MapGrid& g, int from, int to) {
    const MapCell& a = g.cells[size_t(from)];
    const MapCell& b = g.cells[size_t(to)];
    setRouteStart(g, a.x, a.y, a.z);
    setRouteGoal(g, b.x, b.y, b.z);
    std::vector<int> cells;
    if (findRoute(g) != 0) return cells;
    for (int i = 0; i < g.routeLength; i++) cells.push_back(g.route[i].cell);
    return cells;
}

struct Case {
    const char* what;
    std::vector<std::string> ground;
    int fromCol, fromRow, toCol, toRow;
    int wallCol, wallRow;
    bool crossed; // the tower's cell stays on the way: there is none round it
};

TEST(RouteAround, TheExpectedWayRoundCostsWhatTheWalkedOneDoes) {
    const Case cases[] = {
        {"a tower in the middle of an open yard", {".....", ".....", "....."}, 0, 1, 4, 1, 2, 1, false},
        {"a tower beside a wall: no diagonal past its corners", {".....", "..#..", "....."}, 0, 0, 4, 0, 2, 0, false},
        {"a tower on the short way sends them the long way", {"......", ".####.", "......"}, 0, 1, 5, 1, 2, 0, false},
        {"a tower on the only way is crossed", {"#####", ".....", "#####"}, 0, 1, 4, 1, 2, 1, true},
        {"diagonal steps past a tower's corner", {"....", "....", "....", "...."}, 0, 0, 3, 3, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapPicture p;
        p.ground = c.ground;
        TestMap map = loadPicture(p);
        ASSERT_NE(map.grid, nullptr);
        MapGrid& g = *map.grid;
        const int from = cellAt(g, c.fromCol, c.fromRow), to = cellAt(g, c.toCol, c.toRow);
        const int wall = cellAt(g, c.wallCol, c.wallRow);

        std::vector<int> expected = autoplayRouteAround(g, from, to, wall);
        std::vector<int> unwalled = autoplayRouteAround(g, from, to, -1);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(expected.front(), to);
        EXPECT_EQ(expected.back(), from);
        bool unwalledCrosses = false;
        for (int cell : unwalled) unwalledCrosses |= cell == wall;
        EXPECT_TRUE(unwalledCrosses) << "the fixture's tower must stand on the way it shifts";

        blockCell(&g, c.wallCol, 0, c.wallRow);
        std::vector<int> walk = walked(g, from, to);
        ASSERT_FALSE(walk.empty());
        EXPECT_EQ(costNow(g, expected), costNow(g, walk));
        // the planner asks the walkers' own search: of equal ways it expects the one they take
        EXPECT_EQ(std::vector<int>(expected.rbegin(), expected.rend()), walk);
        bool crossed = false;
        for (int cell : expected) crossed |= cell == wall;
        EXPECT_EQ(crossed, c.crossed);
    }
}

} // namespace
