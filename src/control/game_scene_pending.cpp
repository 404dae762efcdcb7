// Placeholder until the game scene control lands.
#include "control/game_scene.h"

void gameSceneUpdate() {}
void gameSceneTeardown() {}
