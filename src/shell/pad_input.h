// pad_input.h — what the controller means this frame, turned into the pointer, button and key
// counters the scenes already read, so that the mouse, the keys and the controller drive one input.
#pragma once

#include "platform/kit.h"

// Held this frame because of the controller; merged with the mouse and keys by the sampling.
struct PadHeld {
    bool left, right, escape, backspace, s, f;
};

// Samples the controller into g_input (its counters, sticks and the last device), moves the pointer
// where the controller points it on the screen now shown, and says what it holds. A frame without a
// controller holds nothing and moves nothing.
PadHeld samplePad(const PadState& pad);

// The view speed in frame pixels per frame for a stick position: nothing inside the dead zone,
// then rising with the square of the travel past it to the full speed.
float stickSpeed(float travel);
