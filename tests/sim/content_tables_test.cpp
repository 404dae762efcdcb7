// The art tool's tables that repeat the game's numbers (the panel cards' tower table, the stage
// list's areas) show what the game plays.
#include "sim/tower_kinds.h"
#include "stage/stage_tables.h"
#include "state/game.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The rows of a table of words, comment lines (#) and blank lines left out.
struct TableRow {
    // Counted from 1 over the file as it stands, comment and blank lines included, so that a
    // failure message points at the right line of the table.
    int line;
    std::vector<std::string> cells;
};

// A file that can't be opened records a failure and gives no rows, and the caller's ASSERT on the
// row count then ends the test. EXPECT is used here because gtest's ASSERT macros return without a
// value and so don't compile in a function that returns one.
std::vector<TableRow> readTable(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::vector<TableRow> rows;
    std::string text;
    for (int line = 1; std::getline(in, text); line++) {
        std::istringstream words(text);
        TableRow row{line, {}};
        for (std::string w; words >> w;) row.cells.push_back(w);
        // The empty test must come first, since cells[0] does not exist on a blank line.
        if (!row.cells.empty() && row.cells[0][0] != '#') rows.push_back(row);
    }
    return rows;
}

TEST(ArtTables, TheTowerCardsShowTheGamesNumbersAtEveryLevel) {
    const std::string path = std::string(LW_SOURCE_DIR) + "/content/ui_art/towers.txt";
    std::vector<TableRow> rows = readTable(path);
    ASSERT_EQ(rows.size(), size_t(kTowerKinds)) << path;
    for (const TableRow& row : rows) {
        // The furthest cell read below is 16 + 2 = 18, so a row needs at least 19. Cells after
        // that are ignored, and a cell that is not a number makes std::stoi throw.
        ASSERT_GE(row.cells.size(), size_t(19)) << path << ":" << row.line;
        int kind = std::stoi(row.cells[0]);
        ASSERT_TRUE(kind >= 0 && kind < kTowerKinds) << path << ":" << row.line;
        const TowerKindRow& k = kTowerKindTable[kind];
        struct Column {
            const char* name;
            int first; // the table's column of level 0
            const int* game;
        };
        const Column columns[] = {{"price", 4, k.price},     {"sale", 7, k.sellValue},      {"range", 10, k.range},
                                  {"damage", 13, k.damage}, {"interval", 16, k.interval}};
        // The three levels of a value stand side by side: the range of level 2 is cell 10 + 2 =
        // 12.
        for (const Column& c : columns)
            for (int level = 0; level < 3; level++)
                EXPECT_EQ(std::stoi(row.cells[size_t(c.first + level)]), c.game[level])
                    << path << ":" << row.line << ": " << c.name << " of level " << level;
    }
}

TEST(ArtTables, TheStageListPutsEachStageInItsArea) {
    const std::string path = std::string(LW_SOURCE_DIR) + "/content/ui_art/stages.txt";
    std::vector<TableRow> rows = readTable(path);
    ASSERT_EQ(rows.size(), size_t(kStageCount)) << path;
    for (const TableRow& row : rows) {
        ASSERT_GE(row.cells.size(), size_t(2)) << path << ":" << row.line;
        int stage = std::stoi(row.cells[0]);
        ASSERT_NE(playedStage(stage), nullptr) << path << ":" << row.line;
        EXPECT_EQ(row.cells[1], kAreaNames[stageArea(stage)]) << path << ":" << row.line;
    }
}

} // namespace
