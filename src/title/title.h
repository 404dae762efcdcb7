// title.h — the title scene: set-up, update and drawing.
#pragma once

extern int g_selectedStage; // stage chosen on the title (0-21); the stage set-up reads it
extern int g_selectedMode;  // 0 normal, 1 hard

void titleSetUp();
void titleUpdate();
void titleDraw();
