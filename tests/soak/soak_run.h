// soak_run.h — one stage played headless through the game's own frame with the autoplayer at the
// input, optionally with Backspace pressed at seeded random moments and towers scrapped through
// the panel, and the game state checked against the path graph as it goes.
#pragma once

#include <cstdint>
#include <string>

// The data folder: $LANTERNWARD_TEST_DATA, else this build's own folder. "" with `why` filled when
// the stage files are not there.
std::string soakDataRoot();
bool soakDataPresent(std::string* why);

// Starts and ends the headless kit on the data folder (saves go to a scratch folder).
int soakOpen();
void soakClose();

struct SoakPlan {
    int stage = 0;
    int mode = 0;
    int frameCap = 400000;
    int checkEvery = 0;       // frames between consistency checks; 0 only at the end
    uint32_t seed = 1;        // the rewind and scrap moments
    int rewindPresses = 0;    // Backspace presses (a quick second or third press counts as one more)
    int scraps = 0;           // towers scrapped through the panel
    int firstMoment = 600;    // no press or scrap before this many frames of the stage
    int meanGap = 1500;       // mean frames between two of them
};

struct SoakResult {
    int outcome = 0;        // 1 cleared, -1 lost, 0 still running at the frame cap
    int frames = 0;
    int presses = 0;        // Backspace presses made
    int rewinds = 0;        // presses that turned the stage back
    int quickPresses = 0;   // rewinds that went one snapshot further back
    int pausedRewinds = 0;  // rewinds pressed in the pause menu
    int scrapsDone = 0;
    int towersSeen = 0;     // most towers standing at any check
    int checks = 0;
    int rewindsWithTowers = 0; // rewinds made while towers stood (their cells left the graph)
    std::string fault;      // the first inconsistency, with its frame; "" when none
    double wallSeconds = 0;
};

// Plays the stage from its set-up to the loss, the clear or the frame cap, leaves it, and says what
// happened. Stops at the first inconsistency.
SoakResult soakRunStage(const SoakPlan& plan);
