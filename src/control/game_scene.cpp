// The game scene's frame: what the mouse and keyboard mean this frame, decided before anything moves.
#include "control/game_scene.h"

#include "audio/sound.h"
#include "control/menus.h"
#include "control/rewind.h"
#include "control/stage_setup.h"
#include "control/tick_events.h"
#include "control/tick_input.h"
#include "platform/kit.h"
#include "sim/game_tick.h"
#include "sim/tower_panel.h"
#include "stage/map_grid.h"
#include "state/frame.h"
#include "state/game.h"
#include "state/stage_data.h"

#include <algorithm>

namespace {

constexpr int kLeaveFrames = 59;
constexpr int kLeaveFadeFrames = 60;
constexpr int kLeaveMusicStep = 5; // volume taken off the music per leaving frame
constexpr int kPauseCursorRise = 62; // the pause menu opens with the cursor above its first item
constexpr int kAnimStep = 10;

bool menuMode(int mode) { return mode == CURSOR_PAUSE || mode == CURSOR_SETTINGS; }

void openPauseMenu(TickCommand& cmd) {
    g_game.cursorMode = CURSOR_PAUSE;
    aimTickCommand(cmd, cmd.centreX, cmd.centreY - kPauseCursorRise);
    g_game.pauseMenuShown = 1;
    g_game.pauseMenuPhase = MENU_OPENING;
    g_game.pauseMenuAnim = 0;
}

// Escape and the right button close the panel; the system cursor stays hidden, back on the centre
// marker.
void leaveTowerPanel(TickCommand& cmd) {
    closeTowerPanel();
    aimTickCommand(cmd, cmd.centreX, cmd.centreY);
    requestSoundEffect(SE_PUSH23_LOW);
}

// One tick for this frame's command, and what it did beyond the record. The pointer follows the cursor mode the tick leaves: on the
// centre marker in play; on the panel's line while it is open, onto its first button when it has just
// opened.
void runTick(TickCommand& cmd) {
    int modeBefore = g_game.cursorMode;
    gameTick(cmd);
    carryOutTickEvents();
    if (g_game.cursorMode == CURSOR_MAP) {
        aimTickCommand(cmd, cmd.centreX, cmd.centreY);
    } else if (g_game.cursorMode == CURSOR_PANEL) {
        ScreenPoint at = modeBefore == CURSOR_PANEL ? ScreenPoint{cmd.panelCursorX, cmd.panelCursorY} : panelButtonPoint(0);
        aimTickCommand(cmd, at.x, at.y);
    }
}

// The tick moves the map under the centre marker by the command's travel.
void normalPlay(TickCommand& cmd) {
    Game& g = g_game;
    runTick(cmd);

    // closing animations of the panel and the pause menu
    if (g.panelAnim == PANEL_FADING_OUT) {
        g.panelAlpha -= kAnimStep;
        if (g.panelAlpha <= 0) {
            g.panelAnim = PANEL_STILL;
            g.panelVisible = 0;
        }
    }
    if (g.pauseMenuPhase == MENU_CLOSING) {
        g.pauseMenuAnim -= kAnimStep;
        if (g.pauseMenuAnim <= 0) {
            g.pauseMenuPhase = MENU_STILL;
            g.pauseMenuShown = 0;
        }
    }
}

// The cursor runs up and down the panel's buttons only (the command holds it to their line).
void towerPanelOpen(TickCommand& cmd) {
    Game& g = g_game;
    runTick(cmd);

    if (g.panelAnim == PANEL_FADING_IN) {
        g.panelAlpha += kAnimStep;
        if (g.panelAlpha > 255) g.panelAnim = PANEL_STILL;
    }
}

// The cells the tile drawing visits; the loops stop before visibleColLast and visibleRowLast, and
// every bound stays below the map's size, so the map's last column and row are never drawn: the stage
// maps carry one blank column and row past the camera's reach for that.
void updateVisibleCells() {
    Game& g = g_game;
    if (!g.map) return;
    int cx = g.scrollX / kCellPixels, ry = g.scrollY / kCellPixels;
    g.visibleColFirst = std::max(0, -cx);
    g.visibleRowFirst = std::max(0, -ry);
    g.visibleColLast = std::max(0, g_screenWidth / kCellPixels - cx + 1);
    g.visibleRowLast = std::max(0, g_screenHeight / kCellPixels - ry + 2);
    int cols = g.map->cols, rows = g.map->rows;
    if (g.visibleColFirst >= cols) g.visibleColFirst = cols - 1;
    if (g.visibleColLast >= cols) g.visibleColLast = cols - 1;
    if (g.visibleRowFirst >= rows) g.visibleRowFirst = rows - 1;
    if (g.visibleRowLast >= rows) g.visibleRowLast = rows - 1;
}

// The device follows the command once the frame's steps are done: the pointer goes where they left
// it (in play and on the panel it is placed every frame), and the system cursor shows over the menus.
void placePointer(const TickCommand& cmd, int modeBefore) {
    int mode = g_game.cursorMode;
    bool moved = cmd.pointerX != g_input.mouseX || cmd.pointerY != g_input.mouseY;
    if (moved || mode == CURSOR_MAP || mode == CURSOR_PANEL) warpCursor(cmd.pointerX, cmd.pointerY);
    if (menuMode(mode) != menuMode(modeBefore)) showMouse(menuMode(mode) ? 1 : 0);
}

} // namespace

void warpCursor(int x, int y) {
    setMousePosition(x, y);
    g_input.mouseX = x;
    g_input.mouseY = y;
}

void startLeaving() {
    g_game.leaving = 1;
    g_game.leaveCounter = 0;
    g_game.leaveLength = kLeaveFrames;
    g_fadeOut = Fade{1, kLeaveFadeFrames, 0};
}

void gameSceneUpdate() {
    Game& g = g_game;

    // 1. Leaving: the stage stands frozen while the screen and the music fade.
    if (g.leaving == 1) {
        g.leaveCounter += 1;
        if (g.leaveCounter >= g.leaveLength) {
            g_nextScene = SCENE_TITLE;
            g_returnedFromGame = 1;
            showMouse(1);
        }
        setPlayingMusicVolume(std::max(0, g_bgmVolume - kLeaveMusicStep * g.leaveCounter));
        return;
    }

    // 2. What the player asks of this frame; every step below reads only this command.
    TickCommand cmd = buildTickCommand(g_input, g_screenWidth, g_screenHeight);
    int modeBefore = g.cursorMode;

    // 3. Scheduled snapshots and the Backspace rewind, in every cursor mode. A rewind taken in a
    // menu goes back to play as resume does: the pointer to the centre marker, so the view does not
    // move by where the pointer was on the menu (the cursor is hidden by the change of mode).
    rewindStep(cmd);
    if (menuMode(modeBefore) && !menuMode(g.cursorMode)) aimTickCommand(cmd, cmd.centreX, cmd.centreY);

    // 4. Escape.
    if (cmd.escape) {
        if (g.cursorMode == CURSOR_MAP) openPauseMenu(cmd);
        else if (g.cursorMode == CURSOR_PANEL) leaveTowerPanel(cmd);
        else if (g.cursorMode == CURSOR_PAUSE) resumeFromPause(cmd);
        // the settings screen is left only by its buttons
    }

    // 5. A right click closes the tower panel.
    if (cmd.rightClick && g.cursorMode == CURSOR_PANEL) leaveTowerPanel(cmd);

    // 6. The cursor mode's work; the simulation runs only in play and with the panel open.
    switch (g.cursorMode) {
    case CURSOR_MAP: normalPlay(cmd); break;
    case CURSOR_PANEL: towerPanelOpen(cmd); break;
    case CURSOR_PAUSE: pauseMenuUpdate(cmd); break;
    case CURSOR_SETTINGS: settingsUpdate(cmd); break;
    case CURSOR_NONE: break;
    }

    // 7. The pointer and the system cursor follow what the steps left.
    placePointer(cmd, modeBefore);

    // 8. The end of the stage, once its sequence has run.
    if (g.lost == 1 && g.lossState == LOSS_DONE) startLeaving();
    if (g.cleared == 1 && g.leaveAllowed == 1) startLeaving();

    // 9. The cells the drawing has to visit.
    updateVisibleCells();
}

int gameSceneSkipsDrawing() {
    const Game& g = g_game;
    if (g.cursorMode != CURSOR_MAP || g.buildAllowed != 1) return 0;
    if (!buildTickCommand(g_input, g_screenWidth, g_screenHeight).fastForward) return 0;
    int d = g.aliveEnemies != 0 ? 5 : 120;
    return g.frameCount % d != 0;
}

void gameSceneTeardown() {
    freeAllImages(0);
    freeAllSounds(0);
    releaseHandle(g_stage.font);
    freeStageBuffers(); // map grid, cellInfo, the rewind copies, the sort buffer
    g_rewindCount = 0;  // the next stage starts its own history
}
