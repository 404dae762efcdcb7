/*
 * Builds small stages for the simulation tests and puts enemies, towers and the pointer where a
 * test wants them. A map drawn in characters and a list of roster lines are first written out as
 * text and then read by the same loaders that take stage text, so a test runs on data that went
 * through the real parsing. Everything ends up in the globals g_game and g_stage, which
 * loadFixtureStage clears. It therefore has to run before anything is placed, and whatever a test
 * set earlier is gone after it.
 */
#include "sim/sim_fixture.h"

#include "sim/tower_kinds.h"
#include "sim/towers.h"
#include "stage/map_grid.h"
#include "stage/roster.h"
#include "shell/shell.h"
#include "control/stage_setup.h"
#include "control/tick_input.h"
#include "state/frame.h"

#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// Letters such as F, L and S count as open ground here. What they stand for goes into a separate
// block of the map.
int kindOf(char c) { return c == '#' ? 1 : 0; }

} // namespace

// Writes a header of columns, rows, 0 and the sort scale, then eleven grids of numbers with a "-"
// line between them. The width is taken from the first row, so all rows must be equally long.
std::string fixtureMapText(const FixtureMap& map) {
    int rows = (int)map.ground.size();
    int cols = rows ? (int)map.ground[0].size() : 0;
    auto cell = [cols](int r, int c) { return size_t(r * cols + c); };
    std::vector<std::vector<int>> blocks(11, std::vector<int>(size_t(rows * cols), 0));
    for (int p = 0; p < 5; p++) std::fill(blocks[size_t(p)].begin(), blocks[size_t(p)].end(), 255);
    // Marks use -1 for an empty cell because 0 is a real mark: number 0 on layer 0.
    for (int b = 7; b < 11; b++) std::fill(blocks[size_t(b)].begin(), blocks[size_t(b)].end(), -1);
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            char g = map.ground[size_t(r)][size_t(c)];
            blocks[5][cell(r, c)] = kindOf(g);
            if (g == 'F') blocks[2][cell(r, c)] = 29;
            if (g == 'L') blocks[2][cell(r, c)] = 19;
            if (g == 'S') blocks[2][cell(r, c)] = 118;
            // Without an upper drawing the whole upper layer is filled with '#'.
            char u = map.upper.empty() ? '#' : map.upper[size_t(r)][size_t(c)];
            blocks[6][cell(r, c)] = kindOf(u);
            if (u == 'F') blocks[3][cell(r, c)] = 30;
        }
    }
    // Number and layer share one value, four numbers to a layer: number 1 on layer 1 is written as
    // 5.
    for (const auto& m : map.marks) blocks[size_t(7 + m.block)][cell(m.row, m.col)] = m.number + 4 * m.layer;
    // The grids are not written in the order of their block index: the ground kinds, block 5, come
    // fourth, and the upper kinds, block 6, come sixth.
    const int order[11] = {0, 1, 2, 5, 3, 6, 4, 7, 8, 9, 10};
    std::string text = std::to_string(cols) + "," + std::to_string(rows) + ",0," + std::to_string(map.sortScale) + "\n";
    for (int i = 0; i < 11; i++) {
        if (i > 0) text += "-\n";
        for (int r = 0; r < rows; r++) {
            for (int c = 0; c < cols; c++) {
                if (c) text += ",";
                text += std::to_string(blocks[size_t(order[i])][cell(r, c)]);
            }
            text += "\n";
        }
    }
    return text;
}

std::string fixtureRosterText(const std::vector<RosterLine>& rows) {
    std::string text = "on,start,-,wave,kind,draw,count,hp,shield,speed,size,souls,reward,interval,spawn,goal,exit\n";
    for (const RosterLine& r : rows) {
        char line[512];
        // The speed keeps three decimals, so finer values are rounded on the way through the text.
        // A line too long for the buffer is cut off, not written past its end.
        std::snprintf(line, sizeof line, "1,%d,0,%d,\"%s\",\"%s\",%d,%d,%d,%.3f,%d,%d,%d,%d,%d,%d,%d\n", r.startFrame,
                      r.wave, r.kind.c_str(), r.kind.c_str(), r.count, r.hitPoints, r.shield, r.speed, r.size,
                      r.soulCapacity, r.reward, r.interval, r.spawn, r.goal, r.exit);
        text += line;
    }
    return text + "0\n";
}

// An ASSERT in here ends only this function. The failure is recorded, but the calling test goes on
// with a stage that is only partly loaded.
void loadFixtureStage(const FixtureMap& map, const std::vector<RosterLine>& roster, int stage, int mode) {
    // Has to come before the clearing, which wipes the pointers held in g_game, such as the map
    // and the sort buffer.
    freeStageBuffers();
    std::memset(&g_game, 0, sizeof g_game);
    std::memset(&g_stage, 0, sizeof g_stage);
    g_game.stage = stage;
    g_game.mode = mode;
    g_game.map = createMapGrid();
    std::string mapText = fixtureMapText(map);
    DataError error{};
    ASSERT_EQ(loadMapText(*g_game.map, mapText.data(), mapText.size(), "fixture_map.csv", &error), 0)
        << error.line << ": " << error.what;
    ASSERT_EQ(readMarkersText(*g_game.map, mapText.data(), mapText.size(), g_stage.spawnPoints, g_stage.goalPoints,
                              g_stage.exitPoints, g_stage.lampAccess, &error),
              0)
        << error.line << ": " << error.what;
    buildLinks(g_game.map);
    createCellInfo(g_game.map->cellCount);
    std::string rosterText = fixtureRosterText(roster);
    RosterReport report{};
    ASSERT_EQ(readRosterText(g_stage, rosterText.data(), rosterText.size(), &report, &error), 0)
        << error.line << ": " << error.what;
    prepareStageData(stage, mode);
    // Sized from the scale and rows of the map, so it can only be made once the map text has been
    // read.
    g_game.sortBuffer = createSortBuffer(g_game.map->sortScale, g_game.map->rows);
    g_game.cursorMode = CURSOR_MAP;
    g_game.soulsAtLamp = 20;
}

FixtureMap fieldMap() {
    FixtureMap map;
    map.ground = {
        "############",
        "#.FFF.L.FFF#",
        "#..........#",
        "............",
        "#..........#",
        "#.FFF...FFF#",
        "############",
    };
    // Each mark is block, column, layer, row, number. Enemies enter at column 0, go to the lamp
    // access cell at column 6 and leave at column 11, all along row 3.
    map.marks = {{0, 0, 0, 3, 0}, {1, 6, 0, 3, 0}, {2, 11, 0, 3, 0}, {3, 6, 0, 3, 0}};
    return map;
}

// Overwrites the slot whatever it held, yet adds one to aliveEnemies on each call, so placing
// twice in one slot counts two. The enemy has no route, and its id is simply the slot.
Enemy& placeEnemy(int i, double x, double y, int hitPoints, int shield, int size) {
    Enemy& e = g_game.enemy[i];
    e = Enemy{};
    e.active = 1;
    e.id = i;
    e.x = x;
    e.y = y;
    e.maxHitPoints = e.hitPoints = hitPoints;
    e.maxShield = e.shield = shield;
    e.size = size;
    e.goalX = e.exitX = -1000; // never reached unless a test sets them
    e.goalY = e.exitY = -1000;
    g_game.aliveEnemies += 1;
    return e;
}

// Takes the level 0 values of the kind and stands the tower on the centre of its cell: column 2
// gives x 80. No price is taken from p.
Tower& placeTower(int i, int kind, int col, int layer, int row) {
    Tower& t = g_game.tower[i];
    const TowerKindRow& k = kTowerKindTable[kind];
    t = Tower{};
    t.active = 1;
    t.kind = kind;
    t.range = k.range[0];
    t.damage = k.damage[0];
    t.size = k.size[0];
    t.speed = k.speed[0];
    t.interval = k.interval[0];
    t.state = TOWER_IDLE;
    // -1 means no target, since 0 is a valid enemy slot.
    t.target = -1;
    t.col = col, t.layer = layer, t.row = row;
    t.x = 32.0 * col + 16, t.z = 32.0 * layer, t.y = 32.0 * row + 16;
    t.facing = 4;
    g_game.towerCount += 1;
    return t;
}

namespace {
// The process id keeps test programs that run at the same time out of each other's folder.
std::string testUserDir() { return (std::filesystem::temp_directory_path() / ("lw_sim_user_" + std::to_string(::getpid()))).string(); }
} // namespace

void SimTest::SetUp() { setUserDir(testUserDir()); }

void SimTest::TearDown() {
    freeStageBuffers();
    std::filesystem::remove_all(testUserDir());
}

TickCommand aimAtCell(int col, int row) {
    constexpr int kWide = 1 << 16;
    // Limits this wide keep the edge of the small map from cutting the view's travel short. They
    // stay in g_stage until the next stage is loaded.
    g_stage.scrollMinX = g_stage.scrollMinY = -kWide;
    g_stage.scrollMaxX = g_stage.scrollMaxY = kWide;
    TickCommand cmd = buildTickCommand(Input{}, 800, 600);
    // the pointer stands as far off the marker as the view has to travel
    int travelX = cmd.centreX - (kCellPixels * col + kCellPixels / 2) - g_game.scrollX;
    int travelY = cmd.centreY - (kCellPixels * row + kCellPixels / 2) - g_game.scrollY;
    // The centre cancels out, which leaves the cell's centre plus the scroll, the place where the
    // cell shows on the screen. With 32 pixel cells, column 10 and a scroll of -200 give 336 - 200
    // = 136.
    aimTickCommand(cmd, cmd.centreX - travelX, cmd.centreY - travelY);
    return cmd;
}
