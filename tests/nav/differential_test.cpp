// The game's search against the reference search on random maps: the same routes, the same
// waypoints, the same answers.
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "map/map_fixture.h"
#include "nav/path_search.h"
#include "nav/reference_search.h"

// Draws random maps, puts towers on them and runs findRoute and findRouteLiteral on the same grid
// between the same points, demanding equal results. compareOn() loops over the pairs of points,
// changeTowers() alters costs in between, and run() does one search and copies its results out.
// Both searches write into the one grid, so an Outcome must be taken before the other search
// starts. Each test passes a single generator through these helpers, so one draw more or less
// changes the cases that follow.
static MapPicture randomMap(std::mt19937& rng, int cols, int rows) {
    auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    MapPicture p;
    // Between 0 and 39 percent walls, drawn once for the whole map, so some maps are nearly open
    // and others crowded.
    int wallPercent = int(rng() % 40);
    p.ground.assign(size_t(rows), std::string(size_t(cols), '.'));
    p.upper.assign(size_t(rows), std::string(size_t(cols), '.'));
    int stairs = 0;
    for (int layer = 0; layer < 2; layer++) {
        auto& lines = layer == 0 ? p.ground : p.upper;
        for (int row = 0; row < rows; row++) {
            for (int col = 0; col < cols; col++) {
                char& c = lines[size_t(row)][size_t(col)];
                if (chance(wallPercent)) c = '#';
                else if (chance(6)) {
                    // One-way cells never point out of the grid.
                    const char kinds[] = {'^', '<', 'v', '>', '='};
                    char k = kinds[rng() % 5];
                    // '=' leads both ways and is therefore barred from the first and the last
                    // column. A barred choice leaves the cell open and is not drawn again.
                    bool out = (k == '^' && row == 0) || (k == 'v' && row == rows - 1) ||
                               ((k == '<' || k == '=') && col == 0) || ((k == '>' || k == '=') && col == cols - 1);
                    if (!out) c = k;
                } else if (layer == 0 && row > 0 && stairs < kStairs && chance(4)) {
                    // The loader rejects a stair on row 0 and more stairs than it has room for,
                    // which is why the condition asks for a row above and counts up to kStairs.
                    c = 'S';
                    stairs++;
                }
            }
        }
    }
    return p;
}

static void expectSameNodes(const std::vector<RouteNode>& a, const std::vector<RouteNode>& b, int count,
                            const char* what, int trial) {
    // Only the first count nodes are compared, since the vectors are copies of the grid's storage
    // and may hold older nodes behind them.
    for (int i = 0; i < count; i++) {
        const RouteNode& x = a[size_t(i)];
        const RouteNode& y = b[size_t(i)];
        ASSERT_TRUE(x.x == y.x && x.z == y.z && x.y == y.y && x.col == y.col && x.layer == y.layer &&
                    x.row == y.row && x.cell == y.cell)
            << what << " node " << i << " differs in trial " << trial;
    }
}

// The return values of the three steps and copies of both node arrays. Only the first routeLength
// and waypointCount entries belong to the search that was run.
struct Outcome {
    int found, copied, straightened;
    std::vector<RouteNode> route, waypoints;
    int routeLength, waypointCount;
};

static Outcome run(MapGrid& g, bool literal, int sx, int sy, int sz, int gx, int gy, int gz) {
    // Order matters: the points come before the search, copyRoute before straightenRoute. The last
    // two are called after a failed search as well, so their answers to a failure are compared
    // too.
    setRouteStart(g, sx, sy, sz);
    setRouteGoal(g, gx, gy, gz);
    Outcome o{};
    o.found = literal ? findRouteLiteral(g) : findRoute(g);
    o.copied = copyRoute(g);
    o.straightened = straightenRoute(g);
    o.route = g.route;
    o.routeLength = g.routeLength;
    o.waypoints = g.waypoints;
    o.waypointCount = g.waypointCount;
    return o;
}

// Towers built and removed between two searches: none, one (the search takes in the costs around
// it) or several.
static void changeTowers(std::mt19937& rng, MapGrid& g, std::vector<std::array<int, 3>>& towers) {
    // From 0 to 3 changes; while towers stand, about half of them are removals.
    int changes = int(rng() % 4);
    for (int i = 0; i < changes; i++) {
        if (!towers.empty() && rng() % 2) {
            size_t k = rng() % towers.size();
            unblockCell(&g, towers[k][0], towers[k][1], towers[k][2]);
            towers.erase(towers.begin() + long(k));
            continue;
        }
        int col = int(rng() % size_t(g.cols)), row = int(rng() % size_t(g.rows)), layer = int(rng() % 2);
        // Kind 1 is a wall or a standing tower, and then this change is dropped. The list thus
        // names each tower once and never a wall of the map.
        if (g.kinds[size_t(cellIndex(g, col, layer, row))] == 1) continue;
        blockCell(&g, col, layer, row);
        towers.push_back({col, layer, row});
    }
}

static void compareOn(std::mt19937& rng, MapGrid& g, int pairs, int trial, int* longOpenLists) {
    const int cols = g.cols, rows = g.rows;
    std::vector<std::array<int, 3>> towers;
    // Tries up to a quarter of one layer's cells: a 12 x 12 map draws from rng() % 37, so 0 to 36.
    // The + 1 keeps the divisor above zero on a map of a single cell.
    int count = int(rng() % (size_t(cols * rows) / 4 + 1));
    for (int i = 0; i < count; i++) {
        int col = int(rng() % size_t(cols)), row = int(rng() % size_t(rows)), layer = int(rng() % 2);
        if (g.kinds[size_t(cellIndex(g, col, layer, row))] == 1) continue;
        blockCell(&g, col, layer, row);
        towers.push_back({col, layer, row});
    }
    int sx = 0, sy = 0, sz = 0, gx = 0, gy = 0, gz = 0;
    for (int pair = 0; pair < pairs; pair++) {
        // Now and then the same two cells again, from other points in them (often with no tower
        // change between, so the earlier answer holds).
        bool again = pair > 0 && rng() % 3 == 0;
        // The first pair keeps the starting towers. A new pair goes through changeTowers, a
        // repeated one only about half the time.
        if (pair > 0 && !(again && rng() % 2)) changeTowers(rng, g, towers);
        // Picks another point in the same cell: 70 becomes 64 plus 0 to 31. Negative values are
        // left alone because % rounds towards zero: -3 - (-3 % 32) is 0, which would move the
        // point into the grid.
        auto within = [&](int v) { return v < 0 ? v : v - v % 32 + int(rng() % 32); };
        // Positions anywhere in a cell, now and then just outside the grid.
        auto coordinate = [&](int cells) { return int(rng() % size_t(cells * 32 + 8)) - 4; };
        if (again) {
            // sz and gz stay as they are, since another height would mean another cell.
            sx = within(sx), sy = within(sy), gx = within(gx), gy = within(gy);
        } else {
            // Twelve columns give x from -4 to 387, where 0 to 383 lies inside the grid. The
            // height is the floor of layer 0 or layer 1.
            sx = coordinate(cols), sy = coordinate(rows), sz = int(rng() % 2) * 32;
            gx = coordinate(cols), gy = coordinate(rows), gz = int(rng() % 2) * 32;
        }
        // Either search may go first, so a result that depends on what the other one left in the
        // grid can show up as a difference.
        bool literalFirst = rng() % 2;
        Outcome first = run(g, literalFirst, sx, sy, sz, gx, gy, gz);
        // openCount belongs to the latest search, so it has to be read before the second run. Both
        // counting lines look at the literal search only.
        if (literalFirst && g.openCount > g.cellCount) ++*longOpenLists;
        Outcome second = run(g, !literalFirst, sx, sy, sz, gx, gy, gz);
        if (!literalFirst && g.openCount > g.cellCount) ++*longOpenLists;
        ASSERT_EQ(first.found, second.found) << "trial " << trial;
        ASSERT_EQ(first.copied, second.copied) << "trial " << trial;
        ASSERT_EQ(first.straightened, second.straightened) << "trial " << trial;
        // The lengths must agree before the nodes are compared, because the first one's length is
        // used for both arrays.
        ASSERT_EQ(first.routeLength, second.routeLength) << "trial " << trial;
        ASSERT_EQ(first.waypointCount, second.waypointCount) << "trial " << trial;
        expectSameNodes(first.route, second.route, first.routeLength, "route", trial);
        expectSameNodes(first.waypoints, second.waypoints, first.waypointCount, "waypoint", trial);
        if (first.found == 0) {
            // Whatever the search, a found route starts and ends exactly where it was asked to.
            ASSERT_EQ(first.route[0].x, sx);
            ASSERT_EQ(first.waypoints[size_t(first.waypointCount - 1)].y, gy);
        }
    }
}

static void compareOnRandomMap(std::mt19937& rng, int cols, int rows, int pairs, int trial, int* longOpenLists) {
    TestMap map = loadPicture(randomMap(rng, cols, rows));
    // A rejected map comes back with a null grid, which must not be dereferenced below.
    ASSERT_NE(map.grid, nullptr);
    compareOn(rng, *map.grid, pairs, trial, longOpenLists);
}

TEST(SearchDifferential, FastAndReferenceSearchesAgreeOnSmallRandomMaps) {
    std::mt19937 rng(20240611);
    int longOpenLists = 0;
    for (int trial = 0; trial < 3000; trial++) {
        // Sizes go down to a single cell, a single row and a single column.
        int cols = 1 + int(rng() % 12), rows = 1 + int(rng() % 12);
        compareOnRandomMap(rng, cols, rows, 4, trial, &longOpenLists);
        // A fatal failure returns only from the helper it happened in, so the loop has to ask for
        // it and stop.
        if (HasFatalFailure()) return;
    }
    // Towers make cells improve more than once: the open list outgrows the cell count.
    EXPECT_GT(longOpenLists, 0);
}

TEST(SearchDifferential, FastAndReferenceSearchesAgreeOnLargerRandomMaps) {
    std::mt19937 rng(77);
    int longOpenLists = 0;
    for (int trial = 0; trial < 40; trial++) {
        compareOnRandomMap(rng, 20 + int(rng() % 20), 20 + int(rng() % 12), 3, trial, &longOpenLists);
        if (HasFatalFailure()) return;
    }
}

// A stage-sized map of open ground between wall ribs, where routes are long and many cells share a
// distance, with towers coming and going between the searches.
TEST(SearchDifferential, FastAndReferenceSearchesAgreeOnAStageSizedMap) {
    std::mt19937 rng(9666);
    const int cols = 96, rows = 66;
    MapPicture p;
    p.ground.assign(size_t(rows), std::string(size_t(cols), '.'));
    p.upper.assign(size_t(rows), std::string(size_t(cols), '#'));
    for (int row = 0; row < rows; row++)
        for (int col = 0; col < cols; col++) {
            char& c = p.ground[size_t(row)][size_t(col)];
            // Ribs stand on columns 4, 12, 20 and so on, open where (row + col) % 21 is 0 to 3:
            // column 4 has its first gap at rows 17 to 20. Another 5 percent of the remaining
            // cells become walls.
            if ((col % 8 == 4 && (row + col) % 21 > 3) || rng() % 100 < 5) c = '#';
            if (row >= 20 && row < 46) p.upper[size_t(row)][size_t(col)] = rng() % 100 < 5 ? '#' : '.';
        }
    // Ten stairs from (2, 21) to (83, 39). Their upper ends lie one row north, in rows 20 to 38,
    // within the band where the upper floor is mostly open.
    for (int i = 0; i < 10; i++) p.ground[size_t(21 + i * 2)][size_t(2 + i * 9)] = 'S';
    TestMap map = loadPicture(p);
    ASSERT_NE(map.grid, nullptr);
    int longOpenLists = 0;
    compareOn(rng, *map.grid, 12, 0, &longOpenLists);
}

// ---- The tools' and the computer player's questions, put to the same search ----------------------

// Least costs by relaxing every link until nothing changes: from `from` along the links, or with
// `backward` to it against them.
static std::vector<long> relaxedCosts(const MapGrid& g, int from, bool backward) {
    std::vector<long> cost(size_t(g.cellCount), -1);
    cost[size_t(from)] = 0;
    for (bool changed = true; changed;) {
        changed = false;
        for (int c = 0; c < g.cellCount; c++)
            for (const CellLink& link : g.cells[size_t(c)].links) {
                if (link.connected != 1) continue;
                int a = backward ? link.target : c, b = backward ? c : link.target;
                if (cost[size_t(a)] < 0) continue;
                long d = cost[size_t(a)] + link.cost;
                if (cost[size_t(b)] < 0 || d < cost[size_t(b)]) cost[size_t(b)] = d, changed = true;
            }
    }
    return cost;
}

static bool sameLinks(const MapGrid& a, const MapGrid& b) {
    if (a.kinds != b.kinds) return false;
    for (int c = 0; c < a.cellCount; c++)
        for (int l = 0; l < kCellLinks; l++) {
            const CellLink &x = a.cells[size_t(c)].links[l], &y = b.cells[size_t(c)].links[l];
            if (x.connected != y.connected || x.target != y.target || x.cost != y.cost) return false;
        }
    return true;
}

// One-way cells make the field to a cell differ from the field from it; towers make costs that
// no plain step count gives. A walkers' search after each field must still agree with the
// reference: the field leaves the search's arrays as it found them.
TEST(SharedSearch, CostFieldsAgreeWithRelaxingTheLinksBothWays) {
    std::mt19937 rng(3401);
    for (int trial = 0; trial < 300; trial++) {
        TestMap map = loadPicture(randomMap(rng, 1 + int(rng() % 10), 1 + int(rng() % 10)));
        ASSERT_NE(map.grid, nullptr);
        MapGrid& g = *map.grid;
        std::vector<std::array<int, 3>> towers;
        changeTowers(rng, g, towers);
        for (int backward = 0; backward < 2; backward++) {
            int from = int(rng() % size_t(g.cellCount));
            std::vector<long> cost;
            searchCosts(g, from, backward, cost);
            ASSERT_EQ(cost, relaxedCosts(g, from, backward)) << "trial " << trial << " backward " << backward;
            int sx = int(rng() % size_t(g.cols * 32)), sy = int(rng() % size_t(g.rows * 32));
            int gx = int(rng() % size_t(g.cols * 32)), gy = int(rng() % size_t(g.rows * 32));
            Outcome fast = run(g, false, sx, sy, 0, gx, gy, 32);
            Outcome literal = run(g, true, sx, sy, 0, gx, gy, 32);
            ASSERT_EQ(fast.routeLength, literal.routeLength) << "trial " << trial;
            expectSameNodes(fast.route, literal.route, fast.routeLength, "route after a field", trial);
        }
    }
    TestMap map = loadPicture(randomMap(rng, 4, 4));
    ASSERT_NE(map.grid, nullptr);
    for (int outside : {-1, map.grid->cellCount}) {
        std::vector<long> cost;
        searchCosts(*map.grid, outside, 0, cost);
        EXPECT_EQ(cost, std::vector<long>(size_t(map.grid->cellCount), -1));
    }
}

// What the tools and the computer player foresee with a tower on a cell is the route the walkers
// take once it stands, cell for cell, and the grid is left as it was: its links, its kinds, and a
// search after it that takes in the links put back.
TEST(SharedSearch, AForeseenRouteIsTheWalkersRouteOnceTheTowerStands) {
    std::mt19937 rng(3402);
    int crossed = 0, shifted = 0;
    for (int trial = 0; trial < 600; trial++) {
        TestMap map = loadPicture(randomMap(rng, 2 + int(rng() % 11), 2 + int(rng() % 11)));
        ASSERT_NE(map.grid, nullptr);
        MapGrid& g = *map.grid;
        std::vector<std::array<int, 3>> towers;
        changeTowers(rng, g, towers);
        int from = int(rng() % size_t(g.cellCount)), to = int(rng() % size_t(g.cellCount));
        // open ground, now and then a cell a tower already stands on, or none
        int walled = rng() % 5 == 0 ? -1 : int(rng() % size_t(g.cellCount));
        if (walled >= 0 && g.kinds[size_t(walled)] == 1 && !towers.empty() && rng() % 2)
            walled = cellIndex(g, towers[0][0], towers[0][1], towers[0][2]);
        const MapGrid before = g;
        long cost = -2;
        std::vector<int> foreseen = searchRoute(g, from, to, &cost, walled);
        ASSERT_TRUE(sameLinks(g, before)) << "trial " << trial;

        MapGrid stands = before;
        if (walled >= 0) blockCell(&stands, g.cells[size_t(walled)].col, g.cells[size_t(walled)].layer,
                                   g.cells[size_t(walled)].row);
        const MapCell &a = stands.cells[size_t(from)], &b = stands.cells[size_t(to)];
        Outcome walked = run(stands, true, a.x, a.y, a.z, b.x, b.y, b.z);
        std::vector<int> cells;
        for (int i = 0; i < walked.routeLength; i++) cells.push_back(walked.route[size_t(i)].cell);
        if (from == to) {
            EXPECT_EQ(foreseen, std::vector<int>{from}) << "trial " << trial;
            EXPECT_EQ(cost, 0);
        } else {
            ASSERT_EQ(foreseen, cells) << "trial " << trial << " walled " << walled;
            EXPECT_EQ(cost, walked.found == 0 ? long(stands.cells[size_t(to)].distance) : -1) << "trial " << trial;
        }
        for (int c : foreseen) crossed += c == walled && before.kinds[size_t(c)] != 1;
        if (walled >= 0 && !foreseen.empty() && from != to) {
            std::vector<int> open = searchRoute(g, from, to);
            shifted += open != foreseen;
        }
        // the next search on the grid sees the links as they are again
        Outcome fast = run(g, false, a.x, a.y, a.z, b.x, b.y, b.z);
        Outcome literal = run(g, true, a.x, a.y, a.z, b.x, b.y, b.z);
        ASSERT_EQ(fast.routeLength, literal.routeLength) << "trial " << trial;
        expectSameNodes(fast.route, literal.route, fast.routeLength, "route after a foreseen one", trial);
    }
    // the maps must have put towers in the way, some crossed where there is no way round
    EXPECT_GT(shifted, 0);
    EXPECT_GT(crossed, 0);

    TestMap map = loadPicture(randomMap(rng, 3, 3));
    ASSERT_NE(map.grid, nullptr);
    long cost = 0;
    EXPECT_TRUE(searchRoute(*map.grid, -1, 0, &cost).empty());
    EXPECT_EQ(cost, -1);
    EXPECT_TRUE(searchRoute(*map.grid, 0, map.grid->cellCount, &cost, 0).empty());
    EXPECT_EQ(cost, -1);
}

// The copy of a stage as built has no tower, and questions put to it leave the stage alone.
TEST(SharedSearch, TheBuiltCopyCountsNoTowerAndLeavesTheStageAlone) {
    MapPicture p;
    p.ground = {".....", ".....", "....."};
    TestMap map = loadPicture(p);
    ASSERT_NE(map.grid, nullptr);
    MapGrid& stage = *map.grid;
    for (int row = 0; row < 3; row++) blockCell(&stage, 2, 0, row);
    const MapGrid before = stage;
    MapGrid built{};
    copyBuiltGrid(stage, built);
    long cost = -1;
    std::vector<int> across = searchRoute(built, cellIndex(built, 0, 0, 1), cellIndex(built, 4, 0, 1), &cost);
    EXPECT_EQ(cost, 4 * kStraightCost);
    EXPECT_EQ(across.size(), 5u);
    EXPECT_TRUE(sameLinks(stage, before));
    EXPECT_EQ(stage.linkRevision, before.linkRevision);
    EXPECT_EQ(stage.nextRouteMemo, before.nextRouteMemo);
}
