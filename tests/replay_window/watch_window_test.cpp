// A kept replay watched in a real window under Xvfb, as a player reaches it: the title's start, the
// stage's decide, and key 1 on the mode screen. The replay's own S press skips the talk, and it plays
// to its end without parting from its checks. The game runs in this process, so each input is
// confirmed by what it does to the title or the game (and given again a bounded number of times).
#include "x_driver.h"

#include "common/scratch_folder.h"
#include "common/test_data.h"
#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "shell/shell.h"
#include "shell/startup.h"
#include "state/frame.h"
#include "state/game.h"
#include "title/title.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

enum Step { TO_STAGES, TO_MODES, WATCH_KEY, WATCHING, DONE };

struct Drive {
    Step step = TO_STAGES;
    int since = 0, tries = 0;
    bool watched = false, talkSkipped = false, backOnTitle = false;
    std::string failure;
};
Drive s_drive;
std::atomic<int> s_pressOne{0};   // the hand presses 1 and sets this back to 0
std::atomic<bool> s_handStop{false};

void hand() {
    std::string window = waitWindow("Lanternward  Ver1.10a", 0, 30000);
    if (!window.empty()) focusWindow(window);
    while (!s_handStop) {
        if (s_pressOne.exchange(0)) pressKey(window, "1");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void next(Step step, int pass) {
    s_drive.step = step;
    s_drive.since = pass;
    s_drive.tries = 0;
}

// A click of the left button at (x, y), held for two passes, given every 60 passes until `done`.
bool clickUntil(int pass, int x, int y, bool done) {
    Drive& d = s_drive;
    int at = (pass - d.since) % 60;
    if (done) {
        headlessSetButton(1, 0);
        return true;
    }
    if (at == 1) {
        if (++d.tries > 10) d.failure = "a click on the title was never taken";
        headlessSetMouse(x, y);
        headlessSetButton(1, 1);
    } else if (at == 3) {
        headlessSetButton(1, 0);
    }
    return false;
}

int drive(int pass, int after) {
    Drive& d = s_drive;
    if (after) return !d.failure.empty() || d.step == DONE || pass > 40000;
    const TitleState& t = g_title;
    bool title = g_currentScene == SCENE_TITLE && !t.changing;
    switch (d.step) {
    case TO_STAGES:
        if (title && t.screen == TITLE_TOP && g_fadeIn.active == 0) clickUntil(pass, 400, 410, false);
        if (t.screen == TITLE_STAGE_SELECT || t.nextScreen == TITLE_STAGE_SELECT) {
            clickUntil(pass, 0, 0, true);
            next(TO_MODES, pass);
        }
        break;
    case TO_MODES:
        if (title && t.screen == TITLE_STAGE_SELECT && g_fadeIn.active == 0) clickUntil(pass, 110, 500, false);
        if (t.screen == TITLE_MODE_SELECT || t.nextScreen == TITLE_MODE_SELECT) {
            clickUntil(pass, 0, 0, true);
            next(WATCH_KEY, pass);
        }
        break;
    case WATCH_KEY: // key 1 beside the kept best result
        if (g_watchRequest.rank == 1 || g_watchingReplay) {
            next(WATCHING, pass);
        } else if (title && t.screen == TITLE_MODE_SELECT && g_titleReplayKept[0] && (pass - d.since) % 90 == 30) {
            if (++d.tries > 8) d.failure = "key 1 on the mode screen never started the replay";
            s_pressOne = 1;
        }
        break;
    case WATCHING:
        if (g_watchingReplay) {
            d.watched = true;
            if (g_currentScene == SCENE_GAME && g_game.beforeTalk.step == kIntMax) d.talkSkipped = true;
        } else if (d.watched && g_currentScene == SCENE_TITLE) {
            d.backOnTitle = true;
            next(DONE, pass);
        } else if (pass - d.since > 30000) {
            d.failure = "the replay never ended";
        }
        break;
    case DONE: break;
    }
    return 0;
}

TEST(WatchWindow, AKeptReplayWatchedFromTheModeScreenSkipsItsTalkAndPlaysToItsEnd) {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    fs::path user = testScratchFolder("user");
    // A best clear of stage 0 by the computer player keeps its replay in the user folder.
    pid_t clear = startProgram({LW_GAME_EXE, "--headless", "--display-mode", "1", "--seed", "9", "--lang", "ja",
                                "--stage", "0", "--mode", "0", "--autoplay", "--user-dir", user.string(), "--data",
                                testDataRoot()},
                               {"SDL_AUDIODRIVER=dummy"}, (user.parent_path() / "clear.log").string());
    ASSERT_EQ(waitProgram(clear, 120000), 0);
    ASSERT_TRUE(fs::exists(user / "save" / "stage00-normal-1.replay"));

    ASSERT_TRUE(startXServer(1024, 768));
    s_drive = Drive{};
    s_handStop = false;
    std::thread player(hand);
    LaunchOptions o;
    o.displayMode = 1;
    o.userDir = user.string();
    o.dataDir = testDataRoot();
    o.language = "ja";
    g_passHook = drive;
    ::testing::internal::CaptureStderr();
    int code = startGame(o);
    std::string said = ::testing::internal::GetCapturedStderr();
    g_passHook = nullptr;
    s_handStop = true;
    player.join();
    stopXServer();
    const Drive& d = s_drive;
    EXPECT_EQ(code, 0) << said;
    EXPECT_EQ(d.failure, "") << said;
    EXPECT_TRUE(d.watched) << said;
    EXPECT_TRUE(d.talkSkipped) << "the replay's S press did not skip the talk; " << said;
    EXPECT_TRUE(d.backOnTitle) << said;
    EXPECT_EQ(said.find("no longer matches"), std::string::npos) << said;
    EXPECT_EQ(said.find("parted"), std::string::npos) << said;
}

} // namespace
