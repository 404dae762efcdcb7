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

// A path that can't be opened gives an empty vector, not an error, so a missing save shows up in
// the callers as a wrong size.
std::vector<uint8_t> readBytes(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The unnamed stream is destroyed at the end of its statement,
// which flushes and closes the file, so the bytes are there for a readSaveFile() on the next line.
void writeBytes(const fs::path& path, const void* data, size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write((const char*)data, (std::streamsize)size);
}

// The names in a folder, sorted: a write leaves no temporary file behind.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to let the tests compare
    // the whole list.
    std::sort(names.begin(), names.end());
    return names;
}

// Reads four bytes, lowest first: 04 03 02 01 gives 0x01020304. The top byte is widened to
// unsigned before its shift, because a value of 0x80 or more would not fit a signed int. Nothing
// checks that at + 3 is inside the vector, so callers assert the size first.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// Gives each test its own user folder and a zeroed g_saveData. Both the record and the user folder
// setting are global to the process, so a test that skipped this set-up would see what the one
// before it left.
class Save : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number and the test name together keep tests that run in parallel out of
        // each other's folders.
        root = fs::temp_directory_path() / ("lw_save_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A process number can come round again, so leftovers from an interrupted run are cleared
        // before the folder is made.
        fs::remove_all(root);
        fs::create_directories(root);
        setUserDir(root.string());
        memset(&g_saveData, 0, sizeof g_saveData);
    }
    void TearDown() override { fs::remove_all(root); }
    // Always built from root. A test that calls setUserDir() with another folder has to build its
    // own path to the save.
    fs::path savePath() const { return root / "save" / "gsd.dat"; }
    fs::path root;
};

// A missing file sets just the four settings to their starting values. The scores are left alone,
// so readSaveFile() is not a way to reset the whole record.
TEST_F(Save, NoFileMeansOneStageFullVolumesAndDarkness) {
    g_saveData.stageRecords[3].modes[0].bestScores[0] = 1234; // what is in memory stays
    readSaveFile();
    EXPECT_EQ(g_saveData.unlockedStages, 1);
    EXPECT_EQ(g_saveData.bgmVolume, 255);
    EXPECT_EQ(g_saveData.seVolume, 255);
    EXPECT_EQ(g_saveData.darknessOption, 1);
    EXPECT_EQ(g_saveData.stageRecords[3].modes[0].bestScores[0], 1234);
}

// Fixes the layout on disk by offset. A stage takes 2432 bytes and a mode within it 144, with
// three 4-byte scores and then the cleared byte at 12. Stage 4, mode 1, third score is therefore
// at 4 * 2432 + 144 + 8 = 9880. The settings begin at 155648, which is 64 * 2432. Moving a field
// would make existing saves read wrongly.
TEST_F(Save, TheFileIsTheRecordByteForByte) {
    g_saveData.stageRecords[4].modes[1].bestScores[2] = 0x01020304;
    g_saveData.stageRecords[4].modes[1].cleared = 1;
    g_saveData.stageRecords[21].modes[0].bestScores[0] = 987654;
    g_saveData.unlockedStages = 17;
    g_saveData.bgmVolume = 128;
    g_saveData.seVolume = 3;
    g_saveData.darknessOption = 0;
    ASSERT_EQ(writeSaveFile(), 0);
    std::vector<uint8_t> bytes = readBytes(savePath());
    // Must stop the test on a wrong size: the memcmp and the offsets below rely on this many bytes
    // being present.
    ASSERT_EQ(bytes.size(), 155792u);
    EXPECT_EQ(memcmp(bytes.data(), &g_saveData, bytes.size()), 0);
    EXPECT_EQ(le32(bytes, 4 * 2432 + 144 + 8), 0x01020304u);
    EXPECT_EQ(bytes[4 * 2432 + 144 + 12], 1);
    EXPECT_EQ(le32(bytes, 21 * 2432), 987654u);
    EXPECT_EQ(le32(bytes, 155648), 17u);
    EXPECT_EQ(le32(bytes, 155652), 128u);
    EXPECT_EQ(le32(bytes, 155656), 3u);
    EXPECT_EQ(bytes[155660], 0);
    // The record is copied and then zeroed before reading, so a match can only come from the file.
    // The values set above are all within the limits applied on reading, so the round trip changes
    // nothing.
    SaveData written = g_saveData;
    memset(&g_saveData, 0, sizeof g_saveData);
    readSaveFile();
    EXPECT_EQ(memcmp(&written, &g_saveData, sizeof written), 0);
    EXPECT_EQ(namesIn(savePath().parent_path()), std::vector<std::string>{"gsd.dat"});
}

// insertBestScore() returns the place taken, 0 to 2, or -1 when the total is not kept. A new total
// goes after equal ones and pushes the lowest out: 400 into 500, 300, 300 takes place 1 and leaves
// 500, 400, 300.
TEST_F(Save, BestScoresKeepTheThreeHighestInOrder) {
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
        // The first and the last playable stage, in both modes, to catch an index that is right
        // only at zero.
        for (int stage : {0, 21})
            for (int mode : {0, 1}) {
                int32_t* scores = g_saveData.stageRecords[stage].modes[mode].bestScores;
                // Each call changes the table in place, so it is filled again for every
                // combination.
                std::copy(c.before, c.before + 3, scores);
                EXPECT_EQ(insertBestScore(stage, mode, c.total), c.place) << c.total;
                EXPECT_EQ(std::vector<int>(scores, scores + 3), std::vector<int>(c.after, c.after + 3))
                    << c.before[0] << "," << c.before[1] << "," << c.before[2] << " + " << c.total;
            }
    }
    // Only the stage and mode given change.
    memset(&g_saveData, 0, sizeof g_saveData);
    insertBestScore(5, 1, 77);
    // Comparing the whole record shows that no neighbouring stage, mode or setting was touched.
    SaveData expected{};
    expected.stageRecords[5].modes[1].bestScores[0] = 77;
    EXPECT_EQ(memcmp(&expected, &g_saveData, sizeof expected), 0);
    // Stage 64 and mode 2 are each one past the end of their arrays, and are answered with -1.
    EXPECT_EQ(insertBestScore(64, 0, 5), -1);
    EXPECT_EQ(insertBestScore(0, 2, 5), -1);
}

// Clearing stage n raises the count of open stages to n + 2, since stages are numbered from 0:
// clearing stage 4 with 3 open gives 6. The count never goes down, so clearing stage 0 with 6 open
// leaves 6. Stage 21 is the last and opens nothing, so 5 stays 5.
TEST_F(Save, ClearingAStageOpensTheNextAndWritesAtOnce) {
    struct Case {
        int unlocked, stage, expected;
    };
    const Case cases[] = {{3, 4, 6}, {6, 0, 6}, {1, 0, 2}, {21, 20, 22}, {22, 21, 22}, {5, 21, 5}};
    for (const Case& c : cases) {
        g_saveData.unlockedStages = c.unlocked;
        for (int mode : {0, 1}) {
            // Set again for each mode, so the second mode has to raise the count itself and can't
            // pass on the result of the first.
            g_saveData.unlockedStages = c.unlocked;
            g_saveData.stageRecords[c.stage].modes[mode].cleared = 0;
            saveStageCleared(c.stage, mode);
            EXPECT_EQ(g_saveData.unlockedStages, c.expected) << "stage " << c.stage;
            EXPECT_EQ(g_saveData.stageRecords[c.stage].modes[mode].cleared, 1);
            // The test never calls writeSaveFile(), so a file with the new values shows that
            // saveStageCleared() wrote it.
            std::vector<uint8_t> bytes = readBytes(savePath());
            ASSERT_EQ(bytes.size(), 155792u);
            EXPECT_EQ(le32(bytes, 155648), (uint32_t)c.expected);
            EXPECT_EQ(bytes[c.stage * 2432 + mode * 144 + 12], 1);
        }
    }
}

TEST_F(Save, AShortFileFillsWhatItHolds) {
    SaveData file{};
    file.stageRecords[0].modes[0].bestScores[0] = 4242;
    file.unlockedStages = 5;
    file.bgmVolume = 10; // beyond the cut: memory keeps its own value
    // 155652 bytes end right after unlockedStages, so both volumes and the darkness option lie
    // beyond the end of the file.
    writeBytes(savePath(), &file, 155648 + 4);
    // These differ both from the file's values and from the defaults for a missing file, so either
    // one leaking in would be noticed.
    g_saveData.bgmVolume = 90;
    g_saveData.seVolume = 91;
    g_saveData.darknessOption = 0;
    readSaveFile();
    EXPECT_EQ(g_saveData.stageRecords[0].modes[0].bestScores[0], 4242);
    EXPECT_EQ(g_saveData.unlockedStages, 5);
    EXPECT_EQ(g_saveData.bgmVolume, 90);
    EXPECT_EQ(g_saveData.seVolume, 91);
    EXPECT_EQ(g_saveData.darknessOption, 0);
    // An empty file reads nothing; the limits still hold for what memory had.
    writeBytes(savePath(), "", 0);
    // With zero in memory and nothing read, the result of 1 can only come from the lower limit.
    memset(&g_saveData, 0, sizeof g_saveData);
    readSaveFile();
    EXPECT_EQ(g_saveData.unlockedStages, 1);
}

// Out-of-range numbers move to the nearest limit, 1 to 22 for stages and 0 to 255 for volumes, so
// 300 becomes 255 and -7 stages become 1. The two flag bytes become 1 for any non-zero value.
TEST_F(Save, DamagedValuesAreLimitedWhenRead) {
    struct Case {
        int32_t unlocked, bgm, se;
        uint8_t option, cleared;
        int32_t expUnlocked, expBgm, expSe;
        uint8_t expOption, expCleared;
    };
    const Case cases[] = {
        {0, 300, -1, 7, 9, 1, 255, 0, 1, 1},
        {-7, INT32_MIN, INT32_MAX, 255, 2, 1, 0, 255, 1, 1},
        {99, 0, 255, 0, 0, 22, 0, 255, 0, 0},
        {22, 128, 64, 1, 1, 22, 128, 64, 1, 1},
        {23, 256, 254, 1, 0, 22, 255, 254, 1, 0},
    };
    for (const Case& c : cases) {
        SaveData file{};
        file.unlockedStages = c.unlocked;
        file.bgmVolume = c.bgm;
        file.seVolume = c.se;
        file.darknessOption = c.option;
        file.stageRecords[7].modes[1].cleared = c.cleared;
        // The file is full length, so every field is replaced and nothing carries over from the
        // case before.
        writeBytes(savePath(), &file, sizeof file);
        readSaveFile();
        EXPECT_EQ(g_saveData.unlockedStages, c.expUnlocked) << c.unlocked;
        EXPECT_EQ(g_saveData.bgmVolume, c.expBgm) << c.bgm;
        EXPECT_EQ(g_saveData.seVolume, c.expSe) << c.se;
        EXPECT_EQ(g_saveData.darknessOption, c.expOption) << (int)c.option;
        EXPECT_EQ(g_saveData.stageRecords[7].modes[1].cleared, c.expCleared) << (int)c.cleared;
    }
}

TEST_F(Save, RandomFilesAlwaysReadIntoRange) {
    // The fixed seed produces the same files on every run, so a failure can be repeated.
    std::mt19937 rng(20240611);
    std::vector<uint8_t> bytes;
    for (int run = 0; run < 150; ++run) {
        // About a third of the files are full length or up to 63 bytes longer. The rest are cut
        // anywhere from empty to complete, often in the middle of a field.
        size_t size = rng() % 3 == 0 ? sizeof(SaveData) + rng() % 64 : rng() % (sizeof(SaveData) + 1);
        bytes.resize(size);
        for (uint8_t& b : bytes) b = (uint8_t)rng();
        writeBytes(savePath(), bytes.data(), bytes.size());
        readSaveFile();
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
    // Neither of these folders exists yet, nor the save folder below them, so writeSaveFile() has
    // to create the whole chain.
    fs::path user = root / "deep" / "lanternward";
    setUserDir(user.string());
    g_saveData.unlockedStages = 9;
    g_saveData.bgmVolume = 200;
    g_saveData.seVolume = 100;
    ASSERT_EQ(writeSaveFile(), 0);
    EXPECT_EQ(fs::file_size(user / "save" / "gsd.dat"), 155792u);
    memset(&g_saveData, 0, sizeof g_saveData);
    readSaveFile(); // the next title set-up finds the progress
    EXPECT_EQ(g_saveData.unlockedStages, 9);
    EXPECT_EQ(g_saveData.bgmVolume, 200);
}

TEST_F(Save, AFailedWriteIsReportedAndKeepsTheOldSave) {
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

    // A file where the save folder should be.
    fs::path user = root / "blocked";
    fs::create_directories(user);
    // A plain file holds the name the save folder needs, so the folder can't be created and the
    // write fails before there is a save to replace.
    writeBytes(user / "save", "x", 1);
    setUserDir(user.string());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(writeSaveFile(), -1);
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("save"), std::string::npos) << err;
}

TEST_F(Save, AnUnreadableSaveIsNeverWrittenOver) {
    // A save that exists but cannot be opened (here a link that loops) must survive the run.
    fs::create_directories(savePath().parent_path());
    // The link's target is relative to its own folder, so it points at itself and opening it fails
    // for every user. Removing read permission would not stop a test run as root.
    fs::create_symlink("gsd.dat", savePath());
    ::testing::internal::CaptureStderr();
    readSaveFile();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("gsd.dat"), std::string::npos) << err;
    EXPECT_EQ(g_saveData.unlockedStages, 1); // the run goes on from a fresh record

    g_saveData.unlockedStages = 5;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(writeSaveFile(), -1);
    err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("unreadable"), std::string::npos) << err;
    // Looks at the link itself without following it. A write that renamed a new file into place
    // would have replaced the link.
    EXPECT_TRUE(fs::is_symlink(savePath()));

    // Once the save reads again, writing works again.
    fs::remove(savePath());
    // The read comes before the write on purpose: it finds no file, which counts as a fresh start
    // and not as an unreadable save.
    readSaveFile();
    g_saveData.unlockedStages = 5;
    EXPECT_EQ(writeSaveFile(), 0);
    EXPECT_TRUE(fs::is_regular_file(savePath()));
}

// Two copies of the game on one user folder, each saving as fast as it can while a third reads: every
// read finds a whole record one of them wrote (each write fills the record with one byte of its own).
TEST_F(Save, TwoProcessesSavingAtOnceNeverLeaveAMixedRecord) {
    constexpr int kWrites = 150;
    // The parent gets the child's process number back, or -1 if fork() failed. The child never
    // returns from here.
    auto writer = [&](uint8_t tag) {
        pid_t pid = fork();
        if (pid != 0) return pid;
        int failures = 0;
        for (int i = 0; i < kWrites; ++i) {
            // Each child has its own copy of g_saveData after the fork. The first fills it with
            // 0x20 to 0x27 and the second with 0x40 to 0x47, so no byte is shared and a mixture
            // can be told apart. Writing must not apply the reading limits, or the fill would no
            // longer be uniform.
            memset(&g_saveData, tag + (i % 8), sizeof g_saveData);
            if (writeSaveFile() != 0) failures++;
        }
        // Leaves without running destructors or exit handlers. A normal return would carry the
        // child on into the rest of the test and remove the folder the others are using.
        _exit(failures == 0 ? 0 : 1);
    };
    fs::create_directories(savePath().parent_path());
    // A whole save exists before the writers start, so the reader never meets a missing file,
    // which would count as broken.
    memset(&g_saveData, 0x10, sizeof g_saveData);
    ASSERT_EQ(writeSaveFile(), 0);
    pid_t a = writer(0x20), b = writer(0x40);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);

    // The byte a whole record is filled with, or -1 for a short or mixed one.
    auto wholeFill = [](const std::vector<uint8_t>& bytes) {
        if (bytes.size() != sizeof(SaveData)) return -1;
        for (uint8_t v : bytes)
            if (v != bytes[0]) return -1;
        return int(bytes[0]);
    };
    int reads = 0, broken = 0, running = 2;
    pid_t pids[2] = {a, b};
    int status[2] = {};
    bool done[2] = {};
    // Reads before asking about the children, so there is at least one read and reading goes on
    // until both writers have ended.
    while (running > 0) {
        if (wholeFill(readBytes(savePath())) < 0) broken++;
        reads++;
        // WNOHANG makes waitpid() return at once with 0 while a child still runs. A child that was
        // collected must not be asked for again, hence done.
        for (int k = 0; k < 2; ++k)
            if (!done[k] && waitpid(pids[k], &status[k], WNOHANG) == pids[k]) {
                done[k] = true;
                running--;
            }
    }
    for (int s : status) EXPECT_TRUE(WIFEXITED(s) && WEXITSTATUS(s) == 0) << "a writer failed to save: " << s;
    EXPECT_EQ(broken, 0) << "of " << reads << " reads";
    int last = wholeFill(readBytes(savePath()));
    // The last index is 149, and 149 % 8 is 5, so the file ends as all 0x25 or all 0x45, depending
    // on which writer finished last.
    EXPECT_TRUE(last == 0x20 + (kWrites - 1) % 8 || last == 0x40 + (kWrites - 1) % 8) << last;
    EXPECT_EQ(namesIn(savePath().parent_path()), std::vector<std::string>{"gsd.dat"}); // no temporary left
}

} // namespace
