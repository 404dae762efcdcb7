// balance_report.cpp — the balance runs: the frame loop's update half (input, fades, scene switch,
// scene update, audio), headless and without drawing, with the autoplayer at the input.
#include "shell/balance_report.h"

#include "autoplay/autoplay.h"
#include "platform/kit.h"
#include "platform/kit_hooks.h"
#include "shell/recorder.h"
#include "shell/shell.h"
#include "state/game.h"
#include "state/stage_data.h"
#include "title/title.h"

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

// Plays stages without drawing and turns each result into a row of figures. balanceOpen starts the
// kit and points saves at a scratch folder, and balanceClose undoes the redirection and ends the
// kit. Between them a run goes through balanceEnterStage, a loop of watchPass and updateFrame,
// balanceTakeFigures and balanceLeaveStage, in that order. g_watch holds the pass and clear counts
// of the current run.
std::string g_savedUserDir;
std::string g_scratchDir;

struct RunWatch {
    int frameCap;
    int frames;
    int clearedFrames; // frames since the clear, counted by balanceRunOver
};
RunWatch g_watch;

// Ends the loop once the result is in: a loss, or a clear whose score has been counted.
int watchPass(int pass, int after) {
    (void)pass;
    if (after) return 0;
    autoplayFrame();
    g_watch.frames++;
    if (balanceRunOver()) return 1;
    // The cap is tested before the pass's update: with a frameCap of 100 the 100th pass ends the
    // loop, so 99 updates have run.
    return g_watch.frames >= g_watch.frameCap;
}

} // namespace

int balanceOpen(const char* dataRoot) {
    kitUseHeadless(1);
    setDataRoot(dataRoot);
    g_screenWidth = 800;
    g_screenHeight = 600;
    setGraphMode(800, 600, 32, 60);
    // A failed start returns before the user folder and the best clears are touched, so
    // runBalanceReport can leave without calling balanceClose.
    if (kitInit() == -1) return -1;
    setDrawTarget(kBackBuffer);
    headlessSetActive(1);
    // Has to be read before setUserDir below, or balanceClose would put back the scratch folder.
    g_savedUserDir = userDir();
    g_scratchDir = makeScratchFolder("lanternward-balance");
    if (g_scratchDir.empty()) g_scratchDir = "/tmp";
    setUserDir(g_scratchDir);
    keepBestClears(0); // these runs are measurements, not the player's clears
    return 0;
}

void balanceClose() {
    autoplayStart(AUTOPLAY_OFF);
    keepBestClears(1);
    setUserDir(g_savedUserDir);
    if (!g_scratchDir.empty() && g_scratchDir != "/tmp") {
        // Innermost first, since a folder must be empty before it can be removed. The /tmp
        // fallback is shared and is left alone.
        removeFile((g_scratchDir + "/save/gsd.dat").c_str());
        removeFile((g_scratchDir + "/save").c_str());
        removeFile(g_scratchDir.c_str());
    }
    kitEnd();
}

SceneHooks balanceEnterStage(int stage, int mode, int plan) {
    seedRandom(20261215); // every run sees the same coin scatter, whatever ran before it
    // Reset here and not in balanceRunStage, so a caller that drives its own loop with
    // balanceRunOver also starts from zero.
    g_watch.clearedFrames = 0;
    g_selectedStage = stage;
    g_selectedMode = mode;
    resetFrameLoop(SCENE_GAME);
    autoplayStart(plan);
    return g_sceneHooks[SCENE_GAME];
}

void balanceLeaveStage(const SceneHooks& gameHooks) {
    // Skipped when the game has already moved to another scene. The hook comes from the copy taken
    // on entry, not from the table.
    if (g_currentScene == SCENE_GAME && gameHooks.leave) gameHooks.leave();
    g_currentScene = SCENE_NONE;
    g_nextScene = SCENE_NONE;
    g_sceneHooks[SCENE_GAME] = gameHooks;
    autoplayStart(AUTOPLAY_OFF);
    headlessSetButton(1, 0);
    headlessSetButton(2, 0);
    for (int key : {KEY_ESCAPE, KEY_BACKSPACE, KEY_S, KEY_F, KEY_END}) headlessSetKey(key, 0);
}

bool balanceRunOver() {
    if (g_currentScene != SCENE_GAME || !g_game.map) return false;
    if (g_game.lost) return true;
    // The count goes up on each call while the stage is cleared, so a second call in one pass
    // would end the run early. Asked once a pass, it gives 1, 2, 3 and then true at 4, which
    // leaves three updates after the clear is first seen.
    return g_game.cleared && ++g_watch.clearedFrames > 3;
}

void balanceTakeFigures(BalanceRun* run) {
    // A loss outranks a clear, the same order as in balanceRunOver.
    run->outcome = g_game.lost ? -1 : g_game.cleared ? 1 : 0;
    run->soulsKept = 20 - g_game.soulsLost;
    run->score = g_game.cleared ? g_game.scoreTotal : 0;
    run->wavesReached = g_game.nextWave;
    run->waveCount = g_stage.waveCount;
    run->playSeconds = g_game.frameCount / 60.0;
    AutoplayTally tally = autoplayTally();
    run->built = tally.built;
    run->upgraded = tally.upgraded;
    run->scrapped = tally.scrapped;
    run->spent = tally.spent;
}

BalanceRun balanceRunStage(int stage, int mode, int plan, int frameCap) {
    BalanceRun run{};
    run.stage = stage;
    run.mode = mode;
    run.plan = plan;
    auto start = std::chrono::steady_clock::now();

    SceneHooks gameHooks = balanceEnterStage(stage, mode, plan);
    g_watch.frameCap = frameCap;
    g_watch.frames = 0;

    // Nothing is drawn: the frames are not looked at, and drawing would cost most of the time.
    for (int pass = 1; !watchPass(pass, 0) && !g_quitRequested; pass++) {
        g_loopPass = pass;
        updateFrame();
    }

    // Taken before balanceLeaveStage, which runs the scene's leave hook and switches the
    // autoplayer off.
    balanceTakeFigures(&run);
    balanceLeaveStage(gameHooks);
    // Read after leaving, so the time includes the stage's set-up and release.
    run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

void printBalanceHeader(FILE* out) {
    std::fprintf(out, "stage mode plan      outcome  souls  score    waves  play      wall    towers\n");
}

void printBalanceRow(FILE* out, const BalanceRun& r) {
    const char* outcome = r.outcome > 0 ? "cleared" : r.outcome < 0 ? "lost" : "running";
    std::fprintf(out, "%5d %-4s %-9s %-8s %5d  %-8d %2d/%-3d  %6.0fs  %6.2fs  %d+%d up, %d P\n", r.stage,
                 r.mode ? "hard" : "norm", r.plan == AUTOPLAY_DEFEND ? "autoplay" : "no-towers", outcome,
                 r.soulsKept, r.score, r.wavesReached, r.waveCount, r.playSeconds, r.wallSeconds, r.built,
                 r.upgraded, r.spent);
}

int runBalanceReport(const char* dataRoot, FILE* out, int onlyStage, int onlyMode, int onlyPlan) {
    if (balanceOpen(dataRoot) != 0) return 1;
    printBalanceHeader(out);
    for (int stage = 0; stage < kStageCount; stage++)
        for (int mode = 0; mode < 2; mode++)
            for (int plan : {AUTOPLAY_DEFEND, AUTOPLAY_NO_TOWERS}) {
                // A filter outside the loops' values, such as a mode of 5, matches nothing and
                // leaves just the header.
                if ((onlyStage >= 0 && stage != onlyStage) || (onlyMode >= 0 && mode != onlyMode) ||
                    (onlyPlan >= 0 && plan != onlyPlan))
                    continue;
                BalanceRun run = balanceRunStage(stage, mode, plan);
                printBalanceRow(out, run);
                // Flushed row by row, so a long report shows its progress even when written to a
                // file or pipe.
                std::fflush(out);
            }
    balanceClose();
    return 0;
}
