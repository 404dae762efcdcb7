// A virtual controller (SDL's own, no device) in a real window under Xvfb moves the view of stage 0:
// the window finds it like one plugged in, the view stands still while the stick rests inside its
// dead zone, and travels while it is pushed. The test starts itself again inside its own X server.
#include "common/scratch_folder.h"
#include "common/test_data.h"
#include "control/menus.h"
#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "shell/shell.h"
#include "shell/startup.h"
#include "state/frame.h"
#include "state/game.h"
#include "x_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool onPath(const char* program) {
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

enum Phase { ATTACH, RESTING, PUSHED, DONE };

struct Watch {
    Phase phase = ATTACH;
    int since = 0;      // pass the phase began
    int scrollX = 0, scrollY = 0;
    int restingDrift = -1; // pixels the view moved while the stick rested
    int travelled = 0;
    float direction = 1;
    bool found = false;
    int passes = 0;
};
Watch s_watch;

int scrollDistance() {
    return std::abs(g_game.scrollX - s_watch.scrollX) + std::abs(g_game.scrollY - s_watch.scrollY);
}

void begin(Phase phase, int pass) {
    s_watch.phase = phase;
    s_watch.since = pass;
    s_watch.scrollX = g_game.scrollX;
    s_watch.scrollY = g_game.scrollY;
}

int drive(int pass, int after) {
    Watch& w = s_watch;
    w.passes = pass;
    if (after || pass > 6000) return pass > 6000;
    if (g_currentScene != SCENE_GAME || g_game.map == nullptr) return 0;
    switch (w.phase) {
    case ATTACH: // the window takes the new controller in with its next events
        if (pass - w.since > 600) return 1;
        if (virtualPadAttach() != 0) return 1;
        if (padCount() >= 1) {
            w.found = true;
            virtualPadAxis(0, 0.1f); // inside the dead zone
            begin(RESTING, pass);
        }
        break;
    case RESTING:
        if (pass - w.since >= 60) {
            w.restingDrift = scrollDistance();
            begin(PUSHED, pass);
        }
        break;
    case PUSHED: // full tilt; the other way when the scroll limit stops it
        virtualPadAxis(0, w.direction);
        virtualPadAxis(1, w.direction);
        w.travelled = std::max(w.travelled, scrollDistance());
        if (w.travelled >= 96) {
            virtualPadAxis(0, 0);
            virtualPadAxis(1, 0);
            w.phase = DONE;
        } else if (pass - w.since > 240) {
            w.direction = -w.direction;
            begin(PUSHED, pass);
            if (w.direction > 0) return 1; // both ways tried
        }
        break;
    case DONE: return 1;
    }
    return 0;
}

// Outside the X server: runs this one test again inside its own; false when it did (the caller
// returns), true when this is the run inside.
bool insideXServer(const char* testName) {
    if (std::getenv("LW_PAD_IN_XVFB")) return true;
    if (!onPath("Xvfb")) {
        ADD_FAILURE() << "Xvfb is not installed";
        return false;
    }
    EXPECT_TRUE(fs::exists(fs::path(testDataRoot()) / "data/stage/map_00_00.csv")) << "the content is not built";
    fs::path work = testScratchFolder("outside");
    std::ostringstream command;
    command << "LW_PAD_IN_XVFB=1 SDL_AUDIODRIVER=dummy timeout -s KILL 240 sh '" LW_PRIVATE_X "' 1280x800x24 '"
            << fs::read_symlink("/proc/self/exe").string() << "' --gtest_filter=VirtualPad." << testName << " > '"
            << (work / "inner.txt").string() << "' 2>&1";
    int code = std::system(command.str().c_str());
    std::ostringstream log;
    log << std::ifstream(work / "inner.txt").rdbuf();
    EXPECT_EQ(code, 0) << log.str();
    EXPECT_NE(log.str().find("[  PASSED  ] 1 test"), std::string::npos) << log.str();
    fs::remove_all(work);
    return false;
}

TEST(VirtualPad, MovesTheViewInARealWindow) {
    if (!std::getenv("LW_PAD_IN_XVFB") && !onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    if (!insideXServer("MovesTheViewInARealWindow")) return;
    // Inside the X server: stage 0 in a window of the handheld size.
    fs::path user = testScratchFolder("user");
    s_watch = Watch{};
    LaunchOptions o;
    o.displayMode = 1;
    o.windowWidth = 1280;
    o.windowHeight = 800;
    o.userDir = user.string();
    o.dataDir = testDataRoot();
    o.language = "ja";
    o.stage = 0;
    o.mode = 0;
    g_passHook = drive;
    int code = startGame(o);
    g_passHook = nullptr;
    const Watch& w = s_watch;
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(w.found) << "the window never found the virtual controller";
    EXPECT_EQ(w.restingDrift, 0) << "the view drifted with the stick inside its dead zone";
    EXPECT_EQ(w.phase, DONE) << "the view moved " << w.travelled << " pixels in " << w.passes << " passes";
    fs::remove_all(user);
}

// ---- The drawn question answered No with Escape ------------------------------------------------

// With a controller connected the game asks in a box of its own; Escape answers No there. The key is
// still down when the box closes, and it must not reach the game then: No to closing the window keeps
// play as it was (no pause menu), No to going back to the title keeps the pause menu open. The game
// thread asks (it runs the passes); a second thread is the player's hand on the keyboard, holding
// Escape while the box shows and for 20 passes after it closed. Every step is confirmed by what it
// causes (the box on screen, the box gone, the menu open, the item under the pointer) and given again
// a bounded number of times.
enum AskPhase { ASK_ATTACH, ASK_CLOSE, ASK_CLOSE_AFTER, ASK_OPEN_PAUSE, ASK_POINT, ASK_TITLE, ASK_TITLE_AFTER, ASK_DONE };

struct AskWatch {
    AskPhase phase = ASK_ATTACH;
    int since = 0;
    int tries = 0;
    bool pressA = false;            // A goes down at the end of this pass
    bool closeOpenedPause = false;  // fault: the Escape that said No opened the pause menu
    bool titleClosedPause = false;  // fault: the Escape that said No closed the pause menu
    std::string failure;
};
AskWatch s_ask;

std::atomic<int> s_askPass{0};
std::atomic<int> s_askWanted{0};  // a question was asked: the hand holds Escape on its box
std::atomic<int> s_askReleased{0}; // pass on which the hand let Escape go after the box (0: not yet)
std::atomic<int> s_handReady{0};   // 1 the game window has the focus; -1 it never got it
std::atomic<bool> s_handStop{false};
std::atomic<int> s_boxesGone{0};   // boxes the hand saw shown and then gone

bool waitFor(const std::function<bool()>& condition, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// The player's hand: for each question, Escape down while the box shows (again while it stays), up
// 20 passes after it has gone.
void hand() {
    std::string window = waitWindow("Lanternward  Ver1.10a", 0, 30000);
    s_handReady = !window.empty() && focusWindow(window) ? 1 : -1;
    std::fprintf(stderr, "hand: window '%s' ready %d\n", window.c_str(), s_handReady.load());
    while (!s_handStop) {
        if (!waitFor([] { return s_askWanted.load() == 1 || s_handStop; }, 60000) || s_handStop) return;
        s_askWanted = 0;
        if (!waitFor([] { return drawnBoxShown() == 1 || s_handStop; }, 20000)) continue;
        std::fprintf(stderr, "hand: box shown at pass %d\n", s_askPass.load());
        for (int t = 0; t < 5 && drawnBoxShown() == 1; ++t) {
            holdKey(window, "Escape", true);
            std::fprintf(stderr, "hand: Escape down, box %d\n", drawnBoxShown());
            if (waitFor([] { return drawnBoxShown() == 0; }, 3000)) break;
            holdKey(window, "Escape", false);
        }
        if (drawnBoxShown() == 0) ++s_boxesGone;
        int closedAt = s_askPass;
        waitFor([&] { return s_askPass.load() >= closedAt + 20 || s_handStop; }, 20000);
        holdKey(window, "Escape", false);
        s_askReleased = std::max(1, s_askPass.load());
    }
}

void beginAsk(AskPhase phase, int pass) {
    std::fprintf(stderr, "pass %d: step %d\n", pass, (int)phase);
    s_ask.phase = phase;
    s_ask.since = pass;
    s_ask.tries = 0;
}

int askDrive(int pass, int after) {
    AskWatch& w = s_ask;
    s_askPass = pass;
    if (after) {
        // A goes down after the frame, so the events of the press are taken in with this pass's
        // messages as a plugged-in controller's are, before the box that it opens waits for its own.
        if (w.pressA) virtualPadButton(PAD_A, 1);
        w.pressA = false;
        return pass > 20000 || !w.failure.empty() || w.phase == ASK_DONE;
    }
    if (g_currentScene != SCENE_GAME || g_game.map == nullptr) return 0;
    auto fail = [&](const char* what) {
        w.failure = what;
        return 1;
    };
    switch (w.phase) {
    case ASK_ATTACH:
        if (s_handReady == -1) return fail("the game window never took the focus");
        if (pass - w.since > 600) return fail("the window never found the virtual controller");
        if (virtualPadAttach() != 0) return fail("no virtual controller can be made");
        if (padCount() >= 1 && s_handReady == 1 && g_game.cursorMode == CURSOR_MAP) beginAsk(ASK_CLOSE, pass);
        break;
    case ASK_CLOSE: // the window's close button, as the kit hears it; the main loop asks after this pass
        s_askReleased = 0;
        s_askWanted = 1;
        headlessRequestClose();
        beginAsk(ASK_CLOSE_AFTER, pass);
        break;
    case ASK_CLOSE_AFTER:
        if (g_game.cursorMode != CURSOR_MAP) w.closeOpenedPause = true;
        if (g_quitRequested) return fail("the close question was answered Yes");
        if (s_askReleased && pass >= s_askReleased + 10) beginAsk(ASK_OPEN_PAUSE, pass);
        else if (pass - w.since > 3000) return fail("the close question was never answered");
        break;
    case ASK_OPEN_PAUSE: // Start opens the pause menu: pressed for two passes, again until it opens
        if (g_game.cursorMode == CURSOR_PAUSE && g_game.pauseMenuPhase == MENU_STILL) {
            virtualPadButton(PAD_START, 0);
            beginAsk(ASK_POINT, pass);
        } else if ((pass - w.since) % 60 == 0) {
            if (++w.tries > 10) return fail("Start never opened the pause menu");
            virtualPadButton(PAD_START, 1);
        } else if ((pass - w.since) % 60 == 2) {
            virtualPadButton(PAD_START, 0);
        }
        break;
    case ASK_POINT: // the pointer onto the title item
        if (g_game.pauseMenuHover == PAUSE_TO_TITLE) {
            s_askReleased = 0;
            s_askWanted = 1;
            w.pressA = true;
            beginAsk(ASK_TITLE, pass);
        } else if ((pass - w.since) % 30 == 0) {
            if (++w.tries > 10) return fail("the pointer never came onto the title item");
            setMousePosition(400, 315);
        }
        break;
    case ASK_TITLE: // A on the title item asks; the first pass after the box lets A go
        if (s_boxesGone >= 2) {
            virtualPadButton(PAD_A, 0);
            beginAsk(ASK_TITLE_AFTER, pass);
        } else if (pass - w.since > 120 && !drawnBoxShown()) {
            if (++w.tries > 5) return fail("A on the title item never asked");
            virtualPadButton(PAD_A, 0);
            w.since = pass;
            s_askWanted = 1;
        } else if (pass - w.since == 2 && w.tries > 0) {
            w.pressA = true;
        }
        break;
    case ASK_TITLE_AFTER:
        if (g_game.cursorMode != CURSOR_PAUSE || g_game.pauseMenuPhase == MENU_CLOSING) w.titleClosedPause = true;
        if (g_game.leaving) return fail("the title question was answered Yes");
        if (s_askReleased && pass >= s_askReleased + 10) w.phase = ASK_DONE;
        else if (pass - w.since > 3000) return fail("the title question was never answered");
        break;
    case ASK_DONE: return 1;
    }
    return 0;
}

TEST(VirtualPad, EscapeThatAnswersTheDrawnQuestionNoStaysInTheBox) {
    if (!std::getenv("LW_PAD_IN_XVFB") && !onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    if (!onPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    if (!insideXServer("EscapeThatAnswersTheDrawnQuestionNoStaysInTheBox")) return;
    fs::path user = testScratchFolder("user");
    s_ask = AskWatch{};
    LaunchOptions o;
    o.displayMode = 1;
    o.userDir = user.string();
    o.dataDir = testDataRoot();
    o.language = "ja";
    o.stage = 1;
    o.mode = 1; // hard: no talk before play
    std::thread player(hand);
    g_passHook = askDrive;
    int code = startGame(o);
    g_passHook = nullptr;
    s_handStop = true;
    player.join();
    const AskWatch& w = s_ask;
    EXPECT_EQ(code, 0);
    EXPECT_EQ(w.failure, "");
    EXPECT_EQ(w.phase, ASK_DONE);
    EXPECT_EQ(s_boxesGone.load(), 2) << "both questions answered";
    EXPECT_FALSE(w.closeOpenedPause) << "the Escape that said No to closing opened the pause menu";
    EXPECT_FALSE(w.titleClosedPause) << "the Escape that said No to the title closed the pause menu";
    fs::remove_all(user);
}

} // namespace
