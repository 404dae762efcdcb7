// The campaign pass: every stage in both modes played once by the autoplayer, recorded as it goes.
// On that one run the game state is held against a path graph rebuilt from the map file, the
// recording is replayed headless to the same state and watched from the mode screen as a kept
// replay, and the balance figures are taken; the stage is played once more with no defence. One
// ctest entry per stage, so the stages run side by side; the rows are left in files for the rules
// over the whole campaign (campaign_rules_test.cpp).
#include "campaign/campaign_run.h"

#include "autoplay/autoplay.h"
#include "soak/soak_run.h"
#include "state/game.h"
#include "title/title.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The autoplayer plays the stage to its end, and the state stays consistent with the path graph.
void checkPlayed(const CampaignRun& run) {
    EXPECT_EQ(run.fault, "");
    EXPECT_NE(run.row.outcome, 0) << "still running after " << run.recorded.frames << " frames";
    EXPECT_GT(run.towersSeen, 0);
    EXPECT_GT(run.checks, 0);
}

// The recording replays to the state the run ended in, every check holding on the way.
void checkReplay(const CampaignRun& run, const std::string& base) {
    ReplayResult replay = replayRecording(run.recorded.script, base + ".replayed.json", run.recorded.frames + 10);
    EXPECT_FALSE(replay.failed) << replay.errors;
    EXPECT_EQ(replay.errors, "");
    // A check every 600 frames and at the stage's end.
    EXPECT_GE(replay.checks, run.recorded.frames / 600 + 1);
    EXPECT_EQ(replay.frames, run.recorded.frames) << "the replay ends on the recording's last frame";
    std::string recorded = readText(run.recorded.dump), replayed = readText(replay.dump);
    EXPECT_FALSE(recorded.empty());
    EXPECT_TRUE(recorded == replayed) << "the final dumps differ";
}

// The recording kept as the stage's best replay is watched as a player watches it, from the mode
// screen through the game's own main loop, and plays to the same result.
void checkWatch(const CampaignRun& run, int stage, int mode) {
    WatchResult w = watchFromModeScreen(run.recorded.script, stage, mode, run.recorded.frames);
    EXPECT_EQ(w.errors, "");
    EXPECT_TRUE(w.watched);
    EXPECT_EQ(w.cleared, run.recorded.cleared);
    if (run.recorded.cleared) EXPECT_EQ(w.score, run.recorded.score);
    EXPECT_GE(w.watchFrames, run.recorded.frames - 2) << "the replay plays to its end";
    EXPECT_EQ(w.hoverAfter, HOVER_STAGE_DECIDE) << "the run's script goes on after the watch";
}

// The balance rules one stage's rows decide on their own; the rules over the whole campaign read
// every stage's rows afterwards.
void checkNoTowersLosesEverything(const BalanceRun& r) {
    SCOPED_TRACE("with no towers every stage is lost");
    EXPECT_EQ(r.outcome, -1);
    EXPECT_EQ(r.soulsKept, 0);
    EXPECT_EQ(r.built, 1) << "the wave is started by one tower";
    EXPECT_EQ(r.scrapped, 1) << "and that tower is scrapped";
}

void checkAutoplayerClearsNormalMode(const BalanceRun& r) {
    SCOPED_TRACE("the autoplayer clears every normal stage");
    EXPECT_EQ(r.outcome, 1);
    EXPECT_GT(r.score, 0);
    EXPECT_EQ(r.wavesReached, r.waveCount);
    EXPECT_GT(r.built, 0);
}

void checkHardModeIsHarder(const BalanceRun& normal, const BalanceRun& hard) {
    SCOPED_TRACE("hard mode is harder");
    EXPECT_TRUE(hard.soulsKept < normal.soulsKept || hard.score < normal.score)
        << "hard keeps " << hard.soulsKept << " souls and scores " << hard.score << ", normal " << normal.soulsKept
        << " and " << normal.score;
}

class CampaignPass : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(soakDataPresent(&why)) << why;
        openReplayKit();
    }
    void TearDown() override { closeReplayKit(); }
};

TEST_P(CampaignPass, PlayedOnceTheStageKeepsItsGraphItsReplayAndItsBalance) {
    const int stage = GetParam();
    std::filesystem::remove(campaignRowFile(stage)); // no row of an earlier pass stands in for this one
    std::vector<BalanceRun> rows;
    BalanceRun defended[2];
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE("stage " + std::to_string(stage) + " mode " + std::to_string(mode));
        std::string base = scratchFolder() + "/run" + std::to_string(stage) + "-" + std::to_string(mode);
        CampaignRun run = campaignPlay(stage, mode, base);
        std::printf("stage %d %s: %d frames, %d checks, up to %d towers\n", stage, mode ? "hard" : "normal",
                    run.recorded.frames, run.checks, run.towersSeen);
        checkPlayed(run);
        checkReplay(run, base);
#ifndef LW_CAMPAIGN_WATCH_IN_RELEASE_ONLY
        checkWatch(run, stage, mode);
#endif
        defended[mode] = run.row;

        BalanceRun bare = balanceRunStage(stage, mode, AUTOPLAY_NO_TOWERS);
        checkNoTowersLosesEverything(bare);
        rows.push_back(run.row);
        rows.push_back(bare);
    }
    printBalanceHeader(stdout);
    for (const BalanceRun& r : rows) printBalanceRow(stdout, r);
    checkAutoplayerClearsNormalMode(defended[0]);
    checkHardModeIsHarder(defended[0], defended[1]);
    writeCampaignRows(stage, rows);
}

INSTANTIATE_TEST_SUITE_P(EveryStage, CampaignPass, ::testing::Range(0, kStageCount),
                         [](const ::testing::TestParamInfo<int>& info) { return "stage" + std::to_string(info.param); });

} // namespace
