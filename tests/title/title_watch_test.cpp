// The mode screen's replays: keys 1, 2 and 3 watch the kept replay of that rank, and only a kept one;
// the panel names the key beside each best result that has one.
#include "title_fixture.h"

#include <fstream>
#include <string>
#include <vector>

using namespace titletest;

namespace {

std::vector<std::string> g_texts;

class TitleWatchTest : public TitleTest {
protected:
    static void tapKey(int key) {
        headlessSetKey(key, 1);
        frames(1);
        headlessSetKey(key, 0);
        frames(1);
    }
};

TEST_F(TitleWatchTest, KeysOneToThreeWatchOnlyAKeptReplay) {
    writeSave(1);
    std::filesystem::create_directories(userFolder + "/save");
    std::ofstream(keptReplayPath(0, 0, 1)) << "# Lanternward recording\n2 quit\n";
    g_texts.clear();
    setDrawWatch([](const char* text) { g_texts.push_back(text); }, nullptr);
    openModeSelection();
    setDrawWatch(nullptr, nullptr);

    // Drawn beside the first result only.
    bool first = false, other = false;
    for (const std::string& t : g_texts) {
        first = first || t == "[1] リプレイ";
        other = other || t == "[2] リプレイ" || t == "[3] リプレイ";
    }
    EXPECT_TRUE(first);
    EXPECT_FALSE(other);

    // Rank 2 has no replay: nothing happens.
    tapKey(KEY_2);
    EXPECT_EQ(g_watchRequest.rank, 0);
    EXPECT_EQ(g_title.changing, 0);

    // Rank 1 leaves the title as decide does, asking for that replay.
    headlessSetKey(KEY_1, 1);
    frames(1);
    headlessSetKey(KEY_1, 0);
    EXPECT_EQ(g_watchRequest.rank, 1);
    EXPECT_EQ(g_watchRequest.stage, 0);
    EXPECT_EQ(g_watchRequest.mode, 0);
    EXPECT_EQ(g_title.changing, 1);
    EXPECT_EQ(g_title.nextScreen, 4);
    g_watchRequest = WatchRequest{0, 0, 0}; // the stand-in game scene plays nothing
}

} // namespace
