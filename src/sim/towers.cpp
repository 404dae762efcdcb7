#include "sim/towers.h"

#include "audio/sound.h"
#include "platform/kit.h"
#include "sim/attacks.h"
#include "sim/game_tick.h"
#include "sim/walking.h"
#include "stage/map_grid.h"
#include "state/frame.h"
#include "state/game.h"

namespace {

constexpr int kPanelOpenX = 172, kPanelOpenY = 186;

int truncatedP() { return (int)g_game.p; }

// The selection blink: up for 120 ticks, down until 200, then around again.
void updateBlink() {
    g_game.blinkCounter += 1;
    if (g_game.blinkCounter < 120) {
        g_game.blinkValue += 1.0;
        if (g_game.blinkValue > 255) g_game.blinkValue = 255;
    } else if (g_game.blinkCounter < 200) {
        g_game.blinkValue -= 1.5;
        if (g_game.blinkValue < 10) g_game.blinkValue = 10;
    } else if (g_game.blinkCounter > 200) {
        g_game.blinkCounter = 0;
    }
    g_game.blinkAlpha = (int)g_game.blinkValue;
}

void moveMouse(int x, int y) {
    setMousePosition(x, y);
    g_input.mouseX = x;
    g_input.mouseY = y;
}

void closePanel() {
    g_game.cursorMode = CURSOR_MAP;
    moveMouse(400, 300);
    g_game.panelAnim = PANEL_FADING_OUT; // the scene control fades it out
}

void openPanelOnClick() {
    if (!g_game.buildAllowed || g_input.leftFrames != 1 || g_game.cursorFloor == 0) return;
    const MapGrid* map = g_game.map;
    int layer = g_game.cursorFloor - 1;
    if (!map || !g_game.cellInfo || !cellInGrid(*map, g_game.cursorCol, layer, g_game.cursorRow)) return;
    g_game.selCol = g_game.cursorCol;
    g_game.selLayer = layer;
    g_game.selRow = g_game.cursorRow;
    g_game.selCell = cellIndex(*map, g_game.selCol, layer, g_game.selRow);
    const CellInfo& info = g_game.cellInfo[g_game.selCell];
    g_game.selOccupied = info.occupied;
    g_game.selTower = info.tower;
    if (info.occupied && info.tower >= 0 && info.tower < kTowers) {
        int state = g_game.tower[info.tower].state;
        if (state == TOWER_BUILDING || state == TOWER_UPGRADING || state == TOWER_SCRAPPING) return;
    }
    g_game.cursorMode = CURSOR_PANEL;
    g_game.panelAlpha = 0;
    g_game.panelVisible = 1;
    g_game.panelAnim = PANEL_FADING_IN;
    g_game.hoverButton = 0;
    moveMouse(kPanelOpenX, kPanelOpenY);
}

const Tower* selectedTower() {
    if (!g_game.selOccupied || g_game.selTower < 0 || g_game.selTower >= kTowers) return nullptr;
    return &g_game.tower[g_game.selTower];
}

void updateAvailability() {
    const Tower* tower = selectedTower();
    for (TowerKind& kind : g_game.towerKind) {
        if (!kind.defined) continue;
        if (!g_game.selOccupied) {
            kind.canBuild = g_game.towerCount >= kTowers ? 0 : (kind.price[0] <= truncatedP());
        } else if (tower) {
            kind.canSell = 1;
            int level = tower->level;
            kind.canUpgrade = level < 2 && level < kind.maxLevel && kind.price[level + 1] <= truncatedP();
        }
    }
}

void setTowerLevelStats(Tower& tower) {
    const TowerKind& kind = g_game.towerKind[tower.kind];
    tower.range = kind.range[tower.level];
    tower.damage = kind.damage[tower.level];
    tower.interval = kind.interval[tower.level];
    tower.size = kind.size[tower.level];
    tower.speed = kind.speed[tower.level];
}

void buildTower(int k) {
    int slot = 0;
    while (slot < kTowers && g_game.tower[slot].active == 1) slot++;
    if (slot == kTowers) return; // the panel stays open
    Tower& tower = g_game.tower[slot];
    tower = Tower{};
    tower.active = 1;
    tower.kind = k;
    tower.level = 0;
    setTowerLevelStats(tower);
    tower.cooldown = 0;
    tower.state = TOWER_BUILDING;
    tower.target = -1;
    tower.stateFrames = 0;
    tower.col = g_game.selCol;
    tower.layer = g_game.selLayer;
    tower.row = g_game.selRow;
    tower.x = 32.0 * tower.col + 16;
    tower.z = 32.0 * tower.layer;
    tower.y = 32.0 * tower.row + 16;
    tower.cell = g_game.selCell;
    tower.facing = 4;
    g_game.cellInfo[g_game.selCell].occupied = 1;
    g_game.cellInfo[g_game.selCell].tower = slot;
    g_game.p -= g_game.towerKind[k].price[0];
    g_game.waveStarted = 1; // the first tower starts the wave
    g_bgmRequested = 1;
    g_bgmFadeCounter = 0;
    requestSoundEffect(SE_PUSH66_A_4);
    blockCell(g_game.map, tower.col, tower.layer, tower.row);
    g_game.towerCount += 1;
    scheduleReroutes(tower.x, tower.y);
    closePanel();
}

void clickPanel() {
    int button = g_game.hoverButton;
    if (button == -1) return;
    if (button == kPanelBackButton) {
        closePanel();
        requestSoundEffect(SE_PUSH23_LOW);
        return;
    }
    if (!g_game.selOccupied) {
        const TowerKind& kind = g_game.towerKind[button];
        if (kind.canBuild) buildTower(button);
        else requestSoundEffect(SE_BOO);
        return;
    }
    if (g_game.selTower < 0 || g_game.selTower >= kTowers) return;
    Tower& tower = g_game.tower[g_game.selTower];
    const TowerKind& kind = g_game.towerKind[tower.kind];
    if (button == kPanelUpgradeButton) {
        if (!kind.canUpgrade) {
            requestSoundEffect(SE_BOO);
            return;
        }
        tower.level += 1;
        tower.state = TOWER_UPGRADING;
        tower.stateFrames = 0;
        setTowerLevelStats(tower);
        tower.cooldown = 0;
        g_game.p -= kind.price[tower.level];
        requestSoundEffect(SE_PUSH66_A_4);
        closePanel();
    } else if (button == kPanelScrapButton) {
        if (!kind.canSell) return;
        tower.state = TOWER_SCRAPPING;
        tower.stateFrames = 0;
        g_game.p += kind.sellValue[tower.level]; // refunded now; the tower leaves in 400 ticks
        requestSoundEffect(SE_PUSH66_A_4);
        closePanel();
    }
}

void updatePanel() {
    updateAvailability();
    g_game.prevHoverButton = g_game.hoverButton;
    g_game.hoverButton = panelButtonAt(g_game.panelCursorX, g_game.panelCursorY, g_game.selOccupied);
    // the build panel's back button is silent; the tower panel's sounds like its other two
    int b = g_game.hoverButton;
    bool sounding = g_game.selOccupied ? b == kPanelUpgradeButton || b == kPanelScrapButton || b == kPanelBackButton
                                       : b >= 0 && b < kPanelBackButton && g_game.towerKind[b].defined;
    if (b != g_game.prevHoverButton && sounding) requestSoundEffect(SE_BUTTON_001);
    if (g_input.leftFrames == 1) clickPanel();
}

void removeTower(int i) {
    Tower& tower = g_game.tower[i];
    tower.stateFrames = 0;
    tower.state = TOWER_REMOVED;
    tower.active = 0;
    if (g_game.cellInfo && g_game.map && cellInGrid(*g_game.map, tower.col, tower.layer, tower.row))
        g_game.cellInfo[tower.cell].occupied = 0;
    g_game.towerCount -= 1;
    unblockCell(g_game.map, tower.col, tower.layer, tower.row);
    scheduleReroutes(tower.x, tower.y);
}

void updateTower(int i) {
    Tower& tower = g_game.tower[i];
    int layer = tower.layer;
    int key = (int)tower.y;
    tower.stateFrames += 1;
    switch (tower.state) {
    case TOWER_BUILDING:
        if (tower.stateFrames >= kBuildFrames) tower.state = TOWER_IDLE, tower.stateFrames = 0;
        break;
    case TOWER_IDLE: towerAttack(i); break;
    case TOWER_UPGRADING:
        if (tower.stateFrames >= kUpgradeFrames) tower.state = TOWER_IDLE, tower.stateFrames = 0;
        break;
    case TOWER_SCRAPPING:
        if (tower.stateFrames >= kScrapFrames) removeTower(i);
        break;
    default: break;
    }
    addDepthEntry(layer, key, DEPTH_TOWER, i); // a tower removed just now is still drawn this tick
}

} // namespace

int panelButtonAt(int cx, int cy, int towerPanel) {
    int found = -1;
    if (cx < 7 || cx > 196) return -1;
    for (int b = 0; b < kPanelButtons; b++) {
        if (cy < 169 + 33 * b || cy > 201 + 33 * b) continue;
        bool exists;
        if (b == kPanelBackButton) exists = true;
        else if (towerPanel) exists = b == kPanelUpgradeButton || b == kPanelScrapButton;
        else exists = g_game.towerKind[b].defined;
        if (exists) found = b;
    }
    return found;
}

void updateTowers() {
    updateBlink();
    if (g_game.cursorMode == CURSOR_MAP) openPanelOnClick();
    else if (g_game.cursorMode == CURSOR_PANEL) updatePanel();
    gatherEnemySpots();
    for (int i = 0; i < kTowers; i++)
        if (g_game.tower[i].active) updateTower(i);
}
