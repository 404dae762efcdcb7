// Routes, their waypoints, facing sectors and re-route requests.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "map/map_fixture.h"
#include "nav/path_search.h"
#include "nav/reference_search.h"

using Cell = std::array<int, 3>; // col, layer, row
using Point = std::array<int, 3>; // x, z, y

// Holds what one search gave, copied out of the grid by plan() so that it stays unchanged when the
// next search writes over the grid's arrays. found is 0 for a route and -1 for none, and without a
// route both lists are empty. The cells show which way the search went; the waypoints show what
// straightening left of it, with the exact start and goal points at the ends.
struct Planned {
    int found;
    std::vector<Cell> cells;      // the route's cells
    std::vector<Point> waypoints; // x, z, y
};

static Planned plan(TestMap& map, Point from, Point to, bool literal = false) {
    MapGrid& g = *map.grid;
    // Points are stored as x, z, y but the setters take x, y, z, hence the swapped indexes 2 and
    // 1.
    setRouteStart(g, from[0], from[2], from[1]);
    setRouteGoal(g, to[0], to[2], to[1]);
    Planned p{};
    p.found = literal ? findRouteLiteral(g) : findRoute(g);
    // Both calls are made after a failed search too. The two lengths then read 0 and the loops
    // below add nothing.
    copyRoute(g);
    straightenRoute(g);
    for (int i = 0; i < g.routeLength; i++) p.cells.push_back({g.route[i].col, g.route[i].layer, g.route[i].row});
    for (int i = 0; i < g.waypointCount; i++) p.waypoints.push_back({g.waypoints[i].x, g.waypoints[i].z, g.waypoints[i].y});
    return p;
}

static Point centre(int col, int layer, int row) {
    // Column 2, layer 1, row 0 gives {80, 32, 16}.
    return {col * 32 + 16, layer * 32, row * 32 + 16};
}

static MapPicture open(int cols, int rows) {
    MapPicture p;
    // upper stays empty, which makes layer 1 solid wall.
    p.ground.assign(size_t(rows), std::string(size_t(cols), '.'));
    return p;
}

TEST(PathSearch, OfTwoEqualWaysTheOneEnteredThroughTheEarlierLinkWins) {
    MapPicture p;
    // The wall cuts the diagonals beside it, so both ways round take four straight steps at 400
    // and only the order of the links decides.
    p.ground = {"...", ".#.", "..."};
    TestMap map = loadPicture(p);
    // Ties must fall the same way in both searches, so each map is planned with one and then the
    // other.
    for (bool literal : {false, true}) {
        Planned r = plan(map, centre(0, 0, 1), centre(2, 0, 1), literal);
        ASSERT_EQ(r.found, 0);
        // Round the top (north is relaxed before south), four straight steps.
        std::vector<Cell> expected = {{0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 1}};
        EXPECT_EQ(r.cells, expected) << (literal ? "literal" : "fast");
    }
    // West then south-west, or south-west then west, both 241: the west cell (100) is closed before
    // the diagonal one (141) and reaches the goal first; the later equal offer does not replace it.
    TestMap clear = loadPicture(open(3, 3));
    for (bool literal : {false, true}) {
        Planned r = plan(clear, centre(2, 0, 0), centre(0, 0, 1), literal);
        EXPECT_EQ(r.cells, (std::vector<Cell>{{2, 0, 0}, {1, 0, 0}, {0, 0, 1}})) << (literal ? "literal" : "fast");
    }
}

TEST(PathSearch, TowersAreCrossedOnlyWhenNoOtherWayExists) {
    TestMap map = loadPicture(open(5, 3));
    // Row 2 stays free. The step from (1, 1) to (2, 2) would pass a tower's corner at 1410000, so
    // the cheap way enters (2, 2) straight from (1, 2).
    for (int row = 0; row < 2; row++) blockCell(map.grid, 2, 0, row);
    Planned around = plan(map, centre(0, 0, 0), centre(4, 0, 0));
    ASSERT_EQ(around.found, 0);
    for (const Cell& c : around.cells) EXPECT_FALSE(c[0] == 2 && c[2] < 2) << "crossed a tower at row " << c[2];

    blockCell(map.grid, 2, 0, 2); // the whole column: one tower must be crossed
    Planned through = plan(map, centre(0, 0, 0), centre(4, 0, 0));
    ASSERT_EQ(through.found, 0);
    int crossed = 0;
    for (const Cell& c : through.cells) crossed += c[0] == 2;
    // Entering a tower straight costs 1000000, while an open straight step costs 100, so the
    // cheapest route goes into the column once and leaves it at once.
    EXPECT_EQ(crossed, 1);
    // Waypoints run straight across the tower cell: start, the node before the goal, the goal.
    EXPECT_EQ(through.waypoints.front(), centre(0, 0, 0));
    EXPECT_EQ(through.waypoints.back(), centre(4, 0, 0));
}

TEST(PathSearch, AGoalEnclosedByTowersIsReachedButByWallsIsNot) {
    TestMap towers = loadPicture(open(5, 5));
    // The goal's eight neighbours are all towers. Their links stay connected at the raised cost,
    // so the search pays and gets through; walls, as in the next map, remove the links.
    for (int d = 0; d < 8; d++) blockCell(towers.grid, 2 + kDirections[d].dx, 0, 2 + kDirections[d].dy);
    Planned reached = plan(towers, centre(0, 0, 0), centre(2, 0, 2));
    EXPECT_EQ(reached.found, 0);
    EXPECT_EQ(reached.waypoints.back(), centre(2, 0, 2));

    MapPicture walled = open(5, 5);
    walled.ground = {".....", ".###.", ".#.#.", ".###.", "....."};
    TestMap map = loadPicture(walled);
    plan(map, centre(0, 0, 0), centre(4, 0, 4)); // leaves an old route behind
    for (bool literal : {false, true}) {
        Planned none = plan(map, centre(0, 0, 0), centre(2, 0, 2), literal);
        EXPECT_EQ(none.found, -1);
        EXPECT_EQ(map.grid->routeLength, 0);
        // plan() has called both steps once already. Calling them again must still give -1 and not
        // bring back the route planned before the loop.
        EXPECT_EQ(copyRoute(*map.grid), -1);
        EXPECT_EQ(straightenRoute(*map.grid), -1);
        EXPECT_EQ(map.grid->waypointCount, 0);
    }
    // One-way cells: (1, 0) leads only west, so the east side cannot be reached from the west.
    MapPicture oneWay;
    oneWay.ground = {".<.", "###"};
    TestMap gate = loadPicture(oneWay);
    EXPECT_EQ(plan(gate, centre(0, 0, 0), centre(2, 0, 0)).found, -1);
    EXPECT_EQ(plan(gate, centre(2, 0, 0), centre(0, 0, 0)).found, 0);
}

TEST(PathSearch, StartOrGoalOutsideTheGridLeavesNoOldRoute) {
    TestMap map = loadPicture(open(4, 3));
    ASSERT_EQ(plan(map, centre(0, 0, 0), centre(3, 0, 2)).found, 0);
    // As x, z, y: left of the grid, column 131 / 32 = 4 of a map four wide, row 96 / 32 = 3 of
    // three, layer 64 / 32 = 2 of two, and above the grid.
    const Point outside[] = {{-40, 0, 16}, {4 * 32 + 3, 0, 16}, {16, 0, 3 * 32}, {16, 64, 16}, {16, 0, -33}};
    for (const Point& o : outside) {
        Planned from = plan(map, o, centre(3, 0, 2));
        EXPECT_EQ(from.found, -1);
        // A start outside the grid is recorded with cell -1, and the lengths drop to 0 although a
        // good route was planned before.
        EXPECT_EQ(map.grid->start.cell, -1);
        EXPECT_EQ(map.grid->routeLength, 0);
        EXPECT_EQ(map.grid->waypointCount, 0);
        EXPECT_EQ(plan(map, centre(0, 0, 0), o).found, -1);
        EXPECT_EQ(map.grid->waypointCount, 0);
    }
}

TEST(PathSearch, StartingInTheGoalCellGivesStartAndGoal) {
    TestMap map = loadPicture(open(4, 3));
    plan(map, centre(0, 0, 0), centre(3, 0, 2)); // parents of an earlier search stay in the cells
    for (bool literal : {false, true}) {
        // 70 and 90 both fall in column 2, 40 and 60 both in row 1. The cell is listed twice, once
        // for each point, so the exact start and the exact goal both survive.
        Planned r = plan(map, {70, 0, 40}, {90, 0, 60}, literal);
        ASSERT_EQ(r.found, 0);
        EXPECT_EQ(r.cells, (std::vector<Cell>{{2, 0, 1}, {2, 0, 1}}));
        EXPECT_EQ(r.waypoints, (std::vector<Point>{{70, 0, 40}, {90, 0, 60}}));
    }
}

TEST(PathSearch, StairStepsKeepBothEndsAsWaypoints) {
    MapPicture p;
    p.ground = {".....", "..S..", "....."};
    p.upper = {".....", ".....", "....."};
    TestMap map = loadPicture(p);
    Planned up = plan(map, centre(0, 0, 2), centre(4, 1, 0));
    ASSERT_EQ(up.found, 0);
    // (2, 0, 1) and (2, 1, 0) are the two ends of the stair. (3, 1, 0) stays as the node before
    // the goal, although it lies on the straight line to it.
    std::vector<Point> expected = {centre(0, 0, 2), centre(2, 0, 1), centre(2, 1, 0), centre(3, 1, 0),
                                   centre(4, 1, 0)};
    EXPECT_EQ(up.waypoints, expected);

    // The goal is the stair's upper end: the route ends with the stair step.
    Planned top = plan(map, centre(2, 0, 2), {80, 32, 20});
    ASSERT_EQ(top.found, 0);
    EXPECT_EQ(top.cells.back(), (Cell{2, 1, 0}));
    // The exact goal takes the place of the upper end's centre, so the lower end is the only cell
    // centre between start and goal.
    EXPECT_EQ(top.waypoints, (std::vector<Point>{centre(2, 0, 2), centre(2, 0, 1), {80, 32, 20}}));
    // And down again, ending at the lower end.
    Planned down = plan(map, centre(4, 1, 0), {75, 0, 40});
    ASSERT_EQ(down.found, 0);
    EXPECT_EQ(down.waypoints.back(), (Point{75, 0, 40}));
    EXPECT_EQ(down.waypoints[down.waypoints.size() - 2], centre(2, 1, 0));
}

TEST(PathSearch, AStraightCorridorNeedsOnlyTheNodeBeforeTheGoal) {
    MapPicture p;
    p.ground = {"########", "........", "########"};
    TestMap map = loadPicture(p);
    Planned r = plan(map, centre(0, 0, 1), centre(7, 0, 1));
    ASSERT_EQ(r.found, 0);
    // Of eight nodes, 1 to 5 drop out. The wall centres above and below are 32 pixels from the
    // line, just outside the 31 pixels checked in the next test.
    EXPECT_EQ(r.waypoints, (std::vector<Point>{centre(0, 0, 1), centre(6, 0, 1), centre(7, 0, 1)}));
}

TEST(PathSearch, CornersAreRoundedAtCellCentres) {
    MapPicture p;
    p.ground = {"......", "####..", "......"};
    TestMap map = loadPicture(p);
    Planned r = plan(map, centre(0, 0, 0), centre(0, 0, 2));
    ASSERT_EQ(r.found, 0);
    // The wall's end at (3, 1) keeps the walker from cutting the corner.
    for (size_t i = 1; i + 1 < r.waypoints.size(); i++) {
        EXPECT_EQ(r.waypoints[i][0] % 32, 16);
        EXPECT_EQ(r.waypoints[i][2] % 32, 16);
    }
    // Start, goal and at least two turning points, as the way back has to go round the end of the
    // wall.
    ASSERT_GE(r.waypoints.size(), 4u);
    for (size_t i = 0; i + 1 < r.waypoints.size(); i++) {
        // No segment passes within 31 pixels of a wall centre.
        const Point& a = r.waypoints[i];
        const Point& b = r.waypoints[i + 1];
        // pointNearSegment takes the segment as a start and a direction, so b - a is passed and
        // not b. The four walls of row 1 have their centres at y = 48.
        for (int col = 0; col < 4; col++)
            EXPECT_FALSE(pointNearSegment(col * 32 + 16, 48, 31, a[0], a[2], b[0] - a[0], b[2] - a[2]))
                << "segment " << i << " brushes wall " << col;
    }
}

TEST(PathSearch, LeavingTheStartCellPastADiagonalWall) {
    // next: direction to the next cell; wall: the diagonal wall cell; fx, fy: the start's offset in
    // its cell; extra: 0 none, 1 centre x, 2 centre y, 3 both.
    struct Case { const char* name; int dc, dr, wc, wr, fx, fy, extra; };
    // Near starts lie in the half of the cell towards the next cell and move only sideways to the
    // centre line; far starts go to the cell's centre first. In the first case the walker goes
    // from (37, 37) to (48, 37) and then (48, 16). With fy 25 it starts at (37, 57) and turns at
    // (48, 48). An offset of exactly 16 asks for no extra point.
    const Case cases[] = {
        {"north, NW wall, near", 0, -1, -1, -1, 5, 5, 1},   {"north, NW wall, far", 0, -1, -1, -1, 5, 25, 3},
        {"north, NE wall, near", 0, -1, 1, -1, 25, 5, 1},   {"north, NE wall, far", 0, -1, 1, -1, 25, 25, 3},
        {"south, SE wall, near", 0, 1, 1, 1, 25, 25, 1},    {"south, SE wall, far", 0, 1, 1, 1, 25, 5, 3},
        {"south, SW wall, near", 0, 1, -1, 1, 5, 25, 1},    {"south, SW wall, far", 0, 1, -1, 1, 5, 5, 3},
        {"east, NE wall, near", 1, 0, 1, -1, 25, 5, 2},     {"east, NE wall, far", 1, 0, 1, -1, 5, 5, 3},
        {"east, SE wall, near", 1, 0, 1, 1, 25, 25, 2},     {"east, SE wall, far", 1, 0, 1, 1, 5, 25, 3},
        {"west, NW wall, near", -1, 0, -1, -1, 5, 5, 2},    {"west, NW wall, far", -1, 0, -1, -1, 25, 5, 3},
        {"west, SW wall, near", -1, 0, -1, 1, 5, 25, 2},    {"west, SW wall, far", -1, 0, -1, 1, 25, 25, 3},
        {"north, wall on the other side", 0, -1, 1, -1, 5, 5, 0},
        {"north, fx exactly 16", 0, -1, -1, -1, 16, 5, 0},  {"north, fy exactly 16", 0, -1, -1, -1, 5, 16, 0},
        {"east, fx exactly 16", 1, 0, 1, -1, 16, 5, 0},      {"east, fy exactly 16", 1, 0, 1, -1, 25, 16, 0},
        {"diagonal next cell", 1, -1, -1, -1, 5, 5, 0},     {"no wall", 0, -1, 0, 1, 5, 5, 0},
    };
    for (const Case& c : cases) {
        MapPicture p = open(3, 3);
        // The walker starts in the middle cell (1, 1). The "no wall" case draws a wall too, at (1,
        // 2) straight behind the walker, where it calls for no extra point.
        p.ground[size_t(1 + c.wr)][size_t(1 + c.wc)] = '#';
        TestMap map = loadPicture(p);
        Point start = {32 + c.fx, 0, 32 + c.fy};
        Point goal = centre(1 + c.dc, 0, 1 + c.dr);
        Planned r = plan(map, start, goal);
        ASSERT_EQ(r.found, 0) << c.name;
        std::vector<Point> expected = {start};
        // 48 is the centre of the middle cell on both axes, 32 + 16. Bit 1 centres x and bit 2
        // centres y, so 3 is the centre of the cell.
        if (c.extra) {
            Point extra = start;
            if (c.extra & 1) extra[0] = 48;
            if (c.extra & 2) extra[2] = 48;
            if (c.extra == 3) extra[0] = 48, extra[2] = 48;
            expected.push_back(extra);
        }
        expected.push_back(goal);
        EXPECT_EQ(r.waypoints, expected) << c.name;
    }
}

TEST(PathSearch, PointNearSegment) {
    struct Case { float px, py, r, sx, sy, dx, dy; int near; };
    // A distance equal to the radius counts as near. Beyond an end the distance to the end point
    // counts: (-8, 6) is sqrt(64 + 36) = 10 away, (-8, 7) about 10.6. A segment of length zero
    // acts as a point, as the 3-4-5 cases show.
    const Case cases[] = {
        {0, 10, 10, 0, 0, 100, 0, 1},   {50, 10.5f, 10, 0, 0, 100, 0, 0}, {50, -10, 10, 0, 0, 100, 0, 1},
        {-8, 6, 10, 0, 0, 100, 0, 1},   {-8, 7, 10, 0, 0, 100, 0, 0},     {108, 6, 10, 0, 0, 100, 0, 1},
        {108, 7, 10, 0, 0, 100, 0, 0},  {3, 4, 5, 0, 0, 0, 0, 1},         {3, 4.1f, 5, 0, 0, 0, 0, 0},
        {48, 16, 31, 16, 48, 64, 0, 0}, {48, 17, 31, 16, 48, 64, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointNearSegment(c.px, c.py, c.r, c.sx, c.sy, c.dx, c.dy), c.near)
            << c.px << "," << c.py << " r " << c.r;
}

TEST(Facing, AnglesMapToEightSectors) {
    const double pi = 3.14159265358979;
    struct Case { double a; int sector; };
    // Sectors are numbered like the links: with y growing downwards, -pi / 2 is north and 0, an
    // angle of 0 is east and 2. Borders lie 0.785 apart, and a border belongs to the sector below
    // it: 0.3925 is still 2, 0.39251 is 3. Angles beyond 3.15 either way, -3.15 itself and
    // not-a-number give -1.
    const Case cases[] = {
        {pi, 6},       {-pi, 6},       {0, 2},         {-pi / 2, 0},    {pi / 2, 4},     {pi / 4, 3},
        {-pi / 4, 1},  {3 * pi / 4, 5}, {-3 * pi / 4, 7}, {-1.9625, 7},  {-1.96249, 0},   {-1.1775, 0},
        {-1.17749, 1}, {-0.3925, 1},   {0.3925, 2},    {0.39251, 3},    {1.1775, 3},     {1.9625, 4},
        {2.7475, 5},   {2.74751, 6},   {3.15, 6},      {3.15001, -1},   {-3.15, -1},     {-3.14999, 6},
        {-2.7475, 6},  {-2.74749, 7},  {10, -1},       {std::nan(""), -1},
    };
    for (const Case& c : cases) EXPECT_EQ(angleToSector(c.a), c.sector) << c.a;
}

TEST(Reroute, DelayGrowsWithDistanceAndSpreadsByIndex) {
    struct Case { double d2; int index, delay; };
    // The limits are squared distances: no wait up to 33 * 33 = 1089, then index mod 4 up to 48 *
    // 48 = 2304, mod 9 up to 66 * 66 = 4356 and mod 15 beyond. 17 mod 9 = 8 and 20 mod 15 = 5.
    const Case cases[] = {
        {0, 7, 0}, {1089, 14, 0}, {1090, 7, 3}, {2304, 7, 3}, {2305, 10, 1}, {4356, 17, 8}, {4357, 20, 5}, {1e9, 29, 14},
    };
    for (const Case& c : cases) EXPECT_EQ(rerouteDelayFor(c.d2, c.index), c.delay) << c.d2 << " " << c.index;

    // now starts at 1 so that the request can be seen to reset it.
    byte pending = 0, now = 1;
    int delay = 0;
    requestReroute(&pending, &now, &delay, 48, 48, 88, 48, 6); // d2 = 1600: index mod 4
    EXPECT_EQ(pending, 1);
    EXPECT_EQ(now, 0);
    EXPECT_EQ(delay, 2);
    // Two updates wait, the third plans.
    EXPECT_EQ(advanceReroute(&pending, &now, &delay, 0), 0);
    EXPECT_EQ(advanceReroute(&pending, &now, &delay, 0), 0);
    EXPECT_EQ(advanceReroute(&pending, &now, &delay, 0), 1);
    EXPECT_EQ(pending, 0);
    EXPECT_EQ(now, 0);
    // Planning used up the request, so later updates answer 0 until requestReroute is called
    // again.
    EXPECT_EQ(advanceReroute(&pending, &now, &delay, 0), 0);
}

TEST(Reroute, AWalkerOnAStairWaitsUntilItIsOff) {
    byte pending = 1, now = 0;
    int delay = 0; // a new enemy: it plans in its first update
    // The last argument is the walker's height: 0 and 32 are floors, 16.0 and 31.5 lie between
    // them. The delay has run out, so now is set to remember that a plan is due, and the first
    // update back on a floor plans and clears it.
    EXPECT_EQ(advanceReroute(&pending, &now, &delay, 16.0), 0);
    EXPECT_EQ(now, 1);
    EXPECT_EQ(advanceReroute(&pending, &now, &delay, 31.5), 0);
    EXPECT_EQ(advanceReroute(&pending, &now, &delay, 32.0), 1);
    EXPECT_EQ(now, 0);
}

TEST(PlanRoute, LongPathsKeep128PointsEndingAtTheGoal) {
    // A serpentine of 1-wide corridors: every turn costs waypoints.
    const int corridors = 70, rows = 5;
    MapPicture p;
    p.ground.assign(rows, std::string(size_t(corridors * 2 - 1), '.'));
    for (int k = 0; k + 1 < corridors; k++) {
        int wallCol = 2 * k + 1;
        // The gap alternates between the bottom and the top row, so each corridor has to be walked
        // from end to end.
        int gapRow = k % 2 == 0 ? rows - 1 : 0;
        for (int row = 0; row < rows; row++)
            if (row != gapRow) p.ground[size_t(row)][size_t(wallCol)] = '#';
    }
    TestMap map = loadPicture(p);
    // The last of the 70 corridors is entered at the bottom through wall 68, an even one, so the
    // goal stands at its top, in column 138.
    Point goal = centre(2 * (corridors - 1), 0, corridors % 2 ? rows - 1 : 0);
    Planned full = plan(map, centre(0, 0, 0), goal);
    ASSERT_EQ(full.found, 0);
    // Without more than 128 waypoints the shortening checked below would not take place.
    ASSERT_GT(full.waypoints.size(), 128u);

    PathPoint path[kPathCapacity];
    // planRoute takes its points as x, z, y, the order of Point, unlike setRouteStart with x, y,
    // z.
    int kept = planRoute(*map.grid, 16, 0, 16, goal[0], goal[1], goal[2], path, "enemy", 3);
    EXPECT_EQ(kept, 128);
    for (int i = 0; i < 127; i++) EXPECT_EQ((Point{path[i].x, path[i].z, path[i].y}), full.waypoints[size_t(i)]) << i;
    // The last slot holds the goal itself and not waypoint 127, so a shortened path leaves out the
    // stretch before the goal but still ends there.
    EXPECT_EQ((Point{path[127].x, path[127].z, path[127].y}), goal);

    // A short route is copied whole; no route copies nothing.
    EXPECT_EQ(planRoute(*map.grid, 16, 0, 16, 16, 0, 144, path, "soul", 0), 3);
    // 144 is the centre of row 4, the foot of the first corridor. The three points are the start,
    // the node before the goal and the goal.
    EXPECT_EQ(path[2].y, 144);
    EXPECT_EQ(planRoute(*map.grid, 16, 0, 16, 48, 0, 16, path, "soul", 0), 0); // into a wall
}
