// startup.cpp — from the command line to the running main loop and back.
#include "shell/startup.h"

#include "autoplay/autoplay.h"
#include "shell/balance_report.h"
#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "shell/input_script.h"
#include "shell/notice.h"
#include "shell/recorder.h"
#include "shell/replay_watch.h"
#include "shell/shell.h"
#include "shell/state_check.h"
#include "state/save_data.h"
#include "title/title.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The kit calls the chooser's click handlers as plain functions.
bool s_chooserClicked = false;
// Notes that a mode was picked by hand, which later makes startingWindow pass over the remembered
// window size, and stores the mode at once through rememberDisplayMode.
void onChooserClick(int mode) {
    s_chooserClicked = true;
    rememberDisplayMode(mode);
}
void onChooserLanguage(const char* code) { rememberLanguage(code); }

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};
void onEndSignal(int) { g_endSignalled = 1; }

// Compares without regard to letter case. The loop stops where the shorter text ends, and the last
// test is true only if both ended there: "Sharp" matches "sharp", but "sharpen" leaves 'e' against
// the terminator and fails.
bool sameWord(const char* a, const char* b) {
    // The casts matter because tolower is undefined for negative values, which a plain char above
    // 127 may be.
    for (; *a && *b; ++a, ++b)
        if (std::tolower((unsigned char)*a) != std::tolower((unsigned char)*b)) return false;
    return *a == *b;
}

// A whole number from low to high, all of the text.
bool readWhole(const char* text, long low, long high, int& value) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    long n = std::strtol(text, &end, 10);
    // No digits leaves end at the start, and "800px" leaves it on 'p'; both are refused. The range
    // is tested on the long, before narrowing to int, and value keeps what it held on every
    // refusal.
    if (end == text || *end != 0 || errno != 0 || n < low || n > high) return false;
    value = int(n);
    return true;
}

} // namespace

// Gives back the folder that contains data/, not data/ itself, so callers append "/data"
// themselves. An empty result means nothing was found, and then why, unless null, lists every
// place tried.
std::string findDataFolder(const std::string& dataOption, const char* dataVariable,
                           const std::string& programFolder, std::string* why) {
    struct Place {
        std::string folder;
        const char* how;
    };
    std::vector<Place> places;
    // A place the player named is the only one: a wrong one is reported, not quietly passed over.
    if (!dataOption.empty())
        places.push_back({dataOption, "--data"});
    else if (dataVariable && *dataVariable)
        places.push_back({dataVariable, "$LANTERNWARD_DATA"});
    else {
        places.push_back({programFolder, "the program's folder"});
        size_t slash = programFolder.rfind('/');
        // Steps up one level: "/opt/game/bin" gives "/opt/game" and so
        // "/opt/game/share/lanternward". A program folder directly under the root, such as "/bin",
        // keeps "/" as its parent, and a name without a slash gives a path relative to the current
        // folder.
        std::string parent = slash == std::string::npos ? "" : slash == 0 ? "/" : programFolder.substr(0, slash);
        if (!parent.empty() && parent.back() != '/') parent += '/';
        places.push_back({parent + "share/lanternward", "../share/lanternward from the program"});
    }
    std::string looked;
    for (const Place& place : places) {
        bool joined = place.folder.empty() || place.folder.back() == '/';
        std::string data = place.folder + (joined ? "data" : "/data");
        if (folderExists(data)) return place.folder;
        looked += "\n  " + place.folder + "  (" + place.how + ")";
    }
    if (why)
        *why = "the game data was not found: no folder data/ in" + looked +
               "\nName the folder that holds data/ with --data DIR or LANTERNWARD_DATA=DIR.";
    return "";
}

int readDisplayModeSetting() {
    return iniReadInt(userFilePath("config.ini").c_str(), "Window", "Mode", 0);
}

// A config.ini line that cannot be written is said and told, and the run ends with exit code 3.
static void writeSetting(const char* section, const char* key, const char* value) {
    std::string path = userFilePath("config.ini");
    if (makeUserFolder("") == 0 && iniWriteString(path.c_str(), section, key, value) == 0) return;
    std::fprintf(stderr, "lanternward: settings not saved: cannot write %s=%s to %s: %s\n", key, value, path.c_str(),
                 std::strerror(errno));
    noteSettingsNotSaved();
}

void rememberDisplayMode(int mode) {
    g_displayMode = mode;
    char text[16];
    std::snprintf(text, sizeof text, "%d", mode);
    writeSetting("Window", "Mode", text);
}

// Reads the [Window] settings without ever failing: a bad value adds one line to problems (which
// may be null) and leaves the defaults of WindowSettings in place.
WindowSettings readWindowSettings(std::string* problems) {
    WindowSettings w;
    std::string path = userFilePath("config.ini");
    auto problem = [&](int line, const std::string& what) {
        if (problems) *problems += path + ":" + std::to_string(line) + ": " + what + "\n";
    };
    char text[64];
    // The result serves both as a found flag and as the line number for the message; a missing key
    // is zero and passes without complaint.
    if (int line = iniReadString(path.c_str(), "Window", "Scaling", text, sizeof text)) {
        if (sameWord(text, "sharp")) w.scaling = SCALING_SHARP;
        else if (!sameWord(text, "smooth"))
            problem(line, std::string("Scaling must be smooth or sharp, not '") + text + "'; smooth is used");
    }
    int sizes[2] = {0, 0}, places[2] = {0, 0};
    int sizeLines = 0, placeLines = 0;
    const char* const sizeKeys[2] = {"Width", "Height"};
    const long sizeLows[2] = {kMinWindowWidth, kMinWindowHeight};
    for (int i = 0; i < 2; ++i) {
        int line = iniReadString(path.c_str(), "Window", sizeKeys[i], text, sizeof text);
        if (!line) continue;
        // Only valid values are counted, so the count tells below whether the pair is complete.
        if (readWhole(text, sizeLows[i], 16384, sizes[i])) ++sizeLines;
        else problem(line, std::string(sizeKeys[i]) + " must be a whole number from " + std::to_string(sizeLows[i]) +
                               " to 16384, not '" + text + "'; the window's size is not remembered");
    }
    const char* const placeKeys[2] = {"X", "Y"};
    for (int i = 0; i < 2; ++i) {
        int line = iniReadString(path.c_str(), "Window", placeKeys[i], text, sizeof text);
        if (!line) continue;
        if (readWhole(text, -65536, 65536, places[i])) ++placeLines;
        else problem(line, std::string(placeKeys[i]) + " must be a whole number from -65536 to 65536, not '" + text +
                               "'; the window starts centred");
    }
    // A size is taken only as a pair. With Width=1000 and an unreadable Height the count is 1, and
    // the width is dropped too, so a window never gets one remembered side and one default side.
    if (sizeLines == 2) {
        w.width = sizes[0];
        w.height = sizes[1];
    }
    // The flag is needed because 0, 0 and negative coordinates are all valid places, so no value
    // of x or y could stand for "not placed".
    if (placeLines == 2) {
        w.placed = true;
        w.x = places[0];
        w.y = places[1];
    }
    return w;
}

// Decides the window's first size in order: full screen takes none, then a size from the command
// line, then the remembered one. The remembered size gives way when the mode was chosen for this
// run, by option or by a click, since that choice implies its own size. If nothing applies, width
// and height stay 0.
StartingWindow startingWindow(const LaunchOptions& options, int displayMode, bool chooserClicked,
                              const WindowSettings& saved) {
    StartingWindow s{displayMode, 0, 0, false, 0, 0};
    if (displayMode == 0) return s;
    if (options.windowWidth > 0) {
        s.width = options.windowWidth;
        s.height = options.windowHeight;
    } else if (options.displayMode < 0 && !chooserClicked && saved.width > 0) {
        s.width = saved.width;
        s.height = saved.height;
        // The remembered place travels only with the remembered size; a size from the command line
        // leaves the window unplaced.
        s.placed = saved.placed;
        s.x = saved.x;
        s.y = saved.y;
    }
    return s;
}

std::vector<std::pair<const char*, int>> placementToRemember(int x, int y, int w, int h) {
    std::vector<std::pair<const char*, int>> keys;
    // Only what the next start reads back without a word: a size it would refuse is not written.
    if (w >= kMinWindowWidth && w <= 16384 && h >= kMinWindowHeight && h <= 16384) {
        keys.push_back({"Width", w});
        keys.push_back({"Height", h});
    }
    if (x >= -65536 && x <= 65536 && y >= -65536 && y <= 65536) {
        keys.push_back({"X", x});
        keys.push_back({"Y", y});
    }
    return keys;
}

void rememberWindowPlacement() {
    int x = 0, y = 0, w = 0, h = 0;
    if (windowPlacement(&x, &y, &w, &h) != 0) return;
    std::string path = userFilePath("config.ini");
    for (const auto& [key, value] : placementToRemember(x, y, w, h))
        writeSetting("Window", key, std::to_string(value).c_str());
    char scaling[16];
    if (!iniReadString(path.c_str(), "Window", "Scaling", scaling, sizeof scaling))
        writeSetting("Window", "Scaling", "smooth");
}

// Picks a code by precedence only: the option, then a non-empty Language in config.ini, then
// Japanese. Whether a catalogue exists for it is settled by startGame.
std::string chooseLanguage(const std::string& option) {
    if (!option.empty()) return option;
    char code[32] = {};
    if (iniReadString(userFilePath("config.ini").c_str(), "Game", "Language", code, sizeof code) && code[0]) return code;
    return "ja";
}

void rememberLanguage(const char* code) { writeSetting("Game", "Language", code); }

StartPlan planStart(const LaunchOptions& options, const std::string& dataVariable, const std::string& programFolder) {
    StartPlan plan;
    auto end = [&](int code, const std::string& message) {
        plan.endCode = code;
        plan.endMessage = message;
        return plan;
    };
    std::string why;
    plan.dataFolder = findDataFolder(options.dataDir, dataVariable.c_str(), programFolder, &why);
    if (plan.dataFolder.empty()) return end(1, why);
    if (options.balanceReport) return plan; // the report plays its own runs

    // The data's content hash, once: recordings carry it and replays compare it.
    double hashMs = 0;
    plan.dataHash = hashDataFolder(plan.dataFolder + "/data", &hashMs);
    debugPrint("data hash %016llx in %.0f ms", (unsigned long long)plan.dataHash, hashMs);

    // The script is read before anything opens, so a bad line ends the run at once.
    if (!options.scriptFile.empty()) {
        ScriptParse parse = loadInputScript(options.scriptFile);
        if (!parse.error.empty()) return end(2, parse.error);
        plan.script = std::move(parse.commands);
        std::string text;
        readFileText(options.scriptFile, &text); // read just now by the script's loader
        plan.recorded = readRecordingHeader(text);
        if (!plan.recorded.error.empty()) return end(2, options.scriptFile + ":" + plan.recorded.error);
        if (plan.recorded.hasData && plan.recorded.data != plan.dataHash) {
            char line[1024];
            std::snprintf(line, sizeof line,
                          "%s was recorded with other game data (data %016llx, this game's %016llx); the replay "
                          "will part from it",
                          options.scriptFile.c_str(), (unsigned long long)plan.recorded.data,
                          (unsigned long long)plan.dataHash);
            plan.notice = line;
        }
    }
    for (const DumpAt& dump : options.dumps)
        plan.script.push_back({dump.frame, SCRIPT_DUMP, 0, 0, dump.file, 0});
    std::stable_sort(plan.script.begin(), plan.script.end(),
                     [](const ScriptCommand& x, const ScriptCommand& y) { return x.frame < y.frame; });

    // A script plays from the first pass on: a headless one that starts by connecting the controller
    // answers the chooser and the questions with it.
    plan.scripted = !plan.script.empty() || options.frames > 0;
    plan.padScript = options.headless && !plan.script.empty() && plan.script.front().frame == 1 &&
                     plan.script.front().op == SCRIPT_PAD_CONNECT && plan.script.front().a == 1;

    // The stage the run opens in: the command line's, else the recording's; a recording's first stage
    // opens with the settings it was played with.
    plan.stage = options.stage >= 0 ? options.stage : plan.recorded.stage;
    plan.mode = options.stage >= 0 ? options.mode : plan.recorded.mode;
    if (options.stage < 0 && plan.recorded.stage >= 0 && plan.recorded.hasSettings)
        plan.opening = OpeningSettings{true, plan.recorded.bgmVolume, plan.recorded.seVolume, plan.recorded.darkness};
    return plan;
}

namespace {

// The one way a start that cannot go on ends: its message on standard error, then its code.
int endStart(int code, const std::string& message) {
    if (!message.empty()) std::fprintf(stderr, "lanternward: %s\n", message.c_str());
    return code;
}

} // namespace

int startGame(const LaunchOptions& options) {
    if (!options.userDir.empty()) setUserDir(options.userDir);
    StartPlan plan = planStart(options, environmentValue("LANTERNWARD_DATA"), executableFolder());
    if (plan.endCode >= 0) return endStart(plan.endCode, plan.endMessage);
    const std::string& dataFolder = plan.dataFolder;
    if (options.balanceReport) return runBalanceReport(dataFolder.c_str(), stdout);
    int saveFailuresBefore = saveFailures();
    setRecordingDataHash(plan.dataHash);
    if (!plan.notice.empty()) endStart(0, plan.notice); // said; the run goes on
    const std::vector<ScriptCommand>& script = plan.script;

    kitUseHeadless(options.headless ? 1 : 0);
    setDataRoot(dataFolder.c_str());

    // The language: an unknown one on the command line is an error; one in config.ini that this
    // build does not ship falls back to Japanese.
    std::string code = chooseLanguage(options.language);
    if (setLanguage(code.c_str()) != 0) {
        std::string why = languageProblem();
        if (!options.language.empty())
            return endStart(2, "--lang: no catalogue for '" + code + "' (data/lang/" + code + ".mo): " + why);
        std::fprintf(stderr, "lanternward: %s: Language=%s cannot be used (%s); Japanese is used\n",
                     userFilePath("config.ini").c_str(), code.c_str(), why.c_str());
        setLanguage("ja");
    }
    setChooserLanguageHandler(onChooserLanguage);

    bool scripted = plan.scripted, padScript = plan.padScript;
    if (scripted) installScriptRunner(script, options.frames);
    if (padScript) headlessPassFeed(feedScriptPass);
    g_loopPass = 0;

    // The display mode: from the command line, or the chooser (which remembers every click).
    s_chooserClicked = false;
    if (options.displayMode >= 0) {
        g_displayMode = options.displayMode;
    } else {
        g_displayMode = readDisplayModeSetting();
        if (chooseDisplayMode(g_displayMode, onChooserClick) == 0) { // closed: nothing was started
            if (scripted) removeScriptRunner();
            if (padScript) headlessPassFeed(nullptr);
            return scripted ? (scriptRunFailed() ? 1 : 0) : 0;
        }
    }

    setWindowIcon(102);
    char caption[64] = {};
    std::snprintf(caption, sizeof caption, "Lanternward  %s", g_versionText);
    setWindowTitle(caption);

    g_screenWidth = 800;
    g_screenHeight = 600;
    setGraphMode(800, 600, 32, 60);
    switch (g_displayMode) {
    case 0: setWindowed(0); break;
    case 1: setWindowed(1); setWindowScale(1.0, -1); break;
    case 2: setWindowed(1); setWindowScale(1.5, -1); break;
    case 3: setWindowed(1); setWindowScale(2.0, -1); break;
    default: break; // an unknown mode leaves the kit's default, full screen
    }
    // The chooser's sizes are where a window starts; the player may resize it from there.
    std::string problems;
    WindowSettings saved = readWindowSettings(&problems);
    if (!problems.empty()) std::fprintf(stderr, "lanternward: %s", problems.c_str());
    StartingWindow start = startingWindow(options, g_displayMode, s_chooserClicked, saved);
    setFrameScaling(saved.scaling);
    setWindowSize(start.width, start.height);
    if (start.placed) setWindowPlace(start.x, start.y);
    else clearWindowPlace();
    setUserCloseEnabled(0);
    setLogFileOutput(0);
    if (kitInit() == -1) return -1;
    // A kill or a logout ends the run at once, as End does (the window's own handling would only
    // ask, as the close button does); the recording and the save end whole.
    g_endSignalled = 0;
    for (int sig : kEndSignals) std::signal(sig, onEndSignal);

    // A recording's own random position and stage, unless the command line gives others.
    if (options.seeded) seedRandom(options.seed);
    else if (plan.recorded.hasRandom) seedRandomAt(plan.recorded.seed, plan.recorded.draws);
    if (g_displayMode == 0) showMouse(1);
    setDrawTarget(kBackBuffer);
    setTransparentColor(0, 117, 117);

    int stage = plan.stage, mode = plan.mode;
    resetFrameLoop(stage >= 0 ? SCENE_GAME : SCENE_TITLE);
    g_openingSettings = plan.opening;
    resetTitleRunState();
    g_firstPass = g_loopPass + 1; // after the passes the chooser took
    if (stage >= 0) {
        g_selectedStage = stage;
        g_selectedMode = mode;
    }

    g_answerWatch = recordAnswer;
    if (!options.recordFile.empty() && startRecording(options.recordFile, stage, mode) != 0) {
        for (int sig : kEndSignals) std::signal(sig, SIG_DFL);
        kitEnd();
        return 1;
    }
    autoplayStart(options.autoplay ? AUTOPLAY_DEFEND : AUTOPLAY_OFF);
    // With nothing else to end it (no script, no --frames), an autoplayed run ends with its stage.
    g_endWhenStageLeft = options.autoplay && !scripted ? 1 : 0;
    mainLoop();
    g_endWhenStageLeft = 0;
    stopWatching();
    int failed = scripted ? scriptRunFailed() : 0;
    if (scripted) removeScriptRunner();
    if (padScript) headlessPassFeed(nullptr);
    if (!options.recordFile.empty())
        std::fprintf(stderr, "lanternward: the run is recorded in %s\n", options.recordFile.c_str());
    stopRecording();
    g_answerWatch = nullptr;

    rememberWindowPlacement();
    resetNotice();
    for (int sig : kEndSignals) std::signal(sig, SIG_DFL);
    kitEnd();
    if (failed) return 1;
    // Progress or settings that could not be saved were told in the game; the end says so too.
    if (saveFailures() != saveFailuresBefore) {
        std::fprintf(stderr, "lanternward: %d save(s) failed in this run; see the messages above\n",
                     saveFailures() - saveFailuresBefore);
        return 3;
    }
    return 0;
}

// Skips the program name, then answers a command-line error with 2 and a help request with 0, both
// before startGame touches any folder or window.
int runProgram(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    CommandLineParse parse = parseCommandLine(args);
    if (!parse.error.empty()) {
        std::fprintf(stderr, "lanternward: %s\n", parse.error.c_str());
        return 2;
    }
    if (parse.options.help) {
        std::fputs(usageText(), stdout);
        return 0;
    }
    return startGame(parse.options);
}
