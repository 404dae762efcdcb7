// replay_fixture.h — stages played by the autoplayer through the frame's update half (no drawing),
// recorded with --record's recorder, and replayed through the input script runner.
#pragma once

#include "common/test_data.h"

#include <string>
#include <vector>

struct RecordedRun {
    std::string script;   // the recording's path
    std::string dump;     // the state dump after the last frame
    bool cleared = false;
    int score = 0;
    int frames = 0;
};

struct ReplayResult {
    bool failed = false;  // the runner stopped on a check
    std::string errors;   // what it wrote to standard error
    std::string dump;
    int checks = 0;       // check lines in the script
    int frames = 0;
};

std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& text);

// Opens the headless kit on the game data with a scratch user folder (balanceOpen), and closes it.
void openReplayKit();
void closeReplayKit();
std::string scratchFolder(); // the scratch user folder of openReplayKit

// The stage played by the autoplayer until it leaves the stage (or frameCap), recorded to `script`
// (when not empty) and dumped to `dump`.
RecordedRun playAndRecord(int stage, int mode, const std::string& script, const std::string& dump,
                          int frameCap = 400000);
// Replays a recording headless from its header's random position and stage.
ReplayResult replayRecording(const std::string& script, const std::string& dump, int frameCap = 400000);

struct WatchResult {
    bool watched = false;    // the replay took over the game scene
    bool cleared = false;    // the watched stage came to its clear
    int score = -1;          // the watched stage's total once cleared
    int watchFrames = 0;     // passes the replay played
    int lastPass = 0;        // the pass the run ended on (the script's pass limit)
    int hoverAfter = 0;      // what the title's pointer was over on the last pass
    std::string errors;      // what it wrote to standard error
};

// Keeps the recording as the best replay of its stage and mode, then runs the game's own main loop
// (drawn, as a player's run) from the title with a script, as --script plays it: the pointer opens
// the stage and mode screens, key 1 watches the replay, the person holds F, and after the watch the
// script goes on to its pass limit, pointing at the stage screen's decide button on its last passes.
WatchResult watchFromModeScreen(const std::string& recording, int stage, int mode, int replayFrames);
