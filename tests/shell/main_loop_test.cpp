// The frame loop: input counters, scene switches, fades, fast-forward, the close question, End, focus.
#include "shell_fixture.h"

#include <cstdlib>

using namespace shelltest;

namespace {

// Pairs one counter in g_input with the function that presses or releases its button or key. The
// functions capture nothing, which lets them be stored as plain pointers.
struct CounterCase {
    const char* name;
    int* counter;
    void (*press)(int down);
};

// A new counter needs a row here, both to be tested itself and to be watched while the others are
// held.
const CounterCase kCounters[] = {
    {"left", &g_input.leftFrames, [](int d) { headlessSetButton(1, d); }},
    {"right", &g_input.rightFrames, [](int d) { headlessSetButton(2, d); }},
    {"End", &g_input.endFrames, [](int d) { headlessSetKey(KEY_END, d); }},
    {"Escape", &g_input.escapeFrames, [](int d) { headlessSetKey(KEY_ESCAPE, d); }},
    {"Backspace", &g_input.backspaceFrames, [](int d) { headlessSetKey(KEY_BACKSPACE, d); }},
    {"F", &g_input.fFrames, [](int d) { headlessSetKey(KEY_F, d); }},
    {"S", &g_input.sFrames, [](int d) { headlessSetKey(KEY_S, d); }},
};

} // namespace

TEST_F(ShellTest, HeldButtonsAndKeysCountFramesFromOne) {
    for (const CounterCase& c : kCounters) {
        SCOPED_TRACE(c.name);
        // Pressed once and then left alone: the headless platform remembers the state, and each
        // sampleInput() adds one frame to the count.
        c.press(1);
        for (int expected = 1; expected <= 3; ++expected) {
            sampleInput();
            EXPECT_EQ(*c.counter, expected);
        }
        c.press(0);
        // A release takes effect at the next sample, which sets the counter to 0 and doesn't
        // merely stop it.
        sampleInput();
        EXPECT_EQ(*c.counter, 0);
        // Only the held input counts: every other counter stayed at 0 meanwhile.
        for (const CounterCase& other : kCounters) {
            if (other.counter != c.counter) {
                EXPECT_EQ(*other.counter, 0) << other.name;
            }
        }
    }
}

// Input is a state looked at once a frame, not a queue of events. A script has to keep a button
// down across at least one sample for the game to notice it.
TEST_F(ShellTest, PressAndReleaseBetweenTwoSamplesIsNotSeen) {
    headlessSetButton(1, 1);
    headlessSetButton(1, 0);
    sampleInput();
    EXPECT_EQ(g_input.leftFrames, 0);
}

TEST_F(ShellTest, MousePositionIsSampledEachFrame) {
    headlessSetMouse(512, 300);
    sampleInput();
    EXPECT_EQ(g_input.mouseX, 512);
    EXPECT_EQ(g_input.mouseY, 300);
    headlessSetMouse(799, 0);
    sampleInput();
    EXPECT_EQ(g_input.mouseX, 799);
    EXPECT_EQ(g_input.mouseY, 0);
}

TEST_F(ShellTest, BootFrameIsBlackAndTitleIsSetUpOnTheSecondFrame) {
    struct Seen {
        Scene scene;
        int titleEnters, titleUpdates;
        int centre;
    };
    // Static, because g_passHook is a plain function pointer and its lambda can't capture. It
    // would keep its contents if the test were repeated in one process, hence the clear.
    static std::vector<Seen> seen;
    seen.clear();
    g_nextScene = SCENE_BOOT;
    // The hook runs before and after every pass. It records only after, once the frame is drawn,
    // and ends the loop by returning 1 after pass 3.
    g_passHook = [](int pass, int after) {
        if (after) seen.push_back({g_currentScene, g_titleEnters, g_titleUpdates, framePixel(400, 300)});
        return after && pass == 3 ? 1 : 0;
    };
    mainLoop();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].scene, SCENE_BOOT);
    EXPECT_EQ(seen[0].titleEnters, 0);
    EXPECT_EQ(seen[0].centre, 0); // black
    // The switch requested by the boot frame runs at the start of frame 2, with the title's first update.
    EXPECT_EQ(seen[1].scene, SCENE_TITLE);
    EXPECT_EQ(seen[1].titleEnters, 1);
    EXPECT_EQ(seen[1].titleUpdates, 1);
    EXPECT_EQ(seen[1].centre, 255);
    EXPECT_EQ(seen[2].titleEnters, 1);
    EXPECT_EQ(seen[2].titleUpdates, 2);
}

// A switch happens at the start of a frame: the old scene leaves, the new one enters and gets its
// first update in that same frame, and the old one is not updated again. The request then goes
// back to SCENE_NONE, or the scene would be entered again every frame.
TEST_F(ShellTest, SceneSwitchLeavesTheOldSceneThenEntersTheNew) {
    g_currentScene = SCENE_TITLE;
    g_nextScene = SCENE_GAME;
    frame();
    EXPECT_EQ(g_currentScene, SCENE_GAME);
    EXPECT_EQ(g_nextScene, SCENE_NONE);
    EXPECT_EQ(g_titleLeaves, 1);
    EXPECT_EQ(g_gameEnters, 1);
    EXPECT_EQ(g_gameUpdates, 1);
    EXPECT_EQ(g_titleUpdates, 0);

    // A request made during an update waits for the next frame.
    g_onTitleUpdate = nullptr;
    g_nextScene = SCENE_TITLE;
    frame();
    EXPECT_EQ(g_gameLeaves, 1);
    EXPECT_EQ(g_titleEnters, 1);
    EXPECT_EQ(g_currentScene, SCENE_TITLE);
    // The request is made after this frame's switch point, so the title stays current until the
    // next frame. A scene can thus finish its update and be drawn before it is left.
    g_onTitleUpdate = [] { g_nextScene = SCENE_GAME; };
    frame();
    EXPECT_EQ(g_currentScene, SCENE_TITLE);
    g_onTitleUpdate = nullptr;
    frame();
    EXPECT_EQ(g_currentScene, SCENE_GAME);
    EXPECT_EQ(g_gameEnters, 2);
}

TEST_F(ShellTest, LeavingTheTitleReleasesEveryPicture) {
    // Puts the game's own leave function into the table the loop uses, since the release of
    // pictures is what is tested here.
    g_sceneHooks[SCENE_TITLE].leave = kSceneHooks[SCENE_TITLE].leave;
    g_currentScene = SCENE_TITLE;
    int picture = makeScreen(16, 16, 0);
    ASSERT_GE(picture, 0);
    int w = 0, h = 0;
    ASSERT_EQ(imageSize(picture, &w, &h), 0);
    g_nextScene = SCENE_GAME;
    frame();
    // The handle that gave a size before the switch is now refused, which shows the picture is
    // gone.
    EXPECT_EQ(imageSize(picture, &w, &h), -1);
}

// A number with no scene behind it must not be used to call a hook, neither on entering nor on
// leaving. The frame stays black, and the loop can still go on to a real scene.
TEST_F(ShellTest, UnknownSceneNumberRunsNothing) {
    g_nextScene = 9;
    frame();
    EXPECT_EQ(g_currentScene, 9);
    EXPECT_EQ(framePixel(0, 0), 0);
    g_nextScene = SCENE_TITLE;
    frame();
    EXPECT_EQ(g_titleEnters, 1);
}

// The grey level under a fade box of the given opacity over white.
static int underFade(int alpha) { return 255 - alpha; }

TEST_F(ShellTest, FadesDarkenFrameByFrame) {
    struct FadeCase {
        const char* name;
        Fade* fade;
        // After k steps a fade-out has alpha 63.75 * k cut to a whole number, and a fade-in has
        // 255 minus that: step 1 gives 63 and 192, step 3 gives 191 and 64. At step 4 the fade is
        // over and nothing is drawn, so a fade-out returns to full brightness unless the scene
        // changes.
        std::vector<int> alphas; // per frame from the start; -1 = no overlay
    };
    // Length 4: 255/4 = 63.75 per step, truncated.
    const FadeCase cases[] = {
        {"in", &g_fadeIn, {255, 192, 128, 64, -1, -1}},
        {"out", &g_fadeOut, {0, 63, 127, 191, -1, -1}},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_currentScene = SCENE_TITLE;
        // Started by the title's update, as a scene does; drawn in that same frame with counter 0.
        static Fade* target;
        target = c.fade;
        // The hook removes itself after one call. Left in place, it would start the fade again
        // each frame and the counter would stay at 0.
        g_onTitleUpdate = [] {
            *target = Fade{1, 4, 0};
            g_onTitleUpdate = nullptr;
        };
        for (size_t i = 0; i < c.alphas.size(); ++i) {
            frame();
            int expected = c.alphas[i] < 0 ? 255 : underFade(c.alphas[i]);
            // The centre and two opposite corners show that the box covers the whole screen. One
            // level of tolerance allows for rounding in the blending.
            EXPECT_NEAR(framePixel(400, 300), expected, 1) << "frame " << i;
            EXPECT_NEAR(framePixel(0, 0), expected, 1) << "frame " << i;
            EXPECT_NEAR(framePixel(799, 599), expected, 1) << "frame " << i;
        }
        EXPECT_EQ(c.fade->active, 0);
    }
}

TEST_F(ShellTest, FadeInIsDrawnBeneathFadeOut) {
    g_currentScene = SCENE_TITLE;
    // Set before the frame begins, so the counter moves on once before drawing. A fade started
    // inside an update is drawn with counter 0, because that step is already past.
    g_fadeIn = Fade{1, 2, 0};   // advances to counter 1: alpha 255 - 127 = 128
    g_fadeOut = Fade{1, 4, 1};  // advances to counter 2: alpha 127
    frame();
    // White under 128 of black, then 127 more of black: 127 * (255 - 127) / 255 = 63.
    EXPECT_NEAR(framePixel(400, 300), 63, 2);
}

TEST_F(ShellTest, FadeOfNoLengthEndsWithoutOverlay) {
    g_currentScene = SCENE_TITLE;
    // The alpha is worked out by dividing by the length, so a length of 0 has to be caught before
    // that.
    g_onTitleUpdate = [] { g_fadeIn = Fade{1, 0, 0}; };
    frame();
    EXPECT_EQ(framePixel(400, 300), 255);
    g_onTitleUpdate = nullptr;
    frame();
    EXPECT_EQ(g_fadeIn.active, 0);
}

// While F is held, a frame is drawn only when frameCount is a multiple of 5 with enemies alive, or
// of 120 on an empty field. Frame 12 with enemies is skipped, and frame 5 without them is too. How
// long F has been held makes no difference. Menus, the talk and the title are drawn every time.
TEST_F(ShellTest, FastForwardSkipsDrawingOnlyInNormalPlayAfterTheTalk) {
    struct SkipCase {
        const char* name;
        Scene scene;
        CursorMode cursorMode;
        int buildAllowed, fFrames, aliveEnemies, frameCount;
        bool presented;
    };
    const SkipCase cases[] = {
        {"enemies, multiple of 5", SCENE_GAME, CURSOR_MAP, 1, 1, 3, 10, true},
        {"enemies, not a multiple of 5", SCENE_GAME, CURSOR_MAP, 1, 1, 3, 12, false},
        {"F held long", SCENE_GAME, CURSOR_MAP, 1, 40, 1, 7, false},
        {"empty field, multiple of 120", SCENE_GAME, CURSOR_MAP, 1, 1, 0, 240, true},
        {"empty field, multiple of 5 only", SCENE_GAME, CURSOR_MAP, 1, 1, 0, 5, false},
        {"frame 0", SCENE_GAME, CURSOR_MAP, 1, 1, 0, 0, true},
        {"F up", SCENE_GAME, CURSOR_MAP, 1, 0, 3, 12, true},
        {"tower panel", SCENE_GAME, CURSOR_PANEL, 1, 1, 3, 12, true},
        {"pause menu", SCENE_GAME, CURSOR_PAUSE, 1, 1, 3, 12, true},
        {"settings", SCENE_GAME, CURSOR_SETTINGS, 1, 1, 3, 12, true},
        {"before the talk ends", SCENE_GAME, CURSOR_MAP, 0, 1, 3, 12, true},
        {"title", SCENE_TITLE, CURSOR_MAP, 1, 1, 3, 12, true},
    };
    g_sceneHooks[SCENE_GAME].skipsDrawing = kSceneHooks[SCENE_GAME].skipsDrawing; // the game's own rule
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_currentScene = c.scene;
        g_game.cursorMode = c.cursorMode;
        g_game.buildAllowed = uint8_t(c.buildAllowed);
        g_game.aliveEnemies = c.aliveEnemies;
        g_game.frameCount = c.frameCount;
        g_input.fFrames = c.fFrames;
        g_paintShade = 255;
        // A fresh shade each time: a presented frame shows it, a skipped one keeps the last frame.
        clearScreen();
        // Puts black on the visible screen first, so that white afterwards can only come from the
        // drawFrame() under test.
        presentFrame();
        ASSERT_EQ(framePixel(400, 300), 0);
        int drawsBefore = g_gameDraws + g_titleDraws;
        drawFrame();
        bool drawn = g_gameDraws + g_titleDraws != drawsBefore;
        // Checks that the scene's draw function was skipped as well, not only the presenting of
        // its result.
        EXPECT_EQ(drawn, c.presented);
        EXPECT_EQ(framePixel(400, 300) != 0, c.presented);
    }
}

TEST_F(ShellTest, InactiveWindowUpdatesDrawsAndCountsNothing) {
    g_currentScene = SCENE_GAME;
    headlessSetButton(1, 1);
    headlessSetKey(KEY_F, 1);
    frame();
    frame();
    ASSERT_EQ(g_input.leftFrames, 2);
    int shade = framePixel(400, 300);
    // A running fade and a waiting scene switch are set up just before focus is lost, to show that
    // both are held and neither is dropped.
    g_fadeIn = Fade{1, 60, 5};
    g_nextScene = SCENE_TITLE;

    headlessSetActive(0);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(g_input.leftFrames, 2);
    EXPECT_EQ(g_input.fFrames, 2);
    EXPECT_EQ(g_fadeIn.counter, 5);
    EXPECT_EQ(g_currentScene, SCENE_GAME);
    EXPECT_EQ(g_nextScene, SCENE_TITLE);
    EXPECT_EQ(g_gameUpdates, 2);
    EXPECT_EQ(g_gameDraws, 2);
    EXPECT_EQ(framePixel(400, 300), shade);

    headlessSetActive(1);
    frame();
    // The button was held throughout, so its count goes on from 2 to 3. Starting again at 1 would
    // look like a new click.
    EXPECT_EQ(g_input.leftFrames, 3);
    EXPECT_EQ(g_fadeIn.counter, 6);
    EXPECT_EQ(g_currentScene, SCENE_TITLE);
}

namespace {

int g_lastPass;

// Runs the main loop from the boot scene with `script`; g_lastPass is the last pass that was drawn.
void runLoop(const std::vector<ScriptCommand>& script, int frameLimit) {
    // Comes first, because installing the runner sets g_passHook, which is then saved and wrapped.
    installScriptRunner(script, frameLimit);
    static int (*runner)(int, int);
    runner = g_passHook;
    g_lastPass = 0;
    // Notes the pass and hands every call on, before and after alike. The runner's result must be
    // returned, since it is what stops the loop at the frame limit.
    g_passHook = [](int pass, int after) {
        if (after) g_lastPass = pass;
        return runner(pass, after);
    };
    g_nextScene = SCENE_BOOT;
    mainLoop();
    removeScriptRunner();
    g_passHook = nullptr;
}

ScriptCommand at(int frame, ScriptOp op, int a = 0, int b = 0) { return {frame, op, a, b, "", 0}; }

} // namespace

TEST_F(ShellTest, CloseButtonAsksAndNoCarriesOn) {
    // Each answer stands before its close in the same frame, because the close asks at once and
    // takes the answer already queued.
    runLoop({at(3, SCRIPT_ANSWER, 0), at(3, SCRIPT_CLOSE), at(6, SCRIPT_ANSWER, 1), at(6, SCRIPT_CLOSE)}, 20);
    EXPECT_EQ(g_lastPass, 6);
    EXPECT_EQ(g_quitRequested, 1);
    EXPECT_EQ(g_titleUpdates, 5); // frames 2-6: "No" lost nothing
}

// The loop stops at the frame limit here, which leaves g_quitRequested at 0. That tells it apart
// from a "Yes", which sets it to 1.
TEST_F(ShellTest, CloseAnsweredNoKeepsRunningToTheEnd) {
    runLoop({at(3, SCRIPT_ANSWER, 0), at(3, SCRIPT_CLOSE)}, 8);
    EXPECT_EQ(g_lastPass, 8);
    EXPECT_EQ(g_quitRequested, 0);
}

TEST_F(ShellTest, EndKeyQuitsOnTheNextPassWithoutAsking) {
    // A queued "No" would keep the game running if anything asked.
    runLoop({at(4, SCRIPT_ANSWER, 0), at(4, SCRIPT_KEY, KEY_END, 1)}, 20);
    // The frame in which End goes down is still finished and drawn. The loop then ends by itself,
    // without going through g_quitRequested.
    EXPECT_EQ(g_lastPass, 4);
    EXPECT_EQ(g_quitRequested, 0);
    EXPECT_EQ(messageBoxYesNo("", ""), 0); // the "No" is still waiting: nobody asked
}

TEST_F(ShellTest, QuitRequestEndsTheLoopAfterThatFrame) {
    g_onTitleUpdate = [] {
        // The title's first update is in pass 2, so its third is in pass 4, and that pass is still
        // drawn before the loop ends.
        if (g_titleUpdates == 3) g_quitRequested = 1;
    };
    runLoop({}, 20);
    EXPECT_EQ(g_lastPass, 4);
}
