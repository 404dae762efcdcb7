// bench_figures.h — every benchmark reports its figure as a ratio with its goal beside it, so one
// run of `make bench` reads as a list of "met" and "missed":
//   frame_budget_fraction   time per frame (or tick) over one 60 Hz frame, 16.7 ms
//   times_real_time         simulated time over the time it took
//   reference_over_fast     the literal route search's time over the game's
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdio>

namespace figures {

constexpr double kFrameSeconds = 1.0 / 60.0;

// Processor time of the calling thread: other programs sharing the machine do not inflate it.
inline double threadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Wall-clock seconds, for work that may spread over several threads.
inline double wallSeconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Sets the counter and labels the row with the goal and whether it was met.
inline void reportBelow(benchmark::State& state, const char* name, double value, double goal) {
    state.counters[name] = value;
    char label[96];
    std::snprintf(label, sizeof label, "goal %s < %g: %s", name, goal, value < goal ? "met" : "MISSED");
    state.SetLabel(label);
}

inline void reportAtLeast(benchmark::State& state, const char* name, double value, double goal) {
    state.counters[name] = value;
    char label[96];
    std::snprintf(label, sizeof label, "goal %s >= %g: %s", name, goal, value >= goal ? "met" : "MISSED");
    state.SetLabel(label);
}

inline void reportFrameShare(benchmark::State& state, double secondsPerFrame, double goal) {
    reportBelow(state, "frame_budget_fraction", secondsPerFrame / kFrameSeconds, goal);
}

} // namespace figures
