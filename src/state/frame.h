// frame.h — what the frame loop shares with the scenes: the scene switch, the input sampled once per
// frame, the fades, the screen size and the title's choice of stage and mode.
//
// The shell owns the loop that fills and advances these; the scenes read them and request changes
// (g_nextScene, a fade) through them. They live here, below every scene, so that no scene reaches up
// into the shell.
#pragma once

#include <cstdint>

#include "platform/kit.h"

typedef int Scene; // 0 none, 1 boot, 2 title, 3 game
enum { SCENE_NONE = 0, SCENE_BOOT = 1, SCENE_TITLE = 2, SCENE_GAME = 3 };

// Frame counters: 1 on the first frame of a press, then 2, 3, ...; 0 while up.
struct Input {
    int mouseX, mouseY;
    int leftFrames;
    int rightFrames;
    int endFrames;
    int escapeFrames;
    int backspaceFrames;
    int fFrames;
    int sFrames;
    // The controller, sampled with the mouse and keys so that a recording holds it too.
    int padConnected;
    int padFrames[PAD_BUTTON_COUNT]; // per KitPadButton, counted as above
    float padLeftX, padLeftY, padRightX, padRightY, padLeftTrigger, padRightTrigger;
    int padDirFrames;                // frames the d-pad or stick has pointed padDir (menu steps repeat)
    int padDir;                      // PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT or -1
    int watchFrames[3]; // keys 1, 2, 3: watch a kept replay (mode screen)
};
enum { DEVICE_KEYS = 0, DEVICE_PAD = 1 };
// The device the player used last, DEVICE_KEYS or DEVICE_PAD: the prompts name its buttons. Kept out of
// the sampled input so that drawing reads it without reading the input.
extern int g_lastDevice;

struct Fade {
    uint8_t active;
    int length;
    int counter;
};

extern Input g_input;
extern Scene g_currentScene;
extern Scene g_nextScene;
extern uint8_t g_returnedFromGame; // the title opens on the stage screen after a stage
extern uint8_t g_quitRequested;
extern Fade g_fadeIn;
extern Fade g_fadeOut;
extern int g_screenWidth;
extern int g_screenHeight;

// Back to the start of a run: no input held, no fade, no scene current or requested, no return from
// a stage, no quit. The title's choice stays.
void resetFrameState();

extern int g_selectedStage; // stage chosen on the title (0-21); the stage set-up reads it
extern int g_selectedMode;  // 0 normal, 1 hard

// A kept replay the title asked to watch: the shell starts it as the game scene opens. rank 0 = none.
struct WatchRequest {
    int stage, mode, rank; // rank 1-3
};
extern WatchRequest g_watchRequest;
// 1 while a replay is watched: neither its result nor the settings change the save record or file.
extern uint8_t g_watchingReplay;

// A yes/no question to the player (messageBoxYesNo); the answer also goes to g_answerWatch when set,
// so that a recording holds it.
int askYesNo(const char* text, const char* caption);
extern void (*g_answerWatch)(int yes);
