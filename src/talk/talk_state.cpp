/*
 * Counts frames in the shared TalkState and moves to the next step once the frame minimum, and for
 * clicked talk the held button, allows.
 */
#include "talk/talk_state.h"

void advanceTalk(TalkState& state, int minFrames, int leftFrames) {
    state.count += 1;
    state.blink += 1;
    if (state.count >= minFrames && leftFrames >= 1) {
        state.step += 1;
        state.count = 0;
        state.blink = 0;
    }
}

void advanceTimedStep(TalkState& state, int length) {
    state.count += 1;
    if (state.count >= length) {
        state.step += 1;
        state.count = 0;
    }
}
