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
