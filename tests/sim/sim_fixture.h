// sim_fixture.h — small stages written by the tests: a map drawn in characters and a roster.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/game.h"
#include "state/tick_command.h"

// Ground cells: '.' open, '#' wall, 'F' open with a tower floor, 'L' open with a soul lamp,
// 'S' open with a stair up to the cell above on the upper floor.
// Upper cells: '.' open, '#' wall, 'F' open with a tower floor. Empty `upper` = all walls.
struct FixtureMap {
    std::vector<std::string> ground;
    std::vector<std::string> upper;
    struct Mark { int block, col, layer, row, number; }; // block 0 spawn, 1 goal, 2 exit, 3 lamp access
    std::vector<Mark> marks;
    int sortScale = 32;
};

struct RosterLine {
    int startFrame;
    int wave;
    std::string kind; // key word, e.g. pell; "大" is added for big kinds by the caller
    int count = 1;
    int hitPoints = 100;
    int shield = 0;
    double speed = 1.0;
    int size = 8;
    int soulCapacity = 1;
    int reward = 10;
    int interval = 60;
    int spawn = 0, goal = 0, exit = 0;
};

std::string fixtureMapText(const FixtureMap& map);
std::string fixtureRosterText(const std::vector<RosterLine>& rows);

// Zeroes g_game and sets the stage up as the game would from these texts (without pictures and
// sounds): map, markers, links, cellInfo, roster, prepareStageData, sort buffer, counters.
void loadFixtureStage(const FixtureMap& map, const std::vector<RosterLine>& roster, int stage = 0, int mode = 0);

// A 12 x 7 field: spawn at the west end of row 3, lamp access (and goal) in the middle, exit at the
// east end; a lamp at (6, 1); tower floors on rows 1 and 5.
FixtureMap fieldMap();

// Puts an enemy into slot i by hand (active, position, hit points, radius), leaving the rest 0.
Enemy& placeEnemy(int i, double x, double y, int hitPoints = 1000, int shield = 0, int size = 8);
// Puts an idle tower of kind k and level 0 into slot i on cell (col, layer, row) without building it.
Tower& placeTower(int i, int kind, int col, int layer, int row);

// A command of an 800 x 600 screen whose view travel brings cell (col, row) under the centre marker;
// it first opens g_game's scroll limits wide, which the fixture stages leave at 0.
TickCommand aimAtCell(int col, int row);

// Keeps the save of a cleared stage in a folder of the test's own, and releases the stage buffers
// after every test.
class SimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
