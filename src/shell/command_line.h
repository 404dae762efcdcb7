// command_line.h — the game's command-line options.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DumpAt {
    int frame;
    std::string file;
};

struct LaunchOptions {
    bool help = false;
    int displayMode = -1;    // -1: ask with the chooser
    int windowWidth = 0;     // --window WxH: a window of this size (displayMode 1); 0: none given
    int windowHeight = 0;
    std::string language;    // empty: Language= of config.ini, else Japanese
    bool headless = false;
    std::string scriptFile;  // empty: no script
    std::string recordFile;  // empty: not recorded
    int frames = 0;          // 0: run until the player ends the game
    bool seeded = false;
    uint32_t seed = 0;
    std::string dataDir;     // empty: the executable's folder
    std::string userDir;     // empty: $LANTERNWARD_HOME, $XDG_DATA_HOME/lanternward or ~/.local/share/lanternward
    int stage = -1;          // -1: start at the title
    int mode = 0;
    std::vector<DumpAt> dumps;
    bool autoplay = false;      // the computer plays the stage through the player's input
    bool balanceReport = false; // play every stage and mode headless, print one row each, and end
};

// Pure: options from the words after the program name, or an error naming the option.
struct CommandLineParse {
    LaunchOptions options;
    std::string error;
};
CommandLineParse parseCommandLine(const std::vector<std::string>& args);

// The options as --help and the manual page list them: the usage ("--seed N") and what it does.
struct OptionHelp {
    const char* usage;
    const char* text;
};
extern const OptionHelp kOptionHelp[];
extern const int kOptionHelpCount;

// The --help text, made from kOptionHelp.
const char* usageText();
