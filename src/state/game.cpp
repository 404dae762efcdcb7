/*
 * Storage for the two stage globals; being static, g_game starts zeroed.
 */
#include "state/game.h"
#include "state/stage_data.h"

Game g_game;
StageData g_stage;
