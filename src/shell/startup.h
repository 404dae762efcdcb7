// startup.h — the program's start: options, the display-mode chooser, the kit, the main loop.
#pragma once

#include "shell/command_line.h"
#include "shell/input_script.h"
#include "shell/recorder.h"
#include "shell/shell.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// "Window"/"Mode" of config.ini in the user folder; 0 when the file, section or key is missing.
int readDisplayModeSetting();

// Remembers a choice of the chooser at once: g_displayMode and config.ini (a failed write is told and
// ends the run with code 3).
void rememberDisplayMode(int mode);

// config.ini's [Window] settings besides Mode: Scaling (smooth or sharp) and the last window's Width,
// Height, X and Y. A bad value is left out and described in `problems` (file, line, what is wrong).
struct WindowSettings {
    int scaling = 0;           // KitScaling; smooth unless the file says sharp
    int width = 0, height = 0; // 0: no size remembered
    bool placed = false;       // x, y remembered
    int x = 0, y = 0;
};
WindowSettings readWindowSettings(std::string* problems);

// The window the game opens: full screen (mode 0), or a window of width x height (0, 0: the mode's
// own size) at x, y when placed, else centred. --window's size first; then a size the chooser or
// --display-mode named; the remembered size and place only when the chooser was started without a
// click on a size.
struct StartingWindow {
    int mode;
    int width, height;
    bool placed;
    int x, y;
};
StartingWindow startingWindow(const LaunchOptions& options, int displayMode, bool chooserClicked,
                              const WindowSettings& saved);

// Writes the window's size and place now into config.ini (and Scaling=smooth when the file has no
// Scaling yet, so that the setting can be found); nothing in full screen or headless.
void rememberWindowPlacement();
// The config.ini keys of a window's place and size that readWindowSettings takes back: a size below
// the smallest window (a window shrunk to 1 x 1) or a place out of range is left as it was.
std::vector<std::pair<const char*, int>> placementToRemember(int x, int y, int w, int h);
// The language to start in: the option, else "Game"/"Language" of config.ini, else "ja".
std::string chooseLanguage(const std::string& option);

// Remembers the chooser's language at once in config.ini (write failures are ignored).
void rememberLanguage(const char* code);

// The folder holding the game's data/: --data, else $LANTERNWARD_DATA, else the program's own folder
// (the build tree), else ../share/lanternward beside the program's folder (an installed copy, from any
// prefix). A folder given by option or variable is the only one looked in. "" when none holds data/,
// with `why` naming every place looked in. Reads nothing but the folders.
std::string findDataFolder(const std::string& dataOption, const char* dataVariable,
                           const std::string& programFolder, std::string* why);

// What a run will do, worked out before anything opens: the data folder and its hash, the input
// script with the dumps in frame order, the recording's header, the stage it starts in and the
// settings that stage opens with. A run that cannot start ends here: endCode (1 no game data, 2 a bad
// script or header) and the message to say; notice is said and the run goes on.
struct StartPlan {
    int endCode = -1; // >= 0: the run ends before anything opens, with this code
    std::string endMessage;
    std::string notice;
    std::string dataFolder;
    uint64_t dataHash = 0;
    std::vector<ScriptCommand> script;
    RecordingHeader recorded;
    bool scripted = false;    // a script or a frame limit drives the run
    bool padScript = false;   // a headless script that connects the controller on its first frame
    int stage = -1, mode = 0; // -1: the title
    OpeningSettings opening;
};
StartPlan planStart(const LaunchOptions& options, const std::string& dataVariable, const std::string& programFolder);

// One whole run with parsed options. Returns the exit code: 0 after a normal end (also when the
// chooser is closed), -1 when the kit cannot start, 1 when the game data is missing or a scripted
// screenshot or dump failed, 2 for a bad input script or a language without a catalogue.
int startGame(const LaunchOptions& options);

// Everything main does: parse, --help, usage errors (message on standard error, 2), startGame.
int runProgram(int argc, char** argv);
