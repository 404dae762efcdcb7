// game_scene.h — the game scene's update and teardown.
#pragma once

// Once per frame in the game scene: leaving, the rewind, Escape and right-click mode changes, the
// cursor mode's work (scrolling and one tick in play and with the tower panel; the pause menu and
// the settings screen otherwise), the end-of-stage check and the visible cell range.
void gameSceneUpdate();
// Once when the game scene is left: pictures, sounds, the font and every stage buffer are released.
void gameSceneTeardown();
// The 59-frame return to the title with a 60-frame fade-out; the stage is frozen meanwhile.
void startLeaving();
// Fast-forward: while F is held in play after the talk, only every 5th tick is drawn (every 120th
// with no enemy on the field). Non-zero for a frame that is neither drawn nor presented.
int gameSceneSkipsDrawing();
