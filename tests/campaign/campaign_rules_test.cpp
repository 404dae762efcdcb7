// The balance rules over the whole campaign, read from the rows the campaign pass left behind (one
// file per stage; ctest runs this after every stage's pass). The table is printed so that a broken
// rule shows its numbers.
#include "campaign/campaign_run.h"

#include "autoplay/autoplay.h"
#include "state/game.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Indexed by stage, mode (0 normal, 1 hard) and plan. The test fills it from the row files before
// the check functions run, and an entry that no row names stays zeroed.
BalanceRun g_run[kStageCount][2][3];

const BalanceRun& at(int stage, int mode, int plan) { return g_run[stage][mode][plan]; }

void checkHardModeIsClearedOften() {
    int cleared = 0;
    for (int stage = 0; stage < kStageCount; stage++) cleared += at(stage, 1, AUTOPLAY_DEFEND).outcome == 1;
    EXPECT_GE(cleared, 15);
}

// Compares the averages of five runs of stages in normal mode. Each stage adds its figure divided
// by the area's stage count, so stages 6 to 9 add a quarter each and areas of different length
// compare fairly.
void checkDifficultyRises() {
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
    // Each later area is held against the first one, not against its neighbour, and either sign is
    // enough: fewer souls kept or more spent on towers.
    for (int area = 1; area < 5; area++)
        EXPECT_TRUE(souls[area] < souls[0] || spent[area] > spent[0])
            << "area " << area << " keeps " << souls[area] << " souls with " << spent[area]
            << " P of towers; the first area " << souls[0] << " with " << spent[0];
    EXPECT_LT(souls[4], souls[0]) << "the last area costs the autoplayer souls";
}

TEST(CampaignRules, TheCampaignKeepsItsBalanceRules) {
    printBalanceHeader(stdout);
    for (int stage = 0; stage < kStageCount; stage++) {
        std::vector<BalanceRun> rows;
        std::string error;
        ASSERT_TRUE(readCampaignRows(stage, &rows, &error)) << error;
        bool seen[2][3] = {};
        for (const BalanceRun& r : rows) {
            // These values index g_run and seen below, so a bad row has to end the test before the
            // store.
            ASSERT_TRUE(r.mode >= 0 && r.mode < 2 && r.plan >= AUTOPLAY_DEFEND && r.plan <= AUTOPLAY_NO_TOWERS)
                << campaignRowFile(stage) << ": mode " << r.mode << " plan " << r.plan;
            g_run[stage][r.mode][r.plan] = r;
            seen[r.mode][r.plan] = true;
            printBalanceRow(stdout, r);
        }
        // A missing row would leave zeros behind, and zero souls in the last area would satisfy
        // the difficulty rule without a run.
        for (int mode = 0; mode < 2; mode++)
            for (int plan : {AUTOPLAY_DEFEND, AUTOPLAY_NO_TOWERS})
                ASSERT_TRUE(seen[mode][plan]) << campaignRowFile(stage) << " lacks mode " << mode << " plan " << plan;
    }
    {
        SCOPED_TRACE("at least 15 hard stages are cleared");
        checkHardModeIsClearedOften();
    }
    {
        SCOPED_TRACE("difficulty rises through the areas");
        checkDifficultyRises();
    }
}

} // namespace
