// Every stage and mode played by the autoplayer is recorded, then replayed headless: every check the
// recording wrote holds, and the replay ends in the state the recorded run ended in. One ctest entry
// per stage (both modes), so the runs spread over the machine's cores.
#include "replay_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StageReplay : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { openReplayKit(); }
    void TearDown() override { closeReplayKit(); }
};

TEST_P(StageReplay, BothModesReplayToTheSameState) {
    int stage = GetParam();
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE("stage " + std::to_string(stage) + " mode " + std::to_string(mode));
        std::string base = scratchFolder() + "/run" + std::to_string(stage) + "-" + std::to_string(mode);
        RecordedRun run = playAndRecord(stage, mode, base + ".txt", base + ".recorded.json");
        ReplayResult replay = replayRecording(base + ".txt", base + ".replayed.json", run.frames + 10);

        EXPECT_FALSE(replay.failed) << replay.errors;
        EXPECT_EQ(replay.errors, "");
        // A check every 600 frames and at the stage's end.
        EXPECT_GE(replay.checks, run.frames / 600 + 1);
        EXPECT_EQ(replay.frames, run.frames) << "the replay ends on the recording's last frame";
        std::string recorded = readText(run.dump), replayed = readText(replay.dump);
        EXPECT_FALSE(recorded.empty());
        EXPECT_TRUE(recorded == replayed) << "the final dumps differ";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryStage, StageReplay, ::testing::Range(0, 22));

} // namespace
