// The game's folders form layers: each may include its own headers and those of the folders listed
// for it here, never one above. A wrong-way include is reported with the file and line that has it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What each folder may use, bottom to top. Keep in step with the libraries in CMakeLists.txt.
const std::map<std::string, std::set<std::string>> kMayUse = {
    {"platform", {}},
    {"state", {"platform"}},
    {"stage", {"state", "platform"}},
    {"nav", {"stage", "state", "platform"}},
    {"audio", {"state", "platform"}},
    {"talk", {"state", "platform"}},
    {"sim", {"nav", "stage", "audio", "talk", "state", "platform"}},
    {"render", {"sim", "nav", "stage", "audio", "talk", "state", "platform"}},
    {"title", {"audio", "talk", "state", "platform"}},
    {"control", {"render", "sim", "nav", "stage", "audio", "talk", "state", "platform"}},
    {"autoplay", {"control", "sim", "nav", "stage", "audio", "talk", "state", "platform"}},
    {"shell", {"autoplay", "control", "title", "render", "sim", "nav", "stage", "audio", "talk", "state",
               "platform"}},
};

// Every include of a game header in `text` that its folder may not use, as "name:line: ..." lines.
std::vector<std::string> wrongWayIncludes(const std::string& folder, const std::string& name,
                                          const std::string& text) {
    std::vector<std::string> found;
    auto allowed = kMayUse.find(folder);
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, 8, "#include") != 0) continue;
        size_t open = line.find('"', at);
        size_t slash = line.find('/', open == std::string::npos ? 0 : open);
        if (open == std::string::npos || slash == std::string::npos) continue;
        std::string target = line.substr(open + 1, slash - open - 1);
        if (target == folder || !kMayUse.count(target)) continue;
        if (allowed == kMayUse.end() || !allowed->second.count(target))
            found.push_back(name + ":" + std::to_string(number) + ": " + folder + "/ may not include " +
                            line.substr(open));
    }
    return found;
}

TEST(Layers, EveryIncludeRunsDownward) {
    namespace fs = std::filesystem;
    fs::path src = fs::path(LW_SOURCE_DIR) / "src";
    std::vector<std::string> wrong;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::string folder = fs::relative(entry.path(), src).begin()->string();
        ASSERT_TRUE(kMayUse.count(folder)) << "src/" << folder << "/ has no place in the layers";
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string name = "src/" + fs::relative(entry.path(), src).string();
        for (const std::string& line : wrongWayIncludes(folder, name, text.str())) wrong.push_back(line);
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
    std::vector<std::string> wrong = wrongWayIncludes("stage", "src/stage/x.cpp", text);
    ASSERT_EQ(wrong.size(), 3u);
    EXPECT_EQ(wrong[0], "src/stage/x.cpp:2: stage/ may not include \"sim/towers.h\"");
    EXPECT_EQ(wrong[1], "src/stage/x.cpp:4: stage/ may not include \"shell/shell.h\"");
    EXPECT_EQ(wrong[2], "src/stage/x.cpp:6: stage/ may not include \"nav/path_search.h\" // a sibling");
    EXPECT_TRUE(wrongWayIncludes("shell", "src/shell/x.cpp", text).empty());
}

} // namespace
