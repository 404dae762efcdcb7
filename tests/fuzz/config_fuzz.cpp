// Fuzz target: any bytes as config.ini. Reading gives the fallback or a number; writing the display
// mode into the file makes the next read return it and leaves every other setting as it read before.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_folder.h"
#include "platform/kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = fuzzFolder() + "/config.ini";
    writeFuzzFile(path, data, size);
    const char* file = path.c_str();

    // Other settings a player's file may hold, read before the write.
    static const char* const kOthers[][2] = {{"Sound", "Volume"}, {"window", "SCALE"}, {"Windows", "Mode"}, {"Sound", "Mode"}};
    int before[4];
    for (int i = 0; i < 4; i++) before[i] = iniReadInt(file, kOthers[i][0], kOthers[i][1], -77);
    iniReadInt(file, "Window", "Mode", 0);

    int mode = int(size % 6) - 1;
    FUZZ_CHECK(iniWriteString(file, "Window", "Mode", std::to_string(mode).c_str()) == 0, "config.ini not written");
    FUZZ_CHECK(iniReadInt(file, "Window", "Mode", -99) == mode, "the mode written is not the mode read");
    FUZZ_CHECK(iniReadInt(file, "window", "mode", -99) == mode, "names compare without case");
    for (int i = 0; i < 4; i++) {
        int after = iniReadInt(file, kOthers[i][0], kOthers[i][1], -77);
        FUZZ_CHECK(after == before[i], "[%s] %s was %d, is %d after writing the mode",
                   kOthers[i][0], kOthers[i][1], before[i], after);
    }
    return 0;
}
