// The stage compiler: content/stages/stage_SS_MM.txt and enemy_SS_MM.csv for every stage and mode
// -> data/stage/map_SS_MM.csv and enemy_SS_MM.csv, after checking the design rules. Any broken rule
// is printed as "file:line: message" and the build fails.
#include "stage_source.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

static bool readText(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

static bool writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return (bool)out;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lw_stages <content/stages folder> <data/stage folder>\n");
        return 2;
    }
    fs::path in = argv[1], out = argv[2];
    std::error_code ec;
    fs::create_directories(out, ec);
    std::vector<stages::Problem> problems;
    int written = 0;
    for (int stage = 0; stage < 22; stage++) {
        for (int mode = 0; mode < 2; mode++) {
            char name[64];
            std::snprintf(name, sizeof name, "%02d_%02d", stage, mode);
            fs::path srcPath = in / (std::string("stage_") + name + ".txt");
            fs::path rosterPath = in / (std::string("enemy_") + name + ".csv");
            std::string srcText, rosterText;
            if (!readText(srcPath, srcText)) {
                problems.push_back({srcPath.string(), 0, "missing stage source"});
                continue;
            }
            if (!readText(rosterPath, rosterText)) {
                problems.push_back({rosterPath.string(), 0, "missing roster"});
                continue;
            }
            stages::StageSource src;
            stages::Roster roster;
            size_t before = problems.size();
            bool ok = stages::parseStageSource(srcPath.string(), srcText, src, problems);
            ok = stages::parseRoster(rosterPath.string(), rosterText, roster, problems) && ok;
            if (ok && (src.stage != stage || src.mode != mode))
                problems.push_back({srcPath.string(), 0, "the file says stage " + std::to_string(src.stage) +
                                                             " mode " + std::to_string(src.mode)});
            if (problems.size() == before) stages::checkStage(src, roster, problems);
            if (problems.size() != before) continue;
            if (!writeText(out / (std::string("map_") + name + ".csv"), stages::compileMap(src)) ||
                !writeText(out / (std::string("enemy_") + name + ".csv"), rosterText)) {
                problems.push_back({(out / name).string(), 0, "cannot write the stage files"});
                continue;
            }
            written++;
        }
    }
    for (const auto& p : problems) std::fprintf(stderr, "%s\n", stages::formatProblem(p).c_str());
    std::printf("stages: %d of 44 maps and rosters written%s\n", written, problems.empty() ? "" : " (errors above)");
    return problems.empty() ? 0 : 1;
}
