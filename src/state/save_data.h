// save_data.h — the save record "save/gsd.dat": progress, three best results per stage and mode,
// the player's settings. The record is the file, byte for byte (little-endian, no header).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "state/game.h"

struct ModeRecord {
    int32_t bestScores[3]; // descending; unfilled places are 0
    uint8_t cleared;       // 1 once the stage was cleared in this mode
    uint8_t unused[131];
};

struct StageRecord {
    ModeRecord modes[2]; // 0 normal, 1 hard
    uint8_t unused[2432 - 2 * 144];
};

struct SaveData {
    StageRecord stageRecords[64]; // the game uses 0-21
    int32_t unlockedStages;       // stages 0 ... unlockedStages - 1 may be chosen
    int32_t bgmVolume;            // 0-255
    int32_t seVolume;             // 0-255
    uint8_t darknessOption;       // 1 = darkness overlay on
    uint8_t unused[131];
};

static_assert(sizeof(ModeRecord) == 144);
static_assert(offsetof(ModeRecord, cleared) == 12);
static_assert(sizeof(StageRecord) == 2432);
static_assert(offsetof(StageRecord, modes[1]) == 144);
static_assert(sizeof(SaveData) == 155792);
static_assert(offsetof(SaveData, unlockedStages) == 155648);
static_assert(offsetof(SaveData, bgmVolume) == 155652);
static_assert(offsetof(SaveData, seVolume) == 155656);
static_assert(offsetof(SaveData, darknessOption) == 155660);

extern SaveData g_saveData; // zero at start; replaced by the file at every title set-up

// Fills g_saveData from the user's "save/gsd.dat". A missing file leaves the record but sets one open
// stage, both volumes 255 and the darkness overlay on. A damaged file (not 155792 bytes, or a value
// the game never writes: open stages not 1-22, volumes not 0-255, a flag not 0/1) is renamed
// gsd.dat.damaged (.damaged.2 ... when taken), reported, and the missing file's defaults are used.
void readSaveFile();
// Saves what changed in g_saveData since the file was last read or written here, onto the file as
// it is now, under the folder's lock: the best scores added go among the file's, cleared marks and
// open stages only grow, the settings are replaced only when they were changed. So a second copy of
// the game on the same folder never undoes this one's progress, nor this one the other's. g_saveData
// becomes the record written. Creates the user folder and save/ when missing. 0, or -1 after a
// message on standard error and a problem told to the player (saveFailures); the game goes on.
int writeSaveFile();
// Where the total of the last clear written stands in the file's three best (0-2), -1 when that
// clear was not written or not kept: its replay is kept only then, at that rank.
int savedClearPlace(int stageIndex, int mode, int total);
// Saves that failed this run (the exit code says so at the end), and the last problem with the save
// as a Japanese key for tr() (nullptr before any); saveProblemsTold() counts every problem told,
// a damaged file set aside as well, so that the game shows each one.
int saveFailures();
const char* lastSaveProblem();
int saveProblemsTold();
// config.ini could not be written: told and counted as a failed save.
void noteSettingsNotSaved();
// Puts a result total into the stage's three best for the mode: before the first strictly lower
// score, the rest moving down one; a total not above the third is not kept. Returns the place or -1.
int insertBestScore(int stageIndex, int mode, int total);
// The place (0-2) a total would take among the three scores by that rule, or -1.
int bestScorePlace(const int32_t scores[3], int total);

// Best clears keep their recordings beside the save: "save/stage03-hard-1.replay" for the best of
// stage 3 in hard mode. The save file itself does not change.
std::string keptReplayPath(int stageIndex, int mode, int rank);
bool replayKept(int stageIndex, int mode, int rank); // 1 while that file exists and is not empty
// A stage cleared: marks it, opens the next stage (none after the last) and writes the file.
void saveStageCleared(int stageIndex, int mode);
