// attacks.h — towers choosing targets and firing, and the eight kinds of shots.
#pragma once

#include "state/game.h"

// Notes where the enemies stand for the target scans that follow; updateTowers calls it before its
// towers act (enemies do not move while towers and shots act).
void gatherEnemySpots();
// Target scan, cooldown and firing of idle tower i, over the enemies noted by gatherEnemySpots.
void towerAttack(int i);
// Moves and tests every shot in slot order.
void updateBullets();

// 1 when (px, py) lies strictly inside the quad (all edge cross values of one sign); edges are out.
int pointInQuad(const QuadPoint quad[4], int px, int py);
// A beam or blade 32 pixels wide and `length` long from (cx, cy) in direction angle.
void buildQuad(QuadPoint quad[4], double cx, double cy, double angle, int length);
// The easing curve of the slowing field: very nearly t on [0, 1], clamped outside.
float bezierEase(double t);
