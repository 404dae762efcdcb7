// save_data.cpp — reading and writing the save record.
#include "state/save_data.h"

#include "platform/kit.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

static_assert(std::endian::native == std::endian::little, "the save file is the little-endian record as it is");

SaveData g_saveData;

namespace {

constexpr const char* kSaveName = "save/gsd.dat";

// A save that exists but could not be read is never written over: the player's progress is in it.
bool s_saveUnreadable = false;

uint8_t asFlag(uint8_t v) { return v ? 1 : 0; }

// Keeps every value that indexes a table or a screen inside its range.
void limitValues(SaveData& s) {
    s.unlockedStages = std::clamp<int32_t>(s.unlockedStages, 1, kStageCount);
    s.bgmVolume = std::clamp<int32_t>(s.bgmVolume, 0, 255);
    s.seVolume = std::clamp<int32_t>(s.seVolume, 0, 255);
    s.darknessOption = asFlag(s.darknessOption);
    for (StageRecord& stage : s.stageRecords)
        for (ModeRecord& mode : stage.modes) mode.cleared = asFlag(mode.cleared);
}

} // namespace

void readSaveFile() {
    std::string path = userFilePath(kSaveName);
    size_t got = 0;
    bool opened = readFileBytes(path.c_str(), &g_saveData, sizeof g_saveData, &got) == 0;
    s_saveUnreadable = !opened && errno != ENOENT;
    if (s_saveUnreadable)
        fprintf(stderr, "lanternward: cannot read %s: %s; playing without saving so it is not lost\n", path.c_str(),
                strerror(errno));
    if (!opened) {
        g_saveData.bgmVolume = 255;
        g_saveData.seVolume = 255;
        g_saveData.unlockedStages = 1;
        g_saveData.darknessOption = 1;
        return;
    }
    // A short file fills what it holds; the rest of the record stays as it was in memory.
    if (got != sizeof g_saveData)
        fprintf(stderr, "lanternward: %s is short (%zu of %zu bytes); the rest keeps its first values\n",
                path.c_str(), got, sizeof g_saveData);
    limitValues(g_saveData);
}

int writeSaveFile() {
    std::string path = userFilePath(kSaveName);
    std::string folder = path.substr(0, path.rfind('/'));
    auto report = [](const char* what, const std::string& name) {
        fprintf(stderr, "lanternward: progress not saved: %s %s: %s\n", what, name.c_str(), strerror(errno));
        return -1;
    };
    if (s_saveUnreadable) {
        errno = EACCES;
        return report("will not replace the unreadable", path);
    }
    if (createFolders(folder) != 0) return report("cannot create the folder", folder);
    // The old save stays whole until the new one is complete on disk, whoever else writes it.
    if (writeFileWhole(path.c_str(), &g_saveData, sizeof g_saveData) != 0) return report("cannot write", path);
    return 0;
}

int bestScorePlace(const int32_t scores[3], int total) {
    for (int i = 0; i < 3; ++i)
        if (scores[i] < total) return i;
    return -1;
}

int insertBestScore(int stageIndex, int mode, int total) {
    if (stageIndex < 0 || stageIndex >= 64 || mode < 0 || mode > 1) return -1;
    int32_t* scores = g_saveData.stageRecords[stageIndex].modes[mode].bestScores;
    int i = bestScorePlace(scores, total);
    if (i < 0) return -1;
    for (int j = 2; j > i; --j) scores[j] = scores[j - 1];
    scores[i] = total;
    return i;
}

std::string keptReplayPath(int stageIndex, int mode, int rank) {
    char name[64];
    std::snprintf(name, sizeof name, "save/stage%02d-%s-%d.replay", stageIndex, mode ? "hard" : "normal", rank);
    return userFilePath(name);
}

bool replayKept(int stageIndex, int mode, int rank) {
    char byte = 0;
    size_t got = 0;
    return readFileBytes(keptReplayPath(stageIndex, mode, rank).c_str(), &byte, 1, &got) == 0 && got == 1;
}

void saveStageCleared(int stageIndex, int mode) {
    if (stageIndex < 0 || stageIndex >= kStageCount || mode < 0 || mode > 1) return;
    g_saveData.stageRecords[stageIndex].modes[mode].cleared = 1;
    if (stageIndex < kStageCount - 1)
        g_saveData.unlockedStages = std::max<int32_t>(g_saveData.unlockedStages, stageIndex + 2);
    writeSaveFile();
}
