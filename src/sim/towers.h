// towers.h — tower kinds per stage and the tower life cycle.
#pragma once

constexpr int kBuildFrames = 400;
constexpr int kUpgradeFrames = 800;
constexpr int kScrapFrames = 400;

// The stage's offer: which kinds the panel shows (g_game.towerKind), the highest level
// (g_stage.maxLevel) and the inner dead radii.
void configureTowerKinds(int stage);
// Starts a tower of kind k on the selected cell (g_game.sel*): pays, blocks the cell, starts the
// wave and tells the tick's events, for its music. Returns 0, changing nothing, when every tower slot is taken.
int buildTower(int k);
// Tower i one level up, paid now; it stands still for kUpgradeFrames.
void upgradeTower(int i);
// Tower i is refunded now and leaves its cell after kScrapFrames.
void scrapTower(int i);
// Every tower's state for one tick, and its depth entry.
void updateTowers();
