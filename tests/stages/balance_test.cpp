// Balance: every stage and mode played headless by the autoplayer and with no defence at all.
#include "autoplay/autoplay.h"
#include "shell/balance_report.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace {

// A variable that is set but empty counts as unset, so both cases fall back to the build folder.
std::string dataRoot() {
    const char* env = std::getenv("LANTERNWARD_TEST_DATA");
    return env && *env ? env : LW_BINARY_DIR;
}

// All 88 runs (22 stages, two modes, two plans). The table is printed so that a broken rule shows its
// numbers. The rules are checked in one test: under ctest every test is its own process, and the runs
// are the costly part.
BalanceRun g_run[22][2][3];

// The plan constant itself is the last index, so its value must stay below 3. Entries hold zeros
// until the test at the end has filled them; the checks below must run after that.
const BalanceRun& at(int stage, int mode, int plan) { return g_run[stage][mode][plan]; }

void checkNoTowersLoseEverything() {
    for (int stage = 0; stage < 22; stage++)
        for (int mode = 0; mode < 2; mode++) {
            const BalanceRun& r = at(stage, mode, AUTOPLAY_NO_TOWERS);
            EXPECT_EQ(r.outcome, -1) << "stage " << stage << " mode " << mode;
            EXPECT_EQ(r.soulsKept, 0) << "stage " << stage << " mode " << mode;
            EXPECT_EQ(r.built, 1) << "the wave is started by one tower, stage " << stage;
            EXPECT_EQ(r.scrapped, 1) << "and that tower is scrapped, stage " << stage;
        }
}

// An outcome of 1 alone is not enough: the run must also have scored, reached its last wave and
// built at least one tower.
void checkAutoplayerClearsNormalMode() {
    for (int stage = 0; stage < 22; stage++) {
        const BalanceRun& r = at(stage, 0, AUTOPLAY_DEFEND);
        EXPECT_EQ(r.outcome, 1) << "stage " << stage;
        EXPECT_GT(r.score, 0) << "stage " << stage;
        EXPECT_EQ(r.wavesReached, r.waveCount) << "stage " << stage;
        EXPECT_GT(r.built, 0) << "stage " << stage;
    }
}

// Either fewer souls or a lower score makes a stage harder. If normal keeps 20 souls and scores
// 5000, hard passes with 20 and 4800 but fails with 20 and 5000.
void checkHardModeIsHarder() {
    int cleared = 0;
    for (int stage = 0; stage < 22; stage++) {
        const BalanceRun& normal = at(stage, 0, AUTOPLAY_DEFEND);
        const BalanceRun& hard = at(stage, 1, AUTOPLAY_DEFEND);
        cleared += hard.outcome == 1;
        EXPECT_TRUE(hard.soulsKept < normal.soulsKept || hard.score < normal.score)
            << "stage " << stage << ": hard keeps " << hard.soulsKept << " souls and scores " << hard.score
            << ", normal " << normal.soulsKept << " and " << normal.score;
    }
    // Hard mode need not be won everywhere: with 22 stages, up to seven may be lost.
    EXPECT_GE(cleared, 15);
}

void checkDifficultyRises() {
    // The five areas cover stages 0 to 21 without a gap. The first has six stages and the others
    // four, which is why averages are compared and not sums.
    const int first[5] = {0, 6, 10, 14, 18}, last[5] = {5, 9, 13, 17, 21};
    double souls[5] = {}, spent[5] = {};
    for (int area = 0; area < 5; area++) {
        int n = last[area] - first[area] + 1;
        for (int stage = first[area]; stage <= last[area]; stage++) {
            const BalanceRun& r = at(stage, 0, AUTOPLAY_DEFEND);
            // Each stage adds its share, so the sum ends as the average: in an area of four, 20,
            // 16, 12 and 8 souls add 5, 4, 3 and 2, giving 14.
            souls[area] += r.soulsKept / double(n);
            spent[area] += r.spent / double(n);
        }
    }
    // Each later area is held against the first one, not against the one before it, so a dip
    // between two later areas is allowed.
    for (int area = 1; area < 5; area++)
        EXPECT_TRUE(souls[area] < souls[0] || spent[area] > spent[0])
            << "area " << area << " keeps " << souls[area] << " souls with " << spent[area]
            << " P of towers; the first area " << souls[0] << " with " << spent[0];
    // Higher spending does not excuse the last area: it must also keep fewer souls on average.
    EXPECT_LT(souls[4], souls[0]) << "the last area costs the autoplayer souls";
}

TEST(Balance, TheCampaignKeepsItsBalanceRules) {
    // One file, the hard map of the last stage, stands for the whole content. When it is missing,
    // the build flag decides between a failure and a skip.
    if (!std::filesystem::exists(dataRoot() + "/data/stage/map_21_01.csv")) {
#ifdef LW_CONTENT_BUILT
        FAIL() << "the stage data is missing under " << dataRoot() << "/data/stage";
#else
        GTEST_SKIP() << "built without content";
#endif
    }
    // The runs need this to succeed, and a fatal assertion ends the test before any of them
    // starts.
    ASSERT_EQ(balanceOpen(dataRoot().c_str()), 0);
    printBalanceHeader(stdout);
    for (int stage = 0; stage < 22; stage++)
        for (int mode = 0; mode < 2; mode++)
            for (int plan : {AUTOPLAY_DEFEND, AUTOPLAY_NO_TOWERS}) {
                g_run[stage][mode][plan] = balanceRunStage(stage, mode, plan);
                printBalanceRow(stdout, g_run[stage][mode][plan]);
            }
    // The checks below read only the filled table, so the kit can be closed first.
    balanceClose();
    {
        // The trace text is added to each failure inside its braces. The checks use non-fatal
        // expectations, so a broken rule does not stop the later ones from being checked.
        SCOPED_TRACE("with no towers every stage is lost");
        checkNoTowersLoseEverything();
    }
    {
        SCOPED_TRACE("the autoplayer clears every normal stage");
        checkAutoplayerClearsNormalMode();
    }
    {
        SCOPED_TRACE("hard mode is harder, and at least 15 hard stages are cleared");
        checkHardModeIsHarder();
    }
    {
        SCOPED_TRACE("difficulty rises through the areas");
        checkDifficultyRises();
    }
}

} // namespace
