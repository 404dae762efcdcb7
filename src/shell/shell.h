// shell.h — the frame loop's globals: scenes, fades, the per-frame input sample, user files.
#pragma once

#include <cstdint>
#include <string>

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
};

struct Fade {
    uint8_t active;
    int length;
    int counter;
};

extern Input g_input;
extern Scene g_currentScene;
extern Scene g_nextScene;
extern uint8_t g_returnedFromGame;
extern uint8_t g_quitRequested;
extern Fade g_fadeIn;
extern Fade g_fadeOut;
extern int g_screenWidth;
extern int g_screenHeight;
extern int g_displayMode;
extern char g_versionText[32];

void mainLoop();
void updateFrame();
void drawFrame();
void sampleInput();

// What each scene does on entering, every update, every drawing and on leaving (null = nothing),
// indexed by Scene. Tests may swap rows for counting or painting doubles.
struct SceneHooks {
    void (*enter)();
    void (*update)();
    void (*draw)();
    void (*leave)();
};
extern SceneHooks g_sceneHooks[4];
extern const SceneHooks kSceneHooks[4]; // the game's own rows, to restore g_sceneHooks

// The scene the boot scene requests: the title, or the game when a stage was given on the command line.
extern Scene g_bootTarget;

// Scripted runs: mainLoop calls this before each pass's update (after == 0) and after its drawing
// (after == 1); pass counts from 1. A non-zero result ends the loop. Null when nothing is scripted.
extern int (*g_passHook)(int pass, int after);

// The user's folder (config.ini, save/): $LANTERNWARD_HOME, --user-dir, or $XDG_DATA_HOME/lanternward.
// userFilePath("save/gsd.dat") joins a name to it; the folder itself is created on demand by writers.
const std::string& userDir();
void setUserDir(const std::string& folder);
std::string userFilePath(const char* name);
// Creates userFilePath(name) and every missing folder above it ("" = the user folder). 0 ok, -1 failed.
int makeUserFolder(const char* name);
