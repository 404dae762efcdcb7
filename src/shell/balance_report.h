// balance_report.h — every stage and mode played headless by the autoplayer, and with no defence.
#pragma once

#include <cstdio>

#include "shell/shell.h"

struct BalanceRun {
    int stage, mode, plan;
    int outcome;       // 1 cleared, -1 lost, 0 still running at the frame cap
    int soulsKept;     // 20 minus the souls carried out
    int score;         // the clear's total score (0 when lost)
    int wavesReached;  // waves started
    int waveCount;     // waves of the roster
    double playSeconds;  // game time at 60 frames a second
    double wallSeconds;  // how long the run took
    int built, upgraded, scrapped, spent;
};

// Starts the headless kit on a data folder for a series of runs. Saves written by cleared stages
// go to a scratch user folder, never the player's. 0 ok, -1 the kit did not start.
int balanceOpen(const char* dataRoot);
// One stage and mode from its set-up to the loss or the clear, without drawing.
BalanceRun balanceRunStage(int stage, int mode, int plan, int frameCap = 400000);
void balanceClose();

// Points the shell at a stage and mode as the title does when one is chosen, with the same coin
// scatter every time, and arms the autoplayer; the next updateFrame boots into the stage. Returns the
// game scene's hooks, which balanceLeaveStage puts back.
SceneHooks balanceEnterStage(int stage, int mode, int plan);
// Leaves the stage as the main loop would, releasing what its set-up made, and lets go of every
// button and key the autoplayer may hold.
void balanceLeaveStage(const SceneHooks& gameHooks);
// Asked once a pass, after the autoplayer's input and before updateFrame: true once the run's
// result is in (the loss, or the clear with its score counted), as balanceRunStage ends its runs.
bool balanceRunOver();
// The run's figures as the game and the autoplayer hold them now (stage, mode and plan untouched).
void balanceTakeFigures(BalanceRun* run);

// The report: a header and one row per stage, mode and plan; a stage, mode or plan of -1 means all
// of them. Returns 0, or 1 when the kit does not start.
int runBalanceReport(const char* dataRoot, FILE* out, int onlyStage = -1, int onlyMode = -1, int onlyPlan = -1);
void printBalanceHeader(FILE* out);
void printBalanceRow(FILE* out, const BalanceRun& run);
