// The title frame: a tour of the title with every stage open, run through the game's own main loop on
// the headless kit with the built pictures — the top screen with its fog, the start, ten turns of the
// stage carousel (slides, previews and arrows), the mode screen with a turn, and back. Each pass is
// the input sample, the title update and the drawing. "frame_budget_fraction" is the mean wall-clock
// time of a pass over 16.7 ms; "busiest_frame_fraction" the slowest pass of the best tour.
#include "bench_figures.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "shell/shell.h"
#include "state/save_data.h"
#include "title/title.h"

namespace {

struct TourStep {
    int pass;
    int x, y;
    int button; // 1 pressed on this pass, 0 released
};

// The clicks of the tour; the positions are the title's buttons and arrows.
constexpr int kTourPasses = 1500;
constexpr TourStep kTour[] = {
    {60, 400, 410, 1},  // start
    {130, 700, 174, 1}, {220, 700, 174, 1}, {310, 700, 174, 1}, {400, 700, 174, 1}, {490, 700, 174, 1},
    {580, 100, 174, 1}, {670, 100, 174, 1}, {760, 700, 174, 1}, {850, 700, 174, 1}, {940, 700, 174, 1},
    {1030, 100, 500, 1}, // decide: the mode screen
    {1110, 725, 224, 1}, // hard
    {1200, 75, 224, 1},  // normal
    {1290, 700, 500, 1}, // return to the stages
    {1380, 700, 500, 1}, // and to the top
};

double s_passStart, s_sum, s_busiest;
int s_timed;

int tourPass(int pass, int after) {
    if (!after) {
        headlessSetButton(1, 0);
        for (const TourStep& step : kTour)
            if (step.pass == pass) {
                headlessSetMouse(step.x, step.y);
                headlessSetButton(1, step.button);
            }
        s_passStart = figures::wallSeconds();
        return 0;
    }
    // The first passes are the boot and the title's set-up, which loads every picture and sound.
    if (pass > 2) {
        double t = figures::wallSeconds() - s_passStart;
        s_sum += t;
        s_busiest = std::max(s_busiest, t);
        s_timed++;
    }
    return pass >= kTourPasses;
}

std::string makeUserFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lw-bench-title-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    return made ? std::string(made) : std::string();
}

void BM_TitleTour(benchmark::State& state) {
    std::string user = makeUserFolder();
    const char* env = std::getenv("LANTERNWARD_TEST_DATA");
    std::string data = env && *env ? env : LW_BINARY_DIR;
    if (user.empty() || !std::filesystem::exists(data + "/data")) {
        state.SkipWithError("no built data folder or no temporary folder");
        return;
    }
    kitUseHeadless(1);
    if (kitInit() != 0) {
        state.SkipWithError("the headless kit did not start");
        return;
    }
    setDataRoot(data.c_str());
    setUserDir(user);
    g_saveData = SaveData{};
    g_saveData.unlockedStages = 22;
    if (writeSaveFile() != 0) {
        state.SkipWithError("the save opening every stage was not written");
        kitEnd();
        return;
    }

    double bestMean = 1e9, bestBusiest = 0;
    for (auto _ : state) {
        s_sum = s_busiest = 0;
        s_timed = 0;
        g_input = Input{};
        g_currentScene = SCENE_NONE;
        g_nextScene = SCENE_BOOT;
        g_quitRequested = 0;
        g_passHook = tourPass;
        mainLoop();
        g_passHook = nullptr;
        if (g_title.screen != TITLE_TOP) state.SkipWithError("the tour did not end on the top screen");
        double mean = s_sum / std::max(1, s_timed);
        if (mean < bestMean) {
            bestMean = mean;
            bestBusiest = s_busiest;
        }
    }
    figures::reportFrameShare(state, bestMean, 0.25);
    state.counters["busiest_frame_fraction"] = bestBusiest / figures::kFrameSeconds;
    freeAllImages(0);
    freeAllSounds(0);
    kitEnd();
    setUserDir("");
    std::error_code ignored;
    std::filesystem::remove_all(user, ignored);
}
BENCHMARK(BM_TitleTour)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
