// The map grid: reading, links, stairs, markers, lamps, tower floors, blocking.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "map/map_fixture.h"

// Links 0-7 run clockwise from north in steps of 45 degrees (2 east, 4 south, 6 west), so the odd
// ones are diagonals; link 8 is the stair. Rows grow southwards.
static const CellLink& link(const TestMap& map, int col, int layer, int row, int d) {
    return map.grid->cells[size_t(at(map, col, layer, row))].links[d];
}

// Which of the nine links of a cell exist, as a string of 0/1 in link order.
static std::string linkPattern(const TestMap& map, int col, int layer, int row) {
    std::string s;
    for (int d = 0; d < 9; d++) s += link(map, col, layer, row, d).connected ? '1' : '0';
    return s;
}

// The tile array is addressed with the cell formula, the plane standing where the layer would:
// plane 4, row 2, column 1 of a 3 x 3 map is (4 * 3 + 2) * 3 + 1 = 43. The cell count covers just
// the two layers, 3 * 3 * 2 = 18.
TEST(MapGridLoad, HeaderPlanesAndKindsLandInTheirArrays) {
    MapPicture p;
    p.ground = {"..#", ".>.", "..."};
    p.upper = {"...", "#..", "..."};
    p.tiles = {{0, 2, 1, 7}, {1, 0, 0, 8}, {4, 1, 2, 63}};
    p.sortScale = 40;
    TestMap map = loadPicture(p);
    MapGrid& g = *map.grid;
    EXPECT_EQ(g.cols, 3);
    EXPECT_EQ(g.rows, 3);
    EXPECT_EQ(g.layers, 2);
    EXPECT_EQ(g.tilePlanes, 5);
    EXPECT_EQ(g.cellCount, 18);
    EXPECT_EQ(g.sortScale, 40);
    EXPECT_EQ(g.tiles[size_t(cellIndex(g, 2, 0, 1))], 7);
    EXPECT_EQ(g.tiles[size_t(cellIndex(g, 0, 1, 0))], 8);
    EXPECT_EQ(g.tiles[size_t(cellIndex(g, 1, 4, 2))], 63);
    EXPECT_EQ(g.tiles[size_t(cellIndex(g, 0, 2, 0))], 255);
    EXPECT_EQ(g.baseKinds[size_t(cellIndex(g, 2, 0, 0))], 1);
    EXPECT_EQ(g.baseKinds[size_t(cellIndex(g, 1, 0, 1))], 35);
    EXPECT_EQ(g.baseKinds[size_t(cellIndex(g, 0, 1, 1))], 1);
    EXPECT_EQ(g.kinds, g.baseKinds);
    // (layer * rows + row) * cols + col
    EXPECT_EQ(cellIndex(g, 2, 1, 1), (1 * 3 + 1) * 3 + 2);
    const MapCell& c = g.cells[size_t(cellIndex(g, 2, 1, 1))];
    // x and y are the middle of a 32-unit cell, from the column (80) and the row (48); z is 32 for
    // layer 1.
    EXPECT_EQ(c.x, 2 * 32 + 16);
    EXPECT_EQ(c.z, 32);
    EXPECT_EQ(c.y, 1 * 32 + 16);
    EXPECT_EQ(c.col, 2);
    EXPECT_EQ(c.layer, 1);
    EXPECT_EQ(c.row, 1);
}

TEST(MapGridLoad, WindowsLineEndsAndTrailingEmptyFieldsAreAccepted) {
    MapPicture p;
    p.ground = {"...", "..."};
    std::string text = mapText(p);
    std::string crlf;
    for (char ch : text) {
        // Each line, header and separators included, gains two empty fields and a carriage return,
        // so a row of 3 values arrives as 5 fields. loadText fails the test if they are rejected.
        if (ch == '\n') crlf += ",,\r\n";
        else crlf += ch;
    }
    TestMap map = loadText(crlf);
    ASSERT_NE(map.grid, nullptr);
    EXPECT_EQ(map.grid->cols, 3);
}

TEST(MapLinks, EachKindLeavesOnlyThroughItsLinks) {
    // The cell under test is the centre of a 3 x 3 open ground.
    struct Case { char kind; const char* links; };
    // Each string is read by link number: '>' has its one 1 at position 2, east, and '=' has them
    // at 2 and 6. Position 8 stays 0 even for open ground, since there is no stair.
    const Case cases[] = {
        {'.', "111111110"}, {'#', "000000000"}, {'^', "100000000"}, {'<', "000000100"},
        {'v', "000010000"}, {'>', "001000000"}, {'=', "001000100"},
    };
    for (const Case& c : cases) {
        MapPicture p;
        p.ground = {"...", std::string(".") + c.kind + ".", "..."};
        TestMap map = loadPicture(p);
        EXPECT_EQ(linkPattern(map, 1, 0, 1), c.links) << "kind " << c.kind;
    }
}

TEST(MapLinks, CostsAndTargetsFollowTheDirectionTable) {
    MapPicture p;
    p.ground = {"...", "...", "..."};
    TestMap map = loadPicture(p);
    for (int d = 0; d < 8; d++) {
        const CellLink& l = link(map, 1, 0, 1, d);
        EXPECT_EQ(l.target, at(map, 1 + kDirections[d].dx, 0, 1 + kDirections[d].dy)) << d;
        // 141 is 100 times the square root of 2, as a whole number.
        EXPECT_EQ(l.cost, d % 2 ? 141 : 100) << d;
    }
    EXPECT_EQ(linkPattern(map, 0, 0, 0), "001110000"); // a corner cell sees only inside the grid
}

TEST(MapLinks, OneWayCellsAreEnteredFromAnyOpenNeighbour) {
    MapPicture p;
    p.ground = {"...", ".^.", "..."};
    TestMap map = loadPicture(p);
    // Every neighbour links into the one-way cell; it leaves only northwards.
    for (int d = 0; d < 8; d++) {
        // Stepping back against d gives the neighbour whose link d points at the centre: for d = 2
        // (east) that is (0, 1). The one-way kind limits leaving the cell, not entering it.
        int col = 1 - kDirections[d].dx, row = 1 - kDirections[d].dy;
        EXPECT_EQ(link(map, col, 0, row, d).connected, 1) << d;
        EXPECT_EQ(link(map, col, 0, row, d).target, at(map, 1, 0, 1)) << d;
    }
}

TEST(MapLinks, NoDiagonalSqueezesPastAWallCorner) {
    MapPicture p;
    p.ground = {".#.", "...", "#.."};
    TestMap map = loadPicture(p);
    // (1, 1): north is a wall, so north-east and north-west are cut; south-west is cut by (0, 2).
    EXPECT_EQ(linkPattern(map, 1, 0, 1), "001110100");
    // (0, 0) -> (1, 1) passes the wall (1, 0).
    EXPECT_EQ(link(map, 0, 0, 0, 3).connected, 0);
    EXPECT_EQ(link(map, 0, 0, 1, 3).connected, 0); // (0, 2) beside the step
    EXPECT_EQ(link(map, 2, 0, 0, 5).connected, 0); // (1, 0) beside the step

    // Two walls touching at a corner cannot be squeezed between.
    MapPicture corner;
    corner.ground = {"#.", ".#"};
    TestMap tight = loadPicture(corner);
    // The open cells (1, 0) and (0, 1) touch only diagonally, and both cells beside that step are
    // walls, so neither has a way out.
    EXPECT_EQ(linkPattern(tight, 1, 0, 0), "000000000");
    EXPECT_EQ(linkPattern(tight, 0, 0, 1), "000000000");
}

TEST(MapLinks, StairsLinkBothWaysAtDiagonalCost) {
    MapPicture p;
    p.ground = {"...", ".S.", "..."};
    p.upper = {"...", "...", "..."};
    TestMap map = loadPicture(p);
    // The stair tile at (1, 1) leads one row north as it climbs: its upper end is (1, 0) on layer
    // 1, so a stair needs a row above it.
    ASSERT_EQ(map.stage->stairCount, 1);
    const Stair& s = map.stage->stairs[0];
    EXPECT_EQ(s.lowerCol, 1);
    EXPECT_EQ(s.lowerLayer, 0);
    EXPECT_EQ(s.lowerRow, 1);
    EXPECT_EQ(s.upperCol, 1);
    EXPECT_EQ(s.upperLayer, 1);
    EXPECT_EQ(s.upperRow, 0);
    for (const auto* cells : {&map.grid->cells, &map.grid->baseCells}) {
        const CellLink& up = (*cells)[size_t(at(map, 1, 0, 1))].links[8];
        const CellLink& down = (*cells)[size_t(at(map, 1, 1, 0))].links[8];
        EXPECT_EQ(up.connected, 1);
        EXPECT_EQ(up.target, at(map, 1, 1, 0));
        EXPECT_EQ(up.cost, 141);
        EXPECT_EQ(down.connected, 1);
        EXPECT_EQ(down.target, at(map, 1, 0, 1));
        EXPECT_EQ(down.cost, 141);
    }
}

// A mark's value packs point and layer: value % 4 is the point and value / 4 the layer, so 5 is
// point 1 on layer 1. When two cells carry the same value, the one that comes later in the file
// wins, whatever the order in p.marks, because mapText places marks by cell.
TEST(MapMarkers, ValuesOutsideZeroToSevenMarkNothingAndLaterMarksWin) {
    MapPicture p;
    p.ground = {"....", "....", "...."};
    p.marks = {
        {0, 1, 0, 0}, {0, 3, 0, 0}, {0, 2, 1, 8}, {0, 0, 2, -1}, // spawn 0: the later (3, 0) wins
        {0, 2, 2, 5},                                          // spawn 1 on layer 1
        {1, 0, 1, 3}, {1, 3, 2, 3},                            // goal 3: the lower row wins
        {2, 2, 0, 7},                                          // exit 3 on layer 1
        {3, 1, 1, 1},                                          // lamp access 1
    };
    TestMap map = loadPicture(p);
    const StageData& g = *map.stage;
    auto same = [](MapPoint a, MapPoint b) { return a.col == b.col && a.layer == b.layer && a.row == b.row; };
    EXPECT_TRUE(same(g.spawnPoints[0], {3, 0, 0}));
    EXPECT_TRUE(same(g.spawnPoints[1], {2, 1, 2}));
    EXPECT_TRUE(same(g.spawnPoints[2], {0, 0, 0})); // never marked
    EXPECT_TRUE(same(g.goalPoints[3], {3, 0, 2}));
    EXPECT_TRUE(same(g.exitPoints[3], {2, 1, 0}));
    EXPECT_TRUE(same(g.lampAccess[1], {1, 0, 1}));
    EXPECT_TRUE(same(g.lampAccess[0], {0, 0, 0}));
}

TEST(MapLamps, CodeEightyThreeIsALampOnlyOnStagesTenToThirteen) {
    MapPicture p;
    p.ground = {"....", "...."};
    p.upper = {"....", "...."};
    p.tiles = {{2, 3, 0, 83}, {3, 1, 0, 19}, {2, 1, 0, 19}};
    struct Case { int stage; int lamps; };
    // The cases sit on both sides of each end of the range: 9 and 14 just outside, 10 and 13 just
    // inside. Loading the map again each time gives every case a fresh Game to put its lamps in.
    for (Case c : {Case{0, 2}, Case{9, 2}, Case{10, 3}, Case{13, 3}, Case{14, 2}}) {
        TestMap map = loadPicture(p);
        DataError error{};
        ASSERT_EQ(findLamps(*map.grid, *map.game, *map.stage, c.stage, &error), 0) << error.what;
        int present = 0;
        for (const Lamp& l : map.game->lamps) present += l.present;
        EXPECT_EQ(present, c.lamps) << "stage " << c.stage;
        // Row by row, left to right, plane 2 (layer 0) before plane 3 (layer 1) at one position.
        EXPECT_EQ(map.game->lamps[0].layer, 0);
        EXPECT_EQ(map.game->lamps[1].layer, 1);
        EXPECT_EQ(map.game->lamps[1].col, 1);
        EXPECT_EQ(map.stage->lampMarks[1].present, 1);
        EXPECT_EQ(map.stage->lampMarks[1].layer, 1);
        if (c.lamps == 3) {
            EXPECT_EQ(map.game->lamps[2].col, 3);
        }
    }
}

TEST(MapLamps, AFourthLampIsRejectedNamingItsLine) {
    MapPicture p;
    p.ground = {"....", "...."};
    // Row 0 takes the three lamps a stage can hold, so the one at the start of row 1 is the first
    // too many.
    p.tiles = {{2, 0, 0, 19}, {2, 1, 0, 19}, {2, 2, 0, 19}, {2, 0, 1, 19}};
    TestMap map = loadPicture(p);
    DataError error{};
    EXPECT_EQ(findLamps(*map.grid, *map.game, *map.stage, 0, &error), -1);
    // Header, plane 0 (2 rows + separator), plane 1 (2 rows + separator), then plane 2 row 1 is line 9.
    EXPECT_EQ(error.line, 9);
    EXPECT_NE(std::string(error.what).find("more than 3 soul lamps"), std::string::npos);
}

TEST(MapFloors, TowerFloorCodesMarkPlaceableCellsOnTheirLayer) {
    MapPicture p;
    p.ground = {"....", "...."};
    p.upper = {"....", "...."};
    // 28 is no floor code, and 29 on plane 1 does not count: plane 2 gives the floors of layer 0
    // and plane 3 those of layer 1. The 62 on plane 3 therefore marks index (1 * 2 + 1) * 4 + 1 =
    // 13.
    p.tiles = {{2, 0, 0, 29}, {2, 1, 0, 30}, {2, 2, 0, 61}, {2, 3, 0, 62}, {2, 0, 1, 28}, {3, 1, 1, 62}, {1, 2, 1, 29}};
    TestMap map = loadPicture(p);
    std::vector<CellInfo> info(size_t(map.grid->cellCount), CellInfo{0, 0, -1});
    markTowerFloors(*map.grid, info.data());
    std::vector<int> placeable;
    for (int i = 0; i < map.grid->cellCount; i++)
        if (info[size_t(i)].placeable) placeable.push_back(i);
    std::vector<int> expected = {at(map, 0, 0, 0), at(map, 1, 0, 0), at(map, 2, 0, 0), at(map, 3, 0, 0),
                                 at(map, 1, 1, 1)};
    EXPECT_EQ(placeable, expected);
    EXPECT_EQ(info[0].tower, -1);
}

// ---- Blocking -----------------------------------------------------------------------------------

TEST(MapBlocking, LinksIntoAndPastATowerAreRaised) {
    MapPicture p;
    p.ground = {".....", ".....", ".....", ".....", "....."};
    TestMap map = loadPicture(p);
    blockCell(map.grid, 2, 0, 2);
    EXPECT_EQ(map.grid->kinds[size_t(at(map, 2, 0, 2))], 1);
    struct Case { int col, row, d, cost; };
    const Case cases[] = {
        {2, 1, 4, 1000000}, {2, 1, 3, 1410000}, {2, 1, 5, 1410000}, {2, 1, 2, 100},     // north
        {3, 2, 6, 1000000}, {3, 2, 7, 1410000}, {3, 2, 5, 1410000}, {3, 2, 4, 100},     // east
        {2, 3, 0, 1000000}, {2, 3, 1, 1410000}, {2, 3, 7, 1410000},                     // south
        {1, 2, 2, 1000000}, {1, 2, 1, 1410000}, {1, 2, 3, 1410000}, {1, 2, 0, 100},     // west
        {3, 1, 5, 1410000}, {3, 3, 7, 1410000}, {1, 3, 1, 1410000}, {1, 1, 3, 1410000}, // diagonals
        {1, 1, 2, 100}, {2, 2, 0, 100}, {2, 2, 3, 141},                                 // untouched
    };
    for (const Case& c : cases) EXPECT_EQ(link(map, c.col, 0, c.row, c.d).cost, c.cost) << c.col << "," << c.row << " link " << c.d;
}

// Two towers can raise the same link, so taking one away may lower it only if the other has no
// claim on it. The step from (3, 1) to (2, 2) enters the first tower and passes the second, and
// must stay at 1410000 when the first goes.
TEST(MapBlocking, UnblockingBesideAnotherTowerKeepsItsLinksRaised) {
    MapPicture p;
    p.ground = {".....", ".....", ".....", ".....", "....."};
    TestMap map = loadPicture(p);
    blockCell(map.grid, 2, 0, 2);
    blockCell(map.grid, 3, 0, 2);
    unblockCell(map.grid, 2, 0, 2);
    EXPECT_EQ(map.grid->kinds[size_t(at(map, 2, 0, 2))], 0);
    struct Case { int col, row, d, cost; };
    const Case cases[] = {
        {2, 1, 4, 100},     {2, 3, 0, 100},     {1, 2, 2, 100},     {3, 2, 6, 100},     // into (2, 2) again
        {2, 1, 3, 1410000}, {2, 3, 1, 1410000},                                         // enter (3, 2)
        {2, 1, 5, 141},     {2, 3, 7, 141},     {1, 1, 3, 141},     {1, 3, 1, 141},     // free of (3, 2)
        {2, 2, 2, 1000000}, {3, 1, 4, 1000000}, {4, 1, 5, 1410000}, {3, 3, 1, 1410000}, // the other tower
        {3, 1, 5, 1410000}, {3, 3, 7, 1410000},                                         // pass (3, 2)
    };
    for (const Case& c : cases) EXPECT_EQ(link(map, c.col, 0, c.row, c.d).cost, c.cost) << c.col << "," << c.row << " link " << c.d;
}

TEST(MapBlocking, UnblockingEveryTowerRestoresEveryCost) {
    MapPicture p;
    p.ground = {"..#.....", ".>..v...", "...=#...", "..<.....", ".....^..", "#......."};
    // Walls and one-way cells are mixed in, so towers can also stand beside links that do not
    // exist and on cells of a special kind.
    TestMap map = loadPicture(p);
    std::mt19937 random(7);
    for (int round = 0; round < 50; round++) {
        std::vector<std::pair<int, int>> towers;
        for (int i = 0; i < 12; i++) {
            int col = int(random() % 8), row = int(random() % 6);
            // Kind 1 covers walls and cells already blocked this round, so each tower is blocked
            // once and unblocked once.
            if (map.grid->kinds[size_t(at(map, col, 0, row))] == 1) continue;
            blockCell(map.grid, col, 0, row);
            towers.push_back({col, row});
        }
        // A shuffled order catches an unblock that works only when the last tower placed is the
        // first removed.
        std::shuffle(towers.begin(), towers.end(), random);
        for (auto [col, row] : towers) unblockCell(map.grid, col, 0, row);
        // The rounds share one grid, so each starts from the costs the one before restored.
        for (int i = 0; i < map.grid->cellCount; i++)
            for (int d = 0; d < 9; d++)
                ASSERT_EQ(map.grid->cells[size_t(i)].links[d].cost, map.grid->baseCells[size_t(i)].links[d].cost)
                    << "round " << round << " cell " << i << " link " << d;
    }
}

TEST(MapBlocking, CellsOutsideTheGridAreIgnored) {
    MapPicture p;
    p.ground = {"..", ".."};
    TestMap map = loadPicture(p);
    blockCell(map.grid, -1, 0, 0);
    // In a 2 x 2 grid column 2 of row 0 would work out to index 2, which is really (0, 1), so each
    // coordinate must be checked and not just the index. Layer 2 below is likewise past the last
    // layer, 1.
    blockCell(map.grid, 2, 0, 0);
    unblockCell(map.grid, 0, 2, 0);
    blockCell(map.grid, 0, 0, 0); // a corner: only in-grid neighbours change
    EXPECT_EQ(link(map, 1, 0, 0, 6).cost, 1000000);
    EXPECT_EQ(link(map, 1, 0, 1, 7).cost, 1410000);
}

TEST(MapScroll, TheCellUnderTheFrameCentreStaysInsideTheGrid) {
    MapPicture p;
    // 25 columns and 24 rows make column 24 and row 23 the last ones. The centre is the negated
    // scroll plus 400 across and 300 down: 384 + 400 = 784 and 452 + 300 = 752. Another 32 of
    // scroll on either axis moves it one cell too far.
    p.ground = std::vector<std::string>(24, std::string(25, '.'));
    TestMap map = loadPicture(p);
    EXPECT_TRUE(mapFitsScroll(*map.grid, -384, -452));  // centre col (784/32)=24, row (752/32)=23
    EXPECT_FALSE(mapFitsScroll(*map.grid, -416, -452)); // col 25
    EXPECT_FALSE(mapFitsScroll(*map.grid, -384, -484)); // row 24
}
