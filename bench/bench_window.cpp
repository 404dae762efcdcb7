// The game in a real window: the processor time the game itself (not the X server) spends per shown
// frame at 60 Hz, under an Xvfb of its own (tests/window/private_x.sh), on the idle title and on the
// largest stage with its waves coming on. Each figure is the difference of a short and a long run, so the start-up
// (decoding pictures and sounds) falls out: what is left is the steady cost of a frame, given as a
// share of one core ("core_share", the goal) and as milliseconds of processor time per frame.
// "peak_mb" is the long run's peak memory. Skipped where Xvfb or /usr/bin/time is missing.
#include "bench_figures.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>

namespace {

namespace fs = std::filesystem;

struct RunCost {
    bool ok = false;
    double cpuSeconds = 0;
    double peakMb = 0;
};

// One run of the game in a window for `frames` frames; `args` chooses the scene.
RunCost runWindowed(const std::string& args, int frames, const std::string& present) {
    const fs::path work = fs::temp_directory_path() / ("lw_bench_window_" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "user");
    const fs::path report = work / "time.txt";
    std::string command = "SDL_AUDIODRIVER=dummy ";
    if (!present.empty()) command += "LANTERNWARD_PRESENT=" + present + " ";
    command += "timeout -s KILL 300 sh '" LW_SOURCE_DIR "/tests/window/private_x.sh' 1024x768x24 /usr/bin/time -f "
               "'%U %S %M' -o '" + report.string() + "' '" LW_BINARY_DIR "/lanternward' --lang ja --display-mode 1 "
               "--user-dir '" + (work / "user").string() + "' --frames " + std::to_string(frames) + " " + args +
               " > '" + (work / "game.log").string() + "' 2>&1";
    RunCost cost;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(report);
        double user = 0, system = 0, kb = 0;
        if (in >> user >> system >> kb) {
            cost.ok = true;
            cost.cpuSeconds = user + system;
            cost.peakMb = kb / 1024.0;
        }
    }
    fs::remove_all(work);
    return cost;
}

void windowCost(benchmark::State& state, const std::string& args, double goal) {
    if (std::system("command -v Xvfb >/dev/null 2>&1 && test -x /usr/bin/time") != 0) {
        state.SkipWithError("Xvfb or /usr/bin/time is not installed");
        return;
    }
    constexpr int kShort = 120, kLong = 720;
    const char* present = std::getenv("LANTERNWARD_PRESENT");
    double perFrame = 0, peak = 0;
    for (auto _ : state) {
        RunCost a = runWindowed(args, kShort, present ? present : "");
        RunCost b = runWindowed(args, kLong, present ? present : "");
        if (!a.ok || !b.ok) {
            state.SkipWithError("the game did not run in the window");
            return;
        }
        perFrame = (b.cpuSeconds - a.cpuSeconds) / (kLong - kShort);
        peak = b.peakMb;
    }
    state.counters["cpu_ms_per_frame"] = perFrame * 1000.0;
    state.counters["peak_mb"] = peak;
    figures::reportBelow(state, "core_share", perFrame / figures::kFrameSeconds, goal);
}

void BM_WindowTitle(benchmark::State& state) { windowCost(state, "", 0.25); }
void BM_WindowStage(benchmark::State& state) { windowCost(state, "--stage 21 --mode 0", 0.35); }

} // namespace

BENCHMARK(BM_WindowTitle)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_WindowStage)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
