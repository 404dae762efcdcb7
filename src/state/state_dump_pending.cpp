// Placeholder until the full state dump lands: writes the clocks only.
#include "state/state_dump.h"
#include "state/game.h"

#include <cstdio>

int writeStateDump(const char* path) {
    FILE* f = std::fopen(path, "w");
    if (!f) return -1;
    std::fprintf(f, "{\"stage\": %d, \"mode\": %d, \"frameCount\": %d, \"waveFrame\": %d}\n", g_game.stage,
                 g_game.mode, g_game.frameCount, g_game.waveFrame);
    return std::fclose(f) == 0 ? 0 : -1;
}
