// The program's own start with recordings: a replay on other data says so before it plays, and a
// fatal error in a recorded run leaves the recording on disk and says where it is.
#include "replay_fixture.h"

#include "audio/sound.h"
#include "shell/startup.h"
#include "state/save_data.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Takes the arguments by value because runProgram is given writable char pointers: each points
// into a string of args, which lives until the call returns.
int runWith(std::vector<std::string> args) {
    std::vector<char*> argv = {const_cast<char*>("lanternward")};
    for (std::string& a : args) argv.push_back(a.data());
    return runProgram(int(argv.size()), argv.data());
}

// The process id keeps test processes that run at once out of each other's folders, and remove_all
// clears what an earlier process with the same id left behind.
fs::path scratch(const char* what) {
    fs::path p = fs::temp_directory_path() / (std::string("lw-replay-") + what + "-" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

TEST(ReplayStart, OtherDataIsNamedBeforeThePlay) {
    fs::path work = scratch("otherdata");
    writeText((work / "run.txt").string(), "# Lanternward recording\n# data 0000000000000001\n# stage 0 0\n3 quit\n");
    ::testing::internal::CaptureStderr();
    int code = runWith({"--headless", "--display-mode", "1", "--lang", "ja", "--data", testDataRoot(), "--user-dir",
                        (work / "user").string(), "--script", (work / "run.txt").string()});
    std::string said = ::testing::internal::GetCapturedStderr();
    // Other data is reported, not refused: the script still runs to its quit on frame 3 and the
    // program returns 0.
    EXPECT_EQ(code, 0);
    EXPECT_NE(said.find((work / "run.txt").string() + " was recorded with other game data (data 0000000000000001"),
              std::string::npos)
        << said;
    fs::remove_all(work);
}

TEST(ReplayStart, AHeaderOutOfRangeEndsTheStartAtOnceNamingItsLine) {
    // Wound on one number at a time, these draws would hold the start for minutes: refused first.
    fs::path work = scratch("draws");
    writeText((work / "run.txt").string(), "# Lanternward recording\n# random 1 100000000000\n# stage 0 0\n3 quit\n");
    ::testing::internal::CaptureStderr();
    int code = runWith({"--headless", "--display-mode", "1", "--lang", "ja", "--data", testDataRoot(), "--user-dir",
                        (work / "user").string(), "--script", (work / "run.txt").string()});
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2);
    EXPECT_NE(said.find((work / "run.txt").string() + ":2: 100000000000 numbers drawn before the first frame"),
              std::string::npos)
        << said;
    fs::remove_all(work);
}

// A kept replay played with --script opens its stage with the settings it was played with, as
// watching it does; the player's own darkness option stays in the save record.
TEST(ReplayStart, AScriptOpensItsStageWithTheRecordingsSettings) {
    struct Case {
        const char* name;
        const char* settingsLine;
        int bgm, se, darkness;
    };
    const Case cases[] = {
        {"settings written down", "# settings 40 96 0\n", 40, 96, 0},
        {"no settings line: the player's own", "", 255, 255, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path work = scratch("settings");
        writeText((work / "run.txt").string(), std::string("# Lanternward recording\n# random 5 0\n# stage 0 0\n") +
                                                   c.settingsLine + "6 quit\n");
        int code = runWith({"--headless", "--display-mode", "1", "--lang", "ja", "--data", testDataRoot(),
                            "--user-dir", (work / "user").string(), "--dump-at", "4:" + (work / "dump.json").string(),
                            "--script", (work / "run.txt").string()});
        EXPECT_EQ(code, 0);
        std::string dump = readText((work / "dump.json").string());
        EXPECT_NE(dump.find("\"darknessOn\": " + std::to_string(c.darkness)), std::string::npos) << dump.substr(0, 400);
        EXPECT_EQ(g_bgmVolume, c.bgm);
        EXPECT_EQ(g_seVolume, c.se);
        EXPECT_EQ(g_saveData.darknessOption, 1) << "the player's own option stays theirs";
        fs::remove_all(work);
    }
}

// An empty data/ once gave a black title and exit code 0: the title's first picture is named.
// A kill, a logout or Ctrl-C ends the run at once as End does: exit code 0, the recording ended whole.
TEST(ReplayStart, ATerminationSignalEndsTheRunAsEndDoes) {
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(sig);
        fs::path work = scratch("signal");
        fs::path recording = work / "run.txt";
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(runWith({"--headless", "--display-mode", "1", "--lang", "ja", "--data", testDataRoot(), "--user-dir",
                           (work / "user").string(), "--stage", "0", "--record", recording.string()}));
        // The run is under way once its recording holds its first check (frame 600); then the signal,
        // again until it is seen, within a bound.
        for (int w = 0; w < 600 && readText(recording.string()).find(" check ") == std::string::npos; ++w)
            usleep(50000);
        int status = 0;
        pid_t done = 0;
        for (int tries = 0; tries < 100 && done == 0; ++tries) {
            kill(child, sig);
            for (int w = 0; w < 10 && (done = waitpid(child, &status, WNOHANG)) == 0; ++w) usleep(20000);
        }
        if (done == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        EXPECT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not by the game";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::string recorded = readText(recording.string());
        EXPECT_NE(recorded.find(" check "), std::string::npos);
        ASSERT_GE(recorded.size(), 6u);
        EXPECT_EQ(recorded.substr(recorded.size() - 6), " quit\n") << "the recording ends where the run ended";
        fs::remove_all(work);
    }
}

// The autoplayer's run is its one stage: it ends as the stage is left, with the clear saved and kept.
TEST(ReplayStart, AnAutoplayRunEndsWhenItLeavesItsStage) {
    fs::path work = scratch("autoplay");
    int code = runWith({"--headless", "--display-mode", "1", "--lang", "ja", "--data", testDataRoot(), "--user-dir",
                        (work / "user").string(), "--stage", "0", "--mode", "0", "--autoplay"});
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fs::exists(work / "user" / "save" / "stage00-normal-1.replay"));
    std::string save = readText((work / "user" / "save" / "gsd.dat").string());
    ASSERT_EQ(save.size(), 155792u);
    EXPECT_EQ(save[12], 1) << "stage 0 normal cleared";
    fs::remove_all(work);
}

TEST(ReplayStartDeathTest, AnEmptyDataFolderEndsAtTheTitleNamingItsFirstPicture) {
    fs::path work = scratch("empty");
    fs::create_directories(work / "game" / "data");
    EXPECT_EXIT(runWith({"--headless", "--display-mode", "1", "--data", (work / "game").string(), "--user-dir",
                         (work / "user").string(), "--frames", "5"}),
                ::testing::ExitedWithCode(1),
                "data/img/title/top_background_img.png: cannot read the title picture");
    fs::remove_all(work);
}

TEST(ReplayStartDeathTest, AFatalErrorLeavesTheRecordingAndSaysWhereItIs) {
    // The game data with a broken roster for stage 0: the stage's set-up stops the program.
    fs::path work = scratch("fatal");
    fs::path data = work / "game" / "data";
    fs::create_directories(data / "stage");
    // The stage folder is made of real copies, the rest of links. Were it a link too, writing the
    // broken roster would go through it and change the shared test data.
    for (const auto& entry : fs::directory_iterator(fs::path(testDataRoot()) / "data"))
        if (entry.path().filename() != "stage") fs::create_directory_symlink(entry.path(), data / entry.path().filename());
    for (const auto& entry : fs::directory_iterator(fs::path(testDataRoot()) / "data" / "stage"))
        fs::copy_file(entry.path(), data / "stage" / entry.path().filename());
    writeText((data / "stage" / "enemy_00_00.csv").string(), "broken\n");
    fs::path recording = work / "problem.txt";

    // The run happens in a child process, so its exit with code 1 leaves this test alive to read
    // the recording afterwards. The expected text is matched against the child's standard error.
    EXPECT_EXIT(runWith({"--headless", "--display-mode", "1", "--data", (work / "game").string(), "--user-dir",
                         (work / "user").string(), "--stage", "0", "--record", recording.string()}),
                ::testing::ExitedWithCode(1), "recorded in " + recording.string());
    std::string recorded = readText(recording.string());
    EXPECT_NE(recorded.find("# stage 0 0\n"), std::string::npos);
    EXPECT_NE(recorded.find("1 mouse "), std::string::npos) << "the frames before the error are on disk";
    fs::remove_all(work);
}

} // namespace
