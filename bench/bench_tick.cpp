// The cost of the simulation: one tick at full load against the 60 Hz frame, and a whole stage
// simulated without drawing as a multiple of real time.
#include "bench_figures.h"

#include "full_load_stage.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using figures::kFrameSeconds;

// 255 enemies walking among 192 firing towers with every shot slot in use. Every 32 ticks the record
// and the random numbers go back to where they stood, so every run does the same work.
void BM_GameTickFullLoad(benchmark::State& state) {
    full_load::startFullLoad();
    std::unique_ptr<Game> saved(new Game(g_game));
    const uint64_t draws = randomDraws();
    int alive = g_game.aliveEnemies, shots = g_game.bulletCount;
    double seconds = 0;
    long ticks = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        gameTick({});
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ticks++;
        if (ticks % 32 == 0) {
            state.PauseTiming();
            std::memcpy(static_cast<void*>(&g_game), saved.get(), sizeof(Game));
            seedRandomAt(full_load::kSeed, draws);
            state.ResumeTiming();
        }
    }
    state.counters["enemies"] = alive;
    state.counters["towers"] = g_game.towerCount;
    state.counters["shots"] = shots;
    figures::reportFrameShare(state, seconds / double(ticks), 0.008);
    freeStageBuffers();
}
BENCHMARK(BM_GameTickFullLoad)->Unit(benchmark::kMicrosecond);

// A whole stage of 12 waves of 20 enemies against 64 towers, from the first tick to the clear.
void BM_WholeStageWithoutDrawing(benchmark::State& state) {
    std::string roster = full_load::rosterText(12, 20, 40000, 30, 900);
    double seconds = 0;
    long ticks = 0;
    int cleared = 0, lost = 0;
    for (auto _ : state) {
        state.PauseTiming();
        seedRandom(full_load::kSeed);
        full_load::loadBenchStage(roster);
        full_load::standTowers(64);
        g_game.waveStarted = 1;
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        int n = 0;
        while (!g_game.cleared && !g_game.lost && n < 200000) {
            gameTick({});
            n++;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ticks += n;
        cleared += g_game.cleared;
        lost += g_game.lost;
    }
    state.counters["ticks"] = (double)ticks / state.iterations();
    state.counters["cleared"] = cleared;
    state.counters["lost"] = lost;
    figures::reportAtLeast(state, "times_real_time", (ticks * kFrameSeconds) / seconds, 3000);
    freeStageBuffers();
}
BENCHMARK(BM_WholeStageWithoutDrawing)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
