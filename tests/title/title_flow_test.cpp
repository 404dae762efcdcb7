// The title's screens as a player goes through them: first start, start, carousel, decide, return,
// the exit to a stage and the way back from it.
#include "title_fixture.h"

#include <cmath>

using namespace titletest;

// Covers a start with no save file. startGame runs two passes, so every count below begins from
// the title's set-up frame, which is already title frame 1.
TEST_F(TitleTest, FirstStartShowsTheTopScreenAndTheMusicStartsOnFrame16) {
    startGame(); // boot frame, then the title's first frame
    EXPECT_EQ(g_currentScene, SCENE_TITLE);
    EXPECT_EQ(g_title.screen, TITLE_TOP);
    EXPECT_EQ(g_title.changing, 0);
    EXPECT_TRUE(g_title.topBackgroundVisible && g_title.logoVisible && g_title.startVisible && g_title.endVisible);
    EXPECT_FALSE(g_title.stageBackgroundVisible);
    EXPECT_EQ(g_fadeIn.active, 1);
    EXPECT_EQ(g_fadeIn.length, 40);
    // No save file: one open stage, both volumes full.
    EXPECT_EQ(g_title.stageCount, 1);
    EXPECT_EQ(g_bgmVolume, 255);
    EXPECT_EQ(g_seVolume, 255);

    // Silence for 15 frames, the set-up frame counting as the first; the track starts on the 16th.
    EXPECT_EQ(g_bgmRequested, 0);
    // Request and playback are separate states: track 0 is already asked for while -1 says nothing
    // plays yet. The 14 passes that follow reach title frame 15, and one more reaches the 16th.
    EXPECT_EQ(g_bgmPlaying, -1);
    frames(14);
    EXPECT_EQ(g_bgmPlaying, -1) << "title frame 15";
    frames(1);
    EXPECT_EQ(g_bgmPlaying, 0) << "title frame 16";
}

// SetUp leaves both volumes at 255 and writeSave clears the record after writing it, so 120 and 30
// can come only from the file. Each applied value must match its volume at once, or a change would
// still be pending.
TEST_F(TitleTest, SavedVolumesAreAppliedWithNoChangePending) {
    writeSave(4, 120, 30);
    startGame();
    EXPECT_EQ(g_bgmVolume, 120);
    EXPECT_EQ(g_bgmVolumeApplied, 120);
    EXPECT_EQ(g_seVolume, 30);
    EXPECT_EQ(g_seVolumeApplied, 30);
    EXPECT_EQ(g_title.stageCount, 4);
}

TEST_F(TitleTest, StartReachesTheStageSelectionOnThe41stFrame) {
    openTop();
    click(400, 410);
    // recordingTitleUpdate overwrites g_lastRequests on every title update, so a request has to be
    // checked right after click, which runs exactly one frame.
    EXPECT_EQ(g_lastRequests[SE_TITLE_DECIDE], 1);
    EXPECT_EQ(g_title.startFlash.active, 1);
    EXPECT_EQ(g_title.nextScreen, TITLE_STAGE_SELECT);
    // A change of 40 frames waits 40 updates and ends on the 41st.
    frames(40);
    EXPECT_EQ(g_title.screen, TITLE_TOP) << "40 frames after the click";
    frames(1);
    EXPECT_EQ(g_title.screen, TITLE_STAGE_SELECT) << "41 frames after the click";
    EXPECT_FALSE(g_title.topBackgroundVisible || g_title.startVisible);
    EXPECT_TRUE(g_title.stageBackgroundVisible && g_title.stageHeadingVisible && g_title.nameFrameVisible &&
                g_title.previewFrameVisible && g_title.decideVisible && g_title.returnVisible);
    // This fade-in is 20 frames long, against 40 when the title first opens; openStageSelection
    // waits 40 + 20 frames after its click for that reason.
    EXPECT_EQ(g_fadeIn.active, 1);
    EXPECT_EQ(g_fadeIn.length, 20);
    const StageItem& item = g_title.stageItems[0];
    EXPECT_EQ(item.visible, 1);
    EXPECT_EQ(item.slide.x, 234);
    EXPECT_EQ(item.slide.y, 152);
    EXPECT_EQ(g_title.previewItems[0].fade.alpha, 255);
    EXPECT_EQ(g_title.backArrow.x, 75);
    EXPECT_EQ(g_title.forwardArrow.x, 625);
}

TEST_F(TitleTest, EndQuitsTheProgramOnThe41stFrame) {
    openTop();
    click(400, 460);
    EXPECT_EQ(g_lastRequests[SE_CURSOR11], 1);
    EXPECT_EQ(g_title.endFlash.active, 1);
    frames(40);
    EXPECT_EQ(g_quitRequested, 0);
    // The pass count tells an early end from a full run: five passes are asked for below, but the
    // count may grow by just one, because the main loop stops on the quit request before the hook
    // has used up its passes.
    int before = g_pass;
    frames(5); // the loop ends by itself on the pass that asks to quit
    EXPECT_EQ(g_quitRequested, 1);
    EXPECT_EQ(g_pass, before + 1);
}

// One arrow click on the stage carousel. open is the number of unlocked stages, while from and to
// are zero-based stage indexes, so with 3 open the last index is 2.
struct TurnCase {
    const char* name;
    int open;
    int from;
    int clickX, clickY; // an arrow
    int to;
};

TEST_F(TitleTest, ArrowsTurnTheCarouselAroundTheOpenStages) {
    const TurnCase cases[] = {
        {"forward", 3, 0, 700, 174, 1},
        {"forward wraps", 3, 2, 700, 174, 0},
        {"backward wraps", 3, 0, 100, 174, 2},
        {"backward", 3, 2, 100, 174, 1},
        {"one open stage, forward", 1, 0, 700, 174, 0},
        {"one open stage, backward", 1, 0, 100, 174, 0},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp for this test, so each case first tears that down
        // and then builds a fresh kit and empty user folder. The save and the preselected stage
        // must come after SetUp, which resets the selection to 0 and changes the folder.
        TearDown();
        SetUp();
        writeSave(c.open);
        // The title takes its cursor from this value when it is set up, so it has to be in place
        // before openStageSelection starts the game.
        g_selectedStage = c.from;
        openStageSelection();
        ASSERT_EQ(g_title.stageCursor, c.from);
        click(c.clickX, c.clickY);
        EXPECT_EQ(g_lastRequests[SE_PI79], 1);
        EXPECT_EQ(g_title.stageCursor, c.to);
        bool backward = c.clickX < 400;
        // A reference into g_title, not a copy, so the checks after later frames see the item as
        // it has moved.
        const StageItem& in = g_title.stageItems[c.to];
        EXPECT_EQ(in.visible, 1);
        EXPECT_EQ(in.slide.active, 1);
        // Both starting points lie 408 pixels from the resting place at 234: 234 - 408 = -174 on
        // the left for a backward turn, and 234 + 408 = 642 on the right for a forward one.
        double start = backward ? -174 : 642;
        EXPECT_EQ(in.slide.x, start);
        frames(1);
        // The first step of the slide follows the ease-out from the far side.
        double e = (1 - std::pow(1 - 1.0 / 80, 9)) * 408;
        // With e about 43.67, a forward turn goes from 642 to about 598.33 and a backward turn
        // from -174 to about -130.33. The 79 frames further down complete the 80 steps.
        EXPECT_DOUBLE_EQ(in.slide.x, backward ? start + e : start - e);
        EXPECT_EQ(g_title.previewItems[c.to].visible, 1);
        // With one open stage the wrap leads back to the same item, which then just slides in
        // again. No other item leaves, so the checks on the outgoing one apply only when the two
        // indexes differ.
        if (c.from != c.to) {
            EXPECT_EQ(g_title.stageItems[c.from].visible, 1) << "both items show during the turn";
            // The outgoing item heads for the side opposite the one the new item came from, so
            // both travel in the same direction.
            EXPECT_EQ(g_title.stageItems[c.from].slide.targetX, backward ? 642 : -174);
        }
        frames(79);
        EXPECT_EQ(in.slide.active, 0);
        EXPECT_EQ(in.slide.x, 234);
        EXPECT_EQ(g_title.previewItems[c.to].slide.x, 220);
        EXPECT_EQ(in.visible, 1);
        if (c.from != c.to) {
            EXPECT_EQ(g_title.stageItems[c.from].visible, 0) << "slid out and hidden";
            EXPECT_EQ(g_title.previewItems[c.from].visible, 0);
        }
    }
}

TEST_F(TitleTest, DecideOpensTheModeSelectionForTheShownStage) {
    writeSave(3);
    g_selectedStage = 1;
    openStageSelection();
    click(100, 500);
    EXPECT_EQ(g_lastRequests[SE_TITLE_DECIDE], 1);
    EXPECT_EQ(g_title.nextScreen, TITLE_MODE_SELECT);
    EXPECT_FALSE(g_title.stageHeadingVisible || g_title.nameFrameVisible || g_title.previewFrameVisible);
    // The name and preview frames vanish on the click itself, while the preview picture fades; the
    // screen value changes only when the 30-frame wait is over.
    EXPECT_EQ(g_title.previewItems[1].fade.active, 1);
    frames(30);
    EXPECT_EQ(g_title.screen, TITLE_STAGE_SELECT);
    // The shrink ran after the 20-frame flash: the item stands 107 pixels higher at three quarters.
    EXPECT_EQ(g_title.stageItems[1].slide.y, 152 - 107);
    EXPECT_DOUBLE_EQ(g_title.stageItems[1].scale, 0.75);
    frames(1);
    ASSERT_EQ(g_title.screen, TITLE_MODE_SELECT) << "31 frames after the click";
    EXPECT_EQ(g_title.stageBadge.visible, 1);
    EXPECT_EQ(g_title.stageBadge.stage, 1);
    // The badge takes over where the shrunken item stopped: 152 - 107 = 45. A different value here
    // would make the picture jump when the screens change.
    EXPECT_EQ(g_title.stageBadge.y, 45);
    EXPECT_EQ(g_title.scorePanel.visible, 1);
    EXPECT_EQ(g_title.stageItems[1].visible, 0);
    EXPECT_EQ(g_title.modeItems[g_title.modeCursor].visible, 1);
    // The arrows came down to their mode-screen places, faded fully in.
    EXPECT_EQ(g_title.backArrow.x, 50);
    EXPECT_EQ(g_title.backArrow.y, 190);
    EXPECT_EQ(g_title.forwardArrow.x, 649);
    EXPECT_EQ(g_title.forwardArrow.y, 190);
    EXPECT_EQ(g_title.backArrow.alpha.value, 255);
    frames(31);
    // 248 is 31 steps of 8. Another 8 would give 256, so the value has to stop at 255, and the
    // fade is finished on that 32nd frame. openModeSelection waits 31 + 32 frames to get past both
    // the change and this fade.
    EXPECT_EQ(g_title.scorePanel.alpha, 248);
    frames(1);
    EXPECT_EQ(g_title.scorePanel.alpha, 255);
    EXPECT_EQ(g_title.scorePanel.fading, 0);
}

// The cursor moves on the click, but both mode items stay visible until the 80-frame slide is
// over. The closing click checks the way back by the cursor alone.
TEST_F(TitleTest, ModeArrowsTurnBetweenNormalAndHard) {
    openModeSelection();
    ASSERT_EQ(g_title.screen, TITLE_MODE_SELECT);
    click(725, 224);
    EXPECT_EQ(g_title.modeCursor, 1);
    EXPECT_EQ(g_lastRequests[SE_PI79], 1);
    EXPECT_TRUE(g_title.modeItems[0].visible && g_title.modeItems[1].visible);
    frames(80);
    EXPECT_EQ(g_title.modeItems[1].slide.x, 184);
    EXPECT_EQ(g_title.modeItems[0].visible, 0);
    click(75, 224);
    EXPECT_EQ(g_title.modeCursor, 0);
}

TEST_F(TitleTest, ReturnGoesBackOneScreenAtATime) {
    writeSave(3);
    g_selectedStage = 2;
    openModeSelection();
    click(700, 500);
    EXPECT_EQ(g_lastRequests[SE_CURSOR11], 1);
    EXPECT_FALSE(g_title.modeHeadingVisible || g_title.modeFrameVisible || g_title.scorePanel.visible);
    EXPECT_EQ(g_title.stageBadge.move.active, 1);
    // Going back from the mode screen is a 10-frame change, so like the longer ones it ends one
    // frame after its length, on the 11th.
    frames(10);
    EXPECT_EQ(g_title.screen, TITLE_MODE_SELECT);
    frames(1);
    EXPECT_EQ(g_title.screen, TITLE_STAGE_SELECT) << "11 frames after the click";
    EXPECT_EQ(g_title.stageCursor, 2);
    EXPECT_EQ(g_title.stageItems[2].visible, 1);
    EXPECT_DOUBLE_EQ(g_title.stageItems[2].scale, 1.0);
    EXPECT_EQ(g_title.stageBadge.visible, 0);
    EXPECT_EQ(g_title.backArrow.y, 140);
    EXPECT_EQ(g_title.forwardArrow.y, 140);
    EXPECT_EQ(g_fadeIn.active, 0) << "no fade between the selection screens";

    // The return area lies at the same place on both selection screens, so the same point now
    // leads from the stage selection to the top. This step uses the 40-frame change and a fade-in,
    // unlike the one before.
    click(700, 500);
    frames(40);
    EXPECT_EQ(g_title.screen, TITLE_STAGE_SELECT);
    frames(1);
    EXPECT_EQ(g_title.screen, TITLE_TOP);
    EXPECT_EQ(g_fadeIn.length, 40);
    EXPECT_FALSE(g_title.stageBackgroundVisible || g_title.stageItems[2].visible || g_title.backArrow.visible);
}

TEST_F(TitleTest, DecidingAModeStartsTheStageOnThe151stFrame) {
    writeSave(3);
    g_selectedStage = 2;
    openModeSelection();
    click(725, 224); // hard
    // Lets the 80-frame turn to the hard mode finish before the decision is made.
    frames(80);
    click(100, 500);
    // click has already run its frame, so this is the number of the click's own pass, and the
    // frames after it count from 1. The waits add up as 60 + 1 + 89 + 1 = 151.
    int clickPass = g_pass;
    EXPECT_EQ(g_title.modeItems[1].flash.active, 1);
    EXPECT_EQ(g_selectedStage, 2);
    EXPECT_EQ(g_selectedMode, 1);
    frames(60);
    EXPECT_EQ(g_fadeOut.active, 0);
    frames(1);
    EXPECT_EQ(g_fadeOut.active, 1) << "the fade to black starts 61 frames after the click";
    EXPECT_EQ(g_fadeOut.length, 90);
    frames(89);
    EXPECT_EQ(g_nextScene, SCENE_NONE);
    EXPECT_EQ(g_gameEnteredAt, 0);
    EXPECT_EQ(g_fadeOut.active, 1) << "frame 150 is drawn under the fade's last step";
    // The fade began on frame 61, and 150 - 61 = 89.
    EXPECT_EQ(g_fadeOut.counter, 89);
    frames(1);
    // Frame 151: the game scene is asked for. The fade-out ran its 90 updates and is over, and the
    // mode screen is hidden, so this last title frame is black all over.
    EXPECT_EQ(g_pass, clickPass + 151);
    EXPECT_EQ(g_nextScene, SCENE_GAME);
    EXPECT_EQ(g_fadeOut.active, 0);
    const uint32_t* px = framePixels();
    int lit = 0;
    // The mask drops the top byte, so just the three colour bytes count. Summing over the frame
    // gives one failure with a total instead of up to 480,000 separate ones.
    for (int i = 0; i < 800 * 600; ++i) lit += (px[i] & 0xFFFFFFu) != 0;
    EXPECT_EQ(lit, 0) << "pixels not black on the last title frame";
    frames(1);
    EXPECT_EQ(g_currentScene, SCENE_GAME);
    EXPECT_EQ(g_gameEnteredAt, clickPass + 152);
    EXPECT_EQ(g_gameStage, 2);
    EXPECT_EQ(g_gameMode, 1);
}

TEST_F(TitleTest, ComingBackFromAStageOpensTheStageSelection) {
    writeSave(3);
    g_selectedStage = 1;
    openModeSelection();
    g_leaveGameAfter = 5;
    click(100, 500);
    frames(152);
    ASSERT_EQ(g_currentScene, SCENE_GAME);
    frames(4);
    EXPECT_EQ(g_nextScene, SCENE_TITLE);
    frames(1);
    EXPECT_EQ(g_currentScene, SCENE_TITLE);
    EXPECT_EQ(g_title.screen, TITLE_STAGE_SELECT);
    EXPECT_EQ(g_title.stageCursor, 1);
    EXPECT_EQ(g_title.modeCursor, 0);
    EXPECT_EQ(g_title.stageItems[1].visible, 1);
    EXPECT_EQ(g_fadeIn.length, 40);
    EXPECT_EQ(g_bgmRequested, 0) << "the title music is asked for again";
}

// The first four numbers are what the title finds at its start: the returned flag, the count of
// open stages and the last selection. The other three are the screen and cursors expected from
// them.
struct FirstScreenCase {
    const char* name;
    int returned, open, stage, mode;
    int screen, stageCursor, modeCursor;
};

TEST_F(TitleTest, FirstScreenAndPreselection) {
    const FirstScreenCase cases[] = {
        {"first start", 0, 5, 3, 1, TITLE_TOP, 3, 1},
        {"back from a stage", 1, 5, 3, 1, TITLE_STAGE_SELECT, 3, 1},
        {"last stage played beyond the open ones", 1, 2, 9, 0, TITLE_STAGE_SELECT, 1, 0},
    };
    for (const FirstScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        writeSave(c.open);
        // The flag alone separates the first two cases: both keep stage 3 and mode 1 preselected,
        // but 0 opens the top screen and 1 the stage selection.
        g_returnedFromGame = (uint8_t)c.returned;
        g_selectedStage = c.stage;
        g_selectedMode = c.mode;
        startGame();
        EXPECT_EQ(g_title.screen, c.screen);
        // A stage beyond the open ones is pulled back to the last open one: with 2 open, stage 9
        // gives cursor 1.
        EXPECT_EQ(g_title.stageCursor, c.stageCursor);
        EXPECT_EQ(g_title.modeCursor, c.modeCursor);
        // The fade is 40 frames whichever screen opens first, so a stage selection opened this way
        // differs from one reached from the top screen, which gets 20.
        EXPECT_EQ(g_fadeIn.length, 40);
        if (c.screen == TITLE_STAGE_SELECT) {
            EXPECT_EQ(g_title.stageItems[c.stageCursor].visible, 1);
        }
    }
}
