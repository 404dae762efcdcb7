/*
 * Holds the single game record, all zero at program start.
 */
#include "state/game.h"

Game g_game;
