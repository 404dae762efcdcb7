// Reading input scripts and command lines: every accepted form, and every rejection names its place.
#include "shell/command_line.h"
#include "shell/input_script.h"
#include "platform/kit.h"

#include <gtest/gtest.h>

#include <random>

// Covers each mouse, key, window and output command, along with the loose spacing the parser
// accepts: blank lines, comments after a command, a carriage return before the newline, leading
// spaces and a tab as separator.
TEST(InputScript, ReadsEveryCommand) {
    const char* text =
        "# a whole run\n"
        "120 mouse 512 300\n"
        "121 down left   # press\r\n"
        "123 up left\n"
        "124 down right\n"
        "\n"
        "200 key F down\n"
        "201 key escape up\n"
        "202 key End down\n"
        "203 key Backspace down\n"
        "204 key S up\n"
        "500 answer yes\n"
        "501 answer no\n"
        "510 active 0\n"
        "511 active 1\n"
        "520 close\n"
        "600 screenshot shot.png\n"
        "600 dump out/state.json\n"
        "   900\tquit\n";
    ScriptParse p = parseInputScript(text, "run.txt");
    // Checked first, because a rejected script has no commands and the message says more than a
    // wrong count would.
    ASSERT_EQ(p.error, "");
    struct Expected {
        // What a and b hold depends on the command: x and y for the mouse, the button (1 left, 2
        // right) or key code followed by 1 for down, and a plain 0 or 1 for answer and active.
        // Unused ones stay 0, and file is empty unless the command writes one.
        int frame;
        ScriptOp op;
        int a, b;
        const char* file;
        int line;
    };
    const Expected expected[] = {
        {120, SCRIPT_MOUSE, 512, 300, "", 2},      {121, SCRIPT_BUTTON, 1, 1, "", 3},
        {123, SCRIPT_BUTTON, 1, 0, "", 4},         {124, SCRIPT_BUTTON, 2, 1, "", 5},
        {200, SCRIPT_KEY, KEY_F, 1, "", 7},        {201, SCRIPT_KEY, KEY_ESCAPE, 0, "", 8},
        {202, SCRIPT_KEY, KEY_END, 1, "", 9},      {203, SCRIPT_KEY, KEY_BACKSPACE, 1, "", 10},
        {204, SCRIPT_KEY, KEY_S, 0, "", 11},       {500, SCRIPT_ANSWER, 1, 0, "", 12},
        {501, SCRIPT_ANSWER, 0, 0, "", 13},        {510, SCRIPT_ACTIVE, 0, 0, "", 14},
        {511, SCRIPT_ACTIVE, 1, 0, "", 15},        {520, SCRIPT_CLOSE, 0, 0, "", 16},
        {600, SCRIPT_SCREENSHOT, 0, 0, "shot.png", 17}, {600, SCRIPT_DUMP, 0, 0, "out/state.json", 18},
        {900, SCRIPT_QUIT, 0, 0, "", 19},
    };
    // A wrong count stops the test here, before the loop indexes past the shorter list.
    ASSERT_EQ(p.commands.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const ScriptCommand& c = p.commands[i];
        EXPECT_EQ(c.frame, expected[i].frame);
        EXPECT_EQ(c.op, expected[i].op);
        EXPECT_EQ(c.a, expected[i].a);
        EXPECT_EQ(c.b, expected[i].b);
        EXPECT_EQ(c.file, expected[i].file);
        EXPECT_EQ(c.line, expected[i].line);
    }
}

// The order within a frame matters to whoever writes a script: an answer has to be queued before
// the close that asks the question. Sorting by frame must therefore be stable, leaving "answer"
// ahead of "close" in frame 3.
TEST(InputScript, OrdersByFrameKeepingWrittenOrderWithinAFrame) {
    ScriptParse p = parseInputScript("9 quit\n3 answer no\n3 close\n1 mouse 1 2\n", "s");
    ASSERT_EQ(p.error, "");
    ASSERT_EQ(p.commands.size(), 4u);
    EXPECT_EQ(p.commands[0].op, SCRIPT_MOUSE);
    EXPECT_EQ(p.commands[1].op, SCRIPT_ANSWER);
    EXPECT_EQ(p.commands[2].op, SCRIPT_CLOSE);
    EXPECT_EQ(p.commands[3].op, SCRIPT_QUIT);
}

// A script with nothing in it is valid, not an error. The third text also has no newline at its
// end.
TEST(InputScript, EmptyAndCommentOnlyScriptsHaveNoCommands) {
    for (const char* text : {"", "\n\n", "# nothing\n   # still nothing", "\r\n"}) {
        ScriptParse p = parseInputScript(text, "s");
        EXPECT_EQ(p.error, "") << text;
        EXPECT_TRUE(p.commands.empty()) << text;
    }
}

// One bad line rejects the whole script. The valid commands before and after it are dropped too,
// so a run can't start on half a script.
TEST(InputScript, RejectsBadLinesNamingFileAndLine) {
    struct Bad {
        const char* line;
        const char* says;
    };
    // Frames start at 1 and must fit an int, which rules out 0 and 99999999999. The mouse limits
    // are those of an 800 by 600 screen, so 799 and 599 are the last valid positions and the cases
    // use 800 and 600, the first ones outside.
    const Bad cases[] = {
        {"quit", "frame number"},
        {"0 quit", "frame number"},
        {"-5 quit", "frame number"},
        {"99999999999 quit", "frame number"},
        {"12x quit", "frame number"},
        {"12", "command must follow"},
        {"12 jump", "unknown command 'jump'"},
        {"12 mouse 1", "'mouse' takes"},
        {"12 mouse 800 10", "mouse position"},
        {"12 mouse 10 600", "mouse position"},
        {"12 mouse -1 10", "mouse position"},
        {"12 mouse a b", "mouse position"},
        {"12 down middle", "unknown button 'middle'"},
        {"12 up", "'up' takes"},
        {"12 key Q down", "unknown key 'Q'"},
        {"12 key F pressed", "down or up"},
        {"12 key F", "'key' takes"},
        {"12 answer maybe", "yes or no"},
        {"12 active 2", "0 or 1"},
        {"12 close now", "'close' takes nothing"},
        {"12 quit 1", "'quit' takes nothing"},
        {"12 screenshot", "one file name"},
        {"12 dump a b", "one file name"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.line);
        // The bad line is placed third, after a command and a comment, so the message has to count
        // the comment line to say 3.
        std::string text = std::string("1 mouse 0 0\n# fine so far\n") + c.line + "\n5 quit\n";
        ScriptParse p = parseInputScript(text, "dir/run.txt");
        EXPECT_TRUE(p.commands.empty());
        // rfind() with position 0 looks only at the start, so this checks that the message begins
        // with the file name and line.
        EXPECT_EQ(p.error.rfind("dir/run.txt:3: ", 0), 0u) << p.error;
        EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
    }
}

TEST(InputScript, StrayNulByteIsRejected) {
    // The length is given because a constructor taking only the pointer would stop at the NUL
    // after 11 characters. The two lines are 7 and 8 characters, 15 in all.
    std::string text("1 quit\n2 cl\0se\n", 15);
    ScriptParse p = parseInputScript(text, "s.txt");
    EXPECT_EQ(p.error.rfind("s.txt:2: ", 0), 0u) << p.error;
}

// A file that can't be read must give an error. Taken as empty text it would pass as a valid
// script without commands.
TEST(InputScript, MissingFileIsNamed) {
    ScriptParse p = loadInputScript("/nonexistent/folder/run.txt");
    EXPECT_NE(p.error.find("/nonexistent/folder/run.txt"), std::string::npos);
    EXPECT_TRUE(p.commands.empty());
}

// Gives every value an accepted form in one call, including the largest 32-bit seed, 4294967295,
// and the last stage, 21.
TEST(CommandLine, ReadsEveryOption) {
    CommandLineParse p = parseCommandLine({"--display-mode", "2", "--headless", "--script", "run.txt", "--frames",
                                           "300", "--seed", "4294967295", "--data", "/opt/lw", "--user-dir",
                                           "/tmp/u", "--stage", "21", "--mode", "1", "--dump-at", "60:a.json",
                                           "--dump-at", "90:b/c.json"});
    ASSERT_EQ(p.error, "");
    const LaunchOptions& o = p.options;
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.displayMode, 2);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.scriptFile, "run.txt");
    EXPECT_EQ(o.frames, 300);
    // Records that a seed was given, separately from its value.
    EXPECT_TRUE(o.seeded);
    EXPECT_EQ(o.seed, 4294967295u);
    EXPECT_EQ(o.dataDir, "/opt/lw");
    EXPECT_EQ(o.userDir, "/tmp/u");
    EXPECT_EQ(o.stage, 21);
    EXPECT_EQ(o.mode, 1);
    // --dump-at may be repeated. Each use adds an entry in the order given, with the text split at
    // the colon into frame and file.
    ASSERT_EQ(o.dumps.size(), 2u);
    EXPECT_EQ(o.dumps[0].frame, 60);
    EXPECT_EQ(o.dumps[0].file, "a.json");
    EXPECT_EQ(o.dumps[1].frame, 90);
    EXPECT_EQ(o.dumps[1].file, "b/c.json");
}

// --window means display mode 1 with a size and --fullscreen means mode 0. The size stays 0 by 0
// unless --window gave one, even with --display-mode. Both x and X separate the numbers, and
// 320x240 and 16384x16384 are the limits themselves.
TEST(CommandLine, WindowAndFullScreenStartDirectly) {
    struct Case {
        std::vector<std::string> args;
        int displayMode, width, height;
    };
    const Case cases[] = {
        {{"--window", "1280x800"}, 1, 1280, 800},
        {{"--window", "1920X1080"}, 1, 1920, 1080},
        {{"--window", "320x240"}, 1, 320, 240},
        {{"--window", "16384x16384"}, 1, 16384, 16384},
        {{"--fullscreen"}, 0, 0, 0},
        {{"--display-mode", "3"}, 3, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        CommandLineParse p = parseCommandLine(c.args);
        ASSERT_EQ(p.error, "");
        EXPECT_EQ(p.options.displayMode, c.displayMode);
        EXPECT_EQ(p.options.windowWidth, c.width);
        EXPECT_EQ(p.options.windowHeight, c.height);
    }
}

// The defaults are values the options refuse or can't express: -1 for display mode and stage, and
// 0 for frames, which "--frames 0" is not allowed to set. Later code can so tell "not given" from
// a real choice.
TEST(CommandLine, NoOptionsMeansTheChooserAndTheTitle) {
    CommandLineParse p = parseCommandLine({});
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.options.displayMode, -1);
    EXPECT_FALSE(p.options.headless);
    EXPECT_EQ(p.options.stage, -1);
    EXPECT_EQ(p.options.frames, 0);
    EXPECT_TRUE(parseCommandLine({"--help"}).options.help);
    // Without --mode a chosen stage runs in mode 0, while --mode without --stage is an error.
    EXPECT_EQ(parseCommandLine({"--stage", "0"}).options.mode, 0);
}

TEST(CommandLine, RejectsBadOptionsNamingThem) {
    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    // Most numeric cases sit one step outside a limit: 319 and 239 below the smallest window,
    // 16385 above the largest, 22 after the last stage, 4294967296 after the largest seed. When
    // two display options clash, the message names the one that came second. An empty file or
    // folder name is refused like a missing one.
    const Bad cases[] = {
        {{"--full-screen"}, "unknown option '--full-screen'"},
        {{"--window"}, "--window: needs a value"},
        {{"--window", "1280"}, "--window: must be WIDTHxHEIGHT"},
        {{"--window", "1280x"}, "--window: must be WIDTHxHEIGHT"},
        {{"--window", "x800"}, "--window: must be WIDTHxHEIGHT"},
        {{"--window", "1280x800x2"}, "--window: must be WIDTHxHEIGHT"},
        {{"--window", "319x240"}, "--window: must be WIDTHxHEIGHT from 320x240"},
        {{"--window", "320x239"}, "--window:"},
        {{"--window", "16385x800"}, "--window:"},
        {{"--window", "-800x600"}, "--window:"},
        {{"--window", "1280x800", "--fullscreen"}, "--fullscreen: give only one of"},
        {{"--fullscreen", "--window", "1280x800"}, "--window: give only one of"},
        {{"--display-mode", "2", "--window", "1280x800"}, "--window: give only one of"},
        {{"--fullscreen", "--display-mode", "1"}, "--display-mode: give only one of"},
        {{"stage"}, "unknown option 'stage'"},
        {{"--display-mode"}, "--display-mode: needs a value"},
        {{"--display-mode", "4"}, "--display-mode: must be 0, 1, 2 or 3"},
        {{"--display-mode", "1.5"}, "--display-mode:"},
        {{"--frames", "0"}, "--frames:"},
        {{"--frames", "-3"}, "--frames:"},
        {{"--frames", "99999999999"}, "--frames:"},
        {{"--seed", "-1"}, "--seed:"},
        {{"--seed", "4294967296"}, "--seed:"},
        {{"--stage", "22"}, "--stage: must be a stage number 0-21"},
        {{"--stage", "3", "--mode", "2"}, "--mode:"},
        {{"--mode", "1"}, "--mode: needs --stage"},
        {{"--dump-at", "60"}, "--dump-at:"},
        {{"--dump-at", "60:"}, "--dump-at:"},
        {{"--dump-at", "0:a.json"}, "--dump-at:"},
        {{"--dump-at", ":a.json"}, "--dump-at:"},
        {{"--script", ""}, "--script:"},
        {{"--user-dir", ""}, "--user-dir:"},
        {{"--data"}, "--data: needs a value"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.args[0]);
        CommandLineParse p = parseCommandLine(c.args);
        // Looks for the text anywhere in the message, so some cases pin down only the option's
        // name and leave the wording free.
        EXPECT_NE(p.error.find(c.says), std::string::npos) << p.error;
    }
}

// Bounded random damage to a valid script: the parser either names a line or returns only commands
// that keep every promise the runner relies on.
TEST(InputScript, DamagedScriptsNeverYieldBadCommands) {
    // Starting from a valid script keeps most damaged texts close to the grammar, so they get past
    // the first checks. Purely random text would nearly always fail at the frame number.
    const std::string valid = "1 mouse 799 599\n2 down left\n3 key End up\n4 answer no\n5 active 1\n"
                              "6 close\n7 screenshot a.png\n8 dump b.json\n9 quit\n# end\n";
    // Holds the characters commands are made of plus a few upsetting ones, a NUL and 0xff among
    // them. Its length is taken with sizeof, since strlen() would stop at that NUL. The 1
    // subtracted is the terminator added by the compiler.
    const char alphabet[] = "0123456789 -\t\n\r#abcdefghijklmnopqrstuvwxyzEFS\x00\xff";
    // A fixed seed, so a failing text comes up again on the next run.
    std::mt19937 rng(20240601);
    for (int round = 0; round < 20000; ++round) {
        std::string text = valid;
        int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            // The position may be one past the last character, which is valid for an insertion.
            // Erasing and overwriting check for it and then do nothing.
            size_t at = rng() % (text.size() + 1);
            char c = alphabet[rng() % (sizeof alphabet - 1)];
            switch (rng() % 3) {
            case 0: text.insert(text.begin() + long(at), c); break;
            case 1: if (at < text.size()) text.erase(at, 1); break;
            default: if (at < text.size()) text[at] = c; break;
            }
        }
        ScriptParse p = parseInputScript(text, "fuzz");
        if (!p.error.empty()) {
            // An error and commands never come together, so a caller that looks at either one gets
            // the same answer.
            ASSERT_TRUE(p.commands.empty()) << text;
            ASSERT_EQ(p.error.rfind("fuzz:", 0), 0u) << p.error;
            continue;
        }
        // Starting at 1 makes one comparison check two rules: the first frame is at least 1, and
        // later ones never go back.
        int lastFrame = 1;
        for (const ScriptCommand& c : p.commands) {
            ASSERT_GE(c.frame, lastFrame) << text;
            lastFrame = c.frame;
            ASSERT_GE(c.line, 1);
            switch (c.op) {
            // Damage can turn 799 into 7990 or add a minus sign, so the screen limits are checked
            // again on what was accepted.
            case SCRIPT_MOUSE: ASSERT_TRUE(c.a >= 0 && c.a < 800 && c.b >= 0 && c.b < 600) << text; break;
            case SCRIPT_BUTTON: ASSERT_TRUE(c.a == 1 || c.a == 2) << text; break;
            case SCRIPT_KEY:
                // Just the keys a script can name; a damaged name must be refused and not come
                // through as some other code.
                ASSERT_TRUE(c.a == KEY_ESCAPE || c.a == KEY_BACKSPACE || c.a == KEY_S || c.a == KEY_F ||
                            c.a == KEY_END) << text;
                break;
            case SCRIPT_SCREENSHOT:
            case SCRIPT_DUMP: ASSERT_FALSE(c.file.empty()) << text; break;
            default: break;
            }
        }
    }
}

// Controller commands, where names may be in either case: "A" and "a" give the same button.
// Connecting and disconnecting share one command, told apart by a being 1 or 0.
TEST(InputScript, ControllerLines) {
    const char* text =
        "120 pad connect\n"
        "121 pad A down\n"
        "123 pad a up\n"
        "124 pad Start down\n"
        "125 pad right down\n"
        "126 pad L1 up\n"
        "130 pad left-stick 0.5 -0.25\n"
        "130 pad right-stick -1 1\n"
        "131 pad right-trigger 1\n"
        "132 pad left-trigger 0.5\n"
        "140 pad disconnect\n";
    ScriptParse p = parseInputScript(text, "pad.txt");
    ASSERT_EQ(p.error, "");
    struct Expected {
        // For buttons, a is the button and b is 1 for down. For sticks and triggers, a is 0 for
        // left and 1 for right, and the position goes in x and y, a trigger using x alone.
        ScriptOp op;
        int a, b;
        float x, y;
    };
    const Expected expected[] = {
        {SCRIPT_PAD_CONNECT, 1, 0, 0, 0},       {SCRIPT_PAD_BUTTON, PAD_A, 1, 0, 0},
        {SCRIPT_PAD_BUTTON, PAD_A, 0, 0, 0},    {SCRIPT_PAD_BUTTON, PAD_START, 1, 0, 0},
        {SCRIPT_PAD_BUTTON, PAD_RIGHT, 1, 0, 0}, {SCRIPT_PAD_BUTTON, PAD_L1, 0, 0, 0},
        {SCRIPT_PAD_STICK, 0, 0, 0.5f, -0.25f}, {SCRIPT_PAD_STICK, 1, 0, -1, 1},
        {SCRIPT_PAD_TRIGGER, 1, 0, 1, 0},       {SCRIPT_PAD_TRIGGER, 0, 0, 0.5f, 0},
        {SCRIPT_PAD_CONNECT, 0, 0, 0, 0},
    };
    ASSERT_EQ(p.commands.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const ScriptCommand& c = p.commands[i];
        EXPECT_EQ(c.op, expected[i].op);
        EXPECT_EQ(c.a, expected[i].a);
        EXPECT_EQ(c.b, expected[i].b);
        // Exact comparison is fine here, because 0.5, -0.25 and 1 have exact binary forms.
        EXPECT_EQ(c.x, expected[i].x);
        EXPECT_EQ(c.y, expected[i].y);
        // This text has no comments or blank lines, so each command's line is its index plus 1.
        EXPECT_EQ(c.line, int(i) + 1);
    }

    // Sticks range from -1 to 1 and triggers from 0 to 1. "nan" needs refusing in its own right:
    // it is neither below the lower limit nor above the upper one, so a check written as two such
    // comparisons would let it in.
    const char* const bad[] = {
        "7 pad",                        "7 pad plug",          "7 pad Z down",          "7 pad A",
        "7 pad A pressed",              "7 pad connect now",   "7 pad left-stick 0.5",  "7 pad left-stick 1.5 0",
        "7 pad right-stick 0 -1.01",    "7 pad left-stick a b", "7 pad left-stick nan 0", "7 pad right-trigger -0.5",
        "7 pad right-trigger 2",        "7 pad right-trigger", "7 pad left-stick inf 0", "7 pad right-trigger 1 1",
    };
    for (const char* line : bad) {
        SCOPED_TRACE(line);
        ScriptParse q = parseInputScript(std::string("1 pad connect\n") + line + "\n", "dir/pad.txt");
        EXPECT_TRUE(q.commands.empty());
        EXPECT_EQ(q.error.rfind("dir/pad.txt:2: ", 0), 0u) << q.error;
        EXPECT_NE(q.error.find("pad"), std::string::npos) << q.error;
    }
}
