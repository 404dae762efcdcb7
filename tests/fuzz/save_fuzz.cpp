// Fuzz target: any bytes as save/gsd.dat. Reading keeps every value in range and takes the file's
// bytes as they are; play then changes the record, writes it, and reading it back gives it unchanged.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_folder.h"
#include "shell/shell.h"
#include "state/save_data.h"

namespace {

// Offsets that reading may change: the values limited to their ranges.
std::vector<bool> limitedBytes() {
    std::vector<bool> limited(sizeof(SaveData), false);
    auto mark = [&](size_t at, size_t n) {
        for (size_t i = 0; i < n; i++) limited[at + i] = true;
    };
    mark(offsetof(SaveData, unlockedStages), 4);
    mark(offsetof(SaveData, bgmVolume), 4);
    mark(offsetof(SaveData, seVolume), 4);
    mark(offsetof(SaveData, darknessOption), 1);
    for (size_t s = 0; s < 64; s++)
        for (size_t m = 0; m < 2; m++)
            mark(s * sizeof(StageRecord) + m * sizeof(ModeRecord) + offsetof(ModeRecord, cleared), 1);
    return limited;
}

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
    static const std::vector<bool> limited = limitedBytes();
    static const std::string saveFolder = [] {
        setUserDir(fuzzFolder());
        makeUserFolder("save");
        return userFilePath("save");
    }();
    writeFuzzFile(saveFolder + "/gsd.dat", data, size);

    // Reading: the file's bytes over what memory held, then limited.
    std::memset(&g_saveData, 0xA5, sizeof g_saveData);
    readSaveFile();
    checkRanges(g_saveData);
    const uint8_t* record = reinterpret_cast<const uint8_t*>(&g_saveData);
    for (size_t i = 0; i < sizeof g_saveData; i++) {
        if (limited[i]) continue;
        uint8_t want = i < size ? data[i] : 0xA5;
        FUZZ_CHECK(record[i] == want, "byte %zu of the record is %d, want %d", i, record[i], want);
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
