// The soak's long runs: the autoplayer plays while the rewind is pressed at seeded random moments
// and towers are scrapped through the panel; the game state and the path graph are checked against
// each other throughout. Each run is its own test so that ctest spreads them over the cores. (Every
// stage played once to its end, with the same checks, is the campaign pass, tests/campaign.)
#include "soak/soak_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>

namespace {

class Soak : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string why;
        s_data = soakDataPresent(&why);
        s_why = why;
        if (s_data) s_open = soakOpen() == 0;
    }
    static void TearDownTestSuite() {
        if (s_open) soakClose();
        s_open = false;
    }
    void SetUp() override {
        if (!s_data) {
#ifdef LW_SOAK_REQUIRE_DATA
            FAIL() << s_why;
#else
            GTEST_SKIP() << s_why;
#endif
        }
        ASSERT_TRUE(s_open) << "the headless kit did not start";
    }
    static void print(const char* name, const SoakPlan& plan, const SoakResult& r) {
        std::printf("%s stage %d %s: %s after %d frames in %.1f s; %d checks, up to %d towers; %d presses, "
                    "%d rewinds (%d quick, %d with towers standing, %d paused), %d scraps\n",
                    name, plan.stage, plan.mode ? "hard" : "normal",
                    r.outcome > 0 ? "cleared" : r.outcome < 0 ? "lost" : "running", r.frames, r.wallSeconds, r.checks,
                    r.towersSeen, r.presses, r.rewinds, r.quickPresses, r.rewindsWithTowers, r.pausedRewinds, r.scrapsDone);
    }
    static bool s_data, s_open;
    static std::string s_why;
};
bool Soak::s_data = false;
bool Soak::s_open = false;
std::string Soak::s_why;

// Long runs: Backspace pressed at seeded random moments (sometimes twice or three times quickly),
// towers scrapped through the panel in between, the state checked after every press and every
// 120 frames.
struct RewindRun {
    int stage, mode;
    uint32_t seed;
};
void PrintTo(const RewindRun& r, std::ostream* os) { *os << "stage " << r.stage << " mode " << r.mode << " seed " << r.seed; }

class RewindSoak : public Soak, public ::testing::WithParamInterface<RewindRun> {};

TEST_P(RewindSoak, RandomRewindsAndScrapsKeepThePathGraphAndTheRecordsConsistent) {
    SoakPlan plan;
    plan.stage = GetParam().stage;
    plan.mode = GetParam().mode;
    plan.seed = GetParam().seed;
    plan.checkEvery = 120;
    plan.rewindPresses = 30;
    plan.scraps = 12;
    plan.firstMoment = 900;
    plan.meanGap = 1400;
    SoakResult r = soakRunStage(plan);
    print("rewinds", plan, r);
    EXPECT_EQ(r.fault, "");
    EXPECT_NE(r.outcome, 0) << "still running after " << r.frames << " frames";
    // the run did what it is for (a stage that ends early cuts the presses short)
    EXPECT_GE(r.presses, 10);
    EXPECT_GE(r.rewinds, r.presses / 2) << "most presses come while building is allowed";
    EXPECT_GE(r.quickPresses, 1) << "a quick second press went further back";
    EXPECT_GE(r.rewindsWithTowers, 5) << "towers left and re-entered the graph";
    EXPECT_GE(r.pausedRewinds, 1) << "a rewind from the pause menu";
    EXPECT_GE(r.scrapsDone, 3);
}

INSTANTIATE_TEST_SUITE_P(Soak, RewindSoak,
                         ::testing::Values(RewindRun{5, 0, 1}, RewindRun{11, 1, 2}, RewindRun{17, 0, 3}, RewindRun{20, 1, 4}),
                         [](const ::testing::TestParamInfo<RewindRun>& info) {
                             return "stage" + std::to_string(info.param.stage) + (info.param.mode ? "hard" : "normal") +
                                    "seed" + std::to_string(info.param.seed);
                         });

} // namespace
