// stage_data.h — what the stage set-up fills once and play only reads. It lives beside g_game, out
// of the game record, so the rewind's copies and the recordings' checks hold only what changes.
#pragma once

#include "state/game.h"

struct StageData {
    EnemyListA enemyListA; // the roster's groups, as read
    EnemyListB enemyListB; // one entry per enemy in spawn order, expanded from the groups
};

extern StageData g_stage;
