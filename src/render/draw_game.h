// draw_game.h — drawing the game scene.
#pragma once

void drawGameScene();
