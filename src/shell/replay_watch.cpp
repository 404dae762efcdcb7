// replay_watch.cpp — a kept replay played into the game scene in place of the person's input.
#include "shell/replay_watch.h"

#include "audio/sound.h"
#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "shell/input_script.h"
#include "shell/recorder.h"
#include "shell/shell.h"
#include "shell/state_check.h"
#include "state/frame.h"
#include "state/game.h"
#include "state/save_data.h"

#include <cstdio>

namespace {

SaveData s_saveBefore;
int s_bgmBefore = 0, s_seBefore = 0;
bool s_leaveAsked = false;
ScriptRunner s_replay;
// The run's own pass step (its --script, a test's driver): it goes on under the replay, and gets the
// loop back when the replay ends.
int (*s_outerHook)(int pass, int after) = nullptr;

void backToTitle() {
    g_nextScene = SCENE_TITLE;
    g_returnedFromGame = 1;
    showMouse(1);
}

int watchPass(int pass, int after) {
    int outerStop = s_outerHook ? s_outerHook(pass, after) : 0;
    if (outerStop) return 1;
    if (!after) {
        // Escape from the person leaves at once.
        if (playerKeyDown(KEY_ESCAPE)) s_leaveAsked = true;
        if (s_leaveAsked) {
            stopWatching();
            backToTitle();
            return 0;
        }
        return s_replay.runPass(pass, 0);
    }
    int stop = s_replay.runPass(pass, 1);
    // The replay's own stage ended (its leaving is done), it ran out, or a check failed.
    bool stageLeft = g_currentScene == SCENE_GAME && g_nextScene == SCENE_TITLE;
    if (stop || stageLeft || s_replay.commandsLeft() == 0) {
        bool failed = s_replay.failed != 0;
        stopWatching();
        if (!stageLeft) backToTitle();
        if (failed) std::fprintf(stderr, "lanternward: the replay no longer matches this game; it was stopped\n");
    }
    return 0;
}

} // namespace

void startWatching(int pass) {
    WatchRequest request = g_watchRequest;
    g_watchRequest = WatchRequest{0, 0, 0};
    std::string path = keptReplayPath(request.stage, request.mode, request.rank);
    std::string text;
    bool read = readFileText(path, &text) == 0;
    ScriptParse parse = read ? parseInputScript(text, path) : ScriptParse{{}, path + ": cannot read the replay"};
    RecordingHeader header = readRecordingHeader(text);
    std::string problem = !parse.error.empty()   ? parse.error
                          : !header.error.empty() ? path + ":" + header.error
                          : !header.hasRandom || header.stage < 0 ? path + ": not a kept replay"
                                                                  : "";
    if (!problem.empty()) {
        std::fprintf(stderr, "lanternward: %s\n", problem.c_str());
        backToTitle();
        return;
    }
    // The replay's frame 2 is this pass; what it held the frame before applies now as well.
    std::vector<ScriptCommand> commands;
    for (ScriptCommand c : parse.commands) {
        if (c.op == SCRIPT_QUIT || c.op == SCRIPT_SCREENSHOT || c.op == SCRIPT_DUMP) continue;
        c.frame = (c.frame < 2 ? 2 : c.frame) + pass - 2;
        commands.push_back(c);
    }
    s_saveBefore = g_saveData;
    s_bgmBefore = g_bgmVolume;
    s_seBefore = g_seVolume;
    // The stage opens with the settings it was played with: its game record holds them. A replay
    // kept before they were written down plays with the person's own.
    if (header.hasSettings) {
        g_bgmVolume = header.bgmVolume;
        g_seVolume = header.seVolume;
        g_saveData.darknessOption = uint8_t(header.darkness);
    }
    s_leaveAsked = false;
    g_watchingReplay = 1;
    g_selectedStage = header.stage;
    g_selectedMode = header.mode;
    seedRandomAt(header.seed, header.draws);
    setScriptedInput(1);
    s_replay.install(commands, 0);
    s_outerHook = g_passHook;
    scriptInputAsPerson(1);
    g_passHook = watchPass;
}

void stopWatching() {
    if (!g_watchingReplay) return;
    s_replay = ScriptRunner{};
    g_passHook = s_outerHook;
    s_outerHook = nullptr;
    scriptInputAsPerson(0);
    setScriptedInput(0);
    // Nothing the replay pressed stays held.
    headlessSetButton(1, 0);
    headlessSetButton(2, 0);
    for (int key : {KEY_ESCAPE, KEY_BACKSPACE, KEY_S, KEY_F, KEY_END, KEY_1, KEY_2, KEY_3}) headlessSetKey(key, 0);
    g_saveData = s_saveBefore;
    g_bgmVolume = s_bgmBefore;
    g_seVolume = s_seBefore;
    g_watchingReplay = 0;
}
