// The talk step machine: held button, 30-frame minimum, timed steps.
#include "talk/talk_state.h"

#include <gtest/gtest.h>

namespace {

TEST(TalkStateTest, AStepIsLeftOnceTheMinimumHasPassedWithTheButtonHeld) {
    struct Case {
        TalkState before;
        int leftFrames;
        TalkState after;
    };
    const Case cases[] = {
        {{3, 0, 0}, 1, {3, 1, 1}},     // a fresh click at the start of a line does nothing
        {{3, 28, 28}, 1, {3, 29, 29}}, // still too early
        {{3, 29, 29}, 0, {3, 30, 30}}, // time is up but nothing is pressed
        {{3, 29, 29}, 1, {4, 0, 0}},   // pressed on the 30th frame
        {{3, 29, 29}, 57, {4, 0, 0}},  // held since long ago counts too
        {{3, 200, 80}, 1, {4, 0, 0}},
    };
    for (const Case& c : cases) {
        TalkState t = c.before;
        advanceTalk(t, 30, c.leftFrames);
        EXPECT_EQ(t.step, c.after.step) << c.before.count << " " << c.leftFrames;
        EXPECT_EQ(t.count, c.after.count) << c.before.count << " " << c.leftFrames;
        EXPECT_EQ(t.blink, c.after.blink) << c.before.count << " " << c.leftFrames;
    }
}

TEST(TalkStateTest, HoldingTheButtonMovesOnOneStepEveryThirtyFrames) {
    TalkState t{1, 0, 0};
    int changes[3] = {};
    int n = 0;
    for (int frame = 1; frame <= 90; frame++) {
        int step = t.step;
        advanceTalk(t, 30, frame);
        if (t.step != step) changes[n++] = frame;
    }
    EXPECT_EQ(n, 3);
    EXPECT_EQ(changes[0], 30);
    EXPECT_EQ(changes[1], 60);
    EXPECT_EQ(changes[2], 90);
}

TEST(TalkStateTest, TheLeadInIsSixtyFramesAndLeavesTheBlinkAlone) {
    TalkState t{0, 0, 5};
    for (int f = 0; f < 59; f++) advanceLeadIn(t);
    EXPECT_EQ(t.step, 0);
    EXPECT_EQ(t.count, 59);
    advanceLeadIn(t);
    EXPECT_EQ(t.step, 1);
    EXPECT_EQ(t.count, 0);
    EXPECT_EQ(t.blink, 5);
}

} // namespace
