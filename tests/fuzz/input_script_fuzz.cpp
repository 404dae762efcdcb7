// Fuzz target: any bytes as an input script. A refused script has no commands and a message
// "FILE:LINE: what" with a line inside the text; an accepted one only holds commands the runner can play.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_folder.h"
#include "platform/kit.h"
#include "shell/input_script.h"

// Counts the lines of the text, parses it once and then takes one of two paths. A refusal is
// checked through the form of its message alone, and an acceptance through a walk over the
// commands, whose operands are held to the limits of their own operation. The view passed to the
// parser is not a copy and has no closing zero, so the length alone marks its end. Nothing is
// played here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Counting starts at 1 so that text without a newline has one line, and a final newline allows
    // for an empty line after it.
    int lines = 1;
    for (char c : text) lines += c == '\n';
    ScriptParse parse = parseInputScript(text, "fuzz.txt");
    if (!parse.error.empty()) {
        FUZZ_CHECK(parse.commands.empty(), "a refused script kept commands");
        FUZZ_CHECK(parse.error.rfind("fuzz.txt:", 0) == 0, "message without the file: %s", parse.error.c_str());
        // Nine is the length of "fuzz.txt:", so the name given to the parser and this offset must
        // change together. For "fuzz.txt:12: bad" the number read is 12, the separator is found at
        // 11 and the reason starts at 13.
        int line = std::atoi(parse.error.c_str() + 9);
        FUZZ_CHECK(line >= 1 && line <= lines, "line %d of %d: %s", line, lines, parse.error.c_str());
        size_t what = parse.error.find(": ", 9);
        FUZZ_CHECK(what != std::string::npos && what + 2 < parse.error.size(), "no reason: %s", parse.error.c_str());
        return 0;
    }
    // Frames start at 1, and several commands may share a frame.
    int previous = 1;
    for (const ScriptCommand& c : parse.commands) {
        FUZZ_CHECK(c.frame >= previous, "commands out of frame order");
        previous = c.frame;
        FUZZ_CHECK(c.line >= 1 && c.line <= lines, "command line %d of %d", c.line, lines);
        switch (c.op) {
        case SCRIPT_MOUSE: FUZZ_CHECK(c.a >= 0 && c.a < 800 && c.b >= 0 && c.b < 600, "mouse %d %d", c.a, c.b); break;
        case SCRIPT_BUTTON: FUZZ_CHECK((c.a == 1 || c.a == 2) && (c.b == 0 || c.b == 1), "button %d %d", c.a, c.b); break;
        case SCRIPT_KEY: FUZZ_CHECK(c.a >= 0 && (c.b == 0 || c.b == 1), "key %d %d", c.a, c.b); break;
        case SCRIPT_ANSWER:
        case SCRIPT_ACTIVE: FUZZ_CHECK(c.a == 0 || c.a == 1, "flag %d", c.a); break;
        case SCRIPT_SCREENSHOT:
        case SCRIPT_DUMP:
            FUZZ_CHECK(!c.file.empty() && c.file.find_first_of(" \t\r\n#") == std::string::npos, "file '%s'",
                       c.file.c_str());
            break;
        case SCRIPT_CLOSE:
        case SCRIPT_QUIT: break;
        case SCRIPT_PAD_CONNECT: FUZZ_CHECK(c.a == 0 || c.a == 1, "pad connect %d", c.a); break;
        case SCRIPT_PAD_BUTTON:
            FUZZ_CHECK(c.a >= 0 && c.a < PAD_BUTTON_COUNT && (c.b == 0 || c.b == 1), "pad button %d %d", c.a, c.b);
            break;
        case SCRIPT_PAD_STICK:
            // A value that is not a number fails these comparisons too, so it cannot pass as a
            // stick position.
            FUZZ_CHECK((c.a == 0 || c.a == 1) && c.x >= -1 && c.x <= 1 && c.y >= -1 && c.y <= 1, "stick %d %g %g",
                       c.a, c.x, c.y);
            break;
        case SCRIPT_PAD_TRIGGER: FUZZ_CHECK((c.a == 0 || c.a == 1) && c.x >= 0 && c.x <= 1, "trigger %g", c.x); break;
        // An operation added to the script language needs its own case above, or the first script
        // using it stops the run.
        default: FUZZ_CHECK(false, "unknown command %d", int(c.op));
        }
    }
    return 0;
}
