// The save record and its file in the user's folder.
#include "shell/shell.h"
#include "state/save_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Raw stream iterators keep whitespace bytes that formatted reading would skip. A file that cannot
// be opened gives an empty vector rather than an error, so callers check the size before they
// index into the result.
std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Puts a file in place directly, without going through the save code, so tests can plant any
// content. Existing content is truncated. The stream is a temporary that closes at the end of its
// statement, so the bytes can be read back as soon as this returns.
void writeBytes(const fs::path& path, const void* data, size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write((const char*)data, (std::streamsize)size);
}

// The names in a folder, sorted: a write leaves no temporary file behind.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, and the tests compare the result with exact lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Reads four bytes as a little-endian number, whatever the host's own order: 04 03 02 01 gives
// 0x01020304. The top byte is widened to unsigned first, since shifting a byte of 0x80 or more by
// 24 would not fit a signed int. The caller must make sure that at + 3 is inside the vector.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// Gives each test an empty user folder and a zeroed global record. The record is shared by the
// whole process, so without the reset one test's scores would show up in the next.
class Save : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test processes that run side by side out of each
        // other's folders.
        root = fs::temp_directory_path() / ("lw_save_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process id can come round again, so a folder left by a run that never reached TearDown
        // is cleared first.
        fs::remove_all(root);
        fs::create_directories(root);
        setUserDir(root.string());
        memset(&g_saveData, 0, sizeof g_saveData);
    }
    void TearDown() override { fs::remove_all(root); }
    // Always the path under root. Tests that point setUserDir somewhere else have to spell out
    // their own path.
    fs::path savePath() const { return root / "save" / "gsd.dat"; }
    fs::path root;
};

// With no file, reading fills in only the four progress and setting fields. The score table is
// left alone, so a score already in memory survives.
TEST_F(Save, NoFileMeansOneStageFullVolumesAndDarkness) {
    g_saveData.stageRecords[3].modes[0].bestScores[0] = 1234; // what is in memory stays
    readSaveFile();
    EXPECT_EQ(g_saveData.unlockedStages, 1);
    EXPECT_EQ(g_saveData.bgmVolume, 255);
    EXPECT_EQ(g_saveData.seVolume, 255);
    EXPECT_EQ(g_saveData.darknessOption, 1);
    EXPECT_EQ(g_saveData.stageRecords[3].modes[0].bestScores[0], 1234);
}

TEST_F(Save, TheFileIsTheRecordByteForByte) {
    // Four different byte values, so a swapped byte order would show in the file.
    g_saveData.stageRecords[4].modes[1].bestScores[2] = 0x01020304;
    g_saveData.stageRecords[4].modes[1].cleared = 1;
    g_saveData.stageRecords[21].modes[0].bestScores[0] = 987654;
    g_saveData.unlockedStages = 17;
    g_saveData.bgmVolume = 128;
    g_saveData.seVolume = 3;
    g_saveData.darknessOption = 0;
    ASSERT_EQ(writeSaveFile(), 0);
    std::vector<uint8_t> bytes = readBytes(savePath());
    ASSERT_EQ(bytes.size(), 155792u);
    EXPECT_EQ(memcmp(bytes.data(), &g_saveData, bytes.size()), 0);
    // The offsets pin the layout on disk: 2432 bytes for a stage, 144 for a mode, 4 for a score.
    // Stage 4, mode 1, third score is 9728 + 144 + 8 = 9880. The cleared mark follows the three
    // scores at 12, and the fields after the stage table start at 64 * 2432 = 155648.
    EXPECT_EQ(le32(bytes, 4 * 2432 + 144 + 8), 0x01020304u);
    EXPECT_EQ(bytes[4 * 2432 + 144 + 12], 1);
    EXPECT_EQ(le32(bytes, 21 * 2432), 987654u);
    EXPECT_EQ(le32(bytes, 155648), 17u);
    EXPECT_EQ(le32(bytes, 155652), 128u);
    EXPECT_EQ(le32(bytes, 155656), 3u);
    EXPECT_EQ(bytes[155660], 0);
    // The copy is taken before memory is zeroed, so the comparison after the read can succeed only
    // if the values came back from the file.
    SaveData written = g_saveData;
    memset(&g_saveData, 0, sizeof g_saveData);
    readSaveFile();
    EXPECT_EQ(memcmp(&written, &g_saveData, sizeof written), 0);
    EXPECT_EQ(namesIn(savePath().parent_path()), std::vector<std::string>{"gsd.dat"});
}

TEST_F(Save, BestScoresKeepTheThreeHighestInOrder) {
    // place is the index the new total lands on, 0 to 2, or -1 when it is not kept. A total must
    // beat a score to go ahead of it. With 500, 300, 300, a new 500 goes behind the old one at
    // index 1 and the last 300 drops out. A total of 0 ties with an empty slot and is not kept.
    struct Case {
        int before[3];
        int total;
        int after[3];
        int place;
    };
    const Case cases[] = {
        {{500, 300, 300}, 300, {500, 300, 300}, -1}, // equal to a kept score: after it, here fourth
        {{500, 300, 300}, 400, {500, 400, 300}, 1},
        {{500, 300, 300}, 500, {500, 500, 300}, 1},
        {{500, 300, 300}, 600, {600, 500, 300}, 0},
        {{500, 300, 300}, 301, {500, 301, 300}, 1},
        {{0, 0, 0}, 10, {10, 0, 0}, 0},
        {{500, 300, 0}, 0, {500, 300, 0}, -1},
        {{500, 300, 0}, 1, {500, 300, 1}, 2},
        {{0, 0, 0}, -5, {0, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        // Stages 0 and 21 are the two ends of the 22 that can be opened.
        for (int stage : {0, 21})
            for (int mode : {0, 1}) {
                int32_t* scores = g_saveData.stageRecords[stage].modes[mode].bestScores;
                // The scores are set again for each stage and mode because the insert below
                // changes them in place.
                std::copy(c.before, c.before + 3, scores);
                EXPECT_EQ(insertBestScore(stage, mode, c.total), c.place) << c.total;
                EXPECT_EQ(std::vector<int>(scores, scores + 3), std::vector<int>(c.after, c.after + 3))
                    << c.before[0] << "," << c.before[1] << "," << c.before[2] << " + " << c.total;
            }
    }
    // Only the stage and mode given change.
    memset(&g_saveData, 0, sizeof g_saveData);
    insertBestScore(5, 1, 77);
    // Comparing the whole record catches a stray write to any other stage, mode or setting.
    SaveData expected{};
    expected.stageRecords[5].modes[1].bestScores[0] = 77;
    EXPECT_EQ(memcmp(&expected, &g_saveData, sizeof expected), 0);
    // The table holds 64 stages and two modes, so stage 64 and mode 2 are the first indexes past
    // the end. Both are refused with -1.
    EXPECT_EQ(insertBestScore(64, 0, 5), -1);
    EXPECT_EQ(insertBestScore(0, 2, 5), -1);
}

TEST_F(Save, ClearingAStageOpensTheNextAndWritesAtOnce) {
    // unlocked and expected are counts, while stage is an index from 0. Clearing stage 4 opens
    // stage 5, which makes 6 open stages, so the count becomes stage + 2. It is never lowered:
    // clearing stage 0 with 6 open leaves 6. Stage 21 has no next stage, so clearing it leaves
    // even a count of 5 as it is.
    struct Case {
        int unlocked, stage, expected;
    };
    const Case cases[] = {{3, 4, 6}, {6, 0, 6}, {1, 0, 2}, {21, 20, 22}, {22, 21, 22}, {5, 21, 5}};
    for (const Case& c : cases) {
        g_saveData.unlockedStages = c.unlocked;
        for (int mode : {0, 1}) {
            fs::remove(savePath()); // each case on a folder of its own: saves only ever add progress
            // Set again for each mode, because the clear in mode 0 has already raised the count.
            g_saveData.unlockedStages = c.unlocked;
            g_saveData.stageRecords[c.stage].modes[mode].cleared = 0;
            saveStageCleared(c.stage, mode);
            EXPECT_EQ(g_saveData.unlockedStages, c.expected) << "stage " << c.stage;
            EXPECT_EQ(g_saveData.stageRecords[c.stage].modes[mode].cleared, 1);
            // Nothing here calls writeSaveFile, so a full file at this point shows that
            // saveStageCleared wrote it itself.
            std::vector<uint8_t> bytes = readBytes(savePath());
            ASSERT_EQ(bytes.size(), 155792u);
            EXPECT_EQ(le32(bytes, 155648), (uint32_t)c.expected);
            EXPECT_EQ(bytes[c.stage * 2432 + mode * 144 + 12], 1);
        }
    }
}

// A file the game cannot have written is kept aside whole under a name of its own, said, and the game
// goes on with the defaults of a missing file; a sound file at the edges of every range is read as it is.
TEST_F(Save, ADamagedFileIsKeptAsideAndTheDefaultsAreUsed) {
    // damage is null where the wrong size alone makes the file bad. The other rows have the exact
    // size and put a single kind of value out of range, or, in the last two, stay on the limits.
    struct Case {
        const char* what;
        size_t size;
        void (*damage)(SaveData&);
        const char* said; // in the message; "" for a sound file
    };
    const Case cases[] = {
        {"empty", 0, nullptr, "is 0 bytes, not 155792"},
        {"short", 100, nullptr, "is 100 bytes, not 155792"},
        {"one short", 155791, nullptr, "is 155791 bytes"},
        {"one long", 155793, nullptr, "is 155793 bytes"},
        {"no open stage", 155792, [](SaveData& s) { s.unlockedStages = 0; }, "opens 0 stages (1-22)"},
        {"too many open", 155792, [](SaveData& s) { s.unlockedStages = 23; }, "opens 23 stages"},
        {"music too loud", 155792, [](SaveData& s) { s.bgmVolume = 256; }, "holds the volumes 256 and 64 (0-255)"},
        {"effects below 0", 155792, [](SaveData& s) { s.seVolume = -1; }, "holds the volumes 128 and -1"},
        {"darkness 7", 155792, [](SaveData& s) { s.darknessOption = 7; }, "holds the darkness option 7 (0 or 1)"},
        {"cleared 9", 155792, [](SaveData& s) { s.stageRecords[40].modes[1].cleared = 9; },
         "holds the cleared mark 9 for stage 40"},
        {"the edges", 155792, [](SaveData& s) { s.unlockedStages = 22, s.bgmVolume = 0, s.seVolume = 255; }, ""},
        {"one stage", 155792, [](SaveData& s) { s.unlockedStages = 1, s.darknessOption = 0; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(savePath().parent_path());
        SaveData file{};
        file.stageRecords[0].modes[0].bestScores[0] = 4242;
        file.stageRecords[0].modes[0].cleared = 1;
        file.unlockedStages = 5;
        file.bgmVolume = 128;
        file.seVolume = 64;
        file.darknessOption = 1;
        if (c.damage) c.damage(file);
        // The filler shows only in the file that is one byte too long, where it supplies the byte
        // after the record. Shorter files hold the start of a valid record, so their size is the
        // only thing wrong with them.
        std::vector<uint8_t> bytes(c.size, 0x5a);
        if (c.size > 0) std::memcpy(bytes.data(), &file, std::min(c.size, sizeof file)); // no buffer when empty
        writeBytes(savePath(), bytes.data(), bytes.size());

        memset(&g_saveData, 0, sizeof g_saveData);
        g_saveData.stageRecords[9].modes[0].bestScores[0] = 99; // what memory holds stays, as with no file
        // The counters run on from one case to the next, so each case compares against the values
        // just before its read.
        int told = saveProblemsTold(), failed = saveFailures();
        ::testing::internal::CaptureStderr();
        readSaveFile();
        std::string err = ::testing::internal::GetCapturedStderr();
        // Added to the whole file name, giving gsd.dat.damaged in the same folder.
        fs::path aside = savePath().string() + ".damaged";
        if (!*c.said) {
            EXPECT_EQ(err, "");
            EXPECT_EQ(memcmp(&g_saveData, &file, sizeof file), 0);
            EXPECT_FALSE(fs::exists(aside));
            EXPECT_EQ(saveProblemsTold(), told);
            continue;
        }
        EXPECT_NE(err.find(savePath().string() + " " + c.said), std::string::npos) << err;
        EXPECT_NE(err.find("kept as " + aside.string()), std::string::npos) << err;
        // The kept copy must match to the last byte, including the files that are too short or too
        // long.
        EXPECT_EQ(readBytes(aside), bytes) << "kept aside whole";
        EXPECT_FALSE(fs::exists(savePath()));
        EXPECT_EQ(g_saveData.unlockedStages, 1);
        EXPECT_EQ(g_saveData.bgmVolume, 255);
        EXPECT_EQ(g_saveData.seVolume, 255);
        EXPECT_EQ(g_saveData.darknessOption, 1);
        EXPECT_EQ(g_saveData.stageRecords[9].modes[0].bestScores[0], 99);
        EXPECT_EQ(g_saveData.stageRecords[0].modes[0].bestScores[0], 0) << "nothing of the damaged file is used";
        EXPECT_EQ(saveProblemsTold(), told + 1) << "told in the game";
        EXPECT_STREQ(lastSaveProblem(), "セーブデータが壊れていたため、別の名前で残して新しく始めます");
        EXPECT_EQ(saveFailures(), failed) << "reading is no failed save";
    }

    // A second damaged file does not replace the first one kept.
    ::testing::internal::CaptureStderr();
    // The last case in the loop was a sound file in a fresh folder, so no .damaged name is taken
    // yet. "first" therefore gets the plain name and "x" gets .damaged.2. A damaged case added at
    // the end of the table would shift these names.
    writeBytes(savePath(), "first", 5);
    readSaveFile();
    writeBytes(savePath(), "x", 1);
    readSaveFile();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(readBytes(savePath().string() + ".damaged.2"), std::vector<uint8_t>{'x'}) << err;
    EXPECT_EQ(fs::file_size(savePath().string() + ".damaged"), 5u);
    // The next clear writes a new save beside them.
    saveStageCleared(0, 0);
    EXPECT_EQ(fs::file_size(savePath()), 155792u);
}

// Whatever bytes are on disk, the fields in memory must end up within their limits, either from a
// valid file or from the defaults.
TEST_F(Save, RandomFilesAlwaysReadIntoRange) {
    // A fixed seed gives the same 150 files on every run, so a failure can be repeated.
    std::mt19937 rng(20240611);
    std::vector<uint8_t> bytes;
    for (int run = 0; run < 150; ++run) {
        // About one run in three gets the full record size plus 0 to 63 bytes, which makes the
        // exact size, and with it the checks on the values, far more likely than an even spread
        // would. The rest fall anywhere from empty to full size.
        size_t size = rng() % 3 == 0 ? sizeof(SaveData) + rng() % 64 : rng() % (sizeof(SaveData) + 1);
        bytes.resize(size);
        for (uint8_t& b : bytes) b = (uint8_t)rng();
        writeBytes(savePath(), bytes.data(), bytes.size());
        ::testing::internal::CaptureStderr(); // each one is set aside and said
        readSaveFile();
        ::testing::internal::GetCapturedStderr();
        ASSERT_GE(g_saveData.unlockedStages, 1);
        ASSERT_LE(g_saveData.unlockedStages, 22);
        ASSERT_GE(g_saveData.bgmVolume, 0);
        ASSERT_LE(g_saveData.bgmVolume, 255);
        ASSERT_GE(g_saveData.seVolume, 0);
        ASSERT_LE(g_saveData.seVolume, 255);
        ASSERT_LE(g_saveData.darknessOption, 1);
    }
}

TEST_F(Save, MissingFoldersAreCreatedSoProgressSurvives) {
    // SetUp makes only root, so both of these folders and the save folder below them are missing
    // when the write starts.
    fs::path user = root / "deep" / "lanternward";
    setUserDir(user.string());
    g_saveData.unlockedStages = 9;
    g_saveData.bgmVolume = 200;
    g_saveData.seVolume = 100;
    ASSERT_EQ(writeSaveFile(), 0);
    EXPECT_EQ(fs::file_size(user / "save" / "gsd.dat"), 155792u);
    // Zeroed so that the 9 and the 200 below can come only from the file.
    memset(&g_saveData, 0, sizeof g_saveData);
    readSaveFile(); // the next title set-up finds the progress
    EXPECT_EQ(g_saveData.unlockedStages, 9);
    EXPECT_EQ(g_saveData.bgmVolume, 200);
}

TEST_F(Save, AFailedWriteIsReportedAndKeepsTheOldSave) {
    // A baseline, because the count covers the whole process. The two failed writes below must
    // raise it by exactly two.
    int failedBefore = saveFailures();
    // The save's name is taken by a folder with something in it: nothing can replace it.
    fs::create_directories(savePath() / "kept");
    g_saveData.unlockedStages = 8;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(writeSaveFile(), -1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("gsd.dat"), std::string::npos) << err;
    EXPECT_TRUE(fs::exists(savePath() / "kept"));
    EXPECT_EQ(namesIn(savePath().parent_path()), std::vector<std::string>{"gsd.dat"}); // no temporary left
    EXPECT_EQ(g_saveData.unlockedStages, 8); // memory keeps the progress for this run
    EXPECT_STREQ(lastSaveProblem(), "セーブできませんでした。この進行状況はゲームを終えると失われます")
        << "told in the game";

    // A file where the save folder should be.
    fs::path user = root / "blocked";
    fs::create_directories(user);
    writeBytes(user / "save", "x", 1);
    // From here the save folder's own name belongs to a regular file, so the write fails at an
    // earlier point than above: there is no folder to write into.
    setUserDir(user.string());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(writeSaveFile(), -1);
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("save"), std::string::npos) << err;
    EXPECT_EQ(saveFailures(), failedBefore + 2) << "each failed save counts for the exit code";
}

TEST_F(Save, AnUnreadableSaveIsNeverWrittenOver) {
    // A save that exists but cannot be opened (here a link that loops) must survive the run.
    fs::create_directories(savePath().parent_path());
    // The link points to its own name, so opening it fails with an error other than "not found".
    // That is the difference under test: a missing save may be created, one that cannot be opened
    // must be left alone.
    fs::create_symlink("gsd.dat", savePath());
    ::testing::internal::CaptureStderr();
    readSaveFile();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("gsd.dat"), std::string::npos) << err;
    EXPECT_EQ(g_saveData.unlockedStages, 1); // the run goes on from a fresh record

    g_saveData.unlockedStages = 5;
    ::testing::internal::CaptureStderr();
    // The earlier failed read makes this write refuse. Memory holds only defaults plus this run's
    // progress, and writing that out would replace a save nobody has been able to read.
    EXPECT_EQ(writeSaveFile(), -1);
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("unreadable"), std::string::npos) << err;
    // is_symlink looks at the link itself without following it, so it works on a loop too.
    EXPECT_TRUE(fs::is_symlink(savePath()));

    // Once the save reads again, writing works again.
    fs::remove(savePath());
    // The read has to come between removing the link and writing: it finds no file, which counts
    // as a normal start and lets saves through again.
    readSaveFile();
    g_saveData.unlockedStages = 5;
    EXPECT_EQ(writeSaveFile(), 0);
    EXPECT_TRUE(fs::is_regular_file(savePath()));
}

// What a second copy of the game on the same folder saved between this copy's reading and its save
// stays: each save adds its change to the file as it is then.
TEST_F(Save, ASaveKeepsWhatAnotherCopySavedMeanwhile) {
    // The steps are plain function pointers, so the lambdas capture nothing. ours reaches the
    // record through the global, while other and check work on the copy they are given.
    struct Case {
        const char* what;
        void (*other)(SaveData&); // the other copy's save, on the file
        void (*ours)();           // this copy's change, then its save
        void (*check)(const SaveData&);
    };
    const Case cases[] = {
        {"they cleared stage 1, we changed the volume",
         [](SaveData& s) { s.stageRecords[1].modes[0].cleared = 1, s.unlockedStages = 3; },
         [] { g_saveData.bgmVolume = 40, writeSaveFile(); },
         [](const SaveData& s) {
             EXPECT_EQ(s.stageRecords[1].modes[0].cleared, 1);
             // This copy still had 2 open stages in memory from its own read. The higher count in
             // the file wins.
             EXPECT_EQ(s.unlockedStages, 3);
             EXPECT_EQ(s.bgmVolume, 40);
         }},
        {"they changed the volume, we cleared stage 1",
         [](SaveData& s) { s.bgmVolume = 40, s.darknessOption = 0; },
         [] { insertBestScore(1, 0, 700), saveStageCleared(1, 0); },
         [](const SaveData& s) {
             EXPECT_EQ(s.stageRecords[1].modes[0].cleared, 1);
             EXPECT_EQ(s.unlockedStages, 3);
             // Memory held 255 from the first read, but this copy did not change it, so the other
             // copy's 40 stays.
             EXPECT_EQ(s.bgmVolume, 40);
             EXPECT_EQ(s.darknessOption, 0);
             EXPECT_EQ(s.stageRecords[1].modes[0].bestScores[0], 700);
         }},
        {"both cleared the same stage: the best scores merge",
         [](SaveData& s) {
             s.stageRecords[0].modes[1].bestScores[0] = 900, s.stageRecords[0].modes[1].bestScores[1] = 500;
             s.stageRecords[0].modes[1].cleared = 1;
         },
         [] { insertBestScore(0, 1, 800), saveStageCleared(0, 1); },
         [](const SaveData& s) {
             const int32_t* b = s.stageRecords[0].modes[1].bestScores;
             // The file held 900 and 500, and this copy had 800 and 500. The 500 was there before
             // either copy started and is counted once, which gives 900, 800, 500.
             EXPECT_EQ(b[0], 900);
             EXPECT_EQ(b[1], 800);
             EXPECT_EQ(b[2], 500);
             // In this copy's memory 800 went in at place 0, ahead of 500. After the merge with
             // the other copy's 900 it stands at 1.
             EXPECT_EQ(savedClearPlace(0, 1, 800), 1) << "the replay is kept at the rank the file gives";
         }},
        {"they opened more stages than we did",
         [](SaveData& s) { s.unlockedStages = 9; },
         [] { saveStageCleared(2, 0); },
         [](const SaveData& s) { EXPECT_EQ(s.unlockedStages, 9); }},
        {"they set the settings, we set ours later: ours stand",
         [](SaveData& s) { s.bgmVolume = 1, s.seVolume = 2, s.darknessOption = 0; },
         [] { g_saveData.bgmVolume = 100, g_saveData.seVolume = 100, writeSaveFile(); },
         [](const SaveData& s) {
             EXPECT_EQ(s.bgmVolume, 100);
             EXPECT_EQ(s.seVolume, 100);
             // This copy changed only the volumes, yet its darkness option wins too: the settings
             // are taken as a group. In the second case, where this copy changed none of them, the
             // other copy's settings stayed.
             EXPECT_EQ(s.darknessOption, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(savePath().parent_path());
        SaveData start{};
        start.unlockedStages = 2;
        start.bgmVolume = start.seVolume = 255;
        start.darknessOption = 1;
        start.stageRecords[0].modes[1].bestScores[0] = 500;
        writeBytes(savePath(), &start, sizeof start);
        readSaveFile(); // this copy's title

        // The order matters: this copy reads first, the other copy's save lands on disk next, and
        // only then does this copy save. Reading after the other save would leave nothing to
        // merge.
        SaveData other = start;
        c.other(other);
        writeBytes(savePath(), &other, sizeof other);

        c.ours();
        std::vector<uint8_t> bytes = readBytes(savePath());
        ASSERT_EQ(bytes.size(), sizeof(SaveData));
        SaveData file;
        memcpy(&file, bytes.data(), sizeof file);
        c.check(file);
        EXPECT_EQ(memcmp(&file, &g_saveData, sizeof file), 0) << "memory holds what was written";
    }
}

// Two copies of the game on one user folder clearing stages and keeping scores as fast as they can
// while a third reads: every read finds a whole, sound record, and the end holds both copies' work.
TEST_F(Save, TwoProcessesSavingAtOnceKeepEachOthersProgress) {
    constexpr int kClears = 60;
    // Forks a child that saves kClears times and returns its process id to the parent. A failed
    // fork returns -1 by the same path and is caught by the ASSERT_GT checks.
    auto writer = [&](int stage, int firstScore) {
        pid_t pid = fork();
        if (pid != 0) return pid;
        int failures = 0;
        // Each child reads for itself, so it starts from what the file holds at that moment.
        readSaveFile();
        for (int i = 0; i < kClears; ++i) {
            // Steps of 2 from 1000 and 1001 keep the two writers on stage 4 apart, one on even and
            // one on odd totals, so each score in the final table can be traced to its writer.
            insertBestScore(stage, 0, firstScore + 2 * i);
            saveStageCleared(stage, 0);
            if (saveFailures() != 0) failures++;
        }
        // Leaves at once without returning into the test framework. A child that carried on would
        // run TearDown and delete the folder the others are using.
        _exit(failures == 0 ? 0 : 1);
    };
    fs::create_directories(savePath().parent_path());
    g_saveData.unlockedStages = 1;
    g_saveData.bgmVolume = g_saveData.seVolume = 255;
    // The file must exist before the first read in the loop below, since a missing file reads as
    // empty and would count as broken.
    ASSERT_EQ(writeSaveFile(), 0);
    pid_t a = writer(4, 1000), b = writer(4, 1001);
    pid_t c = writer(10, 5000);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_GT(c, 0);

    // A read that caught a half-written file would have the wrong size or values out of range. No
    // writer touches the music volume, so it must still be 255.
    auto sound = [](const std::vector<uint8_t>& bytes) {
        if (bytes.size() != sizeof(SaveData)) return false;
        SaveData s;
        memcpy(&s, bytes.data(), sizeof s);
        return s.unlockedStages >= 1 && s.unlockedStages <= 22 && s.bgmVolume == 255;
    };
    int reads = 0, broken = 0, running = 3;
    pid_t pids[3] = {a, b, c};
    int status[3] = {};
    bool done[3] = {};
    while (running > 0) {
        if (!sound(readBytes(savePath()))) broken++;
        reads++;
        for (int k = 0; k < 3; ++k)
            if (!done[k] && waitpid(pids[k], &status[k], WNOHANG) == pids[k]) {
                done[k] = true;
                running--;
            }
    }
    for (int s : status) EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0) << "a writer failed to save: " << s;
    EXPECT_EQ(broken, 0) << "of " << reads << " reads";
    std::vector<uint8_t> bytes = readBytes(savePath());
    ASSERT_EQ(bytes.size(), sizeof(SaveData));
    SaveData last;
    memcpy(&last, bytes.data(), sizeof last);
    EXPECT_EQ(last.stageRecords[4].modes[0].cleared, 1);
    EXPECT_EQ(last.stageRecords[10].modes[0].cleared, 1);
    // Clearing stage 10 opens 12 and clearing stage 4 only 6. The higher count must stand
    // whichever writer saved last.
    EXPECT_EQ(last.unlockedStages, 12);
    // The three best of both copies' scores on stage 4, and the third copy's on stage 10.
    const int32_t* four = last.stageRecords[4].modes[0].bestScores;
    // With 60 clears the odd writer ends at 1119 and the even one at 1118, and the odd writer's
    // last but one is 1117. Losing either copy's scores would change this list.
    EXPECT_EQ(four[0], 1001 + 2 * (kClears - 1));
    EXPECT_EQ(four[1], 1000 + 2 * (kClears - 1));
    EXPECT_EQ(four[2], 1001 + 2 * (kClears - 2));
    EXPECT_EQ(last.stageRecords[10].modes[0].bestScores[0], 5000 + 2 * (kClears - 1));
    EXPECT_EQ(namesIn(savePath().parent_path()), std::vector<std::string>{"gsd.dat"}); // no temporary left
}

// A copy killed while writing leaves its temporary file; the next save in the folder removes it, and
// nothing else.
TEST_F(Save, TemporaryFilesLeftByAKilledWriteGoAtTheNextSave) {
    fs::create_directories(savePath().parent_path());
    // As long as a real save, so its size alone does not mark it as a leftover.
    std::vector<uint8_t> big(155792, 7);
    writeBytes(savePath().string() + ".aB3xYz", big.data(), big.size());
    // This name also begins with gsd.dat and a dot, so the clean-up has to tell a temporary ending
    // from a kept damaged file.
    writeBytes(savePath().string() + ".damaged", "d", 1);
    writeBytes(savePath().parent_path() / "stage00-normal-1.replay", "r", 1);
    g_saveData.unlockedStages = 1;
    ASSERT_EQ(writeSaveFile(), 0);
    EXPECT_EQ(namesIn(savePath().parent_path()),
              (std::vector<std::string>{"gsd.dat", "gsd.dat.damaged", "stage00-normal-1.replay"}));
}

} // namespace
