/*
 * Plays whole stages without a person for the recording tests. A stage is played by autoplay while
 * the recorder writes it down, a recording is replayed pass by pass through the script runner's
 * hook, or a kept clear is watched from the title inside the game's own main loop. All of these
 * work on the same globals for scene, stage, random numbers and hooks, so runs must follow one
 * another and each ends by leaving its scene. Results are copied out of g_game before that.
 * openReplayKit comes before any run and closeReplayKit after the last.
 */
#include "replay_fixture.h"

#include "audio/sound.h"
#include "autoplay/autoplay.h"
#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "shell/balance_report.h"
#include "shell/input_script.h"
#include "shell/recorder.h"
#include "shell/replay_watch.h"
#include "shell/shell.h"
#include "state/save_data.h"
#include "title/title.h"
#include "state/frame.h"
#include "state/game.h"
#include "state/state_dump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// A file that is missing reads as an empty string, which the tests compare with for a rank that
// keeps no replay. Binary mode keeps line ends as they are, so texts compare byte for byte.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces any old content. The folder must already exist, as ofstream creates none.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void openReplayKit() {
    // ASSERT_EQ needs a function returning void, and on failure it leaves only this function,
    // before the language is set.
    ASSERT_EQ(balanceOpen(testDataRoot().c_str()), 0);
    setLanguage("ja");
}

void closeReplayKit() { balanceClose(); }

std::string scratchFolder() { return userDir(); }

RecordedRun playAndRecord(int stage, int mode, const std::string& script, const std::string& dump, int frameCap) {
    RecordedRun run;
    run.script = script;
    run.dump = dump;
    SceneHooks hooks = balanceEnterStage(stage, mode, AUTOPLAY_DEFEND);
    // An empty script name plays the stage without recording to a file of the caller's.
    if (!script.empty()) {
        EXPECT_EQ(startRecording(script, stage, mode), 0);
    }
    int pass = 1;
    for (; pass <= frameCap; ++pass) {
        g_loopPass = pass;
        autoplayFrame();
        updateFrame();
        // The next scene is set but not yet entered, so g_game still holds the finished stage for
        // the lines below.
        if (g_currentScene == SCENE_GAME && g_nextScene == SCENE_TITLE) break; // the stage is left
    }
    // A run that never leaves the stage ends the loop with frameCap + 1 here.
    run.frames = pass;
    run.cleared = g_game.cleared == 1;
    run.score = g_game.scoreTotal;
    EXPECT_EQ(writeStateDump(dump.c_str()), 0);
    stopRecording();
    balanceLeaveStage(hooks);
    return run;
}

ReplayResult replayRecording(const std::string& script, const std::string& dump, int frameCap) {
    ReplayResult result;
    std::string text = readText(script);
    ScriptParse parse = parseInputScript(text, script);
    EXPECT_EQ(parse.error, "");
    RecordingHeader header = readRecordingHeader(text);
    EXPECT_TRUE(header.hasRandom);
    for (const ScriptCommand& c : parse.commands) result.checks += c.op == SCRIPT_CHECK;

    // The generator is put at the recorded seed and wound on by the recorded draws, so the replay
    // gets the same numbers from its first frame.
    seedRandomAt(header.seed, header.draws);
    g_selectedStage = header.stage;
    g_selectedMode = header.mode;
    // A header without a stage line has stage -1 and starts at the title.
    resetFrameLoop(header.stage >= 0 ? SCENE_GAME : SCENE_TITLE);
    autoplayStart(AUTOPLAY_OFF);
    SceneHooks hooks = g_sceneHooks[SCENE_GAME];
    installScriptRunner(parse.commands, frameCap);
    ::testing::internal::CaptureStderr();
    int pass = 1;
    // The loop has no limit of its own: the hook, asked before and after each update, ends it, and
    // frameCap went to the runner above.
    for (;; ++pass) {
        g_loopPass = pass;
        if (g_passHook(pass, 0)) break;
        updateFrame();
        if (g_passHook(pass, 1)) break;
    }
    result.errors = ::testing::internal::GetCapturedStderr();
    result.frames = pass;
    result.failed = scriptRunFailed() != 0;
    removeScriptRunner();
    result.dump = dump;
    EXPECT_EQ(writeStateDump(dump.c_str()), 0);
    balanceLeaveStage(hooks);
    return result;
}

namespace {

// The pass hook is a plain function pointer, so its result and the hook it wraps live in statics.
WatchResult s_watch;
int (*s_scriptPass)(int pass, int after) = nullptr;

// The run's script pass, then a look at what it did.
int observedPass(int pass, int after) {
    int stop = s_scriptPass(pass, after);
    // Counted only after the update, so a watched pass adds one frame, not two.
    if (after && g_watchingReplay) {
        s_watch.watched = true;
        s_watch.watchFrames++;
        if (g_currentScene == SCENE_GAME && g_game.cleared) {
            s_watch.cleared = true;
            s_watch.score = g_game.scoreTotal;
        }
    }
    return stop;
}

} // namespace

WatchResult watchFromModeScreen(const std::string& recording, int stage, int mode, int replayFrames) {
    s_watch = WatchResult{};
    EXPECT_EQ(makeUserFolder("save"), 0);
    // A run recorded to a file gets the settings line the game writes into a kept clear: the
    // settings it was played with, still in force.
    std::string text = readText(recording);
    if (!readRecordingHeader(text).hasSettings) {
        std::string line = "# settings " + std::to_string(g_bgmVolume) + " " + std::to_string(g_seVolume) + " " +
                           std::to_string(g_saveData.darknessOption ? 1 : 0) + "\n";
        // The line goes just before the first command of frame 1, because header reading stops at
        // the first command. Without such a command it goes to the top.
        size_t cut = text.find("\n1 ");
        text.insert(cut == std::string::npos ? 0 : cut + 1, line);
    }
    std::string kept = keptReplayPath(stage, mode, 1);
    writeText(kept, text);
    SaveData saveBefore = g_saveData;

    // A player's save with every stage open, the cursor on the stage, and other settings than the
    // replay's: the darkness turned off and the volumes down since.
    std::memset(&g_saveData, 0, sizeof g_saveData);
    g_saveData.unlockedStages = kStageCount;
    g_saveData.bgmVolume = 128;
    g_saveData.seVolume = 64;
    g_saveData.darknessOption = 0;
    EXPECT_EQ(writeSaveFile(), 0);
    g_selectedStage = stage;
    g_selectedMode = mode;
    g_returnedFromGame = 0;

    // Start on the top screen, decide on the stage screen, 1 on the mode screen; F held by the person
    // once the replay plays; after it the pointer goes to the stage screen's decide button.
    int limit = 400 + replayFrames + 300;
    auto at = [](int frame, ScriptOp op, int a, int b) { return ScriptCommand{frame, op, a, b, "", 0}; };
    std::vector<ScriptCommand> script = {
        at(1, SCRIPT_MOUSE, 400, 410),   at(60, SCRIPT_BUTTON, 1, 1),      at(61, SCRIPT_BUTTON, 1, 0),
        at(130, SCRIPT_MOUSE, 100, 500), at(140, SCRIPT_BUTTON, 1, 1),     at(141, SCRIPT_BUTTON, 1, 0),
        at(200, SCRIPT_KEY, KEY_1, 1),   at(201, SCRIPT_KEY, KEY_1, 0),    at(400, SCRIPT_KEY, KEY_F, 1),
        at(limit - 20, SCRIPT_MOUSE, 100, 500),
    };
    autoplayStart(AUTOPLAY_OFF);
    resetFrameLoop(SCENE_TITLE);
    installScriptRunner(script, limit);
    // The runner must be installed first, so that its hook is the one kept and wrapped.
    s_scriptPass = g_passHook;
    g_passHook = observedPass;
    ::testing::internal::CaptureStderr();
    mainLoop();
    s_watch.errors = ::testing::internal::GetCapturedStderr();
    s_watch.lastPass = g_loopPass;
    s_watch.hoverAfter = g_titleHover;

    stopWatching();
    removeScriptRunner();
    if (g_sceneHooks[g_currentScene].leave) g_sceneHooks[g_currentScene].leave();
    g_currentScene = SCENE_NONE;
    g_nextScene = SCENE_NONE;
    g_returnedFromGame = 0;
    // The script presses F and never lets go, so the key is released here for the next run.
    headlessSetKey(KEY_F, 0);
    // The kept replay, the save record and the save file are put back, so later tests find no
    // trace of this player.
    removeFile(kept.c_str());
    g_saveData = saveBefore;
    EXPECT_EQ(writeSaveFile(), 0);
    return s_watch;
}
