// test_data.h — where a test finds the built content: $LANTERNWARD_TEST_DATA (the sanitizer tree
// borrows the release tree's content this way), else this build's own folder.
#pragma once

#include <cstdlib>
#include <string>

inline std::string testDataRoot() {
    const char* env = std::getenv("LANTERNWARD_TEST_DATA");
    return env && *env ? env : LW_BINARY_DIR;
}
