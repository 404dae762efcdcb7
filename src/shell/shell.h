// shell.h — the frame loop: its passes, the scenes' hooks and the run's own settings.
#pragma once

#include <csignal>

#include "platform/kit.h"
#include "state/frame.h"

extern int g_displayMode; // 0 full screen, 1 window, 2 window x1.5, 3 window x2
extern char g_versionText[32];

void mainLoop();
void updateFrame();
void drawFrame();
void sampleInput();

// What each scene does on entering, every update, every drawing and on leaving (null = nothing),
// indexed by Scene. Tests may swap rows for counting or painting doubles. skipsDrawing, when set,
// is asked before each drawing: non-zero means the frame is neither drawn nor presented, so it does
// not wait for the retrace either (null = every frame is drawn).
struct SceneHooks {
    void (*enter)();
    void (*update)();
    void (*draw)();
    void (*leave)();
    int (*skipsDrawing)();
};
extern SceneHooks g_sceneHooks[4];
extern const SceneHooks kSceneHooks[4]; // the game's own rows, to restore g_sceneHooks

// The scene the boot scene requests: the title, or the game when a stage was given on the command line.
extern Scene g_bootTarget;

// A fresh start of the loop: no input held, no fade, no quit, and the boot scene next, which hands
// over to bootTarget.
void resetFrameLoop(Scene bootTarget);
// The settings a recording's first stage opens with (its '# settings' line): a --script of a kept
// replay plays with the volumes and darkness option it was played with, as watching it does.
struct OpeningSettings {
    bool on = false;
    int bgmVolume = 255, seVolume = 255, darkness = 1;
};
extern OpeningSettings g_openingSettings;

// Scripted runs: mainLoop calls this before each pass's update (after == 0) and after its drawing
// (after == 1); pass counts from 1. A non-zero result ends the loop. Null when nothing is scripted.
extern int (*g_passHook)(int pass, int after);
// The main loop's pass now (from 1): the frame number of scripts and recordings. The kit's own modal
// screens (the chooser, a question answered with the scripted controller) may take passes of a
// script in between; the loop carries on after them.
extern int g_loopPass;
extern int g_firstPass; // the pass mainLoop starts at: 1, or the one after the chooser's passes
// 1: the loop ends once the stage is left for the title (an --autoplay run is that one stage).
extern int g_endWhenStageLeft;
// Set by a termination signal (a kill, a logout, Ctrl-C): the loop ends at its next pass, as End does.
extern volatile std::sig_atomic_t g_endSignalled;
