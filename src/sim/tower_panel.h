// tower_panel.h — the tower panel: opened by a click on a tower floor, it builds, upgrades or scraps
// the tower of the chosen cell, and closes. The panel never moves the pointer: the game scene places
// it whenever the cursor mode changes.
#pragma once

#include "state/tick_command.h"

// Nine buttons by number; where they stand on the screen is the drawing's and the command builder's.
constexpr int kPanelButtons = 9;
constexpr int kPanelBackButton = 8;
constexpr int kPanelUpgradeButton = 0;
constexpr int kPanelScrapButton = 1;

// The selection blink, then the panel's step for the tick's command: in play a click on a tower floor
// opens it; while it is open the chosen button is lit (with its sound) and a click presses it.
void updateTowerPanel(const TickCommand& cmd);
// Opens the panel on the selected cell (g_game.sel*), faded in from nothing.
void openTowerPanel();
// Back to play; the panel fades out. The caller plays the sound the closing deserves.
void closeTowerPanel();
// Whether the panel of the selected cell shows button b: a tower's panel its upgrade, scrap and back
// buttons, the build panel the stage's kinds and back.
bool panelShowsButton(int button);
