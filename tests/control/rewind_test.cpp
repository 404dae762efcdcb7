// The rewind: scheduled snapshots, Backspace restoring the latest or (quickly again) an earlier
// one, towers leaving and re-entering the path graph, the view kept.
#include "common/scene_run.h"

#include "audio/sound.h"
#include "control/menus.h"
#include "control/rewind.h"
#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "stage/map_grid.h"
#include "state/game.h"
#include "state/stage_data.h"

#include <cstring>
#include <memory>

namespace {

// Eight waves a hundred ticks apart: snapshots at the start, at wave 4 (400) and wave 7 (700).
std::vector<RosterLine> eightWaves() {
    std::vector<RosterLine> rows;
    for (int w = 1; w <= 8; w++) {
        RosterLine r{100 * w, w, "pell"};
        r.hitPoints = 1000000;
        r.speed = 0.3;
        rows.push_back(r);
    }
    return rows;
}

class RewindTest : public SceneRun {
protected:
    void runUntilSnapshots(int count) {
        for (int i = 0; i < 5000 && g_rewindCount < count; i++) frames(1);
        ASSERT_EQ(g_rewindCount, count);
    }
    int groundKind(int col, int row) { return g_game.map->kinds[size_t(cellIndex(*g_game.map, col, 0, row))]; }
    void backspace() {
        tapKey(KEY_BACKSPACE);
    }
};

TEST_F(RewindTest, SnapshotsFollowTheWaveTimeline) {
    enterStage(0, 1, eightWaves());
    EXPECT_EQ(g_rewindCount, 1); // the first frame, before anything moved
    EXPECT_EQ(g_rewindSnapshots[0].frameCount, 0);
    EXPECT_EQ(g_rewindSnapshots[0].waveStarted, 0);
    frames(300);
    EXPECT_EQ(g_rewindCount, 1); // the wave clock waits for the first tower
    buildHere(TOVRA);
    runUntilSnapshots(3);
    EXPECT_EQ(g_rewindSnapshots[1].waveFrame, 400);
    EXPECT_EQ(g_rewindSnapshots[2].waveFrame, 700);
}

TEST_F(RewindTest, BackspaceRestoresTheLatestMomentKeepsTheViewAndFreesLaterTowerCells) {
    enterStage(0, 1, eightWaves());
    frames(1);
    CellRef c = startCentreCell(0);
    buildHere(TOVRA); // stands at the moment
    runUntilSnapshots(2);
    const Game& snap = g_rewindSnapshots[1];
    ASSERT_EQ(snap.towerCount, 1);
    ASSERT_GT(snap.aliveEnemies, 0);

    mouse(400 - 32, 300); // one cell west
    frames(1);
    ASSERT_EQ(g_game.cursorCol, c.col - 1);
    buildHere(TOVRA); // built after the moment
    ASSERT_EQ(g_game.towerCount, 2);
    EXPECT_EQ(groundKind(c.col - 1, c.row), 1);
    frames(150);
    mouse(390, 290);
    frames(1);
    int scrollX = g_game.scrollX, scrollY = g_game.scrollY;
    ASSERT_GT(g_game.waveFrame, 500);

    backspace();
    EXPECT_EQ(g_game.scrollX, scrollX);
    EXPECT_EQ(g_game.scrollY, scrollY);
    EXPECT_EQ(g_game.towerCount, 1);
    EXPECT_EQ(g_game.tower[0].active, 1);
    EXPECT_EQ(g_game.tower[1].active, 0);
    // the frame's tick ran on from the restored moment
    EXPECT_EQ(g_game.waveFrame, 401);
    EXPECT_EQ(g_game.frameCount, snap.frameCount + 1);
    EXPECT_EQ(g_game.framesSinceRewind, 1);
    EXPECT_NEAR(g_game.p, snap.p, 0.01);
    EXPECT_EQ(g_game.aliveEnemies, snap.aliveEnemies);
    EXPECT_EQ(g_game.nextSpawn, snap.nextSpawn);
    for (int i = 0; i < kEnemies; i++) {
        ASSERT_EQ(g_game.enemy[i].active, snap.enemy[i].active) << i;
        if (snap.enemy[i].active) EXPECT_NEAR(g_game.enemy[i].x, snap.enemy[i].x, 2.0) << i;
    }
    // the later tower no longer blocks; the earlier one still does
    const CellInfo& later = g_game.cellInfo[cellIndex(*g_game.map, c.col - 1, 0, c.row)];
    EXPECT_EQ(later.occupied, 0);
    EXPECT_EQ(groundKind(c.col - 1, c.row), 0);
    EXPECT_EQ(groundKind(c.col, c.row), 1);
    // black now, clear again over a second
    EXPECT_EQ(g_fadeIn.active, 1);
    EXPECT_EQ(g_fadeIn.length, 60);
    EXPECT_EQ(g_fadeIn.counter, 0);
    EXPECT_EQ(g_rewindCount, 2);
}

// The rewind restores the game record only: what the set-up wrote into the stage record must stay
// as it was through building, the waves and a rewind.
TEST_F(RewindTest, TheStageRecordKeepsWhatTheSetUpWroteThroughPlayAndTheRewind) {
    enterStage(0, 1, eightWaves());
    frames(1);
    std::unique_ptr<StageData> setUp(new StageData(g_stage));
    buildHere(TOVRA);
    runUntilSnapshots(2);
    mouse(400 - 32, 300);
    frames(1);
    buildHere(TOVRA);
    ASSERT_EQ(g_game.towerCount, 2);
    frames(150);
    ASSERT_GT(g_game.waveFrame, 500);
    backspace();
    ASSERT_EQ(g_game.waveFrame, 401) << "the rewind did not happen";
    frames(30);
    EXPECT_EQ(std::memcmp(setUp.get(), &g_stage, sizeof(StageData)), 0);
}

TEST_F(RewindTest, QuickPressesGoFurtherBackAndTheStageStartBringsBackTheMeetingMusic) {
    enterStage(0, 1, eightWaves());
    frames(1);
    buildHere(TOVRA);
    runUntilSnapshots(3);
    frames(20);

    backspace(); // long after any rewind: the latest
    EXPECT_EQ(g_game.waveFrame, 701);
    EXPECT_EQ(g_rewindCount, 3);
    frames(10);
    backspace(); // quick: one further back, the latest given up
    EXPECT_EQ(g_game.waveFrame, 401);
    EXPECT_EQ(g_rewindCount, 2);
    EXPECT_EQ(g_bgmRequested, 1);
    frames(10);
    backspace(); // quick again: the stage start, before the first tower
    EXPECT_EQ(g_rewindCount, 1);
    EXPECT_EQ(g_game.waveStarted, 0);
    EXPECT_EQ(g_game.waveFrame, 0);
    EXPECT_EQ(g_game.towerCount, 0);
    EXPECT_EQ(groundKind(startCentreCell(0).col, startCentreCell(0).row), 0);
    EXPECT_EQ(g_bgmRequested, 0);
    EXPECT_EQ(g_bgmFadeCounter, 1); // reset by the rewind, counted by this frame's audio update
    for (int k = 0; k < 3; k++) {
        frames(5);
        backspace(); // with one snapshot held, always the stage start
        EXPECT_EQ(g_rewindCount, 1);
        EXPECT_EQ(g_game.frameCount, 1);
    }
    // the lost snapshot is taken again when the timeline gets there
    buildHere(TOVRA);
    runUntilSnapshots(2);
    EXPECT_EQ(g_rewindSnapshots[1].waveFrame, 400);
}

TEST_F(RewindTest, BackspaceDoesNothingBeforeThePreWaveTalkHasEnded) {
    enterStage(3, 0, eightWaves());
    frames(70);
    TalkState talk = g_game.beforeTalk;
    int frameCount = g_game.frameCount;
    backspace();
    EXPECT_EQ(g_fadeIn.active, 0);
    EXPECT_EQ(g_game.frameCount, frameCount + 1);
    EXPECT_EQ(g_game.beforeTalk.step, talk.step);
    EXPECT_EQ(g_game.beforeTalk.count, talk.count + 1);
    // once skipped, it works
    tapKey(KEY_S);
    EXPECT_EQ(g_game.buildAllowed, 1);
    frames(5);
    backspace();
    EXPECT_EQ(g_fadeIn.active, 1);
    EXPECT_EQ(g_game.beforeTalk.step, 0); // back to the stage start: the talk from its lead-in
    EXPECT_EQ(g_game.beforeTalk.count, 1);
    EXPECT_EQ(g_game.buildAllowed, 0);
}

// Taken from a menu, the rewind goes back to play as resume does: the view stays where it was, the
// pointer is on the centre marker and the system cursor hidden again.
TEST_F(RewindTest, TheRewindWorksInTheMenusAndGoesBackToPlayWithoutMovingTheView) {
    struct Case {
        const char* name;
        bool settings; // the settings screen opened from the pause menu
        int pointerX, pointerY;
    };
    const Case cases[] = {
        {"pause menu, pointer on its title item", false, 400, 315},
        {"pause menu, pointer far off the centre", false, 700, 560},
        {"settings screen", true, 150, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        enterStage(0, 1, eightWaves());
        frames(1);
        buildHere(TOVRA);
        runUntilSnapshots(2);
        frames(30);
        tapKey(KEY_ESCAPE);
        ASSERT_EQ(g_game.cursorMode, CURSOR_PAUSE);
        ASSERT_EQ(systemCursorShown(), 1);
        if (c.settings) {
            frames(20); // the menu settles before its items take clicks
            pointAtMenuButton(PAUSE_SETTINGS);
            click();
            ASSERT_EQ(g_game.cursorMode, CURSOR_SETTINGS);
        }
        mouse(c.pointerX, c.pointerY);
        frames(1);
        int scrollX = g_game.scrollX, scrollY = g_game.scrollY;
        backspace();
        EXPECT_EQ(g_game.cursorMode, CURSOR_MAP); // the record of the moment was in play
        EXPECT_EQ(g_game.waveFrame, 401);
        EXPECT_EQ(g_game.scrollX, scrollX);
        EXPECT_EQ(g_game.scrollY, scrollY);
        EXPECT_EQ(g_input.mouseX, 400);
        EXPECT_EQ(g_input.mouseY, 300);
        EXPECT_EQ(systemCursorShown(), 0) << "the system cursor stays out of map mode";
        frames(10);
        EXPECT_EQ(g_game.scrollX, scrollX) << "the view kept still after the rewind";
        EXPECT_EQ(g_game.scrollY, scrollY);
    }
}

} // namespace
