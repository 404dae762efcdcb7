// startup.h — the program's start: options, the display-mode chooser, the kit, the main loop.
#pragma once

#include "shell/command_line.h"

#include <string>

// "Window"/"Mode" of config.ini in the user folder; 0 when the file, section or key is missing.
int readDisplayModeSetting();

// Remembers a choice of the chooser at once: g_displayMode and config.ini (write failures are ignored).
void rememberDisplayMode(int mode);

// The folder holding the game's data/: --data, else $LANTERNWARD_DATA, else the program's own folder
// (the build tree), else ../share/lanternward beside the program's folder (an installed copy, from any
// prefix). A folder given by option or variable is the only one looked in. "" when none holds data/,
// with `why` naming every place looked in. Reads nothing but the folders.
std::string findDataFolder(const std::string& dataOption, const char* dataVariable,
                           const std::string& programFolder, std::string* why);

// One whole run with parsed options. Returns the exit code: 0 after a normal end (also when the
// chooser is closed), -1 when the kit cannot start, 1 when the game data is missing or a scripted
// screenshot or dump failed, 2 for a bad input script.
int startGame(const LaunchOptions& options);

// Everything main does: parse, --help, usage errors (message on standard error, 2), startGame.
int runProgram(int argc, char** argv);
