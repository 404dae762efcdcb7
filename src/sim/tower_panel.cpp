// The tower panel. It reads only the tick's command: the click, the chosen button and where its
// cursor stands.
#include "sim/tower_panel.h"

#include "audio/sound.h"
#include "sim/tower_kinds.h"
#include "sim/towers.h"
#include "stage/map_grid.h"
#include "state/game.h"
#include "state/stage_data.h"
#include "state/tick_command.h"
#include "state/invariant.h"

namespace {

// Prices are compared with the whole part of p: 99.9 counts as 99, so a price of 100 is refused.
int truncatedP() { return (int)g_game.p; }

// The selection blink: up for 120 ticks, down until 200, then around again.
void updateBlink() {
    // The counter is raised before the tests, so 119 ticks add 1 each and the 80 from 120 to 199
    // take off 1.5 each. A cycle starting at 10 climbs to 129 and falls back to the floor of 10.
    // At 200 no branch matches and the value holds for a tick; at 201 the counter restarts.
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

// The build panel offers the stage's kinds; a tower's panel offers upgrade and scrap. Both go back.
bool panelButtonExists(int b, int towerPanel) {
    if (b < 0 || b >= kPanelButtons) return false;
    if (b == kPanelBackButton) return true;
    if (towerPanel) return b == kPanelUpgradeButton || b == kPanelScrapButton;
    return g_game.towerKind[b].defined;
}

// A tower that is building, upgrading or being scrapped keeps its panel shut.
void openPanelOnClick(const TickCommand& cmd) {
    if (!g_game.buildAllowed || !cmd.click || g_game.cursorFloor == 0) return;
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
    openTowerPanel();
}

const Tower* selectedTower() {
    if (!g_game.selOccupied) return nullptr;
    LW_INVARIANT(g_game.selTower >= 0 && g_game.selTower < kTowers); // the panel opened on a tower
    return &g_game.tower[g_game.selTower];
}

void updateAvailability() {
    const Tower* tower = selectedTower();
    for (int k = 0; k < kTowerKinds; k++) {
        TowerKind& kind = g_game.towerKind[k];
        const TowerKindRow& row = kTowerKindTable[k];
        if (!kind.defined) continue;
        if (!g_game.selOccupied) {
            kind.canBuild = g_game.towerCount >= kTowers ? 0 : (row.price[0] <= truncatedP());
        } else if (tower) {
            kind.canSell = 1;
            int level = tower->level;
            kind.canUpgrade = level < 2 && level < g_stage.maxLevel && row.price[level + 1] <= truncatedP();
        }
    }
}

void pressButton(int button) {
    if (button == -1) return;
    if (button == kPanelBackButton) {
        closeTowerPanel();
        requestSoundEffect(SE_PUSH23_LOW);
        return;
    }
    if (!g_game.selOccupied) {
        const TowerKind& kind = g_game.towerKind[button];
        if (!kind.canBuild) requestSoundEffect(SE_BOO);
        else if (buildTower(button)) closeTowerPanel(); // with every slot taken the panel stays open
        return;
    }
    LW_INVARIANT(g_game.selTower >= 0 && g_game.selTower < kTowers); // the panel opened on a tower
    const TowerKind& kind = g_game.towerKind[g_game.tower[g_game.selTower].kind];
    if (button == kPanelUpgradeButton) {
        if (!kind.canUpgrade) {
            requestSoundEffect(SE_BOO);
            return;
        }
        upgradeTower(g_game.selTower);
        closeTowerPanel();
    } else if (button == kPanelScrapButton) {
        if (!kind.canSell) return;
        scrapTower(g_game.selTower);
        closeTowerPanel();
    }
}

void updateOpenPanel(const TickCommand& cmd) {
    g_game.panelCursorX = cmd.panelCursorX;
    g_game.panelCursorY = cmd.panelCursorY;
    updateAvailability();
    g_game.prevHoverButton = g_game.hoverButton;
    g_game.hoverButton = panelButtonExists(cmd.panelButton, g_game.selOccupied) ? cmd.panelButton : -1;
    // the build panel's back button is silent; the tower panel's sounds like its other two
    int b = g_game.hoverButton;
    bool sounding = g_game.selOccupied ? b == kPanelUpgradeButton || b == kPanelScrapButton || b == kPanelBackButton
                                       : b >= 0 && b < kPanelBackButton && g_game.towerKind[b].defined;
    if (b != g_game.prevHoverButton && sounding) requestSoundEffect(SE_BUTTON_001);
    if (cmd.click) pressButton(g_game.hoverButton);
}

} // namespace

void updateTowerPanel(const TickCommand& cmd) {
    updateBlink();
    if (g_game.cursorMode == CURSOR_MAP) openPanelOnClick(cmd);
    else if (g_game.cursorMode == CURSOR_PANEL) updateOpenPanel(cmd);
}

bool panelShowsButton(int button) { return panelButtonExists(button, g_game.selOccupied); }

void openTowerPanel() {
    g_game.cursorMode = CURSOR_PANEL;
    g_game.panelAlpha = 0;
    g_game.panelVisible = 1;
    g_game.panelAnim = PANEL_FADING_IN;
    g_game.hoverButton = 0;
}

void closeTowerPanel() {
    g_game.cursorMode = CURSOR_MAP;
    g_game.panelAnim = PANEL_FADING_OUT; // the game scene fades it out
}
