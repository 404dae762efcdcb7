// The stage compiler: content/stages/stage_SS_MM.txt and enemy_SS_MM.csv for every stage and mode
// -> data/stage/map_SS_MM.csv and enemy_SS_MM.csv, after checking the design rules. Any broken rule
// is printed as "file:line: message" and the build fails.
//
// Two more checks keep the look of the maps apart from their play: every chip must play its role in the
// chip legend (content/chip_legend.txt), and every map's route picture (walls, one-way cells, floors,
// lamps, stairs, marks) must match content/stages/routes.txt. When a change of routes is meant,
// `--write-routes` writes that reference anew from the sources.
//
// The stages as places: every lamp stands in the opening view, the routes each spawn can choose between
// are reported (a stage whose source says "choice" must offer one), and no layout block repeats on two
// stages.
#include "stage_source.h"
#include "state/game.h" // kStageCount

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

// Returns false only when the file cannot be opened, and then leaves `out` as it was; an empty
// file succeeds with empty text. Binary mode keeps the bytes as they are, line endings included,
// so a roster read here can be written out again unchanged.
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

// Exit status is 2 for a wrong command line, 1 when any problem was recorded and 0 otherwise. Past
// the legend, problems gather in one list, so a fault in one map does not keep the others from
// being checked.
int main(int argc, char** argv) {
    bool writeRoutes = argc == 4 && std::string(argv[3]) == "--write-routes";
    std::string showRoutes = argc == 5 && std::string(argv[3]) == "--show-routes" ? argv[4] : "";
    // An unknown flag, or a flag with the wrong number of arguments, leaves both options unset and
    // ends here.
    if (argc != 3 && !writeRoutes && showRoutes.empty()) {
        std::fprintf(stderr, "usage: lw_stages <content/stages folder> <data/stage folder> [--write-routes | --show-routes SS_MM]\n");
        return 2;
    }
    fs::path in = argv[1], out = argv[2];
    fs::path legendPath = in.parent_path() / "chip_legend.txt", routesPath = in / "routes.txt";
    std::vector<stages::LegendEntry> legend;
    {
        // Legend problems end the run at once: with entries left out, checkChipRoles would report
        // sound chips as not in the legend.
        std::vector<stages::Problem> legendProblems;
        std::string text;
        if (!readText(legendPath, text)) legendProblems.push_back({legendPath.string(), 0, "missing chip legend"});
        else stages::parseLegend(legendPath.string(), text, legend, legendProblems);
        if (!legendProblems.empty()) {
            for (const auto& p : legendProblems) std::fprintf(stderr, "%s\n", stages::formatProblem(p).c_str());
            return 1;
        }
    }
    std::vector<std::pair<std::string, std::string>> routes;
    std::error_code ec;
    // The error_code overload does not throw; a folder that could not be made shows up later, when
    // writing a map into it fails.
    fs::create_directories(out, ec);
    std::vector<stages::Problem> problems;
    int written = 0;
    // Kept beyond the loop because checkRepeatedBlocks compares all stages with each other.
    std::vector<std::unique_ptr<stages::StageSource>> sources;
    std::set<int> choiceStages;
    for (int stage = 0; stage < kStageCount; stage++) {
        for (int mode = 0; mode < 2; mode++) {
            char name[64];
            // Stage 3, mode 1 gives "03_01". The file names, the --show-routes argument and the
            // "map" headings of the route reference share this form, so routeText has to format it
            // the same way.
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
            // Added before parsing, so a source that fails to parse stays in the list too; the
            // filter ahead of checkRepeatedBlocks deals with those.
            sources.push_back(std::make_unique<stages::StageSource>());
            stages::StageSource& src = *sources.back();
            stages::Roster roster;
            // The problem list is shared by all maps, so its growth since this point tells whether
            // this map has a fault.
            size_t before = problems.size();
            bool ok = stages::parseStageSource(srcPath.string(), srcText, src, problems);
            // The roster is parsed even when the source failed, so one run reports the faults of
            // both files; it then gets a null source to check against. The call stands before `&&
            // ok` because the other order would skip it.
            ok = stages::parseRoster(rosterPath.string(), rosterText, roster, problems, ok ? &src : nullptr) && ok;
            if (ok && (src.stage != stage || src.mode != mode))
                problems.push_back({srcPath.string(), 0, "the file says stage " + std::to_string(src.stage) +
                                                             " mode " + std::to_string(src.mode)});
            std::vector<stages::RouteChoice> choices;
            if (problems.size() == before) choices = stages::checkStage(src, roster, problems);
            // What follows builds the grid from the source, so a map that broke a rule stops here.
            // It gets no route picture either, and checkRoutes, which walks the pictures made,
            // says nothing about it.
            if (problems.size() != before) continue;
            stages::Grid grid = stages::gridOf(src);
            stages::checkChipRoles(src, grid, legend, problems);
            stages::checkLampsInView(src, grid, problems);
            std::printf("%s\n", stages::describeChoices(src, choices).c_str());
            if (showRoutes == name) std::printf("%s", stages::routesPicture(src, grid, choices).c_str());
            stages::checkChoice(src, choices, problems);
            // Counted by stage: a choice in either mode is enough, and both modes together still
            // count once.
            if (stages::offersChoice(choices)) choiceStages.insert(stage);
            // Stored before the next test, so a map with a chip or lamp fault is still compared
            // with the route reference.
            routes.push_back({name, stages::routeText(src, grid)});
            if (problems.size() != before) continue;
            // Reached only by a map without problems so far. The repeated blocks and the route
            // reference are checked after the loop, so the files can already be written in a run
            // that ends with status 1.
            if (!writeText(out / (std::string("map_") + name + ".csv"), stages::compileMap(src)) ||
                !writeText(out / (std::string("enemy_") + name + ".csv"), rosterText)) {
                problems.push_back({(out / name).string(), 0, "cannot write the stage files"});
                continue;
            }
            written++;
        }
    }
    {
        // The block check indexes the ground rows up to `rows`, so sources whose parse stopped
        // before all rows were read are left out.
        std::vector<const stages::StageSource*> parsed;
        for (const auto& src : sources)
            if (src->cols > 0 && (int)src->ground.size() == src->rows) parsed.push_back(src.get());
        stages::checkRepeatedBlocks(parsed, problems);
    }
    std::string list;
    for (int stage : choiceStages) list += " " + std::to_string(stage);
    std::printf("route choices that towers can shift: %zu of %d stages (%s )\n", choiceStages.size(), kStageCount, list.c_str());
    if (writeRoutes) {
        std::string all = "# The route picture of every compiled map, kept so that a change of the maps' looks cannot move\n"
                          "# a route, a wall, a floor or a lamp. Written by `lw_stages ... --write-routes`; see main.cpp.\n";
        for (const auto& r : routes) all += r.second;
        // The reference is replaced only as a whole: a single problem in any map, or fewer than 44
        // pictures, leaves the old file in place. The old one is not compared in this mode, as it
        // would report the very change being recorded.
        if (!problems.empty() || routes.size() != 44) problems.push_back({routesPath.string(), 0, "not written: the stages have errors"});
        else if (!writeText(routesPath, all)) problems.push_back({routesPath.string(), 0, "cannot write the route reference"});
    } else {
        std::string ref;
        if (!readText(routesPath, ref)) problems.push_back({routesPath.string(), 0, "missing route reference (see --write-routes)"});
        else stages::checkRoutes(routesPath.string(), ref, routes, problems);
    }
    for (const auto& p : problems) std::fprintf(stderr, "%s\n", stages::formatProblem(p).c_str());
    std::printf("stages: %d of 44 maps and rosters written%s\n", written, problems.empty() ? "" : " (errors above)");
    return problems.empty() ? 0 : 1;
}
