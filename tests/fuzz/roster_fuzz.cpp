// Fuzz target: any bytes as a roster file, read and expanded.
#include <cstddef>
#include <cstdint>

#include "stage/roster.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static StageData* stage = new StageData{};
    *stage = StageData{};
    stage->spawnPoints[1] = {3, 1, 2};
    RosterReport report{};
    DataError error{};
    if (readRosterText(*stage, reinterpret_cast<const char*>(data), size, &report, &error) == 0)
        expandRoster(*stage);
    return 0;
}
