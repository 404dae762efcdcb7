// The consistency check on the small field stage: towers built and removed as the tower code does
// it leave nothing to report, and each kind of fault a broken block, unblock or rewind could leave
// behind is reported.
#include "sim/sim_fixture.h"
#include "soak/consistency.h"

#include "stage/map_grid.h"
#include "state/game.h"

#include <functional>

namespace {

class ConsistencyTest : public SimTest {
public:
    void SetUp() override {
        SimTest::SetUp();
        loadFixtureStage(fieldMap(), {{60, 1, "pell"}});
        std::string error;
        fresh = freshGridFromText(fixtureMapText(fieldMap()), &error);
        ASSERT_TRUE(fresh) << error;
    }
    // A tower stands on (col, layer, row) as building leaves it: record, cellInfo, blocked cell.
    void stand(int i, int col, int row) {
        Tower& t = placeTower(i, TOVRA, col, 0, row);
        t.cell = cellIndex(*g_game.map, col, 0, row);
        g_game.cellInfo[t.cell].occupied = 1;
        g_game.cellInfo[t.cell].tower = i;
        blockCell(g_game.map, col, 0, row);
    }
    // The tower leaves as removal does it.
    void remove(int i) {
        Tower& t = g_game.tower[i];
        t.active = 0;
        t.state = TOWER_REMOVED;
        g_game.cellInfo[t.cell].occupied = 0;
        g_game.towerCount -= 1;
        unblockCell(g_game.map, t.col, t.layer, t.row);
    }
    std::string report() { return consistencyReport(g_game, *g_game.map, *fresh); }
    CellLink& link(int col, int row, int d) { return g_game.map->cells[size_t(cellIndex(*g_game.map, col, 0, row))].links[d]; }

    GridPtr fresh;
};

TEST_F(ConsistencyTest, TowersBuiltAndRemovedAsTheGameDoesLeaveNothingToReport) {
    EXPECT_EQ(report(), "") << "the stage as set up";
    stand(0, 2, 1);
    stand(1, 3, 1); // beside the first: the links between them stay dear through both
    stand(2, 9, 5);
    EXPECT_EQ(report(), "");
    EXPECT_EQ(link(2, 2, 1).cost, kBlockedDiagonalCost); // north-east from (2,2) passes both
    remove(0);
    EXPECT_EQ(report(), "") << "one of two neighbours gone";
    EXPECT_EQ(link(2, 2, 1).cost, kBlockedDiagonalCost); // still into the second
    remove(1);
    remove(2);
    EXPECT_EQ(report(), "") << "all gone";
    EXPECT_EQ(link(2, 2, 1).cost, kDiagonalCost);
}

// Each fault is made on a consistent stage with two neighbouring towers and must be named.
TEST_F(ConsistencyTest, EachKindOfFaultIsReported) {
    struct Case {
        const char* what;
        std::function<void(ConsistencyTest&)> spoil;
        const char* named; // a part of the report
    };
    const Case cases[] = {
        {"a tower record without its cell blocked",
         [](ConsistencyTest& t) { unblockCell(g_game.map, 3, 0, 1); }, "the standing towers give 1000000"},
        {"a blocked cell with no tower", [](ConsistencyTest& t) { blockCell(g_game.map, 9, 0, 5); },
         "the standing towers give 100"},
        {"a corner link let down while the tower stands",
         [](ConsistencyTest& t) { t.link(2, 2, 1).cost = kDiagonalCost; }, "cost 141, the standing towers give 1410000"},
        {"a link cut", [](ConsistencyTest& t) { t.link(5, 3, 2).connected = 0; }, "connected 0"},
        {"a kind left open under a tower", [](ConsistencyTest& t) { g_game.map->kinds[size_t(cellIndex(*g_game.map, 2, 0, 1))] = 0; },
         "is a wall or under a tower"},
        {"towerCount off by one", [](ConsistencyTest& t) { g_game.towerCount += 1; }, "towerCount 3, active tower records 2"},
        {"cellInfo forgets a tower", [](ConsistencyTest& t) { g_game.cellInfo[size_t(cellIndex(*g_game.map, 3, 0, 1))].occupied = 0; },
         "cellInfo says occupied 0"},
        {"cellInfo names a tower that left",
         [](ConsistencyTest& t) { g_game.cellInfo[size_t(cellIndex(*g_game.map, 9, 0, 5))] = {1, 1, 5}; },
         "by tower 5, which does not stand there"},
        {"an enemy counted that is gone", [](ConsistencyTest& t) { g_game.aliveEnemies += 1; }, "aliveEnemies 1"},
        {"a soul counted twice", [](ConsistencyTest& t) { g_game.soulsLost += 1; }, "souls at the lamp / away / lost"},
        {"a carried soul without its carrier",
         [](ConsistencyTest& t) {
             g_game.soul[4].state = SOUL_CARRIED;
             g_game.soul[4].carrier = 7;
             g_game.soulsAtLamp -= 1;
             g_game.soulsAway += 1;
         },
         "soul 4 in state 2 names carrier 7"},
        {"a shot counted that is gone", [](ConsistencyTest& t) { g_game.bulletCount += 1; }, "bulletCount 1, active shots 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadFixtureStage(fieldMap(), {{60, 1, "pell"}});
        stand(0, 2, 1);
        stand(1, 3, 1);
        ASSERT_EQ(report(), "");
        c.spoil(*this);
        std::string text = report();
        EXPECT_NE(text.find(c.named), std::string::npos) << text;
    }
}

// The route check plans every walker's way on the live grid and on the map with the towers blocked:
// a live graph that differs in what the search sees (here one dear step on the straight way) shows.
TEST_F(ConsistencyTest, RoutesDifferWhenTheSearchSeesAnotherGraph) {
    stand(0, 3, 1);
    placeEnemy(0, 16, 3 * 32 + 16); // at the west entrance, bound for the lamp's access cell
    g_game.enemy[0].goalX = 6 * 32 + 16, g_game.enemy[0].goalY = 3 * 32 + 16;
    g_game.aliveEnemies = 1;
    MapGrid& g = *g_game.map;
    EXPECT_TRUE(checkRoutes(g_game, g, *fresh, 8).empty());
    blockCell(&g, 5, 0, 3); // the search's own records of the links are renewed; then by hand:
    unblockCell(&g, 5, 0, 3);
    g.cells[size_t(cellIndex(g, 4, 0, 3))].links[2].cost = 5000; // the straight way east made dear
    std::vector<std::string> routes = checkRoutes(g_game, g, *fresh, 8);
    ASSERT_FALSE(routes.empty());
    EXPECT_NE(routes[0].find("enemy[0] from (16,0,112)"), std::string::npos) << routes[0];
}

} // namespace
