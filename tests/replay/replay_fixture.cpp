/*
 * Plays a stage under the autoplayer while recording it, and plays such a recording back, so that
 * a test can compare the two end states. Both runs work on the program's global state, so
 * openReplayKit comes first and one run must finish before the next begins. Each run calls
 * updateFrame from its own loop, dumps the state while the stage is still set up, and only then
 * hands the scene hooks to balanceLeaveStage.
 */
#include "replay_fixture.h"

#include "autoplay/autoplay.h"
#include "platform/kit.h"
#include "shell/balance_report.h"
#include "shell/input_script.h"
#include "shell/recorder.h"
#include "shell/shell.h"
#include "state/frame.h"
#include "state/game.h"
#include "state/state_dump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void openReplayKit() {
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
    if (!script.empty()) {
        EXPECT_EQ(startRecording(script, stage, mode), 0);
    }
    int pass = 1;
    // The break skips the increment, so a stage left on frame 900 gives frames = 900, while a run
    // that uses up the cap gives frameCap + 1.
    for (; pass <= frameCap; ++pass) {
        g_loopPass = pass;
        autoplayFrame();
        updateFrame();
        if (g_currentScene == SCENE_GAME && g_nextScene == SCENE_TITLE) break; // the stage is left
    }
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

    seedRandomAt(header.seed, header.draws);
    g_selectedStage = header.stage;
    g_selectedMode = header.mode;
    resetFrameLoop(header.stage >= 0 ? SCENE_GAME : SCENE_TITLE);
    autoplayStart(AUTOPLAY_OFF);
    // balanceEnterStage is not called on this path, so the hooks that balanceLeaveStage takes at
    // the end are copied from the table here.
    SceneHooks hooks = g_sceneHooks[SCENE_GAME];
    installScriptRunner(parse.commands, frameCap);
    ::testing::internal::CaptureStderr();
    int pass = 1;
    // The loop has no bound of its own: it ends when the hook returns nonzero, before or after the
    // update, and the cap goes to installScriptRunner instead.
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
