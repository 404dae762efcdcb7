// The roster file: rows, waves, kind keys, expansion and the rosters the game refuses.
#include "common/scratch_folder.h"
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "platform/kit.h"
#include "stage/roster.h"

static const char* kHeader = "flag,start,memo,wave,kind,draw,count,hp,shield,speed,size,souls,reward,interval,spawn,goal,exit\n";

// One enemy-group row with the columns that matter here.
static std::string row(int start, int wave, const char* kind, int count, int interval = 30, int souls = 1,
                       int spawn = 0, const char* draw = nullptr) {
    char line[512];
    snprintf(line, sizeof line, "1,%d,memo,%d,%s,%s,%d,50,5,1.25,12,%d,7,%d,%d,1,2\n", start, wave, kind,
             draw ? draw : kind, count, souls, interval, spawn);
    return line;
}

// The outcome of one read. The stage is held by pointer and value-initialised, so tests can
// compare slots the reader leaves alone with zero.
struct RosterRun {
    std::unique_ptr<StageData> stage{new StageData{}};
    RosterReport report{};
    DataError error{};
    int result = 0;
};

// Takes the roster text itself, not a path. Failure comes back as result -1 with error filled in,
// so refusals can be checked without ending the program.
static RosterRun readText(const std::string& text) {
    RosterRun run;
    run.result = readRosterText(*run.stage, text.data(), text.size(), &run.report, &run.error);
    return run;
}

// A kind number is twice the character's index, plus one for the 大 form: felwyn is character 27,
// so its 大 key gives 2 * 27 + 1 = 55. Quotes, case and spaces all count, and a key that does not
// match exactly gives -1.
TEST(RosterKinds, KeysAreComparedExactlyWithTheirQuotes) {
    struct Case { const char* key; int kind; };
    const Case cases[] = {
        {"\"pell\"", 0},        {"\"pell大\"", 1},  {"\"wisk\"", 2},     {"\"felwyn大\"", 55},
        {"\"pimble大\"", 59},   {"pell", -1},       {"\"pell\"大", -1},  {" \"pell\"", -1},
        {"\"pell \"", -1},      {"\"Pell\"", -1},   {"\"\"", -1},        {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(kindFromKey(c.key, strlen(c.key)), c.kind) << c.key;
    EXPECT_STREQ(kEnemyCharacters[27].word, "felwyn");
    EXPECT_EQ(kEnemyCharacters[27].givesShield, 1);
    EXPECT_EQ(kEnemyCharacters[7].slowWhenCarrying, 1);
    EXPECT_EQ(kEnemyCharacters[12].area, AREA_HARROWBY);
}

// Neighbouring columns hold different values, so reading one column off shows up: reward 9 and
// interval 45, for example, cannot trade places unnoticed.
TEST(RosterRead, GroupRowFillsEveryFieldInRecordOrder) {
    RosterRun run = readText(std::string(kHeader) +
                             "1,120,x,1,\"quendo大\",\"vexa\",3,80,6,0.75,14,2,9,45,1,2,3\n0\n");
    ASSERT_EQ(run.result, 0) << run.error.what;
    ASSERT_EQ(run.stage->enemyListA.elementAmt, 1);
    const RosterRow& r = run.stage->enemyListA.row[0];
    EXPECT_EQ(r.startFrame, 120);
    EXPECT_EQ(r.kind, 5);
    EXPECT_EQ(r.drawType, 6);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.hitPoints, 80);
    EXPECT_EQ(r.shield, 6);
    EXPECT_DOUBLE_EQ(r.speed, 0.75);
    EXPECT_EQ(r.size, 14);
    EXPECT_EQ(r.soulCapacity, 2);
    EXPECT_EQ(r.reward, 9);   // column 13
    EXPECT_EQ(r.interval, 45); // column 14
    EXPECT_EQ(r.spawnPoint, 1);
    EXPECT_EQ(r.goalPoint, 2);
    EXPECT_EQ(r.exitPoint, 3);
    EXPECT_EQ(run.stage->waveCount, 1);
    EXPECT_EQ(run.stage->waveStarts[0], 120);
}

TEST(RosterRead, EdgeCasesOfRowsAndWaves) {
    // An empty roster: the second line ends it.
    RosterRun empty = readText(std::string(kHeader) + "0,,,,\n" + row(0, 1, "\"pell\"", 5));
    // The pell group after the end row is valid, so a list of 0 shows that reading stopped there.
    EXPECT_EQ(empty.result, 0);
    EXPECT_EQ(empty.stage->enemyListA.elementAmt, 0);
    EXPECT_EQ(empty.stage->waveCount, 0);
    EXPECT_EQ(expandRoster(*empty.stage), 0);
    EXPECT_EQ(empty.stage->enemyListB.enemyAmt, 0);

    // Rows starting with 2 (or text, or nothing) are skipped without a word; count 0 still counts.
    RosterRun mixed = readText(std::string(kHeader) + row(0, 1, "\"pell\"", 2) + "2,999,disabled\n" +
                               "# a comment\n\n" + row(100, 1, "\"wisk\"", 0) + row(200, 2, "\"wisk\"", 1) + "0\n");
    ASSERT_EQ(mixed.result, 0) << mixed.error.what;
    // The disabled line has three columns and is still accepted, so the column count applies to
    // group rows. Of the three groups kept, the one with count 0 takes a row but adds no enemy: 2
    // + 0 + 1 = 3 after expansion.
    EXPECT_EQ(mixed.stage->enemyListA.elementAmt, 3);
    EXPECT_EQ(mixed.report.unknownKindCount, 0);
    ASSERT_EQ(expandRoster(*mixed.stage), 0);
    EXPECT_EQ(mixed.stage->enemyListB.enemyAmt, 3);

    // Wave numbers 1, 1, 2, 4: the count is the highest, starts are set without gaps.
    RosterRun waves = readText(std::string(kHeader) + row(0, 1, "\"pell\"", 1) + row(60, 1, "\"pell\"", 1) +
                               row(600, 2, "\"pell\"", 0) + row(1200, 4, "\"pell\"", 1) + "0\n");
    ASSERT_EQ(waves.result, 0) << waves.error.what;
    // waveStarts is filled in order of appearance, not by wave number. Wave 4 is the third wave
    // met, so its start 1200 lands in slot 2 and slot 3 stays 0, although waveCount is 4. The
    // second wave 1 row leaves the start at 0, and wave 2 records 600 even with no enemies.
    EXPECT_EQ(waves.stage->waveCount, 4);
    EXPECT_EQ(waves.stage->waveStarts[0], 0);
    EXPECT_EQ(waves.stage->waveStarts[1], 600);
    EXPECT_EQ(waves.stage->waveStarts[2], 1200);
    EXPECT_EQ(waves.stage->waveStarts[3], 0);
}

TEST(RosterRead, UnknownKeysKeepTheRowWithKindZero) {
    RosterRun run = readText(std::string(kHeader) + row(0, 1, "pell", 1, 30, 1, 0, "\"wisk\"") +
                             row(10, 1, "\"wisk\"", 1, 30, 1, 0, "\"wisk 大\"") + "0\n");
    ASSERT_EQ(run.result, 0) << run.error.what;
    EXPECT_EQ(run.stage->enemyListA.elementAmt, 2);
    // Kind 0 is also what a proper "pell" key gives, so the row alone cannot show that the key was
    // unknown; the report's counts do.
    EXPECT_EQ(run.stage->enemyListA.row[0].kind, 0);
    EXPECT_EQ(run.stage->enemyListA.row[0].drawType, 2);
    EXPECT_EQ(run.stage->enemyListA.row[1].kind, 2);
    EXPECT_EQ(run.stage->enemyListA.row[1].drawType, 0);
    EXPECT_EQ(run.report.unknownKindCount, 1);
    EXPECT_EQ(run.report.unknownDrawCount, 1);
    // Unknown kinds and unknown draws share one list of noted keys, and unknownKeyIsDraw tells
    // them apart. The assertion stops the test before it reads entries that were not filled.
    ASSERT_EQ(run.report.keysNoted, 2);
    EXPECT_STREQ(run.report.unknownKeys[0], "pell");
    EXPECT_EQ(run.report.unknownKeyLines[0], 2);
    EXPECT_EQ(run.report.unknownKeyIsDraw[1], 1);
}

TEST(RosterRead, RostersBeyondTheRecordAreRejectedNamingTheLine) {
    struct Case { const char* name; std::string body; int line; const char* text; };
    std::string many;
    for (int w = 1; w <= 46; w++) many += row(w * 100, w, "\"pell\"", 1);
    // Many bodies have no end row, yet the error expected is the bad row's own, so a row is
    // refused before the missing end is noticed. Order is checked against the last enemy of the
    // group before, not its start: 3 enemies from frame 100 at interval 50 end at frame 200, so a
    // group at 150 is too early. Speed 0 is refused although the message gives the range as 0-32,
    // and reward 2147483648, one past the largest int, is refused rather than wrapped.
    const Case cases[] = {
        {"no end row", row(0, 1, "\"pell\"", 1), 2, "ends without an end row"},
        {"empty file", "", 1, "the roster is empty"},
        {"soul capacity 4", row(0, 1, "\"pell\"", 1, 30, 4), 2, "soul capacity 4 is outside 0-3"},
        {"soul capacity -1", row(0, 1, "\"pell\"", 1, 30, -1), 2, "soul capacity -1"},
        {"wave 129", row(0, 129, "\"pell\"", 1), 2, "wave number 129 is outside 1-128"},
        {"wave 0", row(0, 0, "\"pell\"", 1), 2, "wave number 0"},
        {"46 waves", many + "0\n", 47, "at most 45 waves"},
        {"group before the previous enemy", row(100, 1, "\"pell\"", 3, 50) + row(150, 1, "\"pell\"", 1) + "0\n", 3,
         "starts at frame 150, before the previous enemy (frame 200)"},
        {"negative interval", row(100, 1, "\"pell\"", 3, -5) + "0\n", 2, "(interval) -5"},
        {"negative count", row(100, 1, "\"pell\"", -2) + "0\n", 2, "enemy count -2"},
        {"short row", "1,0,x,1,\"pell\",\"pell\",1,50\n0\n", 2, "needs 17 columns, this one has 8"},
        {"not a number", "1,0,x,1,\"pell\",\"pell\",1,5o,5,1.0,12,1,7,30,0,1,2\n0\n", 2, "column 8 is not a number: \"5o\""},
        {"speed not a number", "1,0,x,1,\"pell\",\"pell\",1,50,5,fast,12,1,7,30,0,1,2\n0\n", 2, "column 10 (speed)"},
        {"speed 1e308", "1,0,x,1,\"pell\",\"pell\",1,50,5,1e308,12,1,7,30,0,1,2\n0\n", 2,
         "column 10 (speed) 1e+308 is outside 0-32"},
        {"speed infinite", "1,0,x,1,\"pell\",\"pell\",1,50,5,inf,12,1,7,30,0,1,2\n0\n", 2, "column 10 (speed)"},
        {"speed 0", "1,0,x,1,\"pell\",\"pell\",1,50,5,0,12,1,7,30,0,1,2\n0\n", 2, "column 10 (speed) 0 is outside"},
        {"speed negative", "1,0,x,1,\"pell\",\"pell\",1,50,5,-1.5,12,1,7,30,0,1,2\n0\n", 2, "(speed) -1.5"},
        {"hit points 0", "1,0,x,1,\"pell\",\"pell\",1,0,5,1,12,1,7,30,0,1,2\n0\n", 2,
         "column 8 (hit points) 0 is outside 1-2147483647"},
        {"hit points negative", "1,0,x,1,\"pell\",\"pell\",1,-50,5,1,12,1,7,30,0,1,2\n0\n", 2, "(hit points) -50"},
        {"shield negative", "1,0,x,1,\"pell\",\"pell\",1,50,-5,1,12,1,7,30,0,1,2\n0\n", 2, "column 9 (shield) -5"},
        {"size 65", "1,0,x,1,\"pell\",\"pell\",1,50,5,1,65,1,7,30,0,1,2\n0\n", 2, "column 11 (size) 65 is outside 0-64"},
        {"reward negative", "1,0,x,1,\"pell\",\"pell\",1,50,5,1,12,1,-7,30,0,1,2\n0\n", 2, "column 13 (reward) -7"},
        {"reward beyond int", "1,0,x,1,\"pell\",\"pell\",1,50,5,1,12,1,2147483648,30,0,1,2\n0\n", 2,
         "column 13 is not a number"},
        {"interval negative, one enemy", row(100, 1, "\"pell\"", 1, -5) + "0\n", 2, "column 14 (interval) -5"},
        {"spawn point 99", row(0, 1, "\"pell\"", 1, 30, 1, 99) + "0\n", 2, "column 15 (spawn point) 99 is outside 0-3"},
        {"goal point 4", "1,0,x,1,\"pell\",\"pell\",1,50,5,1,12,1,7,30,0,4,2\n0\n", 2, "column 16 (goal point) 4"},
        {"exit point -1", "1,0,x,1,\"pell\",\"pell\",1,50,5,1,12,1,7,30,0,1,-1\n0\n", 2, "column 17 (exit point) -1"},
    };
    for (const Case& c : cases) {
        // The empty file is the one case that must go without the header, so it is picked out by
        // name; renaming it in the table means renaming it here.
        std::string text = c.name == std::string("empty file") ? "" : std::string(kHeader) + c.body;
        RosterRun run = readText(text);
        EXPECT_EQ(run.result, -1) << c.name;
        EXPECT_EQ(run.error.line, c.line) << c.name << ": " << run.error.what;
        // Only a part of the message is compared, so its wording around that part may change
        // freely.
        EXPECT_NE(std::string(run.error.what).find(c.text), std::string::npos) << c.name << ": " << run.error.what;
    }
    // 45 waves are fine, and spawn frames equal to the previous one are not backwards.
    std::string fine;
    // Interval 0 puts both enemies of the second group on the same frame, which is also the frame
    // of the group before it.
    for (int w = 1; w <= 45; w++) fine += row(w * 100, w, "\"pell\"", 1, 0) + row(w * 100, w, "\"pell\"", 2, 0);
    RosterRun ok = readText(std::string(kHeader) + fine + "0\n");
    EXPECT_EQ(ok.result, 0) << ok.error.what;
}

TEST(RosterRead, MoreThan255RowsIsTheRecordOverflow) {
    std::string text = kHeader;
    for (int i = 0; i < 256; i++) text += row(i, 1, "\"pell\"", 0);
    RosterRun run = readText(text + "0\n");
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.report.tooManyRows, 1);
    EXPECT_EQ(run.report.tooManyRowsLine, 257);
    // The count includes the row that did not fit, so after a failed read elementAmt is one more
    // than the 255 rows a roster may have.
    EXPECT_EQ(run.stage->enemyListA.elementAmt, 256);
    RosterRun fits = readText(std::string(kHeader) + [] {
        std::string rows;
        for (int i = 0; i < 255; i++) rows += row(i, 1, "\"pell\"", 0);
        return rows;
    }() + "0\n");
    EXPECT_EQ(fits.result, 0) << fits.error.what;
}

TEST(RosterExpand, EnemiesFollowTheirGroupsWithPositionsResolved) {
    RosterRun run = readText(std::string(kHeader) + row(10, 1, "\"pell\"", 3, 20, 1, 1) +
                             row(100, 2, "\"wisk大\"", 2, 5, 3, 3) + "0\n");
    ASSERT_EQ(run.result, 0) << run.error.what;
    StageData& g = *run.stage;
    // Points are set after reading and before expansion, because rows hold point numbers and
    // expandRoster looks up the cells. Goal 1 and exit 2 are the ones row() writes.
    g.spawnPoints[1] = {2, 1, 3};
    g.goalPoints[1] = {5, 0, 6};
    g.exitPoints[2] = {7, 0, 0};
    ASSERT_EQ(expandRoster(g), 0);
    ASSERT_EQ(run.stage->enemyListB.enemyAmt, 5);
    const int frames[] = {10, 30, 50, 100, 105};
    for (int i = 0; i < 5; i++) EXPECT_EQ(run.stage->enemyListB.entry[i].spawnFrame, frames[i]) << i;
    const SpawnEntry& first = run.stage->enemyListB.entry[0];
    EXPECT_EQ(first.kind, 0);
    EXPECT_EQ(first.hitPoints, 50);
    EXPECT_EQ(first.reward, 7);
    EXPECT_DOUBLE_EQ(first.speed, 1.25);
    // X and Y are the middle of a 32-unit cell, so cell 2 gives 2 * 32 + 16 = 80. Z is the plain
    // multiple with no half cell added, and it comes from the middle number of the point.
    EXPECT_DOUBLE_EQ(first.spawnX, 2 * 32 + 16);
    EXPECT_DOUBLE_EQ(first.spawnZ, 32);
    EXPECT_DOUBLE_EQ(first.spawnY, 3 * 32 + 16);
    EXPECT_DOUBLE_EQ(first.goalX, 5 * 32 + 16);
    EXPECT_DOUBLE_EQ(first.exitX, 7 * 32 + 16);
    EXPECT_DOUBLE_EQ(first.exitY, 16);
    // A spawn point the map does not mark is the first cell's (numbers beyond 0-3 are refused on reading).
    const SpawnEntry& last = run.stage->enemyListB.entry[4];
    // Entry 4 is the second enemy of the "wisk大" group, whose spawn point 3 was left at zero
    // above; cell 0 gives 16, 0, 16.
    EXPECT_EQ(last.kind, 3);
    EXPECT_EQ(last.soulCapacity, 3);
    EXPECT_DOUBLE_EQ(last.spawnX, 16);
    EXPECT_DOUBLE_EQ(last.spawnZ, 0);
    EXPECT_DOUBLE_EQ(last.spawnY, 16);
}

TEST(RosterExpand, MoreThan2303EnemiesOverflowsTheList) {
    RosterRun run = readText(std::string(kHeader) + row(0, 1, "\"pell\"", 2303, 1) + "0\n");
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(expandRoster(*run.stage), 0);
    EXPECT_EQ(run.stage->enemyListB.enemyAmt, 2303);
    // The first group ends at frame 1999, well before 5000, so reading succeeds and only the
    // expansion fails. 2000 + 304 = 2304 is one enemy too many, and enemyAmt keeps that count.
    RosterRun over = readText(std::string(kHeader) + row(0, 1, "\"pell\"", 2000, 1) + row(5000, 2, "\"pell\"", 304, 1) + "0\n");
    ASSERT_EQ(over.result, 0);
    EXPECT_EQ(expandRoster(*over.stage), -1);
    EXPECT_EQ(over.stage->enemyListB.enemyAmt, 2304);
}

// ---- The game's reader -------------------------------------------------------------------------

TEST(RosterFileDeathTest, FailuresEndTheProgramWithTheirCodes) {
    kitUseHeadless(1); // message boxes answer at once
    std::string missing = (testScratchFolder() / "no_such_enemy.csv").string();
    EXPECT_EXIT(readRoster(missing.c_str()), ::testing::ExitedWithCode(1), "no_such_enemy.csv");
    std::string bad = writeScratchFile("bad_enemy.csv", std::string(kHeader) + row(0, 1, "\"pell\"", 1, 30, 5) + "0\n");
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run. A
    // roster with a bad value exits with 1 as a missing file does, while too many rows, below, has
    // its own code 255.
    EXPECT_EXIT(readRoster(bad.c_str()), ::testing::ExitedWithCode(1), "bad_enemy.csv:2: soul capacity 5");
    std::string many = kHeader;
    for (int i = 0; i < 256; i++) many += row(i, 1, "\"pell\"", 0);
    std::string full = writeScratchFile("full_enemy.csv", many + "0\n");
    EXPECT_EXIT(readRoster(full.c_str()), ::testing::ExitedWithCode(255), "");
}

TEST(RosterFile, UnknownKeysAreShownAndTheRosterIsRead) {
    kitUseHeadless(1);
    std::string path = writeScratchFile("odd_enemy.csv", std::string(kHeader) + row(0, 1, "\"nobody\"", 2) + "0\n");
    // readRoster(path) and expandRoster() without arguments work on the globals, so both are
    // cleared first, and g_game again at the end so that later tests do not inherit it.
    g_game = Game{};
    std::memset(&g_stage, 0, sizeof g_stage);
    readRoster(path.c_str());
    EXPECT_EQ(g_stage.enemyListA.elementAmt, 1);
    EXPECT_EQ(g_stage.enemyListA.row[0].kind, 0);
    expandRoster();
    EXPECT_EQ(g_stage.enemyListB.enemyAmt, 2);
    g_game = Game{};
}
