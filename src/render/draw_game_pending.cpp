// Placeholder until the game scene drawing lands.
#include "render/draw_game.h"

void drawGameScene() {}
