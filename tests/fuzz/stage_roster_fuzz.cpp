// Fuzz target: any bytes as a roster for the stage compiler, checked with the first stage's layout.
// Every complaint names the file and a line inside the text; a roster the compiler passes is one the
// game reads too.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_folder.h"
#include "stage/roster.h"
#include "stage_source.h"

// Takes one text through the compiler's parser, then its check against the stage layout, then the
// game's own reader. Each step runs only if the one before left no complaint, so the last check
// works one way: what the compiler accepts the game must accept, while a roster the compiler
// refuses is never shown to the game.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Parsed on the first input and shared by all later ones.
    static stages::StageSource* source = [] {
        auto* s = new stages::StageSource;
        std::ifstream in(LW_SOURCE_DIR "/content/stages/stage_00_00.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::vector<stages::Problem> problems;
        FUZZ_CHECK(stages::parseStageSource("stage.txt", text.str(), *s, problems), "the first stage is refused");
        return s;
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    // One more than the newlines: "a\nb\n" counts 3, so a complaint just past a final newline is
    // still in range.
    int lines = 1;
    for (char c : text) lines += c == '\n';
    stages::Roster roster;
    std::vector<stages::Problem> problems;
    bool ok = stages::parseRoster("fuzz.csv", text, roster, problems);
    for (const stages::Problem& p : problems) {
        FUZZ_CHECK(p.file == "fuzz.csv", "a complaint names %s", p.file.c_str());
        FUZZ_CHECK(p.line >= 0 && p.line <= lines, "line %d of %d: %s", p.line, lines, p.message.c_str());
        FUZZ_CHECK(!p.message.empty(), "a complaint without a message");
    }
    FUZZ_CHECK(ok == problems.empty(), "accepted with complaints, or refused without one");
    if (!ok) return 0;
    for (const stages::RosterRow& row : roster.rows) FUZZ_CHECK(row.line >= 2 && row.line <= lines, "row line %d", row.line);
    // The list is empty at this point, so whatever it holds afterwards comes from this check.
    stages::checkStage(*source, roster, problems);
    for (const stages::Problem& p : problems) {
        FUZZ_CHECK(p.file == "fuzz.csv" || p.file == "stage.txt", "a complaint names %s", p.file.c_str());
        // Only roster complaints are bounded, since the count was taken from the roster text and
        // not the stage's.
        if (p.file == "fuzz.csv") FUZZ_CHECK(p.line >= 0 && p.line <= lines, "line %d of %d", p.line, lines);
    }
    if (!problems.empty()) return 0;

    RosterReport report{};
    DataError error{};
    static StageData* stage = new StageData{};
    *stage = StageData{};
    int read = readRosterText(*stage, text.data(), text.size(), &report, &error);
    FUZZ_CHECK(read == 0, "the game refuses a roster the compiler took: line %d: %s", error.line, error.what);
    return 0;
}
