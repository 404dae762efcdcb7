// Map files that do not match their header are rejected with the line and the fault.
#include "common/scratch_folder.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "map/map_fixture.h"
#include "platform/kit.h"

// Line n of the file is element n - 1. getline drops the line end that joinLines puts back, and
// the final one yields no empty extra element.
static std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

static std::string joinLines(const std::vector<std::string>& lines, size_t count) {
    std::string text;
    for (size_t i = 0; i < count && i < lines.size(); i++) text += lines[i] + "\n";
    return text;
}

// A 3 x 2 map; its lines: 1 header, 2-3 plane 0, 5-6 plane 1, 8-9 plane 2, 11-12 kinds 0,
// 14-15 plane 3, 17-18 kinds 1, 20-21 plane 4, 23-24 spawn, 26-27 goal, 29-30 exit, 32-33 lamp.
static std::string smallMap() {
    MapPicture p;
    p.ground = {"...", "..."};
    p.upper = {"...", "..."};
    return mapText(p);
}

// One fault to plant in smallMap's text and the report it must give. Replacing a line and cutting
// the file can be combined; a null content stands for the overlong line the test builds itself.
struct Rejection {
    const char* name;
    int line;            // the line to replace (1-based), 0 none
    const char* content; // its new content
    size_t keepLines;    // cut the file to this many lines, 0 keep all
    int expectedLine;
    const char* expectedText;
};

// Reads the map first and then the markers, and returns the error either reader filled. The
// markers are tried only when the map passed, so with faults in both parts the map's is reported.
// The points read are thrown away.
static DataError loadError(const std::string& text) {
    MapGrid* grid = createMapGrid();
    DataError error{};
    int result = loadMapText(*grid, text.data(), text.size(), "m.csv", &error);
    if (result == 0) {
        MapPoint spawn[4] = {}, goal[4] = {}, exit[4] = {}, lamp[4] = {};
        result = readMarkersText(*grid, text.data(), text.size(), spawn, goal, exit, lamp, &error);
    }
    destroyMapGrid(grid);
    // The return value and error.failed must agree, on success as on failure.
    EXPECT_EQ(result == 0, error.failed == 0);
    return error;
}

TEST(MapReject, FilesThatDoNotMatchTheirHeaderNameLineAndFault) {
    const Rejection cases[] = {
        {"empty file", 1, "", 1, 1, "header has 1 values"},
        {"no lines at all", 0, "", 0, 1, "empty"},
        {"short header", 1, "3,2,0", 0, 1, "header has 3 values"},
        {"header not a number", 1, "3,two,0,32", 0, 1, "header value 2 is not a number: \"two\""},
        {"no columns", 1, "0,2,0,32", 0, 1, "grid size 0 x 2"},
        {"sort scale too small", 1, "3,2,0,16", 0, 1, "sort scale 16"},
        {"file ends in plane 3", 0, "", 14, 15, "expected row 1 of the tile plane 3"},
        {"file ends before a separator", 0, "", 9, 10, "expected the line before the kinds of layer 0"},
        {"short row", 5, "255,255", 0, 5, "row 0 of the tile plane 1 has 2 values, the header says 3"},
        {"long row", 2, "255,255,255,7", 0, 2, "more than 3 values"},
        {"not a number", 12, "0,1a,0", 0, 12, "column 2 of the kinds of layer 0 is not a number: \"1a\""},
        {"empty value", 21, "255,,255", 0, 21, "column 2 of the tile plane 4 is not a number"},
        {"tile code too large", 8, "255,1024,255", 0, 8, "tile code 1024 is outside 0-1023"},
        {"negative tile code", 20, "-1,255,255", 0, 20, "tile code -1"},
        {"huge number", 2, "255,99999999999,255", 0, 2, "not a number"},
        {"stair on row 0", 8, "255,118,255", 0, 8, "column 2: a stair on row 0"},
        {"one-way north off the top", 11, "0,32,0", 0, 11, "one-way kind 32 points out of the grid"},
        {"one-way south off the bottom", 18, "34,0,0", 0, 18, "one-way kind 34"},
        {"one-way west off the left", 11, "33,0,0", 0, 11, "one-way kind 33"},
        {"one-way east off the right", 12, "0,0,35", 0, 12, "one-way kind 35"},
        {"east-west at the edge", 12, "36,0,0", 0, 12, "one-way kind 36"},
        {"line too long", 3, nullptr, 0, 3, "longer than 1023"},
        {"markers cut short", 0, "", 31, 32, "expected row 0 of the lamp marks"},
        {"marker not a number", 27, "-1,x,-1", 0, 27, "goal marks is not a number"},
    };
    for (const Rejection& c : cases) {
        std::vector<std::string> lines = splitLines(smallMap());
        if (c.line > 0) {
            // 11 characters and 1100 spaces make 1111, over the limit, while the three values stay
            // valid, so only the length is at fault.
            std::string content = c.content ? c.content : "255,255,255" + std::string(1100, ' ');
            lines[size_t(c.line - 1)] = content;
        }
        std::string text = joinLines(lines, c.keepLines ? c.keepLines : lines.size());
        // keepLines 0 means keep all, so the table cannot express a text without a single line; it
        // is made here.
        if (std::string(c.name) == "no lines at all") text.clear();
        DataError error = loadError(text);
        EXPECT_EQ(error.failed, 1) << c.name;
        EXPECT_EQ(error.line, c.expectedLine) << c.name << ": " << error.what;
        EXPECT_NE(std::string(error.what).find(c.expectedText), std::string::npos) << c.name << ": " << error.what;
    }
}

TEST(MapReject, AFifteenthStairIsRejected) {
    MapPicture p;
    // Row 0 is left open because a stair there is a fault of its own. 8 + 6 stairs make 14; in the
    // second picture the fifteenth is the seventh of the last row, hence column 7.
    p.ground = {"........", "SSSSSSSS", "SSSSSS.."};
    DataError error = loadError(mapText(p));
    EXPECT_EQ(error.failed, 0) << error.what; // 14 stairs fit
    p.ground = {"........", "SSSSSSSS", "SSSSSSSS"};
    error = loadError(mapText(p));
    // Lines: header, plane 0 rows 2-4, separator, plane 1 6-8, separator, plane 2 rows 10-12.
    EXPECT_EQ(error.line, 12);
    EXPECT_NE(std::string(error.what).find("column 7: more than 14 stairs"), std::string::npos) << error.what;
}

TEST(MapReject, SpacesAroundValuesAndTrailingCommasAreNotFaults) {
    std::vector<std::string> lines = splitLines(smallMap());
    // The last comma leaves an empty fourth field, which is accepted; an empty field between
    // values, or a real fourth value, is a fault in the table above.
    lines[1] = " 255 , 255,255,";
    DataError error = loadError(joinLines(lines, lines.size()));
    EXPECT_EQ(error.failed, 0) << error.what;
}

// ---- The game's readers end the program --------------------------------------------------------

TEST(MapFileDeathTest, AMissingFileEndsWithCodeOneNamingIt) {
    std::string path = (testScratchFolder() / "no_such_map.csv").string();
    // The statement runs in a child process, so its exit does not end the test run. The last
    // argument is a pattern matched against what the child wrote to stderr.
    EXPECT_EXIT(loadMapFile(createMapGrid(), path.c_str()), ::testing::ExitedWithCode(1), "no_such_map.csv");
    EXPECT_EXIT(readMarkers(path.c_str()), ::testing::ExitedWithCode(1), "no_such_map.csv");
}

TEST(MapFileDeathTest, ABadFileEndsWithCodeOneNamingFileAndLine) {
    std::vector<std::string> lines = splitLines(smallMap());
    lines[7] = "255,1024,255";
    std::string path = writeScratchFile("bad_map.csv", joinLines(lines, lines.size()));
    EXPECT_EXIT(loadMapFile(createMapGrid(), path.c_str()), ::testing::ExitedWithCode(1),
                "bad_map.csv:8: column 2: tile code 1024 is outside 0-1023");
}

TEST(MapFile, TheGameReadersFillTheGridAndThePointSets) {
    MapPicture p;
    p.ground = {"...", "..."};
    p.marks = {{0, 2, 1, 1}, {3, 1, 0, 4}};
    std::string path = writeScratchFile("good_map.csv", mapText(p));
    MapGrid* grid = createMapGrid();
    loadMapFile(grid, path.c_str());
    EXPECT_EQ(grid->cols, 3);
    EXPECT_STREQ(grid->path, path.c_str());
    // readMarkers and the three-argument cellIndex take no grid, so g_game.map is pointed at the
    // loaded one before they are called.
    g_game.map = grid;
    readMarkers(path.c_str());
    EXPECT_EQ(g_stage.spawnPoints[1].col, 2);
    EXPECT_EQ(g_stage.spawnPoints[1].row, 1);
    EXPECT_EQ(g_stage.lampAccess[0].layer, 1);
    EXPECT_EQ(cellIndex(2, 1, 1), cellIndex(*grid, 2, 1, 1));
    // Cleared before the grid is destroyed, so the global does not keep a pointer to freed memory.
    g_game.map = nullptr;
    g_game = Game{};
    destroyMapGrid(grid);
}

TEST(MapFileDeathTest, AMapTooSmallForTheScrollLimitsEndsTheProgram) {
    MapPicture p;
    p.ground = {"...", "..."};
    // A 3 x 2 map is well formed, so it loads; it fails only here, because the frame centre at
    // this scroll is column 24, row 23.
    TestMap map = loadPicture(p);
    EXPECT_EXIT(checkMapFitsScroll(*map.grid, -384, -452), ::testing::ExitedWithCode(1),
                "too small for the stage's scroll limits");
}
