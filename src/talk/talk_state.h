// talk_state.h — the step machine of the talks (TalkState lives in state/game.h).
//
// A talk step is left by the left button being held, not by a fresh click: holding the button
// moves on one step every minFrames frames, and a short click early in a step does nothing.
#pragma once

#include "state/game.h"

constexpr int kTalkMinFrames = 30; // a line stays at least this long
constexpr int kLeadInFrames = 60;  // the pause before the first line of the before-wave talk

// One frame of a click-paced step: count and blink go up; once count >= minFrames and the left
// button is held (leftFrames >= 1), the next step begins with count and blink at 0.
void advanceTalk(TalkState& state, int minFrames, int leftFrames);

// One frame of a timed step of `length` frames: only count moves; on reaching length the next
// step begins with count 0 (blink is left alone).
void advanceTimedStep(TalkState& state, int length);

// The lead-in before the first line is step 0, timed at kLeadInFrames.
inline void advanceLeadIn(TalkState& state) { advanceTimedStep(state, kLeadInFrames); }
