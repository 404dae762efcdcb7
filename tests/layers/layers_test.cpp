// The game's folders form layers (src/layers.txt, the table the build makes its libraries from): each
// may include its own headers and those of the folders below it on its line, never one above. A wrong-way include is reported with the file and line that has it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What each folder may use: the folders its line of the layers table names, and everything those
// may use. Each line is a folder and the folders below it that it builds on; '#' starts a note. A
// line naming a folder not listed above it is an error "layers.txt:<line>: ...".
using Layers = std::map<std::string, std::set<std::string>>;

Layers readLayers(const std::string& text, std::vector<std::string>& errors) {
    Layers layers;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string folder, use;
        if (!(words >> folder) || folder[0] == '#') continue;
        std::set<std::string>& mayUse = layers[folder];
        while (words >> use) {
            auto below = layers.find(use);
            if (use == folder || below == layers.end()) {
                errors.push_back("layers.txt:" + std::to_string(number) + ": " + folder + " builds on " + use +
                                 ", which is not a folder above this line");
                continue;
            }
            mayUse.insert(use);
            mayUse.insert(below->second.begin(), below->second.end());
        }
    }
    return layers;
}

Layers gameLayers() {
    std::ifstream in(std::string(LW_SOURCE_DIR) + "/src/layers.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    Layers layers = readLayers(text.str(), errors);
    for (const std::string& e : errors) ADD_FAILURE() << "src/" << e;
    return layers;
}

// Every include of a game header in `text` that its folder may not use, as "name:line: ..." lines.
std::vector<std::string> wrongWayIncludes(const Layers& layers, const std::string& folder, const std::string& name,
                                          const std::string& text) {
    std::vector<std::string> found;
    auto allowed = layers.find(folder);
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, 8, "#include") != 0) continue;
        size_t open = line.find('"', at);
        size_t slash = line.find('/', open == std::string::npos ? 0 : open);
        if (open == std::string::npos || slash == std::string::npos) continue;
        std::string target = line.substr(open + 1, slash - open - 1);
        if (target == folder || !layers.count(target)) continue;
        if (allowed == layers.end() || !allowed->second.count(target))
            found.push_back(name + ":" + std::to_string(number) + ": " + folder + "/ may not include " +
                            line.substr(open));
    }
    return found;
}

TEST(Layers, EveryIncludeRunsDownward) {
    namespace fs = std::filesystem;
    fs::path src = fs::path(LW_SOURCE_DIR) / "src";
    Layers layers = gameLayers();
    ASSERT_FALSE(layers.empty()) << "src/layers.txt is missing or empty";
    std::vector<std::string> wrong;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::string folder = fs::relative(entry.path(), src).begin()->string();
        ASSERT_TRUE(layers.count(folder)) << "src/" << folder << "/ has no line in src/layers.txt";
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string name = "src/" + fs::relative(entry.path(), src).string();
        for (const std::string& line : wrongWayIncludes(layers, folder, name, text.str())) wrong.push_back(line);
        ++files;
    }
    EXPECT_GT(files, 50);
    std::string report;
    for (const std::string& line : wrong) report += line + "\n";
    EXPECT_TRUE(wrong.empty()) << report;
}

TEST(Layers, AWrongWayIncludeIsNamedWithItsLine) {
    std::string text = "// a\n#include \"sim/towers.h\"\n#include \"stage/map_grid.h\"\n  #include \"shell/shell.h\"\n"
                       "#include <vector>\n#include \"nav/path_search.h\" // a sibling\n";
    Layers layers = gameLayers();
    std::vector<std::string> wrong = wrongWayIncludes(layers, "stage", "src/stage/x.cpp", text);
    ASSERT_EQ(wrong.size(), 3u);
    EXPECT_EQ(wrong[0], "src/stage/x.cpp:2: stage/ may not include \"sim/towers.h\"");
    EXPECT_EQ(wrong[1], "src/stage/x.cpp:4: stage/ may not include \"shell/shell.h\"");
    EXPECT_EQ(wrong[2], "src/stage/x.cpp:6: stage/ may not include \"nav/path_search.h\" // a sibling");
    EXPECT_TRUE(wrongWayIncludes(layers, "shell", "src/shell/x.cpp", text).empty());
}

// A folder may use what the folders it names may use, all the way down, and nothing beside them.
TEST(Layers, TheTableReachesDownThroughTheFoldersEachLineNames) {
    std::vector<std::string> errors;
    Layers layers = readLayers("# bottom first\nbase\nleft  base\nright base\n\ntop   left\nside  right top\n", errors);
    EXPECT_TRUE(errors.empty());
    const struct {
        const char* folder;
        std::set<std::string> mayUse;
    } cases[] = {
        {"base", {}},
        {"left", {"base"}},
        {"top", {"left", "base"}},
        {"side", {"right", "top", "left", "base"}},
    };
    for (const auto& c : cases) EXPECT_EQ(layers[c.folder], c.mayUse) << c.folder;
}

TEST(Layers, ALineNamingAFolderNotBelowItIsNamedWithItsLine) {
    std::vector<std::string> errors;
    readLayers("base\nup base later\nlater up\nloop loop\n", errors);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "layers.txt:2: up builds on later, which is not a folder above this line");
    EXPECT_EQ(errors[1], "layers.txt:4: loop builds on loop, which is not a folder above this line");
}

// The game's own table: the layers the build keeps, from the bottom.
TEST(Layers, TheGameFoldersStandInTheirLayers) {
    Layers layers = gameLayers();
    EXPECT_TRUE(layers["platform"].empty());
    EXPECT_EQ(layers["state"], std::set<std::string>{"platform"});
    EXPECT_FALSE(layers["sim"].count("render"));
    EXPECT_FALSE(layers["render"].count("control"));
    EXPECT_FALSE(layers["title"].count("sim"));
    EXPECT_EQ(layers["shell"].size(), layers.size() - 1);
}

// The simulation, its stage controllers and the scene control's steps read what the player asked
// only from the tick's command: no sampled input and no device. Two files of them touch the device:
// the game scene's frame, which hands the sampled input to the command builder and moves the pointer
// after its steps, and the stage's set-up, which puts the pointer on the centre marker once.
std::vector<std::string> deviceReads(const std::string& name, const std::string& text) {
    static const char* const kDevice[] = {"g_input",      "mousePosition(", "setMousePosition(", "mouseButtons(",
                                          "readAllKeys(", "playerKeyDown(", "padState(",         "headlessSet",
                                          "headlessPad",  "showMouse("};
    std::vector<std::string> found;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        std::string code = line.substr(0, line.find("//"));
        for (const char* word : kDevice)
            if (code.find(word) != std::string::npos)
                found.push_back(name + ":" + std::to_string(number) + ": reads the device through " + word);
    }
    return found;
}

TEST(Layers, TheTickAndTheSceneStepsReadOnlyTheirCommand) {
    namespace fs = std::filesystem;
    fs::path src = fs::path(LW_SOURCE_DIR) / "src";
    std::vector<std::string> found;
    int files = 0;
    for (const char* folder : {"sim", "control"}) {
        for (const auto& entry : fs::directory_iterator(src / folder)) {
            std::string name = std::string("src/") + folder + "/" + entry.path().filename().string();
            if (name == "src/control/game_scene.cpp" || name == "src/control/stage_setup.cpp") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            for (const std::string& line : deviceReads(name, text.str())) found.push_back(line);
            ++files;
        }
    }
    EXPECT_GT(files, 20);
    std::string report;
    for (const std::string& line : found) report += line + "\n";
    EXPECT_TRUE(found.empty()) << report;
    // the check itself sees a read, past a comment's mention
    EXPECT_EQ(deviceReads("x.cpp", "// g_input is not read here\nint y = g_input.mouseY;\n"),
              std::vector<std::string>{"x.cpp:2: reads the device through g_input"});
}

// The kit's hooks (input put in by hand, frames looked at from outside) are for the shell, the
// computer player and the kit itself; the game's other layers see only kit.h.
TEST(Layers, OnlyTheShellTheComputerPlayerAndTheKitIncludeTheKitsHooks) {
    namespace fs = std::filesystem;
    const std::set<std::string> mayHook = {"platform", "shell", "autoplay"};
    std::vector<std::string> found;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(LW_SOURCE_DIR) / "src")) {
        if (!entry.is_regular_file()) continue;
        std::string name = fs::relative(entry.path(), fs::path(LW_SOURCE_DIR)).generic_string();
        std::string folder = name.substr(4, name.find('/', 4) - 4);
        ++files;
        if (mayHook.count(folder)) continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
            if (line.find("#include \"platform/kit_hooks.h\"") != std::string::npos)
                found.push_back(name + ":" + std::to_string(number) + ": includes the kit's hooks");
    }
    EXPECT_GT(files, 50);
    std::string report;
    for (const std::string& line : found) report += line + "\n";
    EXPECT_TRUE(found.empty()) << report;
}

} // namespace
