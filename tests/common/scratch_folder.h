// scratch_folder.h — a scratch folder of the running test's own under gtest's TempDir(), named after
// the test and the process. Test programs run side by side (ctest -j, a second tree, a second
// checkout) share TempDir(), so a fixed file name there is a race between them.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace scratch_detail {

// The folders this process made; removed when it ends with every test passed, kept for a look
// otherwise. A death test's child (another process id) leaves them alone.
struct Made {
    pid_t owner = ::getpid();
    std::vector<std::filesystem::path> folders;
    ~Made() {
        if (::getpid() != owner || !::testing::UnitTest::GetInstance()->Passed()) return;
        std::error_code ignored;
        for (const auto& folder : folders) std::filesystem::remove_all(folder, ignored);
    }
};

inline Made& made() {
    static Made m;
    return m;
}

} // namespace scratch_detail

// TempDir()/lw_<suite>_<test>[_<tag>]_<pid>, made empty. Outside a test the suite and test are left out.
inline std::filesystem::path testScratchFolder(const std::string& tag = "") {
    std::string name = "lw";
    if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name += std::string("_") + info->test_suite_name() + "_" + info->name();
    if (!tag.empty()) name += "_" + tag;
    name += "_" + std::to_string(::getpid());
    for (char& c : name)
        if (c == '/') c = '.'; // parameterised tests: "Suite/Test/3"
    std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    scratch_detail::made().folders.push_back(folder);
    return folder;
}

// A file of `text` in the test's scratch folder; its path.
inline std::string writeScratchFile(const std::string& name, const std::string& text) {
    static std::filesystem::path folder;
    static std::string forTest;
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string test = info ? std::string(info->test_suite_name()) + "." + info->name() : "";
    if (folder.empty() || test != forTest) {
        folder = testScratchFolder();
        forTest = test;
    }
    std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}
