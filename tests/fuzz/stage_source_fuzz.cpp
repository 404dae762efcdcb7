// Fuzz target: any bytes as a stage layout source for the stage compiler. Every complaint names the
// file and a line inside the text; a source it accepts compiles into a map the game's reader takes,
// and the design rules run over it without fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_folder.h"
#include "stage/map_grid.h"
#include "stage_source.h"

namespace {

constexpr const char* kRoster =
    "flag,start,memo,wave,kind,draw,count,hp,shield,speed,size,souls,reward,interval,spawn,goal,exit\n"
    "1,0,a,1,\"pell\",\"pell\",3,50,0,1.0,12,1,5,30,0,0,0\n"
    "1,200,b,2,\"wisk\",\"wisk\",2,90,10,0.5,16,3,8,60,0,1,0\n"
    "0\n";

void checkProblems(const std::vector<stages::Problem>& problems, const char* file, int lines) {
    for (const stages::Problem& p : problems) {
        FUZZ_CHECK(p.file == file, "a complaint names %s", p.file.c_str());
        FUZZ_CHECK(p.line >= 0 && p.line <= lines, "line %d of %d: %s", p.line, lines, p.message.c_str());
        FUZZ_CHECK(!p.message.empty(), "a complaint without a message");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static stages::Roster roster;
    static bool rosterRead = [] {
        std::vector<stages::Problem> problems;
        return stages::parseRoster("roster.csv", kRoster, roster, problems);
    }();
    FUZZ_CHECK(rosterRead, "the fixed roster is refused");

    std::string text(reinterpret_cast<const char*>(data), size);
    int lines = 1;
    for (char c : text) lines += c == '\n';
    stages::StageSource source;
    std::vector<stages::Problem> problems;
    bool ok = stages::parseStageSource("fuzz.txt", text, source, problems);
    checkProblems(problems, "fuzz.txt", lines);
    FUZZ_CHECK(ok == problems.empty(), "accepted with complaints, or refused without one");
    if (!ok) return 0;

    std::string map = stages::compileMap(source);
    MapGrid* grid = createMapGrid();
    DataError error{};
    int read = loadMapText(*grid, map.data(), map.size(), "map.csv", &error);
    destroyMapGrid(grid);
    FUZZ_CHECK(read == 0, "the game refuses the compiled map: line %d: %s", error.line, error.what);

    stages::checkStage(source, roster, problems);
    for (const stages::Problem& p : problems)
        FUZZ_CHECK(p.file == "fuzz.txt" || p.file == "roster.csv", "a complaint names %s", p.file.c_str());
    return 0;
}
