// The game in a real X window under Xvfb: the window has the chosen size, shows exactly the game's
// own frame (scaled), and answers real key presses on the close question and the End key.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool onPath(const char* program) {
    std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the window script once in its own X server; returns its key=value report.
std::map<std::string, std::string> runWindow(int mode, const char* answer, const char* present, const fs::path& work) {
    fs::remove_all(work);
    fs::create_directories(work);
    // An X server of its own, on a display it picks itself, so that parallel runs never share one.
    std::ostringstream command;
    command << "env LANTERNWARD_PRESENT=" << present << " timeout -s KILL 240 sh '" << LW_PRIVATE_X << "' 2400x1600x24 sh '"
            << LW_WINDOW_SCRIPT << "' '" << LW_GAME_EXE << "' '" << work.string() << "' " << mode << " "
            << answer << " > '" << (work / "report.txt").string() << "' 2>&1";
    std::system(command.str().c_str());
    std::map<std::string, std::string> report;
    std::istringstream lines(readText(work / "report.txt"));
    for (std::string line; std::getline(lines, line);) {
        size_t eq = line.find('=');
        if (eq != std::string::npos) report[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return report;
}

struct WindowCase {
    int mode;
    const char* answer;
    const char* width;
    const char* height;
    const char* present;  // LANTERNWARD_PRESENT: gl, surface, or "" to let the game choose
    const char* presented; // how the game then presents: renderer or surface
};

void PrintTo(const WindowCase& c, std::ostream* out) {
    *out << "mode " << c.mode << ", answer " << c.answer << ", present " << c.present;
}

class RealWindow : public ::testing::TestWithParam<WindowCase> {};

} // namespace

TEST_P(RealWindow, ShowsTheGameFrameAtTheChosenSize) {
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "import", "compare", "convert"})
        if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed";
    const WindowCase& c = GetParam();
    fs::path work = fs::path(::testing::TempDir()) /
                    ("lw_window_" + std::to_string(c.mode) + c.answer + "_" + std::to_string(::getpid()));
    std::map<std::string, std::string> r = runWindow(c.mode, c.answer, c.present, work);
    std::string log = "report:\n" + readText(work / "report.txt") + "\ngame:\n" + readText(work / "game.log");

    ASSERT_FALSE(r["box"].empty()) << "the close question never appeared\n" << log;
    ASSERT_FALSE(r["window"].empty()) << log;
    EXPECT_EQ(r["width"], c.width) << log;
    EXPECT_EQ(r["height"], c.height) << log;
    EXPECT_EQ(r["frame"], "800x600") << log;
    EXPECT_EQ(r["presented"], c.presented) << log;
    // Pixels differing by more than 8 % between the X picture and the scaled frame.
    EXPECT_EQ(r["differing"], "0") << log;
    EXPECT_EQ(r["exit"], "0") << log;
    // Yes ends at the question; No carries on into frame 31 until End is held.
    EXPECT_EQ(r["continued"], std::string(c.answer) == "no" ? "1" : "0") << log;
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Modes, RealWindow,
                         // Xvfb has no GL but a software one, so left to choose the game presents
                         // through the window surface; the renderer's picture is the same.
                         ::testing::Values(WindowCase{1, "no", "800", "600", "", "surface"},
                                           WindowCase{2, "yes", "1200", "900", "", "surface"},
                                           WindowCase{1, "no", "800", "600", "gl", "renderer"},
                                           WindowCase{2, "yes", "1200", "900", "gl", "renderer"}),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return "Mode" + std::to_string(info.param.mode) + "Answer" +
                                    (std::string(info.param.answer) == "no" ? "No" : "Yes") +
                                    (*info.param.present ? "Gl" : "Chosen");
                         });

// Without a display the game says so and ends, with and without the chooser first. SDL would
// otherwise quietly take a driver that shows nothing, and the game would run where nobody sees it.
TEST(RealWindow, WithoutADisplayTheGameSaysSoAndEnds) {
    for (const char* options : {"--display-mode 1", ""}) {
        fs::path work = fs::path(::testing::TempDir()) / ("lw_no_display_" + std::to_string(::getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
        std::ostringstream command;
        command << "env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy timeout -s KILL 120 '" << LW_GAME_EXE
                << "' --lang ja " << options << " --frames 5 --user-dir '" << (work / "user").string() << "' > '"
                << (work / "out.txt").string() << "' 2>&1";
        int status = std::system(command.str().c_str());
        std::string out = readText(work / "out.txt");
        ASSERT_TRUE(WIFEXITED(status)) << options << ": " << out;
        EXPECT_NE(WEXITSTATUS(status), 0) << options << ": " << out;
        EXPECT_NE(out.find("lanternward: no display to open the window on"), std::string::npos) << options << ": " << out;
        fs::remove_all(work);
    }
}
