// The controller's script lines through the built game: a headless script that starts by connecting
// the controller answers the chooser with it (its click remembered in config.ini) and plays on into
// the title; one that ends while the chooser is up closes it without starting; a bad pad line ends
// the run with the file and line before anything opens.
#include "common/scratch_folder.h"
#include "common/test_data.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include "platform/kit.h"

namespace fs = std::filesystem;

namespace {

struct Ran {
    int code;
    std::string output;
};

Ran runGame(const fs::path& work, const std::string& script) {
    std::ofstream(work / "run.txt") << script;
    std::ostringstream command;
    command << "'" << LW_GAME_EXE << "' --headless --lang ja --data '" << testDataRoot() << "' --user-dir '"
            << (work / "user").string() << "' --script '" << (work / "run.txt").string() << "' > '"
            << (work / "out.txt").string() << "' 2>&1";
    int status = std::system(command.str().c_str());
    std::ostringstream out;
    out << std::ifstream(work / "out.txt").rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out.str()};
}

TEST(PadScript, TheChooserAndTheTitleByScriptedController) {
    fs::path work = testScratchFolder();
    struct Case {
        const char* what;
        const char* script;
        int code;
        int mode;            // Mode= in config.ini afterwards, -1 absent
        bool dumped;         // the game itself ran and wrote its dump
        const char* says;    // in the output
    };
    const Case cases[] = {
        {"up three times to the 800 x 600 window, A, down to the start, A; the game runs on",
         "1 pad connect\n2 pad Up down\n3 pad Up up\n4 pad Up down\n5 pad Up up\n6 pad Up down\n7 pad Up up\n"
         "8 pad A down\n9 pad A up\n10 pad Down down\n11 pad Down up\n12 pad Down down\n13 pad Down up\n"
         "14 pad Down down\n15 pad Down up\n16 pad A down\n17 pad A up\n"
         "60 dump state.json\n61 quit\n",
         0, 1, true, ""},
        {"the script ends while the chooser is up", "1 pad connect\n2 pad Up down\n3 pad Up up\n", 0, -1, false, ""},
        {"a bad pad line", "1 pad connect\n2 pad Z down\n", 2, -1, false, "run.txt:2:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(work);
        fs::create_directories(work);
        fs::current_path(work);
        Ran ran = runGame(work, c.script);
        EXPECT_EQ(ran.code, c.code) << ran.output;
        EXPECT_EQ(iniReadInt((work / "user/config.ini").c_str(), "Window", "Mode", -1), c.mode);
        EXPECT_EQ(fs::exists(work / "state.json"), c.dumped) << ran.output;
        EXPECT_NE(ran.output.find(c.says), std::string::npos) << ran.output;
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(work);
}

} // namespace
