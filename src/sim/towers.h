// towers.h — tower kinds per stage, the tower panel and the tower life cycle.
#pragma once

constexpr int kBuildFrames = 400;
constexpr int kUpgradeFrames = 800;
constexpr int kScrapFrames = 400;

// Panel geometry: nine buttons, 7 <= x <= 196, 169 + 33 b <= y <= 201 + 33 b.
constexpr int kPanelButtons = 9;
constexpr int kPanelBackButton = 8;
constexpr int kPanelUpgradeButton = 0;
constexpr int kPanelScrapButton = 1;

// Fills g_game.towerKind from the kind table and the stage's offer; sets the inner dead radii.
void configureTowerKinds(int stage);
// Blink, the panel (open, availability, hover, click), then every tower's state and depth entry.
void updateTowers();
// The panel button under (cx, cy), -1 none; only buttons that exist on the open panel count.
int panelButtonAt(int cx, int cy, int towerPanel);
