// stage_pacing.h — the four stage controllers the tick runs, exactly one per tick:
// after a loss, after a clear, before the first tower, and while the wave runs.
#pragma once

void preWaveController();   // the pre-wave talk, starting P and buildAllowed
void inWaveController();    // the TIPS boxes of the first stages
void afterLossController(); // the game-over sequence
void afterClearController(); // closing talk, computeScore, saving, the result panel
