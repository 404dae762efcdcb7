// tower_panel.h — the tower panel: opened by a click on a tower floor, it builds, upgrades or scraps
// the tower of the chosen cell, and closes. The panel never moves the pointer: the game scene places
// it whenever the cursor mode changes.
#pragma once

// Panel geometry: nine buttons, 7 <= x <= 196, 169 + 33 b <= y <= 201 + 33 b.
constexpr int kPanelButtons = 9;
constexpr int kPanelBackButton = 8;
constexpr int kPanelUpgradeButton = 0;
constexpr int kPanelScrapButton = 1;

// The selection blink, then the panel's step for g_tickCommand: in play a click on a tower floor opens
// it; while it is open the chosen button is lit (with its sound) and a click presses it.
void updateTowerPanel();
// Opens the panel on the selected cell (g_game.sel*), faded in from nothing.
void openTowerPanel();
// Back to play; the panel fades out. The caller plays the sound the closing deserves.
void closeTowerPanel();
// The panel button under (cx, cy), -1 none; only buttons that exist on the open panel count.
int panelButtonAt(int cx, int cy, int towerPanel);
