// The game started twice in one process draws the frames two separate starts draw: nothing of the
// first run (a font made once, a cached look-up, the cursor's record) carries into the second.
#include "common/scratch_folder.h"
#include "common/test_data.h"
#include "shell/startup.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// From the title through the carousel and the mode screen (the kept replay's mark beside the best
// results when there is one) into the stage's opening and talk and play after S; the first stage
// played by the computer to its clear banner, result panel and the way back to the carousel; the
// pause menu with an item lit. The English run comes before the Japanese ones: what it made for its
// own language must not be drawn in theirs.
struct RunCase {
    const char* name; // also its folders' names
    const char* language;
    bool keptReplay;  // the user folder holds a kept replay of stage 0, normal, rank 1
    int stage;        // -1: from the title
    bool autoplay;
    const char* script; // "@" stands for the folder of the pictures
    std::vector<const char*> shots;
};
const char* const kFromTheTitle =
    "60 screenshot @/title.png\n150 mouse 400 410\n151 down left\n153 up left\n200 screenshot @/carousel.png\n"
    "300 mouse 110 500\n301 down left\n303 up left\n360 screenshot @/modes.png\n420 mouse 110 500\n"
    "421 down left\n423 up left\n480 screenshot @/opening.png\n700 screenshot @/talk.png\n720 key S down\n"
    "722 key S up\n800 screenshot @/play.png\n801 quit\n";
const std::vector<const char*> kFromTheTitleShots = {"title", "carousel", "modes", "opening", "talk", "play"};
const RunCase kRuns[] = {
    {"plain", "ja", false, -1, false, kFromTheTitle, kFromTheTitleShots},
    {"english", "en", true, -1, false, kFromTheTitle, kFromTheTitleShots},
    {"kept", "ja", true, -1, false, kFromTheTitle, kFromTheTitleShots},
    {"cleared", "ja", false, 0, true,
     "50 down left\n120 up left\n130 key S down\n132 key S up\n1560 screenshot @/tips.png\n"
     "8500 screenshot @/result.png\n9000 screenshot @/back.png\n9001 quit\n",
     {"tips", "result", "back"}},
    {"paused", "ja", false, 1, false,
     "20 key S down\n22 key S up\n200 key Escape down\n202 key Escape up\n260 screenshot @/pause.png\n"
     "300 mouse 400 300\n320 screenshot @/lit.png\n321 quit\n",
     {"pause", "lit"}},
};

// One run's folders: its user folder made afresh, its script writing into its own picture folder.
std::vector<std::string> prepare(const fs::path& root, const RunCase& run, const std::string& tag) {
    fs::path shots = root / tag, user = root / (tag + "-user");
    fs::remove_all(shots);
    fs::remove_all(user);
    fs::create_directories(shots);
    fs::create_directories(user / "save");
    if (run.keptReplay) std::ofstream(user / "save" / "stage00-normal-1.replay") << "# a kept replay\n";
    std::string script = run.script;
    for (size_t at; (at = script.find('@')) != std::string::npos;) script.replace(at, 1, shots.string());
    fs::path file = root / (tag + ".txt");
    std::ofstream(file) << script;
    std::vector<std::string> args = {"--headless", "--display-mode", "1", "--seed", "3", "--lang", run.language, "--data",
                                     testDataRoot(), "--user-dir", user.string(), "--script", file.string()};
    if (run.stage >= 0) args.insert(args.end(), {"--mode", "0", "--stage", std::to_string(run.stage)});
    if (run.autoplay) args.push_back("--autoplay");
    return args;
}

int runHere(std::vector<std::string> args) {
    std::vector<char*> argv = {const_cast<char*>("lanternward")};
    for (std::string& a : args) argv.push_back(a.data());
    return runProgram(int(argv.size()), argv.data());
}

// A start of its own: a child of this process before anything ran in it, as a new program starts.
int runApart(const std::vector<std::string>& args) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(runHere(args));
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(TwoRuns, OneProcessDrawsTheFramesOfTwoSeparateStarts) {
    fs::path root = testScratchFolder();
    // Apart first, while nothing has run in this process yet.
    for (const RunCase& run : kRuns) ASSERT_EQ(runApart(prepare(root, run, std::string("apart-") + run.name)), 0) << run.name;
    for (const RunCase& run : kRuns) ASSERT_EQ(runHere(prepare(root, run, std::string("here-") + run.name)), 0) << run.name;
    for (const RunCase& run : kRuns)
        for (const char* shot : run.shots) {
            fs::path apart = root / (std::string("apart-") + run.name) / (std::string(shot) + ".png");
            fs::path here = root / (std::string("here-") + run.name) / (std::string(shot) + ".png");
            std::string a = readBytes(apart), b = readBytes(here);
            ASSERT_FALSE(a.empty()) << apart;
            EXPECT_TRUE(a == b) << run.name << ", " << shot << ": the run in one process drew another frame (" << here
                                << " against " << apart << ")";
        }
    // The kept replay's mark is what tells the two mode screens apart.
    EXPECT_NE(readBytes(root / "apart-plain" / "modes.png"), readBytes(root / "apart-kept" / "modes.png"));
}

} // namespace
