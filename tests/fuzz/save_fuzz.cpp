// Fuzz target: any bytes as save/gsd.dat. Reading takes a sound file as it is and sets any other
// aside whole, keeping every value in range; play then changes the record, writes it, and reading it
// back gives it unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_folder.h"
#include "shell/shell.h"
#include "state/save_data.h"

namespace {

void checkRanges(const SaveData& s) {
    FUZZ_CHECK(s.unlockedStages >= 1 && s.unlockedStages <= kStageCount, "unlockedStages %d", s.unlockedStages);
    FUZZ_CHECK(s.bgmVolume >= 0 && s.bgmVolume <= 255, "bgmVolume %d", s.bgmVolume);
    FUZZ_CHECK(s.seVolume >= 0 && s.seVolume <= 255, "seVolume %d", s.seVolume);
    FUZZ_CHECK(s.darknessOption <= 1, "darknessOption %d", s.darknessOption);
    for (const StageRecord& stage : s.stageRecords)
        for (const ModeRecord& mode : stage.modes) FUZZ_CHECK(mode.cleared <= 1, "cleared %d", mode.cleared);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string saveFolder = [] {
        setUserDir(fuzzFolder());
        makeUserFolder("save");
        return userFilePath("save");
    }();
    writeFuzzFile(saveFolder + "/gsd.dat", data, size);

    // Reading: a sound file is the record byte for byte; any other is set aside whole and the record
    // in memory goes on with the defaults of a missing file.
    static SaveData before;
    std::memset(&before, 0, sizeof before);
    before.stageRecords[3].modes[1].bestScores[0] = 777;
    g_saveData = before;
    readSaveFile();
    checkRanges(g_saveData);
    std::string aside = saveFolder + "/gsd.dat.damaged";
    FILE* damaged = std::fopen(aside.c_str(), "rb");
    bool sound = size == sizeof(SaveData) && std::memcmp(&g_saveData, data, size) == 0;
    if (damaged) {
        std::vector<uint8_t> kept(size + 1);
        size_t got = std::fread(kept.data(), 1, kept.size(), damaged);
        std::fclose(damaged);
        std::remove(aside.c_str());
        FUZZ_CHECK(!sound, "a sound save was set aside");
        FUZZ_CHECK(got == size && std::memcmp(kept.data(), data, size) == 0, "the damaged file was not kept whole");
        FUZZ_CHECK(g_saveData.stageRecords[3].modes[1].bestScores[0] == 777 && g_saveData.unlockedStages == 1 &&
                       g_saveData.bgmVolume == 255 && g_saveData.seVolume == 255 && g_saveData.darknessOption == 1,
                   "a damaged save did not leave the defaults of a missing one");
    } else {
        FUZZ_CHECK(sound, "a save read neither as it is nor set aside");
    }

    // Play: a result and a cleared stage (indices from the input, some out of range), then the file.
    int stage = size ? int(data[0] % 24) - 1 : 0;
    int mode = size > 1 ? int(data[1] % 4) - 1 : 0;
    int total = 0;
    if (size >= 6) std::memcpy(&total, data + 2, sizeof total);
    int place = insertBestScore(stage, mode, total);
    FUZZ_CHECK(place >= -1 && place <= 2, "place %d", place);
    if (place >= 0) FUZZ_CHECK(g_saveData.stageRecords[stage].modes[mode].bestScores[place] == total, "score");
    saveStageCleared(stage, mode); // writes the file when the stage is one of the game's
    checkRanges(g_saveData);
    FUZZ_CHECK(writeSaveFile() == 0, "the save was not written");

    static SaveData kept;
    std::memcpy(&kept, &g_saveData, sizeof kept);
    std::memset(&g_saveData, 0, sizeof g_saveData);
    readSaveFile();
    FUZZ_CHECK(std::memcmp(&kept, &g_saveData, sizeof kept) == 0, "the save read back differs from what was written");
    return 0;
}
