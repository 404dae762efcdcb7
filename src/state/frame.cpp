/*
 * Holds the state the frame loop and scenes share, and passes each yes/no answer to a hook as well
 * as the caller.
 */
#include "state/frame.h"

#include "platform/kit.h"

Input g_input;
int g_lastDevice = DEVICE_KEYS;
Scene g_currentScene = SCENE_NONE;
Scene g_nextScene = SCENE_NONE;
uint8_t g_returnedFromGame = 0;
uint8_t g_quitRequested = 0;
Fade g_fadeIn;
Fade g_fadeOut;
int g_screenWidth = 800;
int g_screenHeight = 600;

int g_selectedStage = 0;
int g_selectedMode = 0;

// The screen size, the watch request and flag, and the answer hook also keep their values.
void resetFrameState() {
    g_input = Input{};
    g_input.padDir = -1; // no direction held
    g_lastDevice = DEVICE_KEYS;
    g_fadeIn = Fade{};
    g_fadeOut = Fade{};
    g_currentScene = SCENE_NONE;
    g_nextScene = SCENE_NONE;
    g_returnedFromGame = 0;
    g_quitRequested = 0;
}

WatchRequest g_watchRequest = {0, 0, 0};
uint8_t g_watchingReplay = 0;
void (*g_answerWatch)(int yes) = nullptr;

int askYesNo(const char* text, const char* caption) {
    // Any result but 1 counts as no.
    int yes = messageBoxYesNo(text, caption) == 1 ? 1 : 0;
    if (g_answerWatch) g_answerWatch(yes);
    return yes;
}
