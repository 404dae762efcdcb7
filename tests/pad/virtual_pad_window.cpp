// A virtual controller (SDL's own, no device) in a real window under Xvfb moves the view of stage 0:
// the window finds it like one plugged in, the view stands still while the stick rests inside its
// dead zone, and travels while it is pushed. The test starts itself again inside its own X server.
#include "common/scratch_folder.h"
#include "common/test_data.h"
#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "shell/shell.h"
#include "shell/startup.h"
#include "state/frame.h"
#include "state/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <sstream>
#include <string>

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

TEST(VirtualPad, MovesTheViewInARealWindow) {
    if (!std::getenv("LW_PAD_IN_XVFB")) {
        if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
        ASSERT_TRUE(fs::exists(fs::path(testDataRoot()) / "data/stage/map_00_00.csv")) << "the content is not built";
        fs::path work = testScratchFolder("outside");
        std::ostringstream command;
        command << "LW_PAD_IN_XVFB=1 SDL_AUDIODRIVER=dummy timeout -s KILL 240 xvfb-run -a -s '-screen 0 1280x800x24' '"
                << fs::read_symlink("/proc/self/exe").string() << "' --gtest_filter=VirtualPad.* > '"
                << (work / "inner.txt").string() << "' 2>&1";
        int code = std::system(command.str().c_str());
        std::ostringstream log;
        log << std::ifstream(work / "inner.txt").rdbuf();
        EXPECT_EQ(code, 0) << log.str();
        EXPECT_NE(log.str().find("[  PASSED  ] 1 test"), std::string::npos) << log.str();
        fs::remove_all(work);
        return;
    }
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

} // namespace
