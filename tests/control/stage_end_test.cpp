// Whole stages from the talk to the return to the title: the game-over and the clear sequences
// each start one return, 59 frames later, and a scripted run checked through the JSON dump.
#include "common/scene_run.h"

#include "control/menus.h"

#include "audio/sound.h"
#include "platform/kit.h"
#include "shell/input_script.h"
#include "state/game.h"
#include "state/save_data.h"
#include "title/title.h"

#include <array>
#include <cstring>

#include <fstream>

namespace {

class StageEndTest : public SceneRun {
protected:
    // Frames with the left button held until the return to the title is requested; counts the
    // frames from the first leaving frame to the request.
    int holdUntilTitle(int maxFrames) {
        button(1, 1);
        int leaveStart = -1, requestedAt = -1;
        for (int f = 0; f < maxFrames && titleEnters == 0; f++) {
            frames(1);
            if (g_currentScene != SCENE_GAME) break;
            if (g_game.leaving && leaveStart < 0) leaveStart = f;
            if (g_nextScene == SCENE_TITLE && requestedAt < 0) requestedAt = f;
        }
        button(1, 0);
        frames(1);
        return requestedAt - leaveStart;
    }
};

TEST_F(StageEndTest, ALostStageReturnsToTheTitleOnceAfterTheGameOver) {
    enterStage(0, 1, manyThieves());
    frames(1);
    buildHere(TOVRA);
    playUntilOver(20000);
    ASSERT_EQ(g_game.lost, 1);
    EXPECT_EQ(g_game.soulsLost, 20);
    frames(5);
    EXPECT_EQ(g_game.leaving, 0); // the game-over picture waits for its click
    EXPECT_EQ(holdUntilTitle(1000), 59);
    EXPECT_EQ(titleEnters, 1);
    EXPECT_EQ(g_currentScene, SCENE_TITLE);
    EXPECT_EQ(g_returnedFromGame, 1);
    frames(100);
    EXPECT_EQ(titleEnters, 1);
    EXPECT_EQ(g_saveData.stageRecords[0].modes[1].cleared, 0);
}

TEST_F(StageEndTest, AClearedStageIsSavedOnceAndReturnsToTheTitleOnce) {
    enterStage(0, 0, oneThief());
    frames(3);
    tapKey(KEY_S);
    EXPECT_EQ(g_game.p, 200);
    buildHere(TOVRA);
    playUntilOver(20000);
    ASSERT_EQ(g_game.cleared, 1);
    EXPECT_EQ(g_game.soulsLost, 1);
    resetSounds();
    EXPECT_EQ(holdUntilTitle(5000), 59);
    EXPECT_EQ(titleEnters, 1);
    EXPECT_EQ(soundRequests[SE_FANFARE], 1);
    frames(100);
    EXPECT_EQ(titleEnters, 1);
    std::memset(&g_saveData, 0, sizeof g_saveData);
    readSaveFile();
    EXPECT_EQ(g_saveData.stageRecords[0].modes[0].cleared, 1);
    EXPECT_EQ(g_saveData.unlockedStages, 2);
    EXPECT_GT(g_saveData.stageRecords[0].modes[0].bestScores[0], 19000);
    EXPECT_EQ(g_saveData.stageRecords[0].modes[0].bestScores[1], 0);
}

// A stage started from the command line reads the player's save first: deciding the settings and
// clearing the stage write back that record with only the run's own changes.
TEST_F(StageEndTest, ACommandLineStageKeepsThePlayersSave) {
    g_saveData.unlockedStages = 10;
    g_saveData.bgmVolume = 120;
    g_saveData.seVolume = 60;
    g_saveData.darknessOption = 0;
    g_saveData.stageRecords[0].modes[0].bestScores[0] = 90000;
    g_saveData.stageRecords[0].modes[0].bestScores[1] = 15000;
    g_saveData.stageRecords[0].modes[0].cleared = 1;
    g_saveData.stageRecords[7].modes[1].bestScores[0] = 12345;
    ASSERT_EQ(writeSaveFile(), 0);
    std::memset(&g_saveData, 0, sizeof g_saveData); // a new process: nothing read yet
    g_bgmVolume = g_seVolume = 255;

    writeStageFiles(root, 0, 0, stageSizedMap(0), oneThief());
    g_selectedStage = 0;
    g_selectedMode = 0;
    g_bootTarget = SCENE_GAME;
    g_nextScene = SCENE_BOOT;
    frames(2);
    g_bootTarget = SCENE_TITLE;
    ASSERT_EQ(g_currentScene, SCENE_GAME);
    EXPECT_EQ(g_game.darknessOn, 0); // the player's settings are in force
    EXPECT_EQ(g_bgmVolume, 120);
    EXPECT_EQ(g_seVolume, 60);

    auto expectSaved = [](int unlocked, std::array<int, 3> scores) {
        SaveData kept = g_saveData;
        std::memset(&g_saveData, 0, sizeof g_saveData);
        readSaveFile();
        EXPECT_EQ(g_saveData.unlockedStages, unlocked);
        EXPECT_EQ(g_saveData.bgmVolume, 120);
        EXPECT_EQ(g_saveData.seVolume, 60);
        EXPECT_EQ(g_saveData.darknessOption, 0);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(g_saveData.stageRecords[0].modes[0].bestScores[k], scores[k]) << k;
        EXPECT_EQ(g_saveData.stageRecords[0].modes[0].cleared, 1);
        EXPECT_EQ(g_saveData.stageRecords[7].modes[1].bestScores[0], 12345);
        g_saveData = kept;
    };

    frames(3);
    tapKey(KEY_S);
    buildHere(TOVRA);
    // pause, settings, decide: the settings are written at once
    tapKey(KEY_ESCAPE);
    ASSERT_EQ(g_game.cursorMode, CURSOR_PAUSE);
    pointAtMenuButton(PAUSE_SETTINGS);
    click();
    ASSERT_EQ(g_game.cursorMode, CURSOR_SETTINGS);
    pointAtMenuButton(SET_DECIDE);
    click();
    ASSERT_EQ(g_game.cursorMode, CURSOR_PAUSE);
    expectSaved(10, {90000, 15000, 0});
    pointAtMenuButton(PAUSE_RESUME);
    click();
    ASSERT_EQ(g_game.cursorMode, CURSOR_MAP);

    playUntilOver(20000);
    ASSERT_EQ(g_game.cleared, 1);
    holdUntilTitle(5000);
    int total = g_game.scoreTotal; // counted on the result panel
    ASSERT_GT(total, 15000);
    ASSERT_LT(total, 90000);
    expectSaved(10, {90000, total, 15000});
}

TEST_F(StageEndTest, AScriptedRunSkipsTheTalkAndBuildsTheFirstTower) {
    writeStageFiles(root, 2, 0, stageSizedMap(2), oneThief(100000));
    g_selectedStage = 2;
    g_selectedMode = 0;
    g_nextScene = SCENE_GAME;
    std::string dumpEarly = root + "/early.json", dumpLate = root + "/late.json";
    std::string script = "# the talk skipped, a tower built, then the state\n"
                         "5 dump " + dumpEarly + "\n"
                         "10 key S down\n11 key S up\n"
                         "20 down left\n21 up left\n"
                         "22 mouse 172 186\n"
                         "23 down left\n24 up left\n"
                         "30 dump " + dumpLate + "\n"
                         "30 quit\n";
    ScriptParse parsed = parseInputScript(script, "run.txt");
    ASSERT_EQ(parsed.error, "");
    installScriptRunner(parsed.commands, 100);
    mainLoop();
    removeScriptRunner();
    ASSERT_EQ(scriptRunFailed(), 0);

    nlohmann::json early = nlohmann::json::parse(std::ifstream(dumpEarly));
    EXPECT_EQ(early["buildAllowed"], 0);
    EXPECT_EQ(early["beforeTalk"]["step"], 0);
    EXPECT_EQ(early["beforeTalk"]["count"], 5);
    nlohmann::json late = nlohmann::json::parse(std::ifstream(dumpLate));
    EXPECT_EQ(late["beforeTalk"]["step"], kIntMax);
    EXPECT_EQ(late["buildAllowed"], 1);
    EXPECT_EQ(late["waveStarted"], 1);
    EXPECT_EQ(late["towerCount"], 1);
    EXPECT_EQ(late["cursorMode"], 1);
    EXPECT_EQ(int(late["p"].get<double>()), 275 - 100);
}

} // namespace
