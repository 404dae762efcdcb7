// command_line.cpp — reading the options; nothing here calls the kit.
#include "shell/command_line.h"

#include "platform/kit.h"

#include <algorithm>
#include <charconv>

namespace {

// Turns the words after the program name into LaunchOptions, or into one error text, and builds
// the --help text from the option table. parseCommandLine walks the words once from left to right,
// stops at the first bad one, and checks the rules between options after the walk. Numbers go
// through parseWhole, which wants the whole word to be a number within the given range. It may
// write its output even when it returns false, so callers use the number only after true.
bool parseWhole(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

} // namespace

// One row per option, in the order --help and the manual page list them. A '\n' in the text
// continues it on the next line.
const OptionHelp kOptionHelp[] = {
    {"--help", "show this text and end"},
    {"--display-mode N", "0 full screen, 1 window 800x600, 2 window 1200x900, 3 window 1600x1200\n"
                         "(skips the display-mode chooser)"},
    {"--window WxH", "start in a window of W x H screen points, e.g. 1280x800 (skips the\n"
                     "chooser; the window can be resized, the picture keeps its shape)"},
    {"--fullscreen", "start in the desktop's full screen (skips the chooser; same as\n"
                     "--display-mode 0)"},
    {"--lang CODE", "the game's language: ja (Japanese, the default) or en (English);\n"
                    "else Language= of config.ini, else Japanese"},
    {"--headless", "no window and no sound device (input from --script)"},
    {"--script FILE", "play the input script FILE (one command per line at a frame number)"},
    {"--record FILE", "write what the player does as an input script FILE, with checks of\n"
                      "the game's state; --script FILE replays it exactly"},
    {"--frames N", "end after N frames"},
    {"--seed N", "repeatable random numbers"},
    {"--data DIR", "the folder holding data/ (default: the program's folder, else\n"
                   "../share/lanternward beside it; $LANTERNWARD_DATA overrides both)"},
    {"--user-dir DIR", "where config.ini and save/ live\n"
                       "(default: $LANTERNWARD_HOME, else $XDG_DATA_HOME/lanternward,\n"
                       " else ~/.local/share/lanternward)"},
    {"--stage S --mode M", "start stage S (0-21) in mode M (0 normal, 1 hard) instead of the title"},
    {"--dump-at FRAME:FILE", "write the game state as JSON after frame FRAME"},
    {"--autoplay", "the computer plays the stage given by --stage (best with --headless); without\n"
                   "--script or --frames the run ends when it leaves the stage"},
    {"--balance-report", "play every stage and mode headless, with the autoplayer and with no\n"
                         "towers, print one row per run, and end"},
};
// Counted here because the header declares the array without a size, so other files cannot use
// sizeof on it.
const int kOptionHelpCount = int(sizeof kOptionHelp / sizeof kOptionHelp[0]);

// Built on the first call and kept in a static string, so the returned pointer stays good for
// later calls and the caller must not free it.
const char* usageText() {
    static const std::string text = [] {
        std::string t = "Usage: lanternward [options]\n";
        for (const OptionHelp& row : kOptionHelp) {
            std::string usage = row.usage;
            // Pads the usage to 23 characters, which with the two leading blanks puts the text in
            // column 25. A usage of 23 or more characters still gets one blank after it: 24
            // characters become 25, and that row's first line moves right.
            usage.resize(std::max<size_t>(usage.size() + 1, 23), ' ');
            t += "  " + usage;
            // Continuation lines are indented by 25 blanks, the 2 + 23 of the line above; the two
            // widths have to change together.
            for (const char* c = row.text; *c; ++c) t += *c == '\n' ? std::string("\n") + std::string(25, ' ') : std::string(1, *c);
            t += "\n";
        }
        return t;
    }();
    return text.c_str();
}

// On an error the options read so far stay in the result, so callers look at error first. A
// repeated option overwrites its earlier value (--seed 1 --seed 2 gives 2), except --dump-at,
// which adds to the list, and the three window options, which exclude one another.
CommandLineParse parseCommandLine(const std::vector<std::string>& args) {
    CommandLineParse result;
    LaunchOptions& o = result.options;
    bool modeGiven = false;
    bool startGiven = false;  // --display-mode, --window or --fullscreen
    for (size_t i = 0; i < args.size(); ++i) {
        // A reference to the option's own word: it still names the option in error texts after the
        // index has moved on to the value.
        const std::string& name = args[i];
        auto fail = [&](const std::string& why) {
            result.error = name + ": " + why;
            return result;
        };
        if (name == "--help" || name == "-h") {
            o.help = true;
            continue;
        }
        if (name == "--headless") {
            o.headless = true;
            continue;
        }
        if (name == "--fullscreen") {
            if (startGiven) return fail("give only one of --display-mode, --window and --fullscreen");
            startGiven = true;
            o.displayMode = 0;
            continue;
        }
        if (name == "--autoplay") {
            o.autoplay = true;
            continue;
        }
        if (name == "--balance-report") {
            o.balanceReport = true;
            continue;
        }
        // Each name here needs a branch in the chain below, and each branch a name here. A name
        // without a branch would swallow its value without effect, and a branch without a name
        // would never be reached.
        static const char* const kWithValue[] = {"--display-mode", "--script", "--frames", "--seed",   "--data",
                                                 "--user-dir",     "--stage",  "--mode",   "--dump-at", "--window",
                                                 "--lang",         "--record"};
        bool known = false;
        for (const char* option : kWithValue) known = known || name == option;
        if (!known) {
            result.error = "unknown option '" + name + "' (see --help)";
            return result;
        }
        if (i + 1 >= args.size()) return fail("needs a value");
        // The next word is the value whatever it looks like, so '--stage -1' gets the range
        // message and '--script --headless' names a file. The index moves past it, so it is not
        // read again as an option.
        const std::string& value = args[++i];
        long long n = 0;
        if ((name == "--display-mode" || name == "--window") && startGiven)
            return fail("give only one of --display-mode, --window and --fullscreen");
        if (name == "--display-mode") {
            if (!parseWhole(value, 0, 3, n)) return fail("must be 0, 1, 2 or 3, not '" + value + "'");
            o.displayMode = int(n);
            startGiven = true;
        } else if (name == "--window") {
            // Splits at the first x: '1280x800' gives '1280' and '800'. In '800x600x2' the second
            // part is '600x2', which parseWhole refuses, and in 'x600' the empty first part is
            // refused.
            size_t x = value.find_first_of("xX");
            long long w = 0, h = 0;
            if (x == std::string::npos || !parseWhole(value.substr(0, x), kMinWindowWidth, 16384, w) ||
                !parseWhole(value.substr(x + 1), kMinWindowHeight, 16384, h))
                return fail("must be WIDTHxHEIGHT from " + std::to_string(kMinWindowWidth) + "x" +
                            std::to_string(kMinWindowHeight) + " to 16384x16384, e.g. 1280x800, not '" + value + "'");
            // Same mode as --display-mode 1, but with a size; the plain mode leaves both sizes at
            // 0.
            o.displayMode = 1;
            o.windowWidth = int(w);
            o.windowHeight = int(h);
            startGiven = true;
        } else if (name == "--lang") {
            // Checks the form, not whether the game has the language: 'en' and 'pt-BR' pass, while
            // 'e' and 'en1' are refused.
            bool word = value.size() >= 2 && value.size() <= 15;
            for (char c : value) word = word && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-');
            if (!word) return fail("must be a language code such as ja or en, not '" + value + "'");
            o.language = value;
        } else if (name == "--script") {
            if (value.empty()) return fail("needs a file name");
            o.scriptFile = value;
        } else if (name == "--record") {
            if (value.empty()) return fail("needs a file name");
            o.recordFile = value;
        } else if (name == "--frames") {
            // Starts at 1 because 0 in LaunchOptions means no limit. The upper bound is the
            // largest 32-bit int, so the cast below loses nothing.
            if (!parseWhole(value, 1, 2147483647, n)) return fail("must be a whole number from 1, not '" + value + "'");
            o.frames = int(n);
        } else if (name == "--seed") {
            if (!parseWhole(value, 0, 4294967295LL, n)) return fail("must be a whole number 0-4294967295, not '" + value + "'");
            // A flag of its own, since 0 is a valid seed and cannot stand for none given.
            o.seeded = true;
            o.seed = uint32_t(n);
        } else if (name == "--data") {
            if (value.empty()) return fail("needs a folder");
            o.dataDir = value;
        } else if (name == "--user-dir") {
            if (value.empty()) return fail("needs a folder");
            o.userDir = value;
        } else if (name == "--stage") {
            // The range 0-21 is repeated in the message and in the --stage help row; change all
            // three together.
            if (!parseWhole(value, 0, 21, n)) return fail("must be a stage number 0-21, not '" + value + "'");
            o.stage = int(n);
        } else if (name == "--mode") {
            if (!parseWhole(value, 0, 1, n)) return fail("must be 0 (normal) or 1 (hard), not '" + value + "'");
            o.mode = int(n);
            // Remembered because mode 0 is also the default, so o.mode cannot tell '--mode 0' from
            // no option.
            modeGiven = true;
        } else if (name == "--dump-at") {
            // The first colon ends the frame, so the file name may hold more of them:
            // '120:a:b.json' is frame 120 and file 'a:b.json'. '120:' is refused for its empty
            // name.
            size_t colon = value.find(':');
            if (colon == std::string::npos || colon + 1 >= value.size() ||
                !parseWhole(value.substr(0, colon), 1, 2147483647, n))
                return fail("must be FRAME:FILE with a frame from 1, not '" + value + "'");
            o.dumps.push_back({int(n), value.substr(colon + 1)});
        }
    }
    // Checked after the loop so that --mode and --stage may come in either order; the same goes
    // for --autoplay below.
    if (modeGiven && o.stage < 0) {
        result.error = "--mode: needs --stage as well";
        return result;
    }
    if (o.autoplay && o.stage < 0) {
        result.error = "--autoplay: needs --stage (the autoplayer starts in the game scene)";
        return result;
    }
    return result;
}
