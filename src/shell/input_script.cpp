// input_script.cpp — the input script: a pure parser and the runner that plays it into the headless kit.
#include "shell/input_script.h"

#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "render/draw_game.h"
#include "stage/map_grid.h"
#include "shell/shell.h"
#include "shell/state_check.h"
#include "state/state_dump.h"
#include "talk/talk_draw.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Reads an input script into a list of commands sorted by frame and plays them at the frame loop's
// passes. Parsing is all or nothing: a bad line empties the list and leaves one error with file
// and line. The runner is called twice a pass, before the update to feed input and after drawing
// to write pictures and dumps, compare checks or quit. installScriptRunner hooks the shared runner
// s_main into the loop, while feedScriptPass steps it by hand. ScriptRunner::next marks the first
// command still to be played.
struct KeyName {
    const char* name;
    int scanCode;
};
// Names match in either letter case. The 'unknown key' message in parseLine lists them again, so a
// new key goes in both places.
constexpr KeyName kKeyNames[] = {
    {"Escape", KEY_ESCAPE}, {"Backspace", KEY_BACKSPACE}, {"S", KEY_S}, {"F", KEY_F}, {"End", KEY_END},
    {"1", KEY_1},           {"2", KEY_2},                 {"3", KEY_3},
};

// Folds only A to Z, so the result does not depend on the locale.
bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// A whole token as a decimal int (optional leading '-'); false on anything else or overflow.
bool parseInt(std::string_view token, int& value) {
    if (token.empty()) return false;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    return ec == std::errc() && end == token.data() + token.size();
}

// The words are views into the line, good only while the script's text lives. Runs of blanks and
// tabs give no empty words.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// ---- Controller lines: pad connect | disconnect, pad BUTTON down|up, pad STICK x y, pad TRIGGER v ----

constexpr const char* kPadButtonNames[PAD_BUTTON_COUNT] = {"A",  "B",  "X",  "Y",    "Start", "Back",
                                                           "L1", "R1", "Up", "Down", "Left",  "Right"};

// A whole token as a finite decimal number from low to high.
bool parseFraction(std::string_view token, float low, float high, float& value) {
    if (token.empty()) return false;
#ifdef __EMSCRIPTEN__
    // The browser build's C++ library has no floating-point from_chars; its C library always reads
    // numbers in the C locale, so strtof takes the same tokens. A leading blank or sign strtof would
    // pass over is refused as from_chars refuses it.
    if (token.front() == ' ' || token.front() == '\t' || token.front() == '+') return false;
    // strtof needs a terminating zero, which a view into the middle of a line does not have.
    std::string text(token);
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    float parsed = std::strtof(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(parsed)) return false;
    value = parsed;
    return value >= low && value <= high;
#else
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The range test also turns away 'inf' and 'nan', which from_chars accepts: a comparison with
    // nan is false.
    return ec == std::errc() && end == token.data() + token.size() && value >= low && value <= high;
#endif
}

bool parsePadLine(const std::vector<std::string_view>& w, ScriptCommand& cmd, std::string& error) {
    // parseLine has made sure of at least two words, the frame and 'pad', so this cannot wrap
    // below zero.
    size_t args = w.size() - 2;
    // A bare 'pad' leaves this empty; it matches nothing below and ends in the message that lists
    // what 'pad' takes.
    std::string_view what = args >= 1 ? w[2] : std::string_view();
    if (args == 1 && (what == "connect" || what == "disconnect")) {
        cmd.op = SCRIPT_PAD_CONNECT;
        cmd.a = what == "connect";
        return true;
    }
    if (what == "left-stick" || what == "right-stick") {
        if (args != 3 || !parseFraction(w[3], -1, 1, cmd.x) || !parseFraction(w[4], -1, 1, cmd.y)) {
            error = "'pad " + std::string(what) + "' takes x and y from -1 to 1 (pad left-stick 0.5 -0.25)";
            return false;
        }
        cmd.op = SCRIPT_PAD_STICK;
        // Side 0 is left and 1 is right, for sticks and triggers alike.
        cmd.a = what == "right-stick";
        return true;
    }
    if (what == "left-trigger" || what == "right-trigger") {
        if (args != 2 || !parseFraction(w[3], 0, 1, cmd.x)) {
            error = "'pad " + std::string(what) + "' takes one value from 0 to 1 (pad right-trigger 1)";
            return false;
        }
        cmd.op = SCRIPT_PAD_TRIGGER;
        cmd.a = what == "right-trigger";
        return true;
    }
    cmd.a = -1;
    // The index in kPadButtonNames is the button number handed to headlessPadButton, so the
    // table's order matters. Button names match in either case; the other words of a pad line must
    // be lower case.
    for (int b = 0; b < PAD_BUTTON_COUNT && args >= 1; ++b)
        if (sameLetters(what, kPadButtonNames[b])) cmd.a = b;
    if (cmd.a < 0) {
        error = "'pad' takes connect, disconnect, a button (A, B, X, Y, Start, Back, L1, R1, Up, Down, Left, "
                "Right) with down or up, left-stick or right-stick x y, or left-trigger or right-trigger v";
        return false;
    }
    if (args != 2 || (w[3] != "down" && w[3] != "up")) {
        error = "'pad " + std::string(what) + "' takes down or up";
        return false;
    }
    cmd.op = SCRIPT_PAD_BUTTON;
    cmd.b = w[3] == "down";
    return true;
}

// One line's command, or an error message (without the file and line) in `error`.
bool parseLine(const std::vector<std::string_view>& w, ScriptCommand& cmd, std::string& error) {
    // Passes are counted from 1, so a command for frame 0 would have no pass to run in.
    if (!parseInt(w[0], cmd.frame) || cmd.frame < 1) {
        error = "frame number must be a whole number from 1, not '" + std::string(w[0]) + "'";
        return false;
    }
    if (w.size() < 2) {
        error = "a command must follow the frame number";
        return false;
    }
    std::string_view name = w[1];
    size_t args = w.size() - 2;
    // Wants the exact number of words, so surplus words are an error and not ignored.
    auto wantArgs = [&](size_t n, const char* usage) {
        if (args == n) return true;
        error = std::string("'") + std::string(name) + "' takes " + usage;
        return false;
    };
    cmd.a = cmd.b = 0;
    if (name == "mouse") {
        if (!wantArgs(2, "x and y (mouse 512 300)")) return false;
        // The pointer moves in the game's 800x600 picture, whatever the window's size, so 799 and
        // 599 are the last valid values.
        if (!parseInt(w[2], cmd.a) || !parseInt(w[3], cmd.b) || cmd.a < 0 || cmd.a >= 800 || cmd.b < 0 ||
            cmd.b >= 600) {
            error = "mouse position must be 0-799 and 0-599, not '" + std::string(w[2]) + " " +
                    std::string(w[3]) + "'";
            return false;
        }
        cmd.op = SCRIPT_MOUSE;
    } else if (name == "down" || name == "up") {
        if (!wantArgs(1, "a button (left or right)")) return false;
        if (w[2] == "left") cmd.a = 1;
        else if (w[2] == "right") cmd.a = 2;
        else {
            error = "unknown button '" + std::string(w[2]) + "' (left or right)";
            return false;
        }
        cmd.op = SCRIPT_BUTTON;
        cmd.b = name == "down";
    } else if (name == "key") {
        if (!wantArgs(2, "a key and down or up (key F down)")) return false;
        cmd.a = -1;
        for (const KeyName& k : kKeyNames)
            if (sameLetters(w[2], k.name)) cmd.a = k.scanCode;
        if (cmd.a < 0) {
            error = "unknown key '" + std::string(w[2]) + "' (Escape, Backspace, S, F, End, 1, 2 or 3)";
            return false;
        }
        if (w[3] != "down" && w[3] != "up") {
            error = "key state must be down or up, not '" + std::string(w[3]) + "'";
            return false;
        }
        cmd.op = SCRIPT_KEY;
        cmd.b = w[3] == "down";
    } else if (name == "answer") {
        if (!wantArgs(1, "yes or no")) return false;
        if (w[2] != "yes" && w[2] != "no") {
            error = "answer must be yes or no, not '" + std::string(w[2]) + "'";
            return false;
        }
        cmd.op = SCRIPT_ANSWER;
        cmd.a = w[2] == "yes";
    } else if (name == "active") {
        if (!wantArgs(1, "0 or 1")) return false;
        if (w[2] != "0" && w[2] != "1") {
            error = "active must be 0 or 1, not '" + std::string(w[2]) + "'";
            return false;
        }
        cmd.op = SCRIPT_ACTIVE;
        cmd.a = w[2] == "1";
    } else if (name == "close" || name == "quit") {
        if (!wantArgs(0, "nothing")) return false;
        cmd.op = name == "close" ? SCRIPT_CLOSE : SCRIPT_QUIT;
    } else if (name == "screenshot" || name == "dump" || name == "mappicture") {
        if (!wantArgs(1, "one file name")) return false;
        cmd.op = name == "screenshot" ? SCRIPT_SCREENSHOT : name == "dump" ? SCRIPT_DUMP : SCRIPT_MAP_PICTURE;
        // One word only: a blank would split the name and a '#' would start a comment, so neither
        // can be part of it.
        cmd.file = std::string(w[2]);
    } else if (name == "pad") {
        return parsePadLine(w, cmd, error);
    } else if (name == "check") {
        cmd.op = SCRIPT_CHECK;
        // Joins the words again with single blanks, because the command carries the check as text
        // until its frame comes.
        for (size_t i = 2; i < w.size(); ++i) cmd.file += (i > 2 ? " " : "") + std::string(w[i]);
        StateCheck check;
        // Parsed here only to refuse a malformed line at loading, before the run begins;
        // actAfterDrawing parses the text again to compare it.
        if (!parseCheckText(cmd.file, check)) {
            error = "'check' takes the hashes a recording writes (check HHHHHHHHHHHHHHHH flow=HHHHHHHH ...)";
            return false;
        }
    } else {
        error = "unknown command '" + std::string(name) +
                "' (mouse, down, up, key, answer, active, close, screenshot, dump, mappicture, check, quit, pad)";
        return false;
    }
    return true;
}

} // namespace

ScriptParse parseInputScript(std::string_view text, std::string_view fileName) {
    ScriptParse result;
    int lineNumber = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A last line without a newline still counts; pos then passes the end and the loop stops.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;

        // The comment goes first, so in '5 close # bye' with a CRLF ending the carriage return
        // goes with it. The test below is for lines without a comment.
        size_t hash = line.find('#');
        if (hash != std::string_view::npos) line = line.substr(0, hash);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        for (char c : line) {
            // A zero byte in a file name would cut it short once it is passed on as a C string.
            if (c == '\0' || c == '\r') {
                result.commands.clear();
                result.error = std::string(fileName) + ":" + std::to_string(lineNumber) + ": stray control character";
                return result;
            }
        }
        std::vector<std::string_view> words = splitWords(line);
        if (words.empty()) continue;

        ScriptCommand cmd{};
        std::string error;
        cmd.line = lineNumber;
        if (!parseLine(words, cmd, error)) {
            result.commands.clear();
            result.error = std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + error;
            return result;
        }
        result.commands.push_back(std::move(cmd));
    }
    // Lines may be written in any frame order, but runPass needs them ascending. The sort has to
    // be stable: 'down left' and 'up left' at the same frame must keep their written order.
    std::stable_sort(result.commands.begin(), result.commands.end(),
                     [](const ScriptCommand& x, const ScriptCommand& y) { return x.frame < y.frame; });
    return result;
}

ScriptParse loadInputScript(const std::string& path) {
    std::string text;
    if (readFileText(path, &text) != 0) {
        ScriptParse result;
        result.error = path + ": cannot read the input script";
        return result;
    }
    // The local text may go after this call, since commands and errors hold their own strings and
    // not views.
    return parseInputScript(text, path);
}

// ---- The runner -----------------------------------------------------------------------------------

namespace {

// The whole map of the stage in play, every plane and the lamps as the game draws them, into an
// off-screen picture the size of the map (kept for the next picture of the same size).
int saveMapPicture(const char* path) {
    static int s_picture = -1, s_w = 0, s_h = 0;
    if (g_currentScene != SCENE_GAME || !g_game.map) return -1;
    // The last column and row are left out: 21 columns give a picture 20 cells wide.
    int w = (g_game.map->cols - 1) * kCellPixels, h = (g_game.map->rows - 1) * kCellPixels;
    if (s_picture < 0 || w != s_w || h != s_h) {
        s_picture = makeScreen(w, h, 0);
        s_w = w;
        s_h = h;
    }
    // A failed makeScreen leaves the handle negative, so the next request tries again.
    if (s_picture < 0) return -1;
    setDrawTarget(s_picture);
    clearScreen();
    drawWholeMap();
    // Back to the frame, or whatever is drawn next would land in the map picture.
    setDrawTarget(kBackBuffer);
    return saveImagePng(s_picture, path);
}

// Commands that look at the finished frame run after drawing, and so does quit, so the last frame
// is complete. A new op counts as input unless it is named here.
bool actsBeforeUpdate(ScriptOp op) {
    return op != SCRIPT_SCREENSHOT && op != SCRIPT_DUMP && op != SCRIPT_MAP_PICTURE && op != SCRIPT_QUIT &&
           op != SCRIPT_CHECK;
}

// A line that moves the person's input while a replay owns the game's: keys are the person's own keys
// (F fast-forwards, Escape leaves the replay); the pointer, buttons and controller wait for the replay
// to end.
void actAsPerson(const ScriptCommand& c) {
    // Ops not named in this chain have no effect, and runPass still moves past them, so they are
    // not played later.
    if (c.op == SCRIPT_KEY) headlessSetPlayerKey(c.a, c.b);
    else if (c.op == SCRIPT_ANSWER) headlessQueueAnswer(c.a);
    else if (c.op == SCRIPT_ACTIVE) headlessSetActive(c.a);
    else if (c.op == SCRIPT_CLOSE) headlessRequestClose();
}

void actOnInput(const ScriptCommand& c) {
    switch (c.op) {
    case SCRIPT_MOUSE: headlessSetMouse(c.a, c.b); break;
    case SCRIPT_BUTTON: headlessSetButton(c.a, c.b); break;
    case SCRIPT_KEY: headlessSetKey(c.a, c.b); break;
    case SCRIPT_ANSWER: headlessQueueAnswer(c.a); break;
    case SCRIPT_ACTIVE: headlessSetActive(c.a); break;
    case SCRIPT_CLOSE: headlessRequestClose(); break;
    case SCRIPT_PAD_CONNECT: headlessPadConnect(c.a); break;
    case SCRIPT_PAD_BUTTON: headlessPadButton(c.a, c.b); break;
    case SCRIPT_PAD_STICK: headlessPadStick(c.a, c.x, c.y); break;
    case SCRIPT_PAD_TRIGGER: headlessPadTrigger(c.a, c.x); break;
    default: break;
    }
}

// Writes what a screenshot, dump or check line asks for; 1 when it failed (the run then stops).
int actAfterDrawing(const ScriptCommand& c) {
    switch (c.op) {
    case SCRIPT_SCREENSHOT:
        if (saveFramePng(c.file.c_str()) == 0) return 0;
        std::fprintf(stderr, "lanternward: cannot write the screenshot %s (script line %d)\n", c.file.c_str(), c.line);
        return 1;
    case SCRIPT_MAP_PICTURE:
        if (saveMapPicture(c.file.c_str()) == 0) return 0;
        std::fprintf(stderr, "lanternward: cannot write the map picture %s (script line %d: %s)\n", c.file.c_str(),
                     c.line, g_game.map ? "the file cannot be written" : "no stage is in play");
        return 1;
    case SCRIPT_DUMP: {
        const char* lines[3] = {};
        // Talk lines are asked for in the game scene only; elsewhere the dump gets a count of 0.
        int count = g_currentScene == SCENE_GAME ? talkLinesOnScreen(lines) : 0;
        if (writeStateDump(c.file.c_str(), lines, count) == 0) return 0;
        // Line 0: the dump was asked for with --dump-at, not by a script line.
        if (c.line > 0)
            std::fprintf(stderr, "lanternward: cannot write the state dump %s (script line %d)\n", c.file.c_str(), c.line);
        else
            std::fprintf(stderr, "lanternward: --dump-at %d:%s: cannot write the state dump\n", c.frame, c.file.c_str());
        return 1;
    }
    case SCRIPT_CHECK: {
        StateCheck recorded{}, now = checkGameRecord();
        // The result is not tested, because parseLine refused any check text that does not parse.
        parseCheckText(c.file, recorded);
        // Three outcomes: negative when all agrees, kCheckGroups when the groups agree but the
        // whole hash does not, otherwise the index of the first group that differs. kCheckGroups
        // has to be handled before the arrays are indexed, as it lies one past their end.
        int group = firstDifferingGroup(recorded, now);
        if (group < 0) return 0;
        if (group == kCheckGroups)
            std::fprintf(stderr,
                         "lanternward: the check at frame %d (script line %d) is damaged: every field group "
                         "matches, but its whole hash %016llx is not theirs (%016llx)\n",
                         c.frame, c.line, (unsigned long long)recorded.whole, (unsigned long long)now.whole);
        else
            std::fprintf(stderr,
                         "lanternward: the replay parted from its recording at frame %d (script line %d): "
                         "first in the field group '%s' (recorded %08x, now %08x)\n",
                         c.frame, c.line, kCheckGroupNames[group], recorded.group[group], now.group[group]);
        return 1;
    }
    default: return 0;
    }
}

// The one runner behind the pass hook. The hook is a plain function, so mainRunnerPass passes the
// call on to this object.
ScriptRunner s_main;

int mainRunnerPass(int pass, int after) { return s_main.runPass(pass, after); }

} // namespace

// Starts from a fresh runner, so position, flags and asPerson go back to their defaults;
// scriptInputAsPerson has to be called after installing.
void ScriptRunner::install(const std::vector<ScriptCommand>& list, int limit) {
    *this = ScriptRunner{};
    commands = list;
    frameLimit = limit;
}

// Runs the commands of this pass that belong to this side of the update, keeping their written order
// within each side. Returns 1 to end the loop.
int ScriptRunner::runPass(int pass, int after) {
    if (over) return 1;
    int stop = 0;
    size_t i = next;
    while (i < commands.size() && commands[i].frame < pass) ++i; // left behind by an early stop
    // The first command of this pass. The side before the update leaves next here, so the side
    // after it walks the same commands again and then moves next past them. With frames 5, 5, 7,
    // pass 5 leaves next at 0 and then at 2, and pass 6 keeps it at 2.
    size_t first = i;
    for (; i < commands.size() && commands[i].frame == pass; ++i) {
        const ScriptCommand& c = commands[i];
        // Skips a command whose side is not the current one: input when after is set, the others
        // when it is not.
        if (actsBeforeUpdate(c.op) == (after != 0)) continue;
        if (c.op == SCRIPT_QUIT) {
            // Does not break off the loop, so a screenshot written below a quit at the same frame
            // is still taken. A failure likewise lets the rest of the pass run.
            stop = 1;
        } else if (!after) {
            if (asPerson) actAsPerson(c);
            else actOnInput(c);
        } else if (actAfterDrawing(c)) {
            failed = 1;
            stop = 1;
        }
    }
    if (after) {
        next = i;
        // Tested only after drawing, so a limit of 600 ends the run with pass 600 complete.
        if (frameLimit > 0 && pass >= frameLimit) stop = 1;
    } else {
        next = first;
    }
    return stop;
}

// The minimum keeps the unsigned subtraction from wrapping should next lie past the end.
int ScriptRunner::commandsLeft() const { return int(commands.size() - std::min(next, commands.size())); }

void installScriptRunner(const std::vector<ScriptCommand>& commands, int frameLimit) {
    s_main.install(commands, frameLimit);
    // The counter starts at 0 so that the first pass is 1, the lowest frame a script can name.
    g_loopPass = 0;
    g_passHook = mainRunnerPass;
}

// Plays one whole pass, both sides back to back with no update between them. Returns 1 when there
// is nothing to wait for: the hook is not this runner's, or the script is over.
int feedScriptPass() {
    if (g_passHook != mainRunnerPass || s_main.over) return 1;
    int pass = ++g_loopPass;
    // Quit, failures and the limit all belong to the second call, so the first does not cut the
    // pass short. Once over is set, runPass answers 1 to every later call.
    if (s_main.runPass(pass, 0) || s_main.runPass(pass, 1)) s_main.over = 1;
    // a script with nothing left and no pass limit would wait for ever
    if (s_main.next >= s_main.commands.size() && s_main.frameLimit == 0) s_main.over = 1;
    return s_main.over;
}

void removeScriptRunner() {
    // Another hook set in the meantime is left in place.
    if (g_passHook == mainRunnerPass) g_passHook = nullptr;
    s_main = ScriptRunner{};
}

// Has to be read before removeScriptRunner or a new install, which both reset the flag.
int scriptRunFailed() { return s_main.failed; }

void scriptInputAsPerson(int flag) { s_main.asPerson = flag != 0; }
