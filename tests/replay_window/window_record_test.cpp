// A session played in a real X window under Xvfb is recorded with --record and replays headless to the
// same checks. Every input is given through X and confirmed by the line it makes in the recording (the
// recording is on disk by the end of each frame): a line that has not come is given again, a bounded
// number of times.
#include "x_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kGameWindow = "Lanternward  Ver1.10a";

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Lines of the recording after its first frame (frame 1 holds the starting state, not the person).
int countLines(const std::string& text, const std::string& what) {
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    while (std::getline(lines, line))
        if (line.rfind("1 ", 0) != 0 && line.find(what) != std::string::npos) ++n;
    return n;
}

// The game data: LANTERNWARD_TEST_DATA when given (a build without content), else the game's own.
std::vector<std::string> gameEnv(const fs::path& home) {
    std::vector<std::string> env = {"LANTERNWARD_HOME=" + home.string(), "SDL_AUDIODRIVER=dummy"};
    const char* data = std::getenv("LANTERNWARD_TEST_DATA");
    if (data && *data) env.push_back(std::string("LANTERNWARD_DATA=") + data);
    return env;
}

void pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Gives the input until the recording holds one more `line` than before; at most `tries` times, each
// waited for up to two seconds.
bool giveUntilRecorded(const fs::path& recording, const std::string& line, const std::function<void()>& give,
                       int tries = 10) {
    int before = countLines(readText(recording), line);
    for (int t = 0; t < tries; ++t) {
        give();
        for (int w = 0; w < 40; ++w) {
            if (countLines(readText(recording), line) > before) return true;
            pause(50);
        }
    }
    return false;
}

TEST(WindowRecording, ASessionInARealWindowReplaysHeadlessToTheSameChecks) {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    fs::path work = fs::temp_directory_path() / ("lw-window-record-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    fs::path recording = work / "session.txt";
    ASSERT_TRUE(startXServer(1024, 768));

    pid_t game = startProgram({LW_GAME_EXE, "--lang", "ja", "--display-mode", "1", "--stage", "0", "--seed", "77",
                               "--record", recording.string()},
                              gameEnv(work / "home"), (work / "game.log").string());
    ASSERT_GT(game, 0);
    std::string window = waitWindow(kGameWindow, game, 60000);
    ASSERT_FALSE(window.empty()) << readText(work / "game.log");
    ASSERT_TRUE(waitViewable(window, 20000));
    focusWindow(window);

    // The pointer moves the map; S skips the talk; a click on the map; a fast-forward; a rewind; the
    // pause menu opened and closed.
    int x = 0;
    EXPECT_TRUE(giveUntilRecorded(recording, " mouse ", [&] { moveMouse(window, 300 + (x++ % 2) * 40, 250); }));
    EXPECT_TRUE(giveUntilRecorded(recording, " key S down", [&] { pressKey(window, "s"); }));
    EXPECT_TRUE(giveUntilRecorded(recording, " down left", [&] { clickAt(window, 400, 300); }));
    EXPECT_TRUE(giveUntilRecorded(recording, " key F down", [&] { holdKey(window, "f", true); }));
    pause(1500);
    EXPECT_TRUE(giveUntilRecorded(recording, " key F up", [&] { holdKey(window, "f", false); }));
    EXPECT_TRUE(giveUntilRecorded(recording, " key Backspace down", [&] { pressKey(window, "BackSpace"); }));
    EXPECT_TRUE(giveUntilRecorded(recording, " key Escape down", [&] { pressKey(window, "Escape"); }, 3));
    EXPECT_TRUE(giveUntilRecorded(recording, " key Escape down", [&] { pressKey(window, "Escape"); }, 3));
    EXPECT_TRUE(giveUntilRecorded(recording, " mouse ", [&] { moveMouse(window, 500 - (x++ % 2) * 40, 380); }));

    // On until the first periodic check (frame 600), then End quits.
    for (int w = 0; w < 1200 && countLines(readText(recording), " check ") == 0; ++w) pause(100);
    EXPECT_GE(countLines(readText(recording), " check "), 1);
    EXPECT_TRUE(giveUntilRecorded(recording, " key End down", [&] { pressKey(window, "End"); }, 3));
    EXPECT_EQ(waitProgram(game, 60000), 0) << readText(work / "game.log");
    stopXServer();

    std::string recorded = readText(recording);
    EXPECT_NE(recorded.find("# random 77 0\n"), std::string::npos);
    EXPECT_NE(recorded.find("# stage 0 0\n"), std::string::npos);
    ASSERT_NE(recorded.find(" quit\n"), std::string::npos) << "the recording ends where the run ended";

    // Headless, from the recording alone: every check holds and the run ends where it ended.
    pid_t replay = startProgram({LW_GAME_EXE, "--headless", "--display-mode", "1", "--script", recording.string()},
                                gameEnv(work / "home2"), (work / "replay.log").string());
    ASSERT_GT(replay, 0);
    EXPECT_EQ(waitProgram(replay, 120000), 0) << readText(work / "replay.log");
    EXPECT_EQ(readText(work / "replay.log").find("parted"), std::string::npos) << readText(work / "replay.log");
    fs::remove_all(work);
}

// The X server ends under a recorded run: the game ends with its own code (not 1, kept for missing
// data), the recording ends whole at the last frame it saw and says where it is, and it replays.
TEST(WindowRecording, TheDisplayEndingUnderARecordedRunEndsWithItsOwnCodeAndTheRecordingWhole) {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    fs::path work = fs::temp_directory_path() / ("lw-window-lost-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    fs::path recording = work / "session.txt";
    ASSERT_TRUE(startXServer(1024, 768));
    pid_t game = startProgram({LW_GAME_EXE, "--lang", "ja", "--display-mode", "1", "--stage", "0", "--seed", "78",
                               "--record", recording.string()},
                              gameEnv(work / "home"), (work / "game.log").string());
    ASSERT_GT(game, 0);
    std::string window = waitWindow(kGameWindow, game, 60000);
    ASSERT_FALSE(window.empty()) << readText(work / "game.log");
    ASSERT_TRUE(waitViewable(window, 20000));
    // The game is playing: a moved pointer is on disk.
    focusWindow(window);
    int x = 0;
    ASSERT_TRUE(giveUntilRecorded(recording, " mouse ", [&] { moveMouse(window, 300 + (x++ % 2) * 40, 250); }));
    stopXServer();

    int code = waitProgram(game, 60000);
    std::string log = readText(work / "game.log");
    EXPECT_EQ(code, 4) << log;
    EXPECT_NE(log.find("connection to the display was lost"), std::string::npos) << log;
    EXPECT_NE(log.find("recorded in " + recording.string()), std::string::npos) << log;
    std::string recorded = readText(recording);
    ASSERT_GE(recorded.size(), 6u);
    EXPECT_EQ(recorded.substr(recorded.size() - 6), " quit\n") << "the recording ends where the run ended";

    pid_t replay = startProgram({LW_GAME_EXE, "--headless", "--display-mode", "1", "--script", recording.string()},
                                gameEnv(work / "home2"), (work / "replay.log").string());
    ASSERT_GT(replay, 0);
    EXPECT_EQ(waitProgram(replay, 120000), 0) << readText(work / "replay.log");
    fs::remove_all(work);
}

} // namespace
