// The stage controllers on small fixture stages, one tick at a time: talk pacing, skip, starting P,
// hard mode, TIPS, the game-over sequence and the clear with its score and save.
#include "common/stage_files.h"

#include "audio/sound.h"
#include "control/tick_events.h"
#include "sim/game_tick.h"
#include "sim/stage_pacing.h"
#include "state/frame.h"
#include "state/game.h"
#include "state/save_data.h"
#include "state/tick_command.h"

#include <cstring>
#include <filesystem>

namespace {

class PacingTest : public SimTest {
protected:
    void SetUp() override {
        root = makeStageFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        for (SoundEffect& e : g_soundEffects) e = SoundEffect{-1, 0, 0};
        std::memset(&g_saveData, 0, sizeof g_saveData);
        g_saveData.unlockedStages = 1;
        g_bgmRequested = 0;
    }
    void TearDown() override { SimTest::TearDown(); }
    void load(int stage, int mode) { loadFixtureStage(fieldMap(), {{100000, 1, "pell"}}, stage, mode); }
    // Ticks as the scene runs them, each with what it did carried out after it.
    void ticks(int n) {
        for (int i = 0; i < n; i++) {
            gameTick(cmd);
            carryOutTickEvents();
        }
    }
    // The before-wave controller alone, with the left button held for `held` ticks (0 = up).
    void preWave(int n, int held = 0) {
        for (int i = 0; i < n; i++) {
            cmd.leftHeld = held ? 1 : 0;
            preWaveController(cmd);
        }
    }
    // Holds the left button until the talk reaches `step`; returns the ticks it took.
    int holdUntilStep(int step) {
        int n = 0;
        while (g_game.beforeTalk.step < step && n < 100000) {
            cmd.leftHeld = 1;
            preWaveController(cmd);
            n++;
        }
        cmd.leftHeld = 0;
        return n;
    }
    bool saveFileExists() { return std::filesystem::exists(root + "/user/save/gsd.dat"); }
    std::string root;
    TickCommand cmd{}; // what the player asks of each tick
};

TEST_F(PacingTest, TheTalkIsALeadInThenOneLinePerThirtyHeldTicksThenPlay) {
    load(3, 0); // N = 17, starting P 200
    cmd.leftHeld = 0;
    preWave(59, 1);
    EXPECT_EQ(g_game.beforeTalk.step, 0);
    preWave(1, 1);
    EXPECT_EQ(g_game.beforeTalk.step, 1);
    EXPECT_EQ(g_game.buildAllowed, 0);
    // a short click early in a line does nothing
    cmd.leftHeld = 0;
    preWave(5);
    preWave(3, 1);
    cmd.leftHeld = 0;
    EXPECT_EQ(g_game.beforeTalk.step, 1);
    int n = holdUntilStep(17);
    EXPECT_EQ(n, 30 * 16 - 8);
    EXPECT_EQ(g_game.buildAllowed, 0); // allowed on the next tick of step N
    EXPECT_EQ(g_game.p, 0);
    preWave(1);
    EXPECT_EQ(g_game.buildAllowed, 1);
    EXPECT_EQ(g_game.p, 200);
    preWave(500, 1); // nothing beyond N on this stage
    EXPECT_EQ(g_game.beforeTalk.step, 17);
    EXPECT_EQ(g_game.beforeTalk.count, 0);
}

TEST_F(PacingTest, PStaysAtTheStartingValueUntilTheFirstTower) {
    load(2, 0);
    holdUntilStep(playStep(2));
    for (int i = 0; i < 2000; i++) {
        preWaveController(cmd);
        g_game.p = 17; // whatever happens to P before the first tower is undone
    }
    preWaveController(cmd);
    EXPECT_EQ(g_game.p, 275);
}

TEST_F(PacingTest, TheFirstStagesLastLineStaysUnderPlayUntilClickedAway) {
    load(0, 0);
    holdUntilStep(playStep(0));
    preWave(1);
    EXPECT_EQ(g_game.buildAllowed, 1);
    EXPECT_EQ(g_game.p, 200);
    preWave(40);
    EXPECT_EQ(g_game.beforeTalk.step, 45); // the instruction waits for a click
    preWave(1, 1);
    EXPECT_EQ(g_game.beforeTalk.step, 46);
    preWave(100, 1);
    EXPECT_EQ(g_game.beforeTalk.step, 46);
}

TEST_F(PacingTest, SkipGrantsTheStartingPOnceAndAllowsBuilding) {
    load(3, 0);
    preWave(70);
    cmd.skipTalk = 1;
    preWaveController(cmd);
    EXPECT_EQ(g_game.beforeTalk.step, kIntMax);
    EXPECT_EQ(g_game.buildAllowed, 1);
    EXPECT_EQ(g_game.p, 200);
    g_game.p = 123;
    cmd.skipTalk = 0; // S still held: no new press
    preWaveController(cmd);
    cmd.skipTalk = 0;
    preWaveController(cmd);
    cmd.skipTalk = 1; // pressed again
    preWaveController(cmd);
    EXPECT_EQ(g_game.p, 123);
    EXPECT_EQ(g_game.beforeTalk.step, kIntMax);
}

TEST_F(PacingTest, HardModeBuildsFromTheFirstTickWithoutTalk) {
    const int stages[] = {0, 7, 21};
    for (int stage : stages) {
        load(stage, 1);
        gameTick(cmd);
        EXPECT_EQ(g_game.buildAllowed, 1) << stage;
        EXPECT_EQ(g_game.p, startingP(stage)) << stage;
        EXPECT_EQ(g_game.beforeTalk.step, 0) << stage;
        EXPECT_EQ(g_game.beforeTalk.count, 0) << stage;
    }
    EXPECT_EQ(startingP(21), 1200);
}

TEST_F(PacingTest, TipsPhasesRunOnTheFirstFourStagesOnly) {
    struct Case {
        int stage, mode;
        int phaseEnds[5]; // tick at which each phase begins, 0 = never
        int lastTimer;    // tipsTimer after 4000 ticks: the ticks spent in the phase reached last
    };
    const Case cases[] = {
        {0, 0, {500, 800, 2300, 0, 0}, 4000 - 2300},
        {1, 0, {500, 800, 2300, 0, 0}, 4000 - 2300},
        {2, 0, {50, 200, 700, 1200, 0}, 4000 - 1200},
        {3, 0, {50, 200, 700, 1200, 0}, 4000 - 1200},
        {4, 0, {0, 0, 0, 0, 0}, 0},
        {0, 1, {0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        load(c.stage, c.mode);
        int seen[5] = {};
        for (int t = 1; t <= 4000; t++) {
            int before = g_game.tipsPhase;
            inWaveController();
            if (g_game.tipsPhase != before) seen[g_game.tipsPhase - 1] = t;
        }
        for (int k = 0; k < 5; k++) EXPECT_EQ(seen[k], c.phaseEnds[k]) << "stage " << c.stage << " mode " << c.mode << " phase " << k + 1;
        EXPECT_EQ(g_game.tipsTimer, c.lastTimer) << "stage " << c.stage << " mode " << c.mode;
    }
}

TEST_F(PacingTest, ALossStopsTheTipsAndRunsTheGameOverSequence) {
    load(2, 0);
    g_game.waveStarted = 1;
    g_game.buildAllowed = 1;
    ticks(60);
    EXPECT_EQ(g_game.tipsPhase, 1);
    g_game.soulsLost = 20;
    g_game.soulsAtLamp = 0;
    gameTick(cmd); // lost at the end of this tick
    ASSERT_EQ(g_game.lost, 1);
    int phase = g_game.tipsPhase, timer = g_game.tipsTimer;

    cmd.leftHeld = 1; // a held button does not cut the first pause short
    g_bgmRequested = 1;
    ticks(59);
    EXPECT_EQ(g_game.lossState, LOSS_SETTLING);
    ticks(1);
    EXPECT_EQ(g_game.lossState, LOSS_SHOWN);
    EXPECT_EQ(g_bgmRequested, 1);
    cmd.leftHeld = 0;
    gameTick(cmd); // the first tick of state 1 stops the music, once the scene carries it out
    EXPECT_EQ(g_game.tickEvents, TICK_MUSIC_ENDS);
    EXPECT_EQ(g_bgmRequested, 1);
    carryOutTickEvents();
    EXPECT_EQ(g_bgmRequested, -1);
    EXPECT_EQ(g_game.tickEvents, 0);
    EXPECT_EQ(g_soundEffects[SE_GAME_OVER].request, 0);
    ticks(59);
    EXPECT_EQ(g_soundEffects[SE_GAME_OVER].request, 0);
    ticks(1);
    EXPECT_EQ(g_soundEffects[SE_GAME_OVER].request, 1);
    ticks(100);
    EXPECT_EQ(g_game.lossState, LOSS_SHOWN); // waits for a click
    cmd.leftHeld = 1;
    ticks(1);
    EXPECT_EQ(g_game.lossState, LOSS_DONE);
    EXPECT_EQ(g_game.tipsPhase, phase);
    EXPECT_EQ(g_game.tipsTimer, timer);
}

// The steps of the clear sequence: every tick's afterTalk.step, with the button held throughout, and
// what each tick asked of the scene, carried out after it.
struct ClearRun {
    int fanfareTick = 0, musicEndTick = 0, leaveTick = 0, fanfares = 0, clears = 0, clearTick = 0;
    bool savedByTheTick = false; // the file existed before the scene carried the clear out
    bool savedOnFirstTick = false;
};

ClearRun runClear(int maxTicks, const std::string& root) {
    ClearRun run;
    TickCommand cmd{};
    auto saved = [&root] { return std::filesystem::exists(root + "/user/save/gsd.dat"); };
    for (int t = 1; t <= maxTicks && !g_game.leaveAllowed; t++) {
        cmd.leftHeld = 1;
        afterClearController(cmd);
        if (g_soundEffects[SE_FANFARE].request) {
            run.fanfares++;
            if (!run.fanfareTick) run.fanfareTick = t;
            g_soundEffects[SE_FANFARE].request = 0;
        }
        if (g_game.tickEvents & TICK_STAGE_CLEARED) {
            run.clears++;
            if (!run.clearTick) run.clearTick = t;
            run.savedByTheTick = run.savedByTheTick || saved();
        }
        if ((g_game.tickEvents & TICK_MUSIC_ENDS) && !run.musicEndTick) run.musicEndTick = t;
        carryOutTickEvents();
        if (t == 1) run.savedOnFirstTick = saved();
        if (g_game.leaveAllowed) run.leaveTick = t;
    }
    return run;
}

TEST_F(PacingTest, AClearIsScoredAndSavedOnceThenTheClosingTalkAndResultPanelRun) {
    load(0, 0); // M = 5
    g_game.p = 321.7;
    g_game.cleared = 1;
    ClearRun run = runClear(5000, root);
    EXPECT_EQ(run.clears, 1);
    EXPECT_EQ(run.clearTick, 1);
    EXPECT_FALSE(run.savedByTheTick);
    EXPECT_TRUE(run.savedOnFirstTick);
    EXPECT_EQ(g_game.scoreP, 321);
    EXPECT_EQ(g_game.scoreSouls, 20000);
    EXPECT_EQ(g_game.scoreTotal, 20321);
    // scored once: a second insertion of the same total would fill the second place
    EXPECT_EQ(g_saveData.stageRecords[0].modes[0].bestScores[0], 20321);
    EXPECT_EQ(g_saveData.stageRecords[0].modes[0].bestScores[1], 0);
    EXPECT_EQ(g_saveData.stageRecords[0].modes[0].cleared, 1);
    EXPECT_EQ(g_saveData.unlockedStages, 2);
    // 120 ticks, 4 talk lines of 30, then the fanfare on the first tick of step M
    EXPECT_EQ(run.fanfareTick, 120 + 4 * 30 + 1);
    EXPECT_EQ(run.fanfares, 1);
    EXPECT_EQ(run.musicEndTick, run.fanfareTick);
    // four rows of 50 and the full panel for 120, then the click on the waiting step
    EXPECT_EQ(run.leaveTick, 120 + 4 * 30 + 4 * 50 + 120 + 1);
    EXPECT_EQ(g_game.afterTalk.step, 5 + 5);

    std::memset(&g_saveData, 0, sizeof g_saveData);
    readSaveFile();
    EXPECT_EQ(g_saveData.stageRecords[0].modes[0].bestScores[0], 20321);
    EXPECT_EQ(g_saveData.unlockedStages, 2);
}

TEST_F(PacingTest, TheLastClickIsTakenOnlyOnceTheResultPanelIsFull) {
    load(5, 1); // hard mode: no talk
    g_game.cleared = 1;
    for (int t = 0; t < 300 + 4 * 50 + 120; t++) {
        cmd.leftHeld = 0;
        afterClearController(cmd);
    }
    EXPECT_EQ(g_game.afterTalk.step, 6);
    EXPECT_EQ(g_game.leaveAllowed, 0);
    for (int t = 0; t < 500; t++) afterClearController(cmd);
    EXPECT_EQ(g_game.leaveAllowed, 0); // waits
    cmd.leftHeld = 1;
    afterClearController(cmd);
    EXPECT_EQ(g_game.leaveAllowed, 1);
}

TEST_F(PacingTest, HardModeAndTheLastStageShowOnlyTheResultPanel) {
    struct Case {
        int stage, mode, unlockedBefore, unlockedAfter;
    };
    const Case cases[] = {
        {4, 1, 3, 6},    // hard mode opens the same next stage
        {4, 1, 9, 9},    // never lowered
        {21, 0, 20, 20}, // the last stage opens nothing
        {21, 1, 20, 20},
    };
    for (const Case& c : cases) {
        load(c.stage, c.mode);
        std::filesystem::remove(root + "/user/save/gsd.dat"); // the case before saved
        std::memset(&g_saveData, 0, sizeof g_saveData);
        g_saveData.unlockedStages = c.unlockedBefore;
        g_game.cleared = 1;
        g_game.p = 1000;
        ClearRun run = runClear(5000, root);
        EXPECT_EQ(run.clears, 1) << c.stage;
        EXPECT_FALSE(run.savedByTheTick) << c.stage;
        EXPECT_TRUE(run.savedOnFirstTick) << c.stage;
        EXPECT_EQ(g_saveData.unlockedStages, c.unlockedAfter) << c.stage;
        EXPECT_EQ(g_saveData.stageRecords[c.stage].modes[c.mode].cleared, 1) << c.stage;
        EXPECT_EQ(g_saveData.stageRecords[c.stage].modes[c.mode].bestScores[0], 21000) << c.stage;
        EXPECT_EQ(g_saveData.stageRecords[c.stage].modes[c.mode].bestScores[1], 0) << c.stage;
        EXPECT_EQ(run.fanfareTick, 301) << c.stage;
        EXPECT_EQ(run.musicEndTick, 301) << c.stage;
        EXPECT_EQ(run.fanfares, 1) << c.stage;
        EXPECT_EQ(run.leaveTick, 300 + 4 * 50 + 120 + 1) << c.stage;
    }
}

// A replay watched to its clear is scored and shown like any clear, but the scene keeps nothing of
// it: neither the save record nor its file changes.
TEST_F(PacingTest, AWatchedReplaysClearKeepsNothing) {
    load(0, 0);
    g_game.p = 321.7;
    g_game.cleared = 1;
    SaveData before = g_saveData;
    g_watchingReplay = 1;
    ClearRun run = runClear(5000, root);
    g_watchingReplay = 0;
    EXPECT_EQ(run.clears, 1);
    EXPECT_EQ(g_game.scoreTotal, 20321);
    EXPECT_NE(run.leaveTick, 0);
    EXPECT_EQ(std::memcmp(&g_saveData, &before, sizeof before), 0);
    EXPECT_FALSE(std::filesystem::exists(root + "/user/save/gsd.dat"));
}

} // namespace
