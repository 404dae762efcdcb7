// game_scene.h — the game scene's update and teardown.
#pragma once

void gameSceneUpdate();
void gameSceneTeardown();
