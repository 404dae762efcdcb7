// A whole fixture stage played through the tower panel, checked through the JSON state dump.
#include "common/scratch_folder.h"
#include "sim/sim_fixture.h"

#include "sim/game_tick.h"
#include "state/state_dump.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

class StageRunTest : public SimTest {
protected:
    // One tick of cmd with the left button pressed on it, as the scene control would run it.
    static void clickTick(TickCommand cmd) {
        cmd.click = 1;
        cmd.leftHeld = 1;
        gameTick(cmd);
    }
    // Scrolls floor (col, row) under the centre marker, opens the panel there and clicks the button
    // of the kind.
    void buildAt(int kind, int col, int row) {
        clickTick(aimAtCell(col, row));
        ASSERT_EQ(g_game.cursorCol, col);
        ASSERT_EQ(g_game.cursorRow, row);
        ASSERT_EQ(g_game.cursorMode, CURSOR_PANEL);
        TickCommand choose{};
        choose.panelButton = kind;
        gameTick(choose); // hover
        clickTick(choose);
        ASSERT_EQ(g_game.cursorMode, CURSOR_MAP);
    }
    nlohmann::json dump() {
        std::string path = (testScratchFolder("dump") / "sim_state.json").string();
        EXPECT_EQ(writeStateDump(path.c_str()), 0);
        std::ifstream in(path);
        nlohmann::json j = nlohmann::json::parse(in);
        std::remove(path.c_str());
        return j;
    }
};

TEST_F(StageRunTest, TowersDefendTheLampAndTheStageIsCleared) {
    RosterLine walkers{60, 1, "pell"};
    walkers.count = 6;
    walkers.hitPoints = 15000;
    walkers.speed = 0.8;
    walkers.reward = 13;
    walkers.interval = 90;
    RosterLine second{900, 2, "wisk"};
    second.count = 3;
    second.hitPoints = 15000;
    second.shield = 5000;
    second.speed = 1.0;
    second.reward = 20;
    loadFixtureStage(fieldMap(), {walkers, second}, 2);
    TickCommand skip{};
    skip.skipTalk = 1; // building is allowed from this tick
    gameTick(skip);
    ASSERT_EQ(g_game.buildAllowed, 1);
    g_game.p = 500; // a richer start than the stage's own
    buildAt(TOVRA, 3, 1);
    EXPECT_EQ(g_game.waveStarted, 1);
    buildAt(BALSO, 3, 5);
    buildAt(TOVRA, 9, 5);
    nlohmann::json early = dump();
    EXPECT_EQ(early["towerCount"], 3);
    EXPECT_EQ(early["tower"].size(), 3u);
    EXPECT_EQ(early["tower"][1]["kind"], BALSO);
    EXPECT_EQ(early["tower"][0]["state"], TOWER_BUILDING);
    EXPECT_EQ((int)early["p"].get<double>(), 500 - 100 - 175 - 100); // plus a little interest

    int ticks = 0;
    while (!g_game.cleared && !g_game.lost && ticks < 20000) {
        gameTick({});
        ticks++;
    }
    for (int t = 0; t < 300; t++) gameTick({}); // the last coins arrive
    nlohmann::json j = dump();
    EXPECT_EQ(j["cleared"], 1);
    EXPECT_EQ(j["lost"], 0);
    EXPECT_EQ(j["nextSpawn"], 9);
    EXPECT_EQ(j["enemyAmt"], 9);
    EXPECT_EQ(j["aliveEnemies"], 0);
    EXPECT_EQ(j["enemy"].size(), 0u);
    EXPECT_EQ(j["nextWave"], 2);
    EXPECT_EQ(j["soulsAtLamp"], 20);
    EXPECT_EQ(j["soulsLost"], 0);
    EXPECT_EQ(j["soul"].size(), 20u);
    EXPECT_EQ(j["pickup"].size(), 0u);
    // every defeat paid its coins: 6 x (2 x 6) + 3 x (4 x 5), with interest until the clear
    double p = j["p"];
    EXPECT_GE(p, 125 + 72 + 60);
    EXPECT_LT(p, 125 + 72 + 60 + 5);
    EXPECT_EQ(j["tower"][0]["state"], TOWER_IDLE);
    EXPECT_GT(j["frameCount"].get<int>(), j["waveFrame"].get<int>());
}

TEST_F(StageRunTest, AnUndefendedLampIsEmptiedAndTheStageLost) {
    RosterLine thieves{30, 1, "pell"};
    thieves.count = 7;
    thieves.soulCapacity = 3;
    thieves.speed = 2;
    thieves.interval = 20;
    loadFixtureStage(fieldMap(), {thieves}, 2);
    g_game.waveStarted = 1;
    int ticks = 0;
    while (!g_game.lost && ticks < 5000) {
        gameTick({});
        ticks++;
    }
    nlohmann::json j = dump();
    EXPECT_EQ(j["lost"], 1);
    EXPECT_EQ(j["cleared"], 0);
    EXPECT_EQ(j["soulsLost"], 20);
    EXPECT_EQ(j["buildAllowed"], 0);
    for (const auto& soul : j["soul"]) EXPECT_EQ(soul["state"], SOUL_LOST);
}

} // namespace
