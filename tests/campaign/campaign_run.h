// campaign_run.h — one stage and mode played once by the autoplayer through the frame's update half,
// recorded as it goes, with the game state checked against a path graph rebuilt from the map file,
// and the balance figures taken when the result is in. The rows every stage leaves behind are kept
// in files, so that the rules over the whole campaign read them in another process.
#pragma once

#include "replay/replay_fixture.h"
#include "shell/balance_report.h"

#include <string>
#include <vector>

struct CampaignRun {
    RecordedRun recorded;  // the recording and the state dump once the stage is left
    BalanceRun row;        // the balance figures (plan AUTOPLAY_DEFEND)
    std::string fault;     // the first inconsistency with the path graph, with its frame; "" when none
    int checks = 0;        // consistency checks made
    int towersSeen = 0;    // most towers standing at any check
};

// Plays the stage from its set-up until it is left for the title, recording to `base`.txt and
// dumping the last state to `base`.recorded.json; the state is checked every 600 frames of play and
// once when the result is in.
CampaignRun campaignPlay(int stage, int mode, const std::string& base);

// The folder of the rows, one file per stage.
std::string campaignRowFolder();
std::string campaignRowFile(int stage);
// Writes a stage's rows (every mode and plan run for it), replacing what an earlier pass left.
void writeCampaignRows(int stage, const std::vector<BalanceRun>& rows);
// Reads a stage's rows; false with `error` naming the file (and line) when it is missing or bad.
bool readCampaignRows(int stage, std::vector<BalanceRun>* rows, std::string* error);
