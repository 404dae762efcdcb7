// Saving when the machine says no: a read-only user folder, a full disk, a file size limit. Each is
// reported on standard error naming the file and the reason, the earlier save stays whole, and the
// progress kept in memory is saved as soon as writing works again.
#include "platform/kit.h"
#include "shell/shell.h"
#include "state/save_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<char> readBytes(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The names in a folder, sorted: a failed write leaves no temporary file behind.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void writeProcFile(const char* path, const std::string& text) {
    std::ofstream(path) << text;
}

// The test's mounts live in a mount namespace of its own, so they vanish with the process even
// when a test dies half-way, and nothing leaks to the machine. An ordinary user gets one inside a
// user namespace where the machine allows that. False where neither is allowed.
bool privateMounts() {
    static const bool ok = [] {
        if (unshare(CLONE_NEWNS) != 0) {
            uid_t uid = geteuid();
            gid_t gid = getegid();
            if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
            writeProcFile("/proc/self/setgroups", "deny");
            writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
            writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
        }
        return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return ok;
}

bool canCreateIn(const fs::path& folder) {
    fs::path probe = folder / "probe";
    int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Makes a folder read-only for this process: its mode for an ordinary user; a read-only bind mount
// for root, whom the mode does not stop. False when neither works here.
bool makeReadOnly(const fs::path& folder) {
    if (::chmod(folder.c_str(), 0555) == 0 && !canCreateIn(folder)) return true;
    if (!privateMounts()) return false;
    if (mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    if (mount(nullptr, folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        umount(folder.c_str());
        return false;
    }
    return !canCreateIn(folder);
}

void makeWritable(const fs::path& folder) {
    umount2(folder.c_str(), MNT_DETACH); // fails harmlessly when it was only the mode
    ::chmod(folder.c_str(), 0755);
}

class SaveFaults : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("lw_faults_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "user");
        user = root / "user";
        setUserDir(user.string());
        std::memset(&g_saveData, 0, sizeof g_saveData);
    }
    void TearDown() override {
        for (const fs::path& p : {user / "save", user}) makeWritable(p);
        umount2(user.c_str(), MNT_DETACH);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Progress as a player has it after clearing the first stages.
    void earlierProgress() {
        g_saveData.unlockedStages = 4;
        g_saveData.bgmVolume = 180;
        g_saveData.seVolume = 90;
        g_saveData.stageRecords[2].modes[0].bestScores[0] = 4321;
        ASSERT_EQ(writeSaveFile(), 0);
        earlier = readBytes(savePath());
        ASSERT_EQ(earlier.size(), sizeof(SaveData));
    }
    // The next stage cleared with a score; its save fails. Returns what was written on standard error.
    std::string clearStageThree() {
        insertBestScore(3, 0, 7777);
        ::testing::internal::CaptureStderr();
        saveStageCleared(3, 0);
        return ::testing::internal::GetCapturedStderr();
    }
    // The earlier save is still the file, and reading it gives the earlier progress back.
    void expectEarlierSaveWhole() {
        EXPECT_EQ(readBytes(savePath()), earlier);
        EXPECT_EQ(namesIn(user / "save"), std::vector<std::string>{"gsd.dat"}); // no temporary left
        SaveData kept = g_saveData;
        readSaveFile();
        EXPECT_EQ(g_saveData.unlockedStages, 4);
        EXPECT_EQ(g_saveData.stageRecords[2].modes[0].bestScores[0], 4321);
        g_saveData = kept;
    }
    // Memory kept the new progress: once writing works again it reaches the file.
    void expectNewProgressSavedLater() {
        ASSERT_EQ(writeSaveFile(), 0);
        std::memset(&g_saveData, 0, sizeof g_saveData);
        readSaveFile();
        EXPECT_EQ(g_saveData.unlockedStages, 5);
        EXPECT_EQ(g_saveData.stageRecords[3].modes[0].cleared, 1);
        EXPECT_EQ(g_saveData.stageRecords[3].modes[0].bestScores[0], 7777);
        EXPECT_EQ(g_saveData.stageRecords[2].modes[0].bestScores[0], 4321);
    }
    fs::path savePath() const { return user / "save" / "gsd.dat"; }

    fs::path root, user;
    std::vector<char> earlier;
};

TEST_F(SaveFaults, ReadOnlySaveFolderIsReportedAndKeepsTheEarlierSave) {
    earlierProgress();
    if (!makeReadOnly(user / "save")) GTEST_SKIP() << "no way to make a folder read-only here";
    std::string err = clearStageThree();
    EXPECT_NE(err.find("progress not saved"), std::string::npos) << err;
    EXPECT_NE(err.find("gsd.dat"), std::string::npos) << err;
    EXPECT_TRUE(err.find(strerror(EROFS)) != std::string::npos || err.find(strerror(EACCES)) != std::string::npos)
        << err;
    EXPECT_EQ(writeSaveFile(), -1);
    expectEarlierSaveWhole();
    makeWritable(user / "save");
    expectNewProgressSavedLater();
}

TEST_F(SaveFaults, ReadOnlyUserFolderWithoutASaveFolderIsReported) {
    if (!makeReadOnly(user)) GTEST_SKIP() << "no way to make a folder read-only here";
    g_saveData.unlockedStages = 2;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(writeSaveFile(), -1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot create the folder"), std::string::npos) << err;
    EXPECT_NE(err.find((user / "save").string()), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(user / "save"));
    makeWritable(user);
    EXPECT_EQ(writeSaveFile(), 0);
}

// A small in-memory disk as the user folder (room for two saves), filled up before the next save.
TEST_F(SaveFaults, FullDiskIsReportedAndKeepsTheEarlierSaveAndSettings) {
    if (!privateMounts() || mount("tmpfs", user.c_str(), "tmpfs", 0, "size=384k") != 0)
        GTEST_SKIP() << "cannot mount a small disk here: " << strerror(errno);
    earlierProgress();
    ASSERT_EQ(iniWriteString((user / "config.ini").c_str(), "Window", "Mode", "2"), 0);
    std::vector<char> settings = readBytes(user / "config.ini");
    // Fill what is left, as other programs would.
    {
        std::ofstream filler(user / "filler", std::ios::binary);
        std::vector<char> block(4096, 'x');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {}
    }

    std::string err = clearStageThree();
    EXPECT_NE(err.find("gsd.dat"), std::string::npos) << err;
    EXPECT_NE(err.find(strerror(ENOSPC)), std::string::npos) << err;
    expectEarlierSaveWhole();
    // The display mode chosen on a full disk: the settings file stays as it was.
    EXPECT_EQ(iniWriteString((user / "config.ini").c_str(), "Window", "Mode", "3"), -1);
    EXPECT_EQ(readBytes(user / "config.ini"), settings);
    EXPECT_EQ(iniReadInt((user / "config.ini").c_str(), "Window", "Mode", -1), 2);
    EXPECT_EQ(namesIn(user), (std::vector<std::string>{"config.ini", "filler", "save"}));

    fs::remove(user / "filler");
    expectNewProgressSavedLater();
}

// Where no disk can be mounted: a file size limit below the save's size fails the write the same way.
TEST_F(SaveFaults, FileSizeLimitIsReportedAndKeepsTheEarlierSave) {
    earlierProgress();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    auto oldSignal = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
    if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
        std::signal(SIGXFSZ, oldSignal);
        GTEST_SKIP() << "cannot limit the file size here";
    }
    std::string err = clearStageThree();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_NE(err.find("cannot write"), std::string::npos) << err;
    EXPECT_NE(err.find("gsd.dat"), std::string::npos) << err;
    EXPECT_NE(err.find(strerror(EFBIG)), std::string::npos) << err;
    expectEarlierSaveWhole();
    expectNewProgressSavedLater();
}

} // namespace
