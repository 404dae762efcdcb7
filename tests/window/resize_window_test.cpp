// A real X window under Xvfb resized to other shapes: the game's own frame is shown centred between
// black bars at the scale the setting asks for, a click on a frame point lands on the button drawn
// there, and the last size and place are kept in config.ini.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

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

struct Step {
    const char* size;  // the window is resized to this
    const char* rect;  // where the frame must be: x,y,w,h (worked out by hand)
};

struct ResizeCase {
    const char* name;
    const char* scaling;
    const char* start;     // options that open the window
    const char* startSize; // the window's size before any resize
    std::vector<Step> steps;
    const char* click;     // a frame point on the title's exit button (312-487, 450-477)
    const char* clickAt;   // the window point that shows it after the last step
    const char* remembered;
};

void PrintTo(const ResizeCase& c, std::ostream* out) { *out << c.name; }

class ResizedWindow : public ::testing::TestWithParam<ResizeCase> {};

} // namespace

TEST_P(ResizedWindow, ShowsTheFrameCentredAndTakesClicksWhereItIsDrawn) {
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "import", "compare", "convert"})
        if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed";
    const ResizeCase& c = GetParam();
    // A folder of this run's own, so that two checkouts testing at once never share one.
    fs::path work = fs::path(::testing::TempDir()) /
                    (std::string("lw_resize_") + c.name + "_" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    std::ostringstream command;
    command << "timeout -s KILL 280 sh '" << LW_PRIVATE_X << "' 2400x1600x24 sh '"
            << LW_RESIZE_SCRIPT << "' '" << LW_GAME_EXE << "' '" << work.string() << "' " << c.scaling << " '"
            << c.start << "'";
    for (const Step& s : c.steps) command << " " << s.size << "=" << s.rect;
    command << " " << c.click << " > '" << (work / "report.txt").string() << "' 2>&1";
    std::system(command.str().c_str());

    std::map<std::string, std::string> r;
    std::istringstream lines(readText(work / "report.txt"));
    for (std::string line; std::getline(lines, line);) {
        size_t eq = line.find('=');
        if (eq != std::string::npos) r[line.substr(0, eq)] = line.substr(eq + 1);
    }
    std::string log = "report:\n" + readText(work / "report.txt") + "\ngame:\n" + readText(work / "game.log");

    ASSERT_FALSE(r["window"].empty()) << log;
    EXPECT_EQ(r["start"], c.startSize) << log;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        std::string n = std::to_string(i + 1);
        EXPECT_EQ(r["size" + n], c.steps[i].size) << log;
        // Pixels differing by more than 8 % between the X picture and the frame placed by hand.
        EXPECT_EQ(r["differing" + n], "0") << "at " << c.steps[i].size << "\n" << log;
    }
    EXPECT_EQ(r["click"], c.clickAt) << log;
    // Only a click on the exit button ends the game; it is tried again if the game was not ready.
    EXPECT_EQ(r["exit"], "0") << log;
    EXPECT_EQ(r["remembered"], c.remembered) << log;
    if (!HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(
    Scalings, ResizedWindow,
    ::testing::Values(
        ResizeCase{"Smooth", "smooth", "--display-mode 1", "800x600",
                   {{"1280x800", "106,0,1067,800"}, {"1920x1080", "240,0,1440,1080"}},
                   "400,463", "960,834", "Scaling=smooth Width=1920 Height=1080 X=40 Y=30 "},
        ResizeCase{"Sharp", "sharp", "--window 1280x800", "1280x800",
                   {{"1600x1200", "0,0,1600,1200"}, {"1280x800", "240,100,800,600"}, {"1920x1080", "560,240,800,600"}},
                   "400,463", "960,703", "Scaling=sharp Width=1920 Height=1080 X=40 Y=30 "}),
    [](const ::testing::TestParamInfo<ResizeCase>& info) { return std::string(info.param.name); });
