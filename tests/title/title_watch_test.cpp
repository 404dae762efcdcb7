// The mode screen's replays: keys 1, 2 and 3 watch the kept replay of that rank, and only a kept one;
// the panel names the key beside each best result that has one. The controller's Y watches the kept
// ones in turn, and the panel then names Y beside the one it plays next.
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
    static void tapPad(int button) {
        headlessPadButton(button, 1);
        frames(1);
        headlessPadButton(button, 0);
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

TEST_F(TitleWatchTest, TheControllersYWatchesTheKeptReplaysInTurn) {
    writeSave(1);
    std::filesystem::create_directories(userFolder + "/save");
    std::ofstream(keptReplayPath(0, 0, 1)) << "# Lanternward recording\n2 quit\n";
    std::ofstream(keptReplayPath(0, 0, 3)) << "# Lanternward recording\n2 quit\n";
    headlessPadConnect(1);
    struct Case {
        const char* what;
        int rank; // the one Y plays
    };
    const Case cases[] = {
        {"the first Y plays the best kept", 1},
        {"the next skips the second, not kept, for the third", 3},
        {"after the third it goes round to the first", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openModeSelection();
        tapPad(PAD_L1); // nothing on this screen but the controller is now the last device used
        g_texts.clear();
        setDrawWatch([](const char* text) { g_texts.push_back(text); }, nullptr);
        frames(1);
        setDrawWatch(nullptr, nullptr);
        int padMarks = 0, keyMarks = 0;
        for (const std::string& t : g_texts) {
            padMarks += t == "[Y] リプレイ";
            keyMarks += t == "[1] リプレイ" || t == "[3] リプレイ";
        }
        EXPECT_EQ(padMarks, 1) << "Y beside the one it plays";
        EXPECT_EQ(keyMarks, 0);
        EXPECT_EQ(titlePadReplayRank(), c.rank);

        tapPad(PAD_Y);
        EXPECT_EQ(g_watchRequest.rank, c.rank);
        EXPECT_EQ(g_watchRequest.stage, 0);
        EXPECT_EQ(g_watchRequest.mode, 0);
        EXPECT_EQ(g_title.changing, 1);
        g_watchRequest = WatchRequest{0, 0, 0};
    }

    // With none kept, Y does nothing.
    std::filesystem::remove(keptReplayPath(0, 0, 1));
    std::filesystem::remove(keptReplayPath(0, 0, 3));
    openModeSelection();
    tapPad(PAD_Y);
    EXPECT_EQ(g_watchRequest.rank, 0);
    EXPECT_EQ(g_title.changing, 0);
    headlessPadConnect(0);
}

} // namespace
