// The rewind history against the 60 Hz frame: taking a snapshot (one whole copy of the game record
// and of cellInfo) and a rewind (towers out of the path graph, the copies back, towers in again),
// on the largest stage's map with 150 towers standing.
#include "bench_figures.h"

#include "control/rewind.h"
#include "shell/shell.h"
#include "state/data_error.h"
#include "stage/map_grid.h"
#include "control/stage_setup.h"
#include "state/game.h"
#include "state/stage_data.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using figures::kFrameSeconds;
// A snapshot is taken and a rewind made within one frame of play; each may use a tenth of it.
constexpr double kRewindGoal = 0.1;
constexpr int kCols = 84, kRows = 58; // the last stage's scroll limits need this much map
constexpr int kTowersStanding = 150;

// An open ground floor with tower floors on every third row; the upper floor is all wall.
std::string openMapText() {
    const int order[11] = {0, 1, 2, 5, 3, 6, 4, 7, 8, 9, 10};
    std::string text = std::to_string(kCols) + "," + std::to_string(kRows) + ",0,32\n";
    for (int i = 0; i < 11; i++) {
        int block = order[i];
        if (i) text += "-\n";
        for (int r = 0; r < kRows; r++) {
            for (int c = 0; c < kCols; c++) {
                int v = block < 5 ? 255 : block == 5 ? 0 : block == 6 ? 1 : -1;
                if (block == 2 && r % 3 == 1) v = 29;
                if (block == 7 && c == 0 && r == 2) v = 0;           // spawn
                if (block == 8 && c == 40 && r == 2) v = 0;          // goal
                if (block == 9 && c == kCols - 1 && r == 2) v = 0;   // exit
                if (block == 10 && c == 40 && r == 2) v = 0;         // lamp access
                if (c) text += ",";
                text += std::to_string(v);
            }
            text += "\n";
        }
    }
    return text;
}

// A stage in play: map, cellInfo with its copies, towers standing on the floors.
void setUpRewindStage() {
    freeStageBuffers();
    std::memset(&g_game, 0, sizeof g_game);
    g_game.map = createMapGrid();
    std::string text = openMapText();
    DataError error{};
    if (loadMapText(*g_game.map, text.data(), text.size(), "bench_map.csv", &error) != 0) {
        std::fprintf(stderr, "bench map, line %d: %s\n", error.line, error.what);
        std::abort();
    }
    buildLinks(g_game.map);
    createCellInfo(g_game.map->cellCount);
    for (int t = 0; t < kTowersStanding; t++) {
        int col = 2 + (t % 75), row = 1 + 3 * (t / 75);
        Tower& tower = g_game.tower[t];
        tower.active = 1;
        tower.col = col, tower.layer = 0, tower.row = row;
        tower.cell = cellIndex(*g_game.map, col, 0, row);
        g_game.cellInfo[tower.cell] = {1, 1, t};
        blockCell(g_game.map, col, 0, row);
    }
    g_game.towerCount = kTowersStanding;
    g_game.buildAllowed = 1;
    g_game.waveStarted = 1;
    g_stage.snapshotFrames[0] = 0;
    g_stage.snapshotFrames[1] = 400;
    g_stage.snapshotFrames[2] = kIntMax;
    g_rewindCount = 0;
}

void BM_Snapshot(benchmark::State& state) {
    setUpRewindStage();
    double seconds = 0;
    for (auto _ : state) {
        g_rewindCount = 0;
        g_game.waveFrame = 0;
        auto start = std::chrono::steady_clock::now();
        rewindStep({});
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(g_rewindSnapshots[0].towerCount);
    }
    if (g_rewindCount != 1) state.SkipWithError("no snapshot was taken");
    figures::reportFrameShare(state, seconds / double(state.iterations()), kRewindGoal);
    freeStageBuffers();
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMicrosecond);

void BM_Rewind(benchmark::State& state) {
    setUpRewindStage();
    rewindStep({}); // the stage-start snapshot, all towers standing
    TickCommand press{};
    press.backspace = 1;
    double seconds = 0;
    for (auto _ : state) {
        g_game.framesSinceRewind = 1000; // a slow press: the latest snapshot
        auto start = std::chrono::steady_clock::now();
        rewindStep(press);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (g_game.towerCount != kTowersStanding || g_rewindCount != 1) state.SkipWithError("the rewind went wrong");
    figures::reportFrameShare(state, seconds / double(state.iterations()), kRewindGoal);
    freeStageBuffers();
}
BENCHMARK(BM_Rewind)->Unit(benchmark::kMicrosecond);

} // namespace
