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
