// draw_game.h — drawing the game scene.
//
// Every function here reads g_game, the map grid and the stage record's picture handles (g_stage)
// and changes none of them: a paused, rewound or fast-forwarded game draws the same way. Each one
// leaves the kit's drawing state at its defaults (blend 0, brightness 255, whole-target clip,
// nearest filter, back buffer) when it returns.
#pragma once

// ---- Frame composition and map ------------------------------------------------------------------

void drawGameScene();              // the whole frame, bottom to top, in its twenty-five steps
void drawTilePlane(int plane);     // one tile plane over the visible window
// Planes 0 to 2 over the visible window, from a kept picture of them while the view stands still
// on a cleared frame (the same pixels); setGroundPlaneCache(false) draws them chip by chip always
// (also LANTERNWARD_PLANE_CACHE=0), to compare.
void drawGroundPlanes();
void setGroundPlaneCache(bool on);
bool groundPlanesCopied();         // the last drawGroundPlanes copied the kept picture
void drawWholeMap();               // every plane of the whole map and the lamps, the map's origin at (0, 0)
void drawLampGlows(int layer);     // the glows of the lamps on one floor
void drawDepthEntry(int kind, int index); // 0 enemy, 1 tower, 2 lamp picture, other kinds nothing
void drawMapArrows();              // the route arrows shown before the wave
void drawDarknessOverlay();        // darkens the frame except around lamps and towers

// ---- Units and effects ----------------------------------------------------------------------------

void drawEnemy(int e);
void drawHitPointGauge(int e, int gx, int gy);
void drawTower(int t);
void drawSouls(int pass);          // 1: souls not above the ground, 2: souls off the ground
void drawBullets();
void drawPickups();
void drawHitEffects();

// First and last draw type whose pictures a stage loads; false for stages that draw no enemies.
bool stageDrawTypes(int stage, int* first, int* last);

// ---- Head-up display and screens --------------------------------------------------------------------

void drawCentreMarker();
void drawStageMessage();           // game-over frame, talk layer or tip box
void drawOperationTips();
void drawRewindTips();
void drawTowerPanel();
void drawRangePreview(int level, int radius);
void drawDeadZone(int kind, int cx, int cy);
void drawResourceFrame();
void drawProgressMeter();
void drawSoulGauge();
void drawPauseMenu();
void drawSettingsScreen();

void drawPFigure(long long value);                       // right-aligned, units digit at x 139
void drawWaveNumber(long long value, int rightX, int y); // right-aligned, units digit at rightX
void drawCostNumber(long long value);                    // left-aligned from x 96

