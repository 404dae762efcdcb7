// title.h — the title scene: set-up, update and drawing.
#pragma once

void titleSetUp();
void titleUpdate();
void titleDraw();
