// PLACEHOLDER until the stage pacing lands: building is allowed at once and nothing else is paced.
// The real controllers (talk steps, starting P, TIPS, game-over and clear sequences) replace this
// file.
#include "stage/stage_pacing.h"
#include "state/game.h"

void preWaveController() { g_game.buildAllowed = 1; }
void inWaveController() {}
void afterLossController() {}
void afterClearController() {}
