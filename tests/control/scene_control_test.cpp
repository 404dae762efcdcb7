// The game scene's frame: scrolling under the centre marker, cursor modes, the pause menu, the
// settings screen and the return to the title, played through the game's own frame.
#include "common/scene_run.h"

#include "audio/sound.h"
#include "control/game_scene.h"
#include "control/menus.h"
#include "render/draw_game.h"
#include "stage/map_grid.h"
#include "stage/stage_tables.h"
#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "state/game.h"
#include "state/stage_data.h"
#include "state/save_data.h"
#include "control/tick_input.h"
#include "sim/tower_panel.h"
#include "state/frame.h"
#include "state/tick_command.h"
#include "title/title.h"

#include <cstring>
#include <filesystem>

namespace {

class SceneControlTest : public SceneRun {
protected:
    // Stage 0 in hard mode: building from the first tick, nothing to skip.
    void enterPlay() { enterStage(0, 1, oneThief(100000)); }
    void openPause() {
        tapKey(KEY_ESCAPE);
        ASSERT_EQ(g_game.cursorMode, CURSOR_PAUSE);
    }
    void openSettings() {
        openPause();
        pointAtMenuButton(PAUSE_SETTINGS);
        click();
        ASSERT_EQ(g_game.cursorMode, CURSOR_SETTINGS);
    }
    bool saveFileExists() { return std::filesystem::exists(root + "/user/save/gsd.dat"); }
};

TEST_F(SceneControlTest, MouseMovementScrollsTheMapUnderTheCentreMarker) {
    enterPlay();
    int x0 = g_game.scrollX, y0 = g_game.scrollY;
    mouse(410, 300);
    frames(1);
    EXPECT_EQ(g_game.scrollX, x0 - 10); // the map moves left
    EXPECT_EQ(g_game.scrollY, y0);
    EXPECT_EQ(g_input.mouseX, 400);
    EXPECT_EQ(g_input.mouseY, 300);
    frames(1); // the cursor was warped back: no further scrolling
    EXPECT_EQ(g_game.scrollX, x0 - 10);
    mouse(400, 293);
    frames(1);
    EXPECT_EQ(g_game.scrollY, y0 + 7);
    EXPECT_EQ(g_game.cursorMapX, 400 - g_game.scrollX);
    EXPECT_EQ(g_game.cursorMapY, 300 - g_game.scrollY);
}

// A stage opens on its table's view, whether the title hands over with the pointer where its last
// click was, or the program starts the stage itself with the pointer anywhere.
TEST_F(SceneControlTest, EveryStageOpensOnItsTableScroll) {
    enum Way { FROM_TITLE, FROM_COMMAND_LINE };
    struct Case {
        int stage;
        Way way;
        int pointerX, pointerY;
    };
    const Case cases[] = {
        {0, FROM_TITLE, 110, 500},  {0, FROM_COMMAND_LINE, 0, 0},    // the first area
        {6, FROM_TITLE, 110, 500},  {6, FROM_COMMAND_LINE, 799, 0},  // each later area's first stage
        {10, FROM_TITLE, 725, 224}, {10, FROM_COMMAND_LINE, 0, 599},
        {14, FROM_TITLE, 110, 500}, {14, FROM_COMMAND_LINE, 0, 0},
        {18, FROM_TITLE, 400, 410}, {18, FROM_COMMAND_LINE, 799, 599},
        {21, FROM_TITLE, 110, 500}, {21, FROM_COMMAND_LINE, 0, 0},
    };
    for (const Case& c : cases) {
        if (g_currentScene == SCENE_GAME) gameSceneTeardown();
        writeStageFiles(root, c.stage, 0, stageSizedMap(c.stage), oneThief(100000));
        g_selectedStage = c.stage;
        g_selectedMode = 0;
        mouse(c.pointerX, c.pointerY);
        if (c.way == FROM_TITLE) {
            g_currentScene = SCENE_TITLE;
            frames(1); // the title's last frame samples the pointer where the player left it
            g_nextScene = SCENE_GAME;
            frames(1);
        } else {
            g_bootTarget = SCENE_GAME;
            g_currentScene = SCENE_NONE;
            g_nextScene = SCENE_BOOT;
            frames(2); // the boot frame, then the stage's first
        }
        const char* way = c.way == FROM_TITLE ? "from the title" : "from the command line";
        ASSERT_EQ(g_currentScene, SCENE_GAME) << c.stage << " " << way;
        EXPECT_EQ(g_game.scrollX, kStages[c.stage].scroll.scrollX) << c.stage << " " << way;
        EXPECT_EQ(g_game.scrollY, kStages[c.stage].scroll.scrollY) << c.stage << " " << way;
        frames(1); // and the view stays while the pointer rests at the centre it was moved to
        EXPECT_EQ(g_game.scrollX, kStages[c.stage].scroll.scrollX) << c.stage << " " << way;
        EXPECT_EQ(g_game.scrollY, kStages[c.stage].scroll.scrollY) << c.stage << " " << way;
    }
    g_bootTarget = SCENE_TITLE;
}

TEST_F(SceneControlTest, ScrollIsClampedMaximumFirstSoTheMinimumWins) {
    enterPlay();
    struct Case {
        int maxX, minX, startX, mouseX, expected;
    };
    const Case cases[] = {
        {0, -384, -100, 300, 0},       // past the maximum
        {0, -384, -300, 500, -384},    // past the minimum
        {-50, -10, -30, 400, -10},     // limits overlap: the minimum wins
        {0, -384, -200, 390, -190},    // inside
    };
    for (const Case& c : cases) {
        g_stage.scrollMaxX = c.maxX;
        g_stage.scrollMinX = c.minX;
        g_game.scrollX = c.startX;
        mouse(c.mouseX, 300);
        frames(1);
        EXPECT_EQ(g_game.scrollX, c.expected) << "max " << c.maxX << " min " << c.minX << " from " << c.startX;
    }
}

TEST_F(SceneControlTest, TheCellAndFloorUnderTheMarkerAndTheVisibleRange) {
    FixtureMap wide = stageSizedMap(0); // with room to the east and south beyond the frame
    for (std::string& row : wide.ground) row += std::string(20, '.');
    wide.ground.resize(wide.ground.size() + 20, std::string(wide.ground[0].size(), '.'));
    enterStage(0, 1, oneThief(100000), wide);
    CellRef start = startCentreCell(0);
    EXPECT_EQ(g_game.cursorCol, start.col);
    EXPECT_EQ(g_game.cursorRow, start.row);
    EXPECT_EQ(g_game.cursorFloor, 1);
    mouse(432, 300); // one cell east: open ground
    frames(1);
    EXPECT_EQ(g_game.cursorCol, start.col + 1);
    EXPECT_EQ(g_game.cursorFloor, 0);

    // scroll (-224, -228) at the start of stage 0: cx -7, ry -7
    g_game.scrollX = -224 + 32 - 32; // back where it started after this frame's move of 0
    g_game.scrollY = -228;
    mouse(400, 300);
    frames(1);
    EXPECT_EQ(g_game.visibleColFirst, 7);
    EXPECT_EQ(g_game.visibleRowFirst, 7);
    EXPECT_EQ(g_game.visibleColLast, 7 + 26);
    EXPECT_EQ(g_game.visibleRowLast, 7 + 20);
    // at the maximum scroll the range starts at 0 (the scroll is never positive enough to go below)
    g_game.scrollX = 0;
    g_game.scrollY = -100;
    frames(1);
    EXPECT_EQ(g_game.visibleColFirst, 0);
    EXPECT_EQ(g_game.visibleRowFirst, 3);
    EXPECT_EQ(g_game.visibleColLast, 26);
    // bounds at or past the map's size are lowered to its last column and row, which are not drawn
    int cols = g_game.map->cols, rows = g_game.map->rows;
    g_stage.scrollMinX = g_game.scrollX = -1000;
    g_stage.scrollMinY = g_game.scrollY = -1000;
    frames(1);
    EXPECT_EQ(g_game.visibleColLast, cols - 1);
    EXPECT_EQ(g_game.visibleRowLast, rows - 1);
    EXPECT_EQ(g_game.visibleColFirst, std::min(cols - 1, 1000 / 32));
    EXPECT_EQ(g_game.visibleRowFirst, std::min(rows - 1, 1000 / 32));
    // one cell short of the edge: the last bound is the size less one, not the size
    g_stage.scrollMinX = g_game.scrollX = -(cols - 26) * 32;
    g_stage.scrollMinY = g_game.scrollY = -(rows - 20) * 32;
    frames(1);
    EXPECT_EQ(g_game.visibleColLast, cols - 1);
    EXPECT_EQ(g_game.visibleRowLast, rows - 1);
    EXPECT_EQ(g_game.visibleColFirst, cols - 26);
}

TEST_F(SceneControlTest, EscapeTwiceOpensAndClosesThePauseMenuAndTheCloseAnimationPlays) {
    enterPlay();
    int frameCount = g_game.frameCount;
    key(KEY_ESCAPE, 1);
    frames(1);
    EXPECT_EQ(g_game.cursorMode, CURSOR_PAUSE);
    EXPECT_EQ(g_game.pauseMenuShown, 1);
    EXPECT_EQ(g_game.pauseMenuPhase, MENU_OPENING);
    EXPECT_EQ(g_input.mouseX, 400);
    EXPECT_EQ(g_input.mouseY, 238);
    EXPECT_EQ(g_game.frameCount, frameCount); // paused: no tick
    frames(3);                                 // held Escape counts only once
    EXPECT_EQ(g_game.cursorMode, CURSOR_PAUSE);
    EXPECT_EQ(g_game.frameCount, frameCount);
    EXPECT_EQ(g_game.pauseMenuAnim, 10 * 4);
    key(KEY_ESCAPE, 0);
    frames(1);
    tapKey(KEY_ESCAPE);
    EXPECT_EQ(g_game.cursorMode, CURSOR_MAP);
    EXPECT_EQ(g_game.pauseMenuPhase, MENU_CLOSING);
    EXPECT_EQ(g_game.frameCount, frameCount + 1); // play runs again in the same frame
    int anim = g_game.pauseMenuAnim;
    EXPECT_EQ(anim, 50 - 10);
    frames(3);
    EXPECT_EQ(g_game.pauseMenuShown, 1);
    frames(1);
    EXPECT_EQ(g_game.pauseMenuShown, 0);
    EXPECT_EQ(g_game.pauseMenuPhase, MENU_STILL);
}

TEST_F(SceneControlTest, PauseMenuOpeningAnimationStopsAfter180) {
    enterPlay();
    openPause();
    frames(18);
    EXPECT_EQ(g_game.pauseMenuPhase, MENU_STILL);
    EXPECT_EQ(g_game.pauseMenuAnim, 190);
}

TEST_F(SceneControlTest, TheTowerPanelIsClosedByEscapeRightClickBackAndAChoice) {
    enum How { ESCAPE, RIGHT, BACK, BUILD };
    for (How how : {ESCAPE, RIGHT, BACK, BUILD}) {
        SCOPED_TRACE(how);
        enterPlay();
        resetSounds();
        click();
        ASSERT_EQ(g_game.cursorMode, CURSOR_PANEL);
        EXPECT_EQ(g_game.panelVisible, 1);
        EXPECT_EQ(g_input.mouseX, 172); // the pointer was put on the first button
        EXPECT_EQ(g_input.mouseY, 186);
        mouse(500, 999); // confined to the panel's line
        frames(1);
        EXPECT_EQ(g_game.panelCursorX, 172);
        EXPECT_EQ(g_game.panelCursorY, 451);
        int frameCount = g_game.frameCount;
        if (how == ESCAPE) key(KEY_ESCAPE, 1);
        if (how == RIGHT) button(2, 1);
        if (how == BACK || how == BUILD) {
            pointAtPanelButton(how == BACK ? kPanelBackButton : TOVRA);
            button(1, 1);
        }
        frames(1);
        key(KEY_ESCAPE, 0);
        button(1, 0);
        button(2, 0);
        EXPECT_EQ(g_game.cursorMode, CURSOR_MAP);
        EXPECT_EQ(g_game.panelAnim, PANEL_FADING_OUT); // fading out
        EXPECT_EQ(g_input.mouseX, 400);
        EXPECT_EQ(g_input.mouseY, 300);
        EXPECT_EQ(g_game.frameCount, frameCount + 1); // the panel does not pause the game
        EXPECT_EQ(soundRequests[SE_PUSH23_LOW], how == BUILD ? 0 : 1);
        EXPECT_EQ(g_game.towerCount, how == BUILD ? 1 : 0);
        frames(1); // back on the centre marker: the map does not move
        EXPECT_EQ(g_input.mouseX, 400);
        EXPECT_EQ(g_input.mouseY, 300);
        frames(29);
        EXPECT_EQ(g_game.panelVisible, 0);
        EXPECT_EQ(g_game.panelAnim, PANEL_STILL);
        gameSceneTeardown();
        g_currentScene = SCENE_NONE;
    }
}

// The command is the frame's input read once: a press only on the frame it goes down, a held button
// on every frame, the pointer's way back to the centre marker as the view's travel, and on the
// panel's line the cursor held between its first and last buttons, the button under it by number.
TEST(TickCommand, SaysWhatTheFramesInputMeans) {
    struct Case {
        const char* what;
        Input in;
        TickCommand want;
    };
    auto input = [](int x, int y) {
        Input in{};
        in.mouseX = x, in.mouseY = y;
        return in;
    };
    auto with = [](Input in, int Input::*counter, int frames) {
        in.*counter = frames;
        return in;
    };
    auto command = [](int x, int y, int panelY, int button) {
        TickCommand c{};
        c.pointerX = x, c.pointerY = y, c.centreX = 400, c.centreY = 300;
        c.scrollX = 400 - x, c.scrollY = 300 - y;
        c.panelCursorX = 172, c.panelCursorY = panelY, c.panelButton = button;
        return c;
    };
    auto set = [](TickCommand c, int TickCommand::*field) {
        c.*field = 1;
        return c;
    };
    TickCommand held = set(command(400, 300, 300, 3), &TickCommand::leftHeld);
    const Case cases[] = {
        {"nothing", input(400, 300), command(400, 300, 300, 3)},
        {"left down", with(input(400, 300), &Input::leftFrames, 1), set(held, &TickCommand::click)},
        {"left held", with(input(400, 300), &Input::leftFrames, 2), held},
        {"right down", with(input(400, 300), &Input::rightFrames, 1), set(command(400, 300, 300, 3), &TickCommand::rightClick)},
        {"right held", with(input(400, 300), &Input::rightFrames, 5), command(400, 300, 300, 3)},
        {"Escape down", with(input(400, 300), &Input::escapeFrames, 1), set(command(400, 300, 300, 3), &TickCommand::escape)},
        {"Escape held", with(input(400, 300), &Input::escapeFrames, 2), command(400, 300, 300, 3)},
        {"Backspace down", with(input(400, 300), &Input::backspaceFrames, 1), set(command(400, 300, 300, 3), &TickCommand::backspace)},
        {"S down", with(input(400, 300), &Input::sFrames, 1), set(command(400, 300, 300, 3), &TickCommand::skipTalk)},
        {"S held", with(input(400, 300), &Input::sFrames, 2), command(400, 300, 300, 3)},
        {"F held", with(input(400, 300), &Input::fFrames, 7), set(command(400, 300, 300, 3), &TickCommand::fastForward)},
        {"off the marker", input(410, 293), command(410, 293, 293, 3)},
        {"on the first button", input(172, 186), command(172, 186, 186, 0)},
        {"on the second", input(172, 202), command(172, 202, 202, 1)},
        {"above the panel", input(172, 0), command(172, 0, 186, 0)},
        {"below the panel", input(500, 999), command(500, 999, 451, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TickCommand got = buildTickCommand(c.in, 800, 600);
        EXPECT_EQ(std::memcmp(&got, &c.want, sizeof got), 0)
            << "pointer " << got.pointerX << "," << got.pointerY << " travel " << got.scrollX << "," << got.scrollY
            << " click " << got.click << " held " << got.leftHeld << " right " << got.rightClick << " escape "
            << got.escape << " backspace " << got.backspace << " S " << got.skipTalk << " F " << got.fastForward
            << " panel " << got.panelCursorX << "," << got.panelCursorY << " button " << got.panelButton;
    }
}

// On the open panel the button under the cursor lights only when the panel shows it.
TEST_F(SceneControlTest, ThePanelLightsTheButtonUnderItsCursorWhenItShowsIt) {
    enterPlay();
    click();
    ASSERT_EQ(g_game.cursorMode, CURSOR_PANEL);
    for (int b : {0, kPanelBackButton, 1}) { // stage 0 offers one kind
        SCOPED_TRACE(b);
        ScreenPoint at = panelButtonPoint(b);
        mouse(at.x, at.y);
        frames(1);
        EXPECT_EQ(g_game.panelCursorY, at.y);
        EXPECT_EQ(g_game.hoverButton, b == 1 ? -1 : b);
    }
}

TEST_F(SceneControlTest, SlidersFollowTheHeldButtonAndBackRestoresTheVolumes) {
    enterPlay();
    g_bgmVolume = 200;
    g_seVolume = 180;
    openSettings();
    EXPECT_EQ(g_game.savedBgmVolume, 200);
    EXPECT_EQ(g_game.settingsShown, 1);
    EXPECT_EQ(g_game.pauseMenuShown, 0);
    mouse(320, 140);
    button(1, 1);
    frames(1);
    EXPECT_EQ(g_bgmVolume, 6);
    mouse(600, 140); // dragging past the end: still on the slider's row, beyond its area
    frames(1);
    EXPECT_EQ(g_bgmVolume, 6);
    mouse(575, 140);
    frames(1);
    EXPECT_EQ(g_bgmVolume, 255);
    mouse(305, 170);
    frames(1);
    EXPECT_EQ(g_seVolume, 0);
    button(1, 0);
    mouse(400, 170);
    frames(1);
    EXPECT_EQ(g_seVolume, 0); // only while held
    mouse(480, 200);
    click(); // off
    EXPECT_EQ(g_game.darknessOn, 0);
    mouse(300, 230);
    click(); // back
    EXPECT_EQ(g_game.cursorMode, CURSOR_PAUSE);
    EXPECT_EQ(g_game.settingsShown, 0);
    EXPECT_EQ(g_game.pauseMenuShown, 1);
    EXPECT_EQ(g_bgmVolume, 200);
    EXPECT_EQ(g_seVolume, 180);
    EXPECT_EQ(g_game.darknessOn, 1); // from the save record
    EXPECT_FALSE(saveFileExists());
}

// The chosen darkness option keeps its amber frame after the click, with the pointer away from both
// options; the frame moves with the choice.
TEST_F(SceneControlTest, TheChosenDarknessOptionIsMarkedWithThePointerAway) {
    enterPlay();
    openSettings();
    auto pixel = [](int x, int y) {
        int w = 0, h = 0, pitch = 0;
        const uint32_t* px = imagePixels(-2, &w, &h, &pitch);
        return px[size_t(y) * pitch + x] & 0xFFFFFFu;
    };
    constexpr uint32_t kAmber = 0xFFC448;
    // the frames' left edges, beside the words ON (371) and OFF (476), on the options' middle row
    const int onMark = 369, offMark = 474, row = 200;
    struct Step {
        int clickX, want; // where the click goes, the option then chosen
    } steps[] = {{480, 0}, {380, 1}, {500, 0}};
    for (const Step& st : steps) {
        mouse(st.clickX, row);
        click();
        EXPECT_EQ(g_game.darknessOn, st.want);
        mouse(700, 520); // away from every button
        frames(2);
        EXPECT_EQ(g_game.settingsHover, -1);
        clearScreen();
        drawGameScene();
        EXPECT_EQ(pixel(st.want ? onMark : offMark, row), kAmber) << "after a click at x " << st.clickX;
        EXPECT_NE(pixel(st.want ? offMark : onMark, row), kAmber) << "after a click at x " << st.clickX;
    }
}

TEST_F(SceneControlTest, DefaultShowsAtOnceWithoutSavingAndDecideSaves) {
    enterPlay();
    g_bgmVolume = 10;
    g_seVolume = 20;
    g_game.darknessOn = 0;
    openSettings();
    pointAtMenuButton(SET_DEFAULT);
    click();
    EXPECT_EQ(g_bgmVolume, 255);
    EXPECT_EQ(g_seVolume, 255);
    EXPECT_EQ(g_game.darknessOn, 1);
    EXPECT_EQ(g_game.cursorMode, CURSOR_SETTINGS);
    EXPECT_FALSE(saveFileExists());

    mouse(400, 175);
    click(); // se slider at 86
    pointAtMenuButton(SET_ON);
    click();
    pointAtMenuButton(SET_DECIDE);
    click();
    EXPECT_EQ(g_game.cursorMode, CURSOR_PAUSE);
    EXPECT_EQ(g_game.pauseMenuShown, 1);
    ASSERT_TRUE(saveFileExists());
    std::memset(&g_saveData, 0, sizeof g_saveData);
    readSaveFile();
    EXPECT_EQ(g_saveData.bgmVolume, 255);
    EXPECT_EQ(g_saveData.seVolume, 86);
    EXPECT_EQ(g_saveData.darknessOption, 1);
}

TEST_F(SceneControlTest, HoveringAnotherItemSoundsOnce) {
    enterPlay();
    openPause();
    resetSounds();
    mouse(400, 210);
    frames(3);
    EXPECT_EQ(g_game.pauseMenuHover, 0);
    EXPECT_EQ(soundRequests[SE_BUTTON_001], 1);
    mouse(400, 240); // between items
    frames(1);
    EXPECT_EQ(g_game.pauseMenuHover, -1);
    mouse(400, 310);
    frames(1);
    EXPECT_EQ(g_game.pauseMenuHover, 2);
    EXPECT_EQ(soundRequests[SE_BUTTON_001], 2);
    pointAtMenuButton(PAUSE_RESUME);
    click();
    EXPECT_EQ(g_game.cursorMode, CURSOR_MAP);
    EXPECT_EQ(soundRequests[SE_PUSH66_A_4], 1);
}

TEST_F(SceneControlTest, NoToTheTitleQuestionKeepsThePauseMenuAndYesLeavesOnce) {
    enterPlay();
    openPause();
    pointAtMenuButton(PAUSE_TO_TITLE);
    headlessQueueAnswer(0);
    click();
    EXPECT_EQ(g_game.leaving, 0);
    EXPECT_EQ(g_game.cursorMode, CURSOR_PAUSE);
    EXPECT_EQ(g_game.pauseMenuShown, 1);

    headlessQueueAnswer(1);
    button(1, 1);
    frames(1);
    button(1, 0);
    EXPECT_EQ(g_game.leaving, 1);
    EXPECT_EQ(g_fadeOut.active, 1);
    EXPECT_EQ(g_fadeOut.length, 60);
    int leftAt = 0;
    for (int f = 1; f <= 70 && titleEnters == 0; f++) {
        frames(1);
        if (g_nextScene == SCENE_TITLE && leftAt == 0) leftAt = f;
    }
    EXPECT_EQ(leftAt, 59);
    EXPECT_EQ(titleEnters, 1);
    EXPECT_EQ(g_returnedFromGame, 1);
    // the stage's buffers went with the scene
    EXPECT_EQ(g_game.map, nullptr);
    EXPECT_EQ(g_game.cellInfo, nullptr);
    EXPECT_EQ(g_game.sortBuffer, nullptr);
}

TEST_F(SceneControlTest, WhileLeavingNothingElseRuns) {
    enterPlay();
    startLeaving();
    int frameCount = g_game.frameCount, scrollX = g_game.scrollX;
    mouse(300, 300);
    key(KEY_ESCAPE, 1);
    frames(10);
    EXPECT_EQ(g_game.frameCount, frameCount);
    EXPECT_EQ(g_game.scrollX, scrollX);
    EXPECT_EQ(g_game.cursorMode, CURSOR_MAP);
    EXPECT_EQ(g_game.leaveCounter, 10);
}

} // namespace
