// The stage sources: every stage keeps the design rules, the compiled files read back through the
// game's own readers, and the rules catch the faults they are there for.
#include "blob47.h"
#include "stage_source.h"

#include "nav/path_search.h"
#include "stage/map_grid.h"
#include "stage/roster.h"
#include "stage/stage_tables.h"
#include "state/game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// Reads the whole file in binary, so line endings and stray bytes arrive unchanged and the edits
// below can match on "\n". A file that can't be opened gives an empty string rather than an error,
// so the failure first shows in whatever parses or compares the text.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Builds the path from zero-padded numbers: ("enemy", 4, 1) gives enemy_04_01.csv. The word
// "stage" gets the txt ending and any other word gets csv, because strcmp is non-zero for a
// mismatch.
std::string contentPath(const char* what, int stage, int mode) {
    char name[64];
    std::snprintf(name, sizeof name, "%s_%02d_%02d.%s", what, stage, mode, std::strcmp(what, "stage") ? "csv" : "txt");
    return std::string(LW_SOURCE_DIR) + "/content/stages/" + name;
}

// One stage and mode after parsing. Both parsers and the rule check append to the same problem
// list, so a test that finds it empty has covered all three steps.
struct Loaded {
    stages::StageSource src;
    stages::Roster roster;
    std::vector<stages::Problem> problems;
};

// Parses and checks one stage and mode. A test may hand in edited text for either file, while the
// paths still name the real files, so problems carry the usual file names. A null pointer means
// reading the content folder.
Loaded load(int stage, int mode, const std::string* srcText = nullptr, const std::string* rosterText = nullptr) {
    Loaded l;
    std::string s = srcText ? *srcText : readFile(contentPath("stage", stage, mode));
    std::string r = rosterText ? *rosterText : readFile(contentPath("enemy", stage, mode));
    bool ok = stages::parseStageSource(contentPath("stage", stage, mode), s, l.src, l.problems);
    // The roster is parsed even when the stage failed, since the call stands left of the &&. It
    // then gets a null source, so it is not compared with a half-read map, and faults of both
    // files still show in one run.
    ok = stages::parseRoster(contentPath("enemy", stage, mode), r, l.roster, l.problems, ok ? &l.src : nullptr) && ok;
    // The design rules need both halves, so they run only when both parsers succeeded.
    if (ok) stages::checkStage(l.src, l.roster, l.problems);
    return l;
}

// Joins the problems one per line for use as a failure message.
std::string describe(const std::vector<stages::Problem>& problems) {
    std::string out;
    for (const auto& p : problems) out += stages::formatProblem(p) + "\n";
    return out;
}

// ---- every stage and mode ---------------------------------------------------------------------

class EveryStage : public ::testing::TestWithParam<int> {};

// The parameter packs stage and mode into one number: 9 is stage 4, mode 1 (hard), since 9 / 2 = 4
// and 9 % 2 = 1. The other EveryStage tests unpack it the same way.
TEST_P(EveryStage, KeepsTheDesignRules) {
    int stage = GetParam() / 2, mode = GetParam() % 2;
    Loaded l = load(stage, mode);
    EXPECT_TRUE(l.problems.empty()) << describe(l.problems);
    EXPECT_EQ(l.src.stage, stage);
    EXPECT_EQ(l.src.mode, mode);
}

// The ways the stage tools judge are the ones the thieves walk: on the compiled map as the game
// loads it, with a tower built on every floor or on none, the game's walkers take from each spawn
// to its goal the very cells the tools foresee.
TEST_P(EveryStage, TheToolsForeseeTheRouteTheThievesWalk) {
    int stage = GetParam() / 2, mode = GetParam() % 2;
    Loaded l = load(stage, mode);
    // Only a parsed grid is demanded here, not an empty problem list. The width is a divisor in
    // the cell arithmetic below, so zero has to stop the test first.
    ASSERT_GT(l.src.cols, 0) << describe(l.problems);
    const stages::Grid g = stages::gridOf(l.src);
    // Cells per layer. The tools number a cell layer * per + row * cols + col. On a 37 x 33 grid
    // per is 1221, and cell 1298 is layer 1 (1298 / 1221), row 2 (77 / 37), column 3 (1298 % 37).
    // The plain % cols works because per is a multiple of cols.
    const int per = g.cols * g.rows;
    std::string text = stages::compileMap(l.src);
    std::unique_ptr<MapGrid, void (*)(MapGrid*)> game(createMapGrid(), destroyMapGrid);
    std::unique_ptr<StageData> record(new StageData{});
    DataError error{};
    ASSERT_EQ(loadMapText(*game, text.data(), text.size(), "map", &error), 0) << error.line << ": " << error.what;
    buildLinks(game.get());
    findStairs(*game, *record);
    // Turns a tool cell number into the game's index. The compiled map is one column and one row
    // larger than the source, so the same cell has different numbers on the two sides and they
    // can't be compared directly. The arguments go column, layer, row.
    auto inGame = [&](int cell) { return cellIndex(*game, cell % g.cols, cell / per, cell % per / g.cols); };
    std::set<int> floors;
    for (int cell = 0; cell < 2 * per; cell++) {
        // The chips of the lower layer are looked up in plane 2 and those of the upper layer in
        // plane 3. A cell counts as a floor when its kind is 0 and its chip is one of the four
        // listed.
        int chip = g.plane[cell / per ? 3 : 2][cell % per];
        if (g.kinds[cell / per][cell % per] == 0 && (chip == 29 || chip == 30 || chip == 61 || chip == 62)) floors.insert(cell);
    }
    // Without floors the pass with towers would merely repeat the pass without them.
    ASSERT_FALSE(floors.empty());
    const std::vector<std::pair<int, int>> stairs = stages::stairLinks(g);
    // The bare pass has to come first: blockCell changes the game's grid and nothing here unblocks
    // it again.
    for (bool towers : {false, true}) {
        if (towers)
            for (int cell : floors) blockCell(game.get(), cell % g.cols, cell / per, cell % per / g.cols);
        for (const stages::Mark& sp : l.src.marks)
            for (const stages::Mark& go : l.src.marks) {
                // The two loops visit every pair of marks, and this keeps the pairs that run from
                // a spawn to a goal.
                if (sp.block != stages::MARK_SPAWN || go.block != stages::MARK_GOAL) continue;
                int from = sp.layer * per + sp.row * g.cols + sp.col, to = go.layer * per + go.row * g.cols + go.col;
                long cost = -1;
                // The tools take the towers as a set of blocked cells, whereas the game had them
                // written into its grid above. Both sides thus search the same obstacles by
                // separate means.
                std::vector<int> foreseen = stages::walkRoute(g, from, to, stairs, &cost, towers ? floors : std::set<int>{});
                const MapCell &a = game->cells[size_t(inGame(from))], &b = game->cells[size_t(inGame(to))];
                setRouteStart(*game, a.x, a.y, a.z);
                setRouteGoal(*game, b.x, b.y, b.z);
                std::vector<int> walked;
                // A result other than 0 leaves the walked list empty. The foreseen route must then
                // be empty too, so both sides also have to agree on when no way exists.
                if (findRoute(*game) == 0)
                    for (int i = 0; i < game->routeLength; i++) walked.push_back(game->route[size_t(i)].cell);
                std::vector<int> mapped;
                for (int cell : foreseen) mapped.push_back(inGame(cell));
                EXPECT_EQ(mapped, walked) << "spawn " << sp.number << " to goal " << go.number
                                          << (towers ? " with towers on every floor" : "");
                // Equal cells are not enough, the lengths must match as well. The tool's cost is
                // compared with the distance the game's search left in the goal cell, and without
                // a route it must still be -1.
                EXPECT_EQ(cost, walked.empty() ? -1 : long(game->cells[size_t(inGame(to))].distance));
            }
    }
}

// Compiles the source and feeds the text to the game's readers in turn: map, markers, lamps,
// roster. Each result is compared with what the tools parsed, so a difference between writer and
// reader shows up here.
TEST_P(EveryStage, CompiledMapAndRosterReadBackThroughTheGamesReaders) {
    int stage = GetParam() / 2, mode = GetParam() % 2;
    Loaded l = load(stage, mode);
    ASSERT_TRUE(l.problems.empty()) << describe(l.problems);
    std::string text = stages::compileMap(l.src);
    std::unique_ptr<MapGrid, void (*)(MapGrid*)> grid(createMapGrid(), destroyMapGrid);
    DataError error{};
    ASSERT_EQ(loadMapText(*grid, text.data(), text.size(), "map", &error), 0) << error.line << ": " << error.what;
    EXPECT_EQ(grid->cols, l.src.cols + 1);
    EXPECT_EQ(grid->rows, l.src.rows + 1);
    EXPECT_EQ(mapFitsScroll(*grid, kStages[stage].scroll.scrollMinX, kStages[stage].scroll.scrollMinY), 1);
    // Larger than the camera reaches: the frame's far pixel at the least scroll lies in a cell before the
    // last column and row, which the tile loops never draw.
    EXPECT_LT((799 - kStages[stage].scroll.scrollMinX) / 32, grid->cols - 1);
    EXPECT_LT((599 - kStages[stage].scroll.scrollMinY) / 32, grid->rows - 1);
    // That last column and row are the blank wall border: nothing drawn, nothing walks there.
    stages::Grid inner = stages::gridOf(l.src);
    // Checks one border cell: kind 1 on both layers and 255 in all five tile planes. Layers and
    // planes are stored one after another, each rows * cols cells long, hence the (layer * rows +
    // row) * cols + col index.
    auto expectBorder = [&](int col, int row) {
        for (int layer = 0; layer < 2; ++layer)
            EXPECT_EQ(grid->baseKinds[(layer * grid->rows + row) * grid->cols + col], 1) << col << "," << row;
        for (int plane = 0; plane < 5; ++plane)
            EXPECT_EQ(grid->tiles[(plane * grid->rows + row) * grid->cols + col], 255) << col << "," << row;
    };
    // The two loops run along the last column and the last row of the game's grid, meeting in the
    // corner cell.
    for (int r = 0; r < grid->rows; ++r) expectBorder(grid->cols - 1, r);
    for (int c = 0; c < grid->cols; ++c) expectBorder(c, grid->rows - 1);
    // and inside it every cell is the source's own
    for (int layer = 0; layer < 2; ++layer)
        for (int r = 0; r < l.src.rows; ++r)
            for (int c = 0; c < l.src.cols; ++c)
                ASSERT_EQ(grid->baseKinds[(layer * grid->rows + r) * grid->cols + c], inner.at(layer, c, r))
                    << c << "," << r << " layer " << layer;

    // Four slots per kind because point numbers run from 0 to 3. Using m.number as an index below
    // relies on the problem list having been found empty above.
    MapPoint spawn[4] = {}, goal[4] = {}, exit[4] = {}, lamp[4] = {};
    ASSERT_EQ(readMarkersText(*grid, text.data(), text.size(), spawn, goal, exit, lamp, &error), 0) << error.what;
    for (const stages::Mark& m : l.src.marks) {
        // Picks the array the reader filled for this kind of mark. A mark that is no spawn, goal
        // or exit is looked up among the lamps.
        const MapPoint* set = m.block == stages::MARK_SPAWN ? spawn
                              : m.block == stages::MARK_GOAL ? goal
                              : m.block == stages::MARK_EXIT ? exit
                                                              : lamp;
        EXPECT_EQ(set[m.number].col, m.col) << "mark on line " << m.line;
        EXPECT_EQ(set[m.number].row, m.row) << "mark on line " << m.line;
        EXPECT_EQ(set[m.number].layer, m.layer) << "mark on line " << m.line;
    }

    static Game game; // large: not on the stack
    // The static object outlives one parameter, so it is zeroed each time. Otherwise lamps found
    // on an earlier stage could still be counted as present here.
    std::memset(&game, 0, sizeof game);
    std::unique_ptr<StageData> lampData(new StageData{});
    ASSERT_EQ(findLamps(*grid, game, *lampData, stage, &error), 0) << error.what;
    int lamps = 0;
    for (const Lamp& lampRecord : game.lamps) lamps += lampRecord.present;
    EXPECT_EQ(lamps, stageHasTwoLamps(stage) ? 2 : 1);

    // The roster is read from its source text as it stands, with no compile step as for the map.
    std::string roster = readFile(contentPath("enemy", stage, mode));
    RosterReport report{};
    std::unique_ptr<StageData> stageData(new StageData{});
    ASSERT_EQ(readRosterText(*stageData, roster.data(), roster.size(), &report, &error), 0)
        << error.line << ": " << error.what;
    EXPECT_EQ(report.unknownKindCount + report.unknownDrawCount, 0);
    // The game's list must hold as many entries as the tools parsed rows, so a row dropped or
    // added by one side is noticed.
    EXPECT_EQ(stageData->enemyListA.elementAmt, (int)l.roster.rows.size());
    EXPECT_EQ(stageData->waveCount, l.roster.waveCount);
}

// Range leaves out its upper end, so the values are 0 to 43, two modes for each of 22 stages.
// Value 43 is named stage21_hard. When the number of stages changes, this range and the loops to
// 22 below have to change together.
INSTANTIATE_TEST_SUITE_P(Stages, EveryStage, ::testing::Range(0, 44), [](const auto& info) {
    return "stage" + std::to_string(info.param / 2) + (info.param % 2 ? "_hard" : "_normal");
});

// Counts stages, not cells: a stage with many stairs adds one. Only the normal maps are looked at,
// and cell kinds 32 to 36 on either layer count as one-way.
TEST(StageSet, UpperFloorsStairsAndOneWayCellsAppearOnSeveralStages) {
    int withStairs = 0, withOneWay = 0;
    for (int stage = 0; stage < 22; stage++) {
        Loaded l = load(stage, 0);
        stages::Grid g = stages::gridOf(l.src);
        bool stairs = !stages::stairLinks(g).empty(), oneWay = false;
        for (int layer = 0; layer < 2; layer++)
            for (int k : g.kinds[layer]) oneWay |= k >= 32 && k <= 36;
        withStairs += stairs;
        withOneWay += oneWay;
    }
    EXPECT_GE(withStairs, 3);
    EXPECT_GE(withOneWay, 3);
}

TEST(StageSet, HardStageFourEntersWhereNormalModeLeaves) {
    Loaded normal = load(4, 0), hard = load(4, 1);
    // Gives column and row of the point numbered 0 of the wanted kind, or (-1, -1) when there is
    // none. The layer is not part of the comparison.
    auto point = [](const Loaded& l, int block) {
        for (const auto& m : l.src.marks)
            if (m.block == block && m.number == 0) return std::make_pair(m.col, m.row);
        return std::make_pair(-1, -1);
    };
    EXPECT_EQ(point(normal, stages::MARK_SPAWN), point(hard, stages::MARK_EXIT));
    EXPECT_EQ(point(normal, stages::MARK_EXIT), point(hard, stages::MARK_SPAWN));
}

// Compares totals over the whole roster. A row with count 3 and 200 hit points adds 3 to the head
// count and 600 to the hit point sum. Both sums must be strictly larger in hard mode, on each
// stage by itself.
TEST(StageSet, HardRostersAreDenserAndStrongerThanNormal) {
    for (int stage = 0; stage < 22; stage++) {
        Loaded normal = load(stage, 0), hard = load(stage, 1);
        long n = 0, h = 0, nHp = 0, hHp = 0;
        for (const auto& r : normal.roster.rows) n += r.count, nHp += (long)r.count * r.hitPoints;
        for (const auto& r : hard.roster.rows) h += r.count, hHp += (long)r.count * r.hitPoints;
        EXPECT_GT(h, n) << "stage " << stage;
        EXPECT_GT(hHp, nHp) << "stage " << stage;
    }
}

// ---- the rules catch faults ---------------------------------------------------------------------

// Replaces the first occurrence of `from` after the line starting with `anchor` (or anywhere).
std::string edit(std::string text, const std::string& from, const std::string& to, const std::string& anchor = "") {
    // The search starts where the anchor text first occurs, which need not be the start of a line.
    // With the anchor "ground" a letter such as "=" is changed in the ground block, not in an
    // earlier line that happens to contain it.
    size_t start = anchor.empty() ? 0 : text.find(anchor);
    // An anchor that isn't found falls back to searching from the beginning.
    size_t at = text.find(from, start == std::string::npos ? 0 : start);
    // No match returns the text unchanged. Callers therefore compare before and after, so that a
    // test can't run on unedited content after the stage files have been retuned.
    if (at == std::string::npos) return text;
    return text.replace(at, from.size(), to);
}

// Both conditions must hold for the same problem: the words somewhere in its message and, unless
// the line is -1, the exact line number.
bool mentions(const std::vector<stages::Problem>& problems, const std::string& words, int line = -1) {
    for (const auto& p : problems)
        if (p.message.find(words) != std::string::npos && (line < 0 || p.line == line)) return true;
    return false;
}

// One deliberate edit and a fragment of the message it must raise. inRoster chooses which of the
// two files is edited, and an empty anchor means the first match in the whole text.
struct Fault {
    const char* name;
    int stage;
    bool inRoster;
    std::string from, to, anchor;
    const char* expected;
};

TEST(StageRules, CatchTheFaultsTheyAreThereFor) {
    // Most edits are made on stage 0, but the stair and sluice rows use stages 7 and 12, as they
    // need an "H" or a "^^" to replace. Where a replacement keeps the length, the rows stay the
    // right width and the fault meant is the one reached. "Rows cut short" instead raises the
    // header to 38 over rows of 37 cells.
    const Fault faults[] = {
        {"a lamp too many", 0, false, "=", "L", "ground", "lamp(s)"},
        {"a second goal 0", 0, false, "goal 0 9 10 0", "goal 0 9 10 0\ngoal 0 9 11 0", "", "already marked"},
        {"spawn in the woods", 0, false, "spawn 0 14 11 0", "spawn 0 1 1 0", "", "the mark stands on a wall"},
        {"lamp access away from the lamp", 0, false, "lamp 0 9 10 0", "lamp 0 20 11 0", "", "beside lamp 0"},
        {"unknown letter", 0, false, "=", "?", "ground", "unknown ground letter"},
        {"a one-way off the map", 0, false, "ground\nb", "ground\n^", "", "points off the map"},
        {"rows cut short", 0, false, "size 37 33", "size 38 33", "", "row 0 has 37 cells"},
        {"the marker's gate moved", 0, false, "spawn 0 14 11 0\ngoal 0 9 10 0\nexit 0 14 11 0",
         "spawn 0 20 11 0\ngoal 0 9 10 0\nexit 0 20 11 0", "", "stands at no spawn or exit point"},
        {"a stair without its head", 7, false, "H", "=", "ground", "has no stair below it"},
        {"a sluice into the woods", 12, false, "^^", "<<", "ground", "points into a wall"},
        {"frames going back", 0, true, "1,240,", "1,99999,", "", "before the previous"},
        {"four souls", 0, true, ",1,14,", ",4,14,", "", "soul capacity"},
        {"another area's pictures", 0, true, "\"pell\",\"pell\"", "\"pell\",\"cresh\"", "", "another area"},
        {"a spawn never marked", 0, true, ",0,0,0\n", ",3,0,0\n", "", "the map marks no such point"},
        {"no end row", 0, true, "0,,,,", "2,,,,", "", "without an end row"},
        {"a wave skipped", 0, true, ",0,2,", ",0,3,", "", "waves are numbered"},
    };
    for (const Fault& f : faults) {
        std::string src = readFile(contentPath("stage", f.stage, 0));
        std::string roster = readFile(contentPath("enemy", f.stage, 0));
        // A reference, so the edit lands in one of the two strings and both are then passed to
        // load, one of them untouched.
        std::string& target = f.inRoster ? roster : src;
        std::string before = target;
        target = edit(target, f.from, f.to, f.anchor);
        ASSERT_NE(target, before) << f.name << ": the fixture edit found nothing to change";
        Loaded l = load(f.stage, 0, &src, &roster);
        // Other problems may appear beside the expected one, since a single edit can break several
        // rules. Each of them must still name a file.
        EXPECT_TRUE(mentions(l.problems, f.expected)) << f.name << "\n" << describe(l.problems);
        for (const auto& p : l.problems) EXPECT_FALSE(p.file.empty()) << f.name;
    }
}

// The compiler reads rosters with the game's own reader, so a roster the game would refuse at load
// never reaches the data: each fault below once passed the compiler's separate reader.
TEST(StageRules, TheBuildRefusesTheRostersTheGameRefuses) {
    struct RosterFault {
        const char* name;
        std::string from, to;
        const char* expected;
    };
    // 4294967310 is 2^32 + 14, which would wrap to the original 14 in a 32-bit int and pass
    // unseen. In the NUL case the literal is split so that "\0" does not swallow the 7 as an octal
    // digit, and the length 15 is given because the string would otherwise end at the NUL: 7
    // characters, the NUL, then 7 more.
    const RosterFault faults[] = {
        {"a wave of 0", "1,240,0,1,", "1,240,0,0,", "wave number 0"},
        {"a reward that wraps past the int range", ",8,1,14,70,", ",8,1,4294967310,70,", "column 13 is not a number"},
        {"a field starting with a NUL byte", ",20000,0,0.55,", std::string(",20000,\0" "7,0.55,", 15), "column 9 is not a number"},
    };
    const std::string path = contentPath("enemy", 0, 0);
    for (const RosterFault& f : faults) {
        std::string roster = edit(readFile(path), f.from, f.to);
        ASSERT_NE(roster, readFile(path)) << f.name << ": the fixture edit found nothing to change";
        std::unique_ptr<StageData> stageData(new StageData{});
        RosterReport report{};
        DataError error{};
        EXPECT_EQ(readRosterText(*stageData, roster.data(), roster.size(), &report, &error), -1) << f.name;
        EXPECT_EQ(error.line, 3) << f.name;
        Loaded l = load(0, 0, nullptr, &roster);
        EXPECT_TRUE(mentions(l.problems, f.expected, 3)) << f.name << "\n" << describe(l.problems);
        ASSERT_FALSE(l.problems.empty()) << f.name;
        EXPECT_NE(stages::formatProblem(l.problems[0]).find("enemy_00_00.csv:3:"), std::string::npos) << f.name;
    }
}

// A point the map does not mark: the game's reader given the map's marks refuses the row, as the
// compiler does.
TEST(StageRules, ARosterPointTheMapLacksIsRefusedNamingTheLine) {
    // The row's last fields are columns 13 to 17, so the 3 lands in column 16, the goal point.
    const std::string roster = edit(readFile(contentPath("enemy", 0, 0)), ",14,70,0,0,0\n", ",14,70,0,3,0\n");
    Loaded l = load(0, 0, nullptr, &roster);
    EXPECT_TRUE(mentions(l.problems, "column 16 (goal point) 3: the map marks no such point", 3)) << describe(l.problems);
    // The map comes from the unedited stage, so the roster row is the one thing wrong.
    std::string text = stages::compileMap(load(0, 0).src);
    std::unique_ptr<MapGrid, void (*)(MapGrid*)> grid(createMapGrid(), destroyMapGrid);
    // Two records, so the read without marks starts from an empty one and not from what the
    // refused read left behind.
    std::unique_ptr<StageData> stageData(new StageData{}), unchecked(new StageData{});
    DataError error{};
    PointMarks marks{};
    ASSERT_EQ(loadMapText(*grid, text.data(), text.size(), "map", &error), 0) << error.what;
    ASSERT_EQ(readMarkersText(*grid, text.data(), text.size(), stageData->spawnPoints, stageData->goalPoints,
                              stageData->exitPoints, stageData->lampAccess, &error, &marks), 0) << error.what;
    // The marks hold 1 for a point number the map has and 0 for one it lacks. Goal 0 exists and
    // goal 3 does not, which is what makes the edited row wrong.
    EXPECT_EQ(marks.goal[0], 1);
    EXPECT_EQ(marks.goal[3], 0);
    EXPECT_EQ(readRosterText(*stageData, roster.data(), roster.size(), nullptr, &error, &marks), -1);
    EXPECT_EQ(error.line, 3);
    // without the marks (as the fuzzers and fixtures read) the row is taken
    DataError none{};
    EXPECT_EQ(readRosterText(*unchecked, roster.data(), roster.size(), nullptr, &none), 0) << none.what;
}

TEST(StageRules, ProblemsNameTheLineOfTheFault) {
    std::string src = readFile(contentPath("stage", 0, 0));
    std::string bad = edit(src, "spawn 0 14 11 0", "spawn 9 14 11 0");
    Loaded l = load(0, 0, &bad);
    int line = 1;
    // Works out the expected line by counting the newlines before the edited text, starting from
    // 1, so the test holds when lines are added above it.
    for (size_t i = 0; i < bad.find("spawn 9"); i++) line += bad[i] == '\n';
    EXPECT_TRUE(mentions(l.problems, "point numbers are 0-3", line)) << describe(l.problems);
    EXPECT_NE(stages::formatProblem(l.problems[0]).find("stage_00_00.txt:" + std::to_string(line)), std::string::npos);
}

TEST(StageRules, AGridSmallerThanTheCameraRangeIsRefused) {
    std::string src = readFile(contentPath("stage", 0, 0));
    stages::StageSource s;
    std::vector<stages::Problem> problems;
    // The source is parsed whole and cut down afterwards. Editing the text instead would raise the
    // parser's complaint about row width before the camera rule is reached.
    ASSERT_TRUE(stages::parseStageSource("stage_00_00.txt", src, s, problems));
    // With a least scroll of -384 the last pixel across, 799, lies at 1183, and 1183 / 32 is
    // column 36. Columns 0 to 36 make 37, so 36 is one too few.
    s.cols = 36; // stage 0 scrolls to -384: 37 columns are needed
    // The rows of all three blocks shrink with the width, keeping the source consistent in itself.
    for (auto* block : {&s.ground, &s.upper, &s.top})
        for (auto& row : *block) row.resize(36);
    stages::Roster roster;
    std::string rosterText = readFile(contentPath("enemy", 0, 0));
    ASSERT_TRUE(stages::parseRoster("enemy_00_00.csv", rosterText, roster, problems));
    stages::checkStage(s, roster, problems);
    EXPECT_TRUE(mentions(problems, "at least 37 columns")) << describe(problems);
}

// ---- the looks of the maps: chips in their roles, routes kept ------------------------------------

std::vector<stages::LegendEntry> legend() {
    // Uses EXPECT because googletest's ASSERT macros need a function that returns void. After a
    // failure the caller still gets whatever entries were read.
    std::vector<stages::LegendEntry> entries;
    std::vector<stages::Problem> problems;
    std::string path = std::string(LW_SOURCE_DIR) + "/content/chip_legend.txt";
    EXPECT_TRUE(stages::parseLegend(path, readFile(path), entries, problems)) << describe(problems);
    return entries;
}

// Compares the routes of one stage with the kept reference. The key has the form "04_01", stage
// then mode, and the grid is passed separately from the source it came from.
std::vector<stages::Problem> routeProblems(const Loaded& l, const stages::Grid& g) {
    char name[16];
    std::snprintf(name, sizeof name, "%02d_%02d", l.src.stage, l.src.mode);
    std::string refPath = std::string(LW_SOURCE_DIR) + "/content/stages/routes.txt";
    std::vector<stages::Problem> problems;
    stages::checkRoutes(refPath, readFile(refPath), {{name, stages::routeText(l.src, g)}}, problems);
    return problems;
}

// Requires a clean load first, then checks the chips and the routes one after the other, each with
// its own problem list so the messages stay apart.
TEST_P(EveryStage, ChipsPlayTheirRolesAndTheRoutesMatchTheKeptReference) {
    Loaded l = load(GetParam() / 2, GetParam() % 2);
    ASSERT_TRUE(l.problems.empty()) << describe(l.problems);
    stages::Grid g = stages::gridOf(l.src);
    std::vector<stages::Problem> problems;
    stages::checkChipRoles(l.src, g, legend(), problems);
    EXPECT_TRUE(problems.empty()) << describe(problems);
    problems = routeProblems(l, g);
    EXPECT_TRUE(problems.empty()) << describe(problems);
}

// Runs through all 256 neighbour masks. Every index must lie in 0 to 46 and 47 different ones must
// turn up, which together prove that no tile is left unused.
TEST(Blob47, FortySevenTilesEachTheirOwnEdges) {
    std::vector<int> seen;
    for (int m = 0; m < 256; m++) {
        int index = blob::indexOf(m);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 47);
        // the tile shows the sides exactly, and a corner only where both its sides continue
        EXPECT_EQ(blob::maskOf(index) & (blob::N | blob::E | blob::S | blob::W), m & (blob::N | blob::E | blob::S | blob::W)) << m;
        // Going to a tile and back gives the reduced mask, so masks that differ only in corners
        // that don't show share one tile.
        EXPECT_EQ(blob::maskOf(index), blob::reduce(m)) << m;
        if (std::find(seen.begin(), seen.end(), index) == seen.end()) seen.push_back(index);
    }
    EXPECT_EQ(seen.size(), 47u);
    EXPECT_EQ(blob::indexOf(0), 0);
    EXPECT_EQ(blob::indexOf(255), 46);
    // an inner corner (all sides, one corner missing) is a tile of its own, unlike a missing corner
    // beside an open side
    EXPECT_NE(blob::indexOf(255 & ~blob::NE), blob::indexOf(255));
    // With the north side open the north-east corner can't show, so clearing its bit as well must
    // not change the tile.
    EXPECT_EQ(blob::indexOf(255 & ~blob::N & ~blob::NE), blob::indexOf(255 & ~blob::N));
}

TEST(MapChecks, CatchTheFaultsTheyAreThereFor) {
    Loaded base = load(0, 0);
    ASSERT_TRUE(base.problems.empty()) << describe(base.problems);
    std::vector<stages::LegendEntry> entries = legend();
    stages::Grid clean = stages::gridOf(base.src);
    // a path cell of the first path row and the forest cell north of it
    int pc = -1, pr = -1;
    // Starts at row 1 because the row above is read. The pc < 0 test in both conditions ends both
    // loops at the first match.
    for (int r = 1; r < clean.rows && pc < 0; r++)
        for (int c = 0; c < clean.cols && pc < 0; c++)
            if (base.src.ground[r][c] == '=' && base.src.ground[r - 1][c] == 'T') pc = c, pr = r;
    ASSERT_GE(pc, 0);
    int at = pr * clean.cols + pc;
    struct Case {
        const char* name;
        int plane, chip;
        const char* expected;
    };
    // Tile 46 is the one for mask 255, with all neighbours continuing. The chosen cell has forest
    // to its north and is path itself, so neither 256 + 46 nor 512 + 46 can match what surrounds
    // it.
    const Case cases[] = {
        {"a chip the legend does not know", 1, 900, "not in the chip legend"},
        {"water laid on the path plane", 1, 320, "does not belong in this plane"},
        {"a path tile without its north edge", 1, 256 + 46, "shows the edges of neighbours"},
        {"a forest crown over open ground", 1, 512 + 46, "shows the edges of neighbours"},
    };
    for (const Case& k : cases) {
        // A fresh copy for each case, so one wrong chip does not carry over into the next.
        stages::Grid g = clean;
        g.plane[k.plane][at] = k.chip;
        std::vector<stages::Problem> problems;
        stages::checkChipRoles(base.src, g, entries, problems);
        EXPECT_TRUE(mentions(problems, k.expected)) << k.name << "\n" << describe(problems);
    }
    // the routes: a tree cut down opens a wall cell; the reference names its own line
    std::string src = readFile(contentPath("stage", 0, 0));
    // One letter is replaced by one letter, so the row keeps its width and the map still parses.
    // What changes is where thieves can walk.
    std::string felled = edit(src, "==bbbT\n", "==.bbT\n", "ground");
    ASSERT_NE(felled, src);
    Loaded l = load(0, 0, &felled);
    std::vector<stages::Problem> problems = routeProblems(l, stages::gridOf(l.src));
    // Exactly one problem, because routeProblems hands over a single stage's routes.
    ASSERT_EQ(problems.size(), 1u) << describe(problems);
    EXPECT_TRUE(mentions(problems, "no longer keeps its routes")) << describe(problems);
    // The file and line belong to the kept reference, not to the stage source that was edited.
    EXPECT_GT(problems[0].line, 1);
    EXPECT_NE(problems[0].file.find("routes.txt"), std::string::npos);
}

// ---- the stage as a place -----------------------------------------------------------------------

TEST(PlaceChecks, TheLampMustStandInTheOpeningViewBelowTheHud) {
    Loaded base = load(0, 0);
    ASSERT_TRUE(base.problems.empty()) << describe(base.problems);
    const stages::Grid clean = stages::gridOf(base.src);
    struct Case {
        const char* name;
        int col, row;
        bool inView;
    } cases[] = {
        {"where stage 0 has it", 9, 10, true},
        {"off the west edge", 2, 10, false},
        {"its picture under the HUD strip", 9, 8, false},
        {"off the south edge", 9, 26, false},
    };
    for (const Case& k : cases) {
        stages::Grid g = clean;
        // Clears the stage's own lamp chip, 19, to the empty value 255 before placing it anew. The
        // old lamp would otherwise remain and be judged too.
        std::replace(g.plane[2].begin(), g.plane[2].end(), 19, 255);
        g.plane[2][k.row * g.cols + k.col] = 19;
        std::vector<stages::Problem> problems;
        stages::checkLampsInView(base.src, g, problems);
        EXPECT_EQ(problems.empty(), k.inView) << k.name << "\n" << describe(problems);
        if (!k.inView && !problems.empty()) {
            EXPECT_TRUE(mentions(problems, "not fully in the opening view")) << k.name;
            // The ground block's row 0 stands on groundLine, so a lamp in row 8 is reported 8
            // lines further down.
            EXPECT_EQ(problems[0].line, base.src.groundLine + k.row) << k.name;
        }
    }
}

// A ring of path round the middle of stage 0's grid, the spawn on its east side and the goal on its
// west; `top` and `bottom` are the rows of its two halves, floors lie in the corridors or in nooks.
// With `lane`, the top half is a straight path from the spawn to the goal instead (its row the
// middle one) and the bottom half only a side lane beside its middle stretch, joined to it at both ends;
// the floors then stand across the path beside the lane only.
struct Ring {
    int top, bottom;
    bool floorsInCorridor;
    // Defaults to false so that the plain rings can be written with three values.
    bool lane = false;
};

// Paints the ring over a copy of the grid but moves the marks in the caller's source itself. Each
// case therefore needs a newly loaded stage.
std::vector<stages::RouteChoice> choicesOnRing(Loaded& l, const Ring& ring) {
    stages::Grid g = stages::gridOf(l.src);
    const int east = 32, west = 4, middle = 16;
    // Everything becomes wall on both layers and plane 2 is emptied, so nothing of stage 0's own
    // paths or floors can offer another way.
    for (int layer = 0; layer < 2; layer++) std::fill(g.kinds[layer].begin(), g.kinds[layer].end(), 1);
    std::fill(g.plane[2].begin(), g.plane[2].end(), 255);
    auto open = [&](int c, int r) { g.kinds[0][r * g.cols + c] = 0; };
    // The columns of the two connecting pieces: 4 and 32 for a ring, 9 and 27 for a lane, which
    // leaves the ends of the straight path to a single way.
    const int laneWest = ring.lane ? 9 : west, laneEast = ring.lane ? 27 : east;
    for (int c = west; c <= east; c++) open(c, ring.top);
    for (int c = laneWest; c <= laneEast; c++) open(c, ring.bottom);
    for (int r = ring.top; r <= ring.bottom; r++) open(laneWest, r), open(laneEast, r);

    // Floors go in every fourth column: 10, 14, 18, 22 and 26 on a ring, but 16 and 20 with a
    // lane, where the two ways run side by side.
    for (int c = ring.lane ? 16 : 10; c <= (ring.lane ? 20 : 26); c += 4)
        for (int r : {ring.top, ring.bottom}) {
            // In the corridor a floor lies on the route itself, so a tower there blocks it. A nook
            // lies one row outside the ring, row 3 for a top of 4 and row 29 for a bottom of 28,
            // where a tower leaves the route open.
            int fr = ring.floorsInCorridor ? r : r == ring.top ? r - 1 : r + 1;
            open(c, fr);
            g.plane[2][fr * g.cols + c] = 29;
        }
    // The exit moves with the spawn to the east side and the goal goes to the west, all on row 16.
    for (stages::Mark& m : l.src.marks) {
        if (m.block == stages::MARK_SPAWN || m.block == stages::MARK_EXIT) m.col = east, m.row = middle;
        if (m.block == stages::MARK_GOAL) m.col = west, m.row = middle;
    }
    return stages::routeChoices(l.src, g, l.roster);
}

TEST(PlaceChecks, RouteChoicesAreFoundAndTheirShiftByTowersJudged) {
    // In straight steps from (32, 16) to (4, 16), the even ring is 12 + 28 + 12 = 52 either way,
    // and the uneven one 32 against 58. The lane on row 20 makes 36 against 28. The lane on row 18
    // makes only 32, yet lies two rows from the path and counts as the same route.
    struct Case {
        const char* name;
        Ring ring;
        size_t routes;
        bool choice;
    } cases[] = {
        {"two even halves, floors in both", {4, 28, true}, 2, true},
        {"two even halves, floors only in nooks beside them", {4, 28, false}, 2, false},
        {"one half far longer than the other", {14, 31, true}, 1, false},
        {"a side lane round the middle of one path", {16, 20, true, true}, 2, true},
        {"a side lane too close to the path to be another way", {16, 18, true, true}, 1, false},
    };
    for (const Case& k : cases) {
        Loaded l = load(0, 0);
        ASSERT_TRUE(l.problems.empty()) << describe(l.problems);
        std::vector<stages::RouteChoice> choices = choicesOnRing(l, k.ring);
        ASSERT_EQ(choices.size(), 1u) << k.name;
        EXPECT_EQ(choices[0].lengths.size(), k.routes) << k.name << ": " << stages::describeChoices(l.src, choices);
        EXPECT_EQ(stages::offersChoice(choices), k.choice) << k.name << ": " << stages::describeChoices(l.src, choices);
        std::string report = stages::describeChoices(l.src, choices);
        // The two phrases do not contain each other, so finding the expected one also shows that
        // the report took the right side.
        EXPECT_NE(report.find(k.choice ? "a route choice" : "no route choice"), std::string::npos) << report;
        // a stage that says it offers a choice is held to it
        l.src.offersChoice = true;
        // An arbitrary line number that any problem must carry back, showing that the complaint
        // points at the stage's claim.
        l.src.choiceLine = 3;
        std::vector<stages::Problem> problems;
        stages::checkChoice(l.src, choices, problems);
        EXPECT_EQ(problems.empty(), k.choice) << k.name << "\n" << describe(problems);
        for (const auto& p : problems) EXPECT_EQ(p.line, 3) << k.name;
    }
}

// A tower floor may overlook a way round as well as the shortest route: towers elsewhere can send the
// thieves along it. On stage 0's grid: a straight path on row 16 from the spawn (east) to the goal
// (west), a side lane four rows south of its middle, and one floor.
TEST(PlaceChecks, AFloorMayOverlookAWayRoundButNotNothing) {
    // The cell in row 22 is two rows from the lane and six from the path, so the lane alone
    // decides whether it is accepted. Row 27 is seven rows from the lane and refused even with it.
    struct Case {
        const char* name;
        bool lane;
        int floorRow; // column 18; the path is on row 16, the lane on row 20
        bool accepted;
    } cases[] = {
        {"beside the lane, six rows from the path", true, 22, true},
        {"the same cell without the lane", false, 22, false},
        {"far from the path and the lane", true, 27, false},
        {"beside the path", false, 17, true},
    };
    for (const Case& k : cases) {
        Loaded l = load(0, 0);
        ASSERT_TRUE(l.problems.empty()) << describe(l.problems);
        stages::StageSource& s = l.src;
        // Overwrites the letters but keeps each row's length, so the size still fits: "#"
        // throughout the ground and blanks in the two blocks above it.
        for (auto* block : {&s.ground, &s.upper, &s.top})
            for (std::string& row : *block) std::fill(row.begin(), row.end(), block == &s.ground ? '#' : ' ');
        for (int c = 4; c <= 32; c++) s.ground[16][c] = '=';
        if (k.lane) {
            for (int c = 9; c <= 27; c++) s.ground[20][c] = '=';
            // Joins the lane to the path at both ends, columns 9 and 27, which makes it a way
            // round and not a dead end.
            for (int r = 16; r <= 20; r++) s.ground[r][9] = s.ground[r][27] = '=';
        }
        s.ground[k.floorRow][18] = 'F';
        for (stages::Mark& m : s.marks) {
            // Each mark is put on an end of the path: goals and lamps in column 4, the rest in
            // column 32. The lower layer is set as well, since the blocks above are now blank.
            m.layer = 0, m.row = 16;
            m.col = m.block == stages::MARK_GOAL || m.block == stages::MARK_LAMP ? 4 : 32;
        }
        std::vector<stages::Problem> problems;
        std::vector<stages::RouteChoice> choices = stages::checkStage(s, l.roster, problems);
        ASSERT_EQ(choices.size(), 1u) << k.name;
        EXPECT_EQ(choices[0].lengths.size(), k.lane ? 2u : 1u) << k.name << ": " << stages::describeChoices(s, choices);
        // Looks only for the overlook message on the floor's own line. Such a bare map may break
        // other rules, and those problems are not what is judged here.
        bool refused = false;
        for (const auto& p : problems)
            refused = refused || (p.line == s.groundLine + k.floorRow && p.message.find("overlooks no route") != std::string::npos);
        EXPECT_EQ(!refused, k.accepted) << k.name << "\n" << describe(problems);
    }
}

TEST(PlaceChecks, ALayoutBlockOnTwoStagesIsRefusedButTheModesOfOneStageMayShareIt) {
    Loaded zero = load(0, 0), zeroHard = load(0, 1), one = load(1, 0);
    ASSERT_TRUE(zero.problems.empty() && zeroHard.problems.empty() && one.problems.empty());
    std::vector<stages::Problem> problems;
    // Stage 0 is given in both modes along with stage 1, so the modes may share blocks while the
    // stages as they stand must not be reported.
    stages::checkRepeatedBlocks({&zero.src, &zeroHard.src, &one.src}, problems);
    EXPECT_TRUE(problems.empty()) << describe(problems);
    // stage 1 given stage 0's floors and the ground round them, 8 x 6 cells at the same place
    stages::StageSource copied = one.src;
    // Rows 16 to 21 and columns 12 to 19 are copied to the same position, in the ground and upper
    // blocks but not the top one.
    for (int r = 16; r < 22; r++)
        for (int c = 12; c < 20; c++) {
            copied.ground[r][c] = zero.src.ground[r][c];
            copied.upper[r][c] = zero.src.upper[r][c];
        }
    problems.clear();
    stages::checkRepeatedBlocks({&zero.src, &copied}, problems);
    ASSERT_FALSE(problems.empty());
    EXPECT_TRUE(mentions(problems, "repeats the one of")) << describe(problems);
    EXPECT_NE(problems[0].message.find("stage_00_00"), std::string::npos) << describe(problems);
    // The problem is filed under the later of the two sources, and its message names the earlier
    // one it repeats.
    EXPECT_EQ(problems[0].file, one.src.file);
}

} // namespace
