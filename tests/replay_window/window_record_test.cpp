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

// Stage 0 in a window of its own X server, recorded with --record into a scratch folder named
// `name`; the window is on screen and focused when this returns without a fatal failure.
struct RecordedRun {
    fs::path work;
    fs::path recording;
    pid_t game = 0;
    std::string window;
};

void startRecordedStage(const std::string& name, int seed, RecordedRun& run) {
    run.work = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(run.work);
    fs::create_directories(run.work);
    run.recording = run.work / "session.txt";
    ASSERT_TRUE(startXServer(1024, 768));
    run.game = startProgram({LW_GAME_EXE, "--lang", "ja", "--display-mode", "1", "--stage", "0", "--seed",
                             std::to_string(seed), "--record", run.recording.string()},
                            gameEnv(run.work / "home"), (run.work / "game.log").string());
    ASSERT_GT(run.game, 0);
    run.window = waitWindow(kGameWindow, run.game, 60000);
    ASSERT_FALSE(run.window.empty()) << readText(run.work / "game.log");
    ASSERT_TRUE(waitViewable(run.window, 20000));
    focusWindow(run.window);
}

// The recording, played headless from a fresh user folder, holds every check and ends with code 0.
void expectReplaysHeadless(const RecordedRun& run) {
    pid_t replay = startProgram({LW_GAME_EXE, "--headless", "--display-mode", "1", "--script", run.recording.string()},
                                gameEnv(run.work / "home2"), (run.work / "replay.log").string());
    ASSERT_GT(replay, 0);
    EXPECT_EQ(waitProgram(replay, 120000), 0) << readText(run.work / "replay.log");
    EXPECT_EQ(readText(run.work / "replay.log").find("parted"), std::string::npos) << readText(run.work / "replay.log");
}

TEST(WindowRecording, ASessionInARealWindowReplaysHeadlessToTheSameChecks) {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    RecordedRun run;
    startRecordedStage("lw-window-record", 77, run);
    if (HasFatalFailure()) return;
    const fs::path& work = run.work;
    const fs::path& recording = run.recording;
    const std::string& window = run.window;
    pid_t game = run.game;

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
    expectReplaysHeadless(run);
    fs::remove_all(work);
}

// The X server ends under a recorded run: the game ends with its own code (not 1, kept for missing
// data), the recording ends whole at the last frame it saw and says where it is, and it replays.
TEST(WindowRecording, TheDisplayEndingUnderARecordedRunEndsWithItsOwnCodeAndTheRecordingWhole) {
    if (!onPath("Xvfb") || !onPath("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
    RecordedRun run;
    startRecordedStage("lw-window-lost", 78, run);
    if (HasFatalFailure()) return;
    const fs::path& work = run.work;
    const fs::path& recording = run.recording;
    const std::string& window = run.window;
    pid_t game = run.game;
    // The game is playing: a moved pointer is on disk.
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

    expectReplaysHeadless(run);
    fs::remove_all(work);
}

} // namespace
