// The game scene's frame: what the mouse and keyboard mean this frame, decided before anything moves.
#include "control/game_scene.h"

#include "audio/sound.h"
#include "control/menus.h"
#include "control/rewind.h"
#include "control/stage_setup.h"
#include "platform/kit.h"
#include "sim/game_tick.h"
#include "sim/tower_panel.h"
#include "stage/map_grid.h"
#include "state/frame.h"
#include "state/game.h"
#include "state/tick_command.h"

#include <algorithm>

namespace {

constexpr int kLeaveFrames = 59;
constexpr int kLeaveFadeFrames = 60;
constexpr int kLeaveMusicStep = 5; // volume taken off the music per leaving frame
constexpr int kCellPixels = 32;
constexpr int kPanelCursorX = 172;
constexpr int kPanelCursorTop = 186, kPanelCursorBottom = 451;
constexpr int kPauseCursorRise = 62; // the pause menu opens with the cursor above its first item
constexpr int kAnimStep = 10;

void warpCursor(int x, int y) {
    setMousePosition(x, y);
    g_input.mouseX = x;
    g_input.mouseY = y;
}

void openPauseMenu() {
    g_game.cursorMode = CURSOR_PAUSE;
    showMouse(1);
    warpCursor(g_screenWidth / 2, g_screenHeight / 2 - kPauseCursorRise);
    g_game.pauseMenuShown = 1;
    g_game.pauseMenuPhase = MENU_OPENING;
    g_game.pauseMenuAnim = 0;
}

// Escape and the right button close the panel; the system cursor stays hidden, back on the centre
// marker.
void leaveTowerPanel() {
    closeTowerPanel();
    warpCursor(g_screenWidth / 2, g_screenHeight / 2);
    requestSoundEffect(SE_PUSH23_LOW);
}

// What the tick may react to, from this frame's input: the panel's cursor and button only while the
// panel is open.
TickCommand buildTickCommand() {
    TickCommand cmd{};
    cmd.click = g_input.leftFrames == 1;
    cmd.leftHeld = g_input.leftFrames >= 1;
    cmd.skipTalk = g_input.sFrames == 1;
    if (g_game.cursorMode == CURSOR_PANEL) {
        cmd.panelCursorX = kPanelCursorX;
        cmd.panelCursorY = g_input.mouseY;
        cmd.panelButton = panelButtonAt(cmd.panelCursorX, cmd.panelCursorY, g_game.selOccupied);
    }
    return cmd;
}

// One tick for this frame's input. The pointer follows the cursor mode the tick leaves: onto the
// panel's first button when the panel opened, back to the centre marker when it closed.
void runTick() {
    int modeBefore = g_game.cursorMode;
    g_tickCommand = buildTickCommand();
    gameTick();
    if (modeBefore == CURSOR_MAP && g_game.cursorMode == CURSOR_PANEL) warpCursor(kPanelCursorX, kPanelCursorTop);
    else if (modeBefore == CURSOR_PANEL && g_game.cursorMode == CURSOR_MAP)
        warpCursor(g_screenWidth / 2, g_screenHeight / 2);
}

// 0 none, 1 a tower floor on the ground, 2 one on the upper floor (the upper one wins).
int floorUnderCursor() {
    const MapGrid* map = g_game.map;
    if (!map || !g_game.cellInfo) return 0;
    int col = g_game.cursorCol, row = g_game.cursorRow;
    // the scroll clamp keeps the centre on the map; a map smaller than its limits has no floor outside
    if (col < 0 || col >= map->cols || row < 0 || row >= map->rows) return 0;
    int floor = 0;
    if (g_game.cellInfo[(0 * map->rows + row) * map->cols + col].placeable == 1) floor = 1;
    if (g_game.cellInfo[(1 * map->rows + row) * map->cols + col].placeable == 1) floor = 2;
    return floor;
}

void normalPlay() {
    Game& g = g_game;
    int centreX = g_screenWidth / 2, centreY = g_screenHeight / 2;

    // the mouse moves the map under the fixed centre marker
    g.scrollX += centreX - g_input.mouseX;
    g.scrollY += centreY - g_input.mouseY;
    // the minimum wins when the limits overlap
    if (g.scrollX > g.scrollMaxX) g.scrollX = g.scrollMaxX;
    if (g.scrollY > g.scrollMaxY) g.scrollY = g.scrollMaxY;
    if (g.scrollX < g.scrollMinX) g.scrollX = g.scrollMinX;
    if (g.scrollY < g.scrollMinY) g.scrollY = g.scrollMinY;
    warpCursor(centreX, centreY);

    // the cell under the centre marker
    g.cursorMapX = centreX - g.scrollX;
    g.cursorMapY = centreY - g.scrollY;
    g.cursorCol = g.cursorMapX / kCellPixels;
    g.cursorRow = g.cursorMapY / kCellPixels;
    g.cursorFloor = floorUnderCursor();

    runTick();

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

// The cursor runs up and down the panel's buttons only.
void towerPanelOpen() {
    Game& g = g_game;
    g_input.mouseY = std::clamp(g_input.mouseY, kPanelCursorTop, kPanelCursorBottom);
    setMousePosition(kPanelCursorX, g_input.mouseY);

    runTick();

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

} // namespace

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

    // 2. Scheduled snapshots and the Backspace rewind, in every cursor mode.
    rewindStep();

    // 3. Escape.
    if (g_input.escapeFrames == 1) {
        if (g.cursorMode == CURSOR_MAP) openPauseMenu();
        else if (g.cursorMode == CURSOR_PANEL) leaveTowerPanel();
        else if (g.cursorMode == CURSOR_PAUSE) resumeFromPause();
        // the settings screen is left only by its buttons
    }

    // 4. A right click closes the tower panel.
    if (g_input.rightFrames == 1 && g.cursorMode == CURSOR_PANEL) leaveTowerPanel();

    // 5. The cursor mode's work; the simulation runs only in play and with the panel open.
    switch (g.cursorMode) {
    case CURSOR_MAP: normalPlay(); break;
    case CURSOR_PANEL: towerPanelOpen(); break;
    case CURSOR_PAUSE: pauseMenuUpdate(); break;
    case CURSOR_SETTINGS: settingsUpdate(); break;
    case CURSOR_NONE: break;
    }

    // 6. The end of the stage, once its sequence has run.
    if (g.lost == 1 && g.lossState == LOSS_DONE) startLeaving();
    if (g.cleared == 1 && g.leaveAllowed == 1) startLeaving();

    // 7. The cells the drawing has to visit.
    updateVisibleCells();
}

int gameSceneSkipsDrawing() {
    const Game& g = g_game;
    if (g.cursorMode != CURSOR_MAP || g.buildAllowed != 1 || g_input.fFrames < 1) return 0;
    int d = g.aliveEnemies != 0 ? 5 : 120;
    return g.frameCount % d != 0;
}

void gameSceneTeardown() {
    freeAllImages(0);
    freeAllSounds(0);
    releaseHandle(g_game.font);
    freeStageBuffers(); // map grid, cellInfo, the rewind copies, the sort buffer
    g_rewindCount = 0;  // the next stage starts its own history
}
