// startup.cpp — from the command line to the running main loop and back.
#include "shell/startup.h"

#include "autoplay/autoplay.h"
#include "shell/balance_report.h"
#include "platform/kit.h"
#include "shell/input_script.h"
#include "shell/shell.h"
#include "title/title.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The kit calls the chooser's click handler as a plain function.
void onChooserClick(int mode) { rememberDisplayMode(mode); }

} // namespace

std::string findDataFolder(const std::string& dataOption, const char* dataVariable,
                           const std::string& programFolder, std::string* why) {
    namespace fs = std::filesystem;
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
        places.push_back({(fs::path(programFolder).parent_path() / "share" / "lanternward").string(),
                          "../share/lanternward from the program"});
    }
    std::string looked;
    for (const Place& place : places) {
        std::error_code error;
        if (fs::is_directory(fs::path(place.folder) / "data", error)) return place.folder;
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

void rememberDisplayMode(int mode) {
    g_displayMode = mode;
    char text[16];
    std::snprintf(text, sizeof text, "%d", mode);
    makeUserFolder("");
    iniWriteString(userFilePath("config.ini").c_str(), "Window", "Mode", text);
}

int startGame(const LaunchOptions& options) {
    if (!options.userDir.empty()) setUserDir(options.userDir);
    std::string why;
    std::string dataFolder = findDataFolder(options.dataDir, std::getenv("LANTERNWARD_DATA"), executableFolder(), &why);
    if (dataFolder.empty()) {
        std::fprintf(stderr, "lanternward: %s\n", why.c_str());
        return 1;
    }
    if (options.balanceReport) return runBalanceReport(dataFolder.c_str(), stdout);

    // The script is read before anything opens, so a bad line ends the run at once.
    std::vector<ScriptCommand> script;
    if (!options.scriptFile.empty()) {
        ScriptParse parse = loadInputScript(options.scriptFile);
        if (!parse.error.empty()) {
            std::fprintf(stderr, "lanternward: %s\n", parse.error.c_str());
            return 2;
        }
        script = std::move(parse.commands);
    }
    for (const DumpAt& dump : options.dumps)
        script.push_back({dump.frame, SCRIPT_DUMP, 0, 0, dump.file, 0});
    std::stable_sort(script.begin(), script.end(),
                     [](const ScriptCommand& x, const ScriptCommand& y) { return x.frame < y.frame; });

    kitUseHeadless(options.headless ? 1 : 0);
    setDataRoot(dataFolder.c_str());

    // The display mode: from the command line, or the chooser (which remembers every click).
    if (options.displayMode >= 0) {
        g_displayMode = options.displayMode;
    } else {
        g_displayMode = readDisplayModeSetting();
        if (chooseDisplayMode(g_displayMode, onChooserClick) == 0) return 0; // closed: nothing was started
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
    case 1: setWindowed(1); break;
    case 2: setWindowed(1); setWindowScale(1.5, -1); break;
    case 3: setWindowed(1); setWindowScale(2.0, -1); break;
    default: break; // an unknown mode leaves the kit's default, full screen
    }
    setUserCloseEnabled(0);
    setLogFileOutput(0);
    if (kitInit() == -1) return -1;

    if (options.seeded) seedRandom(options.seed);
    if (g_displayMode == 0) showMouse(1);
    setDrawTarget(-2);
    setTransparentColor(0, 117, 117);

    resetFrameLoop(options.stage >= 0 ? SCENE_GAME : SCENE_TITLE);
    if (options.stage >= 0) {
        g_selectedStage = options.stage;
        g_selectedMode = options.mode;
    }

    bool scripted = !script.empty() || options.frames > 0;
    if (scripted) installScriptRunner(script, options.frames);
    autoplayStart(options.autoplay ? AUTOPLAY_DEFEND : AUTOPLAY_OFF);
    mainLoop();
    int failed = scripted ? scriptRunFailed() : 0;
    if (scripted) removeScriptRunner();

    kitEnd();
    return failed ? 1 : 0;
}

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
