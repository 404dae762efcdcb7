// stage_pacing.h — the four stage controllers the tick runs, exactly one per tick:
// after a loss, after a clear, before the first tower, and while the wave runs.
#pragma once

#include "state/tick_command.h"

void preWaveController(const TickCommand& cmd);   // the pre-wave talk, starting P and buildAllowed
void inWaveController();    // the TIPS boxes of the first stages
void afterLossController(const TickCommand& cmd); // the game-over sequence
void afterClearController(const TickCommand& cmd); // closing talk, computeScore, the clear's event, the result panel

// The per-stage pacing numbers, from the stage's row; -1 for a stage outside 0-21 (and for the closing
// talk of a stage that has none).
int playStep(int stage);        // the beforeTalk.step at which building is allowed
int startingP(int stage);       // P granted when building is allowed
int closingTalkEnd(int stage);  // the afterTalk.step M at which the closing talk ends
int clearPauseTicks(int stage, int mode);  // ticks of the after-clear pause (afterTalk.step 0)
