// input_script.h — scripted input for headless and recorded runs.
//
// One command per line, each at a main-loop pass (frames count from 1):
//   120 mouse 512 300        cursor position in frame pixels
//   121 down left            button left|right pressed ...
//   123 up left              ... and released
//   200 key F down           key Escape|Backspace|S|F|End down|up
//   500 answer yes           answer of the next message box (yes|no)
//   510 active 0             window active 1 or inactive 0
//   520 close                the window's close button
//   600 screenshot shot.png  the frame presented in that pass, as PNG
//   600 dump state.json      the main fields of the game record, as JSON
//   600 check 9c1e... flow=1a2b3c4d ...  the game record's hashes then (see state_check.h); a
//                            difference stops the run naming the frame and the first field group
//   900 quit                 end after that pass
//   120 pad connect          a controller plugged in (pad disconnect: pulled out)
//   121 pad A down           controller button A|B|X|Y|Start|Back|L1|R1|Up|Down|Left|Right down|up
//   130 pad left-stick 0.5 -0.25   stick x and y, -1 .. 1 (left-stick or right-stick)
//   131 pad right-trigger 1  trigger 0 .. 1 (left-trigger or right-trigger)
// '#' starts a comment; blank lines are ignored. Input commands act before the pass's update,
// screenshot, dump, check and quit after its drawing, in the order they are written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum ScriptOp {
    SCRIPT_MOUSE,
    SCRIPT_BUTTON, // a = bit (1 left, 2 right), b = down
    SCRIPT_KEY,    // a = scan code, b = down
    SCRIPT_ANSWER, // a = 1 yes, 0 no
    SCRIPT_ACTIVE, // a = 0 or 1
    SCRIPT_CLOSE,
    SCRIPT_SCREENSHOT,
    SCRIPT_DUMP,
    SCRIPT_MAP_PICTURE, // file: the whole map of the stage in play, every plane as the game draws it
    SCRIPT_QUIT,
    SCRIPT_PAD_CONNECT, // a = 1 connect, 0 disconnect
    SCRIPT_PAD_BUTTON,  // a = KitPadButton, b = down
    SCRIPT_PAD_STICK,   // a = 0 left, 1 right; x, y
    SCRIPT_PAD_TRIGGER, // a = 0 left, 1 right; x
    SCRIPT_CHECK, // file = the words after "check"
};

struct ScriptCommand {
    int frame;
    ScriptOp op;
    int a, b;
    std::string file; // screenshot and dump
    int line;         // where it was written, for messages
    float x = 0, y = 0; // stick and trigger positions
};

// Commands ordered by frame (stable), or an error "FILE:LINE: what is wrong" with no commands.
struct ScriptParse {
    std::vector<ScriptCommand> commands;
    std::string error;
};

// Pure: reads nothing but the text. fileName only names the source in the error.
ScriptParse parseInputScript(std::string_view text, std::string_view fileName);

// Reads and parses a script file; a file that cannot be read is an error naming it.
ScriptParse loadInputScript(const std::string& path);

// One script being played: its commands, the next to play, and how it ended.
struct ScriptRunner {
    std::vector<ScriptCommand> commands;
    size_t next = 0;
    int frameLimit = 0; // 0 = no limit
    int failed = 0;     // a screenshot or dump could not be written, or a check failed
    int over = 0;       // the script ended inside a modal screen: the loop ends at once too
    bool asPerson = false; // its key lines are the person's own keys (playerKeyDown), not the game's

    void install(const std::vector<ScriptCommand>& list, int limit);
    // Plays the commands of one side of the pass (after 0: input, before the update; 1: output and
    // quit, after the drawing); non-zero to end the loop.
    int runPass(int pass, int after);
    int commandsLeft() const; // still to come after this pass (0 once played out)
};

// The run's own script (--script) through g_passHook. frameLimit 0 = no limit.
// Installing replaces any earlier script; the runner keeps its own copy.
void installScriptRunner(const std::vector<ScriptCommand>& commands, int frameLimit);
void removeScriptRunner();
// Runs the whole of the next pass (g_loopPass + 1) for the kit's modal screens; non-zero once the script
// is over (a quit, the pass limit, or nothing left to play).
int feedScriptPass();
// Non-zero once a screenshot or dump could not be written or a check failed (the loop then stops).
int scriptRunFailed();
// While a kept replay is watched the run's script goes on with its frames: its key lines become the
// person's keys, its pointer, button and controller lines are passed over.
void scriptInputAsPerson(int flag);
