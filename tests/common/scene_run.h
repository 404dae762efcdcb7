// scene_run.h — a fixture stage played through the game's own frame (updateFrame) on the headless
// kit: the real stage set-up, scene control, tick and pacing; the title is a counting double.
#pragma once

#include "common/stage_files.h"
#include "shell/shell.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

class SceneRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the stage's files (the stage-sized map unless one is given) and runs the first game
    // frame, in which the stage is set up.
    void enterStage(int stage, int mode, const std::vector<RosterLine>& roster);
    void enterStage(int stage, int mode, const std::vector<RosterLine>& roster, const FixtureMap& map);

    void frames(int n = 1);             // updateFrame n times
    void key(int scanCode, int down);   // held from the next frame on
    void tapKey(int scanCode);          // held for one frame
    void mouse(int x, int y);           // where the cursor is at the next frame
    void button(int bit, int down);     // 1 left, 2 right
    void click(int bit = 1);            // down for one frame, then one frame up
    void pointAtPanelButton(int b);     // the pointer onto the open panel's button b
    void pointAtMenuButton(int id);     // onto the pause menu's or the settings' button of that id
    // In play with the centre marker on a free tower floor: opens the panel, chooses the kind.
    void buildHere(int kind);
    // Waits in play until the stage is cleared or lost, at most maxFrames.
    void playUntilOver(int maxFrames);
    nlohmann::json dump();              // the game record as the script's dump writes it

    std::string root;
    int titleEnters = 0;
    int soundRequests[32] = {}; // effect requests the scene made, counted per entry since the last reset
    void resetSounds();
};

// A roster of one weak walker that takes a soul and leaves: the stage clears without defence.
std::vector<RosterLine> oneThief(int startFrame = 30);
// Fast walkers that carry off all twenty souls.
std::vector<RosterLine> manyThieves();
