// Balance: every stage and mode played headless by the autoplayer and with no defence at all.
#include "autoplay/autoplay.h"
#include "autoplay/balance_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace {

std::string dataRoot() {
    const char* env = std::getenv("LANTERNWARD_TEST_DATA");
    return env && *env ? env : LW_BINARY_DIR;
}

// All 88 runs, made once for the suite; the table is printed so a failing rule shows its numbers.
struct Report {
    bool ready = false;
    BalanceRun run[22][2][3];
};
Report g_report;

class Balance : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (g_report.ready) return;
        if (!std::filesystem::exists(dataRoot() + "/data/stage/map_21_01.csv")) return;
        ASSERT_EQ(balanceOpen(dataRoot().c_str()), 0);
        printBalanceHeader(stdout);
        for (int stage = 0; stage < 22; stage++)
            for (int mode = 0; mode < 2; mode++)
                for (int plan : {AUTOPLAY_DEFEND, AUTOPLAY_NO_TOWERS}) {
                    g_report.run[stage][mode][plan] = balanceRunStage(stage, mode, plan);
                    printBalanceRow(stdout, g_report.run[stage][mode][plan]);
                }
        balanceClose();
        g_report.ready = true;
    }
    void SetUp() override {
        if (!g_report.ready) {
#ifdef LW_CONTENT_BUILT
            FAIL() << "the stage data is missing under " << dataRoot() << "/data/stage";
#else
            GTEST_SKIP() << "built without content";
#endif
        }
    }
    const BalanceRun& at(int stage, int mode, int plan) { return g_report.run[stage][mode][plan]; }
};

TEST_F(Balance, WithNoTowersEveryStageIsLost) {
    for (int stage = 0; stage < 22; stage++)
        for (int mode = 0; mode < 2; mode++) {
            const BalanceRun& r = at(stage, mode, AUTOPLAY_NO_TOWERS);
            EXPECT_EQ(r.outcome, -1) << "stage " << stage << " mode " << mode;
            EXPECT_EQ(r.soulsKept, 0) << "stage " << stage << " mode " << mode;
            EXPECT_EQ(r.built, 1) << "the wave is started by one tower, stage " << stage;
            EXPECT_EQ(r.scrapped, 1) << "and that tower is scrapped, stage " << stage;
        }
}

TEST_F(Balance, TheAutoplayerClearsEveryNormalStage) {
    for (int stage = 0; stage < 22; stage++) {
        const BalanceRun& r = at(stage, 0, AUTOPLAY_DEFEND);
        EXPECT_EQ(r.outcome, 1) << "stage " << stage;
        EXPECT_GT(r.score, 0) << "stage " << stage;
        EXPECT_EQ(r.wavesReached, r.waveCount) << "stage " << stage;
        EXPECT_GT(r.built, 0) << "stage " << stage;
    }
}

TEST_F(Balance, HardModeIsHarderAndMostlyClearable) {
    int cleared = 0;
    for (int stage = 0; stage < 22; stage++) {
        const BalanceRun& normal = at(stage, 0, AUTOPLAY_DEFEND);
        const BalanceRun& hard = at(stage, 1, AUTOPLAY_DEFEND);
        cleared += hard.outcome == 1;
        EXPECT_TRUE(hard.soulsKept < normal.soulsKept || hard.score < normal.score)
            << "stage " << stage << ": hard keeps " << hard.soulsKept << " souls and scores " << hard.score
            << ", normal " << normal.soulsKept << " and " << normal.score;
    }
    EXPECT_GE(cleared, 15);
}

TEST_F(Balance, DifficultyRisesThroughTheAreas) {
    const int first[5] = {0, 6, 10, 14, 18}, last[5] = {5, 9, 13, 17, 21};
    double souls[5] = {}, spent[5] = {};
    for (int area = 0; area < 5; area++) {
        int n = last[area] - first[area] + 1;
        for (int stage = first[area]; stage <= last[area]; stage++) {
            const BalanceRun& r = at(stage, 0, AUTOPLAY_DEFEND);
            souls[area] += r.soulsKept / double(n);
            spent[area] += r.spent / double(n);
        }
    }
    for (int area = 1; area < 5; area++)
        EXPECT_TRUE(souls[area] < souls[0] || spent[area] > spent[0])
            << "area " << area << " keeps " << souls[area] << " souls with " << spent[area]
            << " P of towers; the first area " << souls[0] << " with " << spent[0];
}

} // namespace
