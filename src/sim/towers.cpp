/*
 * Carries towers through building, idling, upgrading and scrapping, with g_game.tower as a fixed
 * pool of slots. buildTower, upgradeTower and scrapTower settle the price at once, set a state and
 * zero stateFrames; updateTowers then counts frames each tick and moves the state on. Only an idle
 * tower attacks. Building and removal also change link costs on the map, and both then call
 * scheduleReroutes so that walkers plan against the changed grid.
 */
#include "sim/towers.h"

#include "audio/sound.h"
#include "sim/attacks.h"
#include "sim/game_tick.h"
#include "sim/tower_kinds.h"
#include "sim/walking.h"
#include "stage/map_grid.h"
#include "state/game.h"

namespace {

// Reads the table row by tower.kind and tower.level, so both must be set, and lie inside the
// table, before the call.
void setTowerLevelStats(Tower& tower) {
    const TowerKindRow& kind = kTowerKindTable[tower.kind];
    tower.range = kind.range[tower.level];
    tower.damage = kind.damage[tower.level];
    tower.interval = kind.interval[tower.level];
    tower.size = kind.size[tower.level];
    tower.speed = kind.speed[tower.level];
}

// Clearing active frees the slot for buildTower. The cell is unblocked before re-routes are
// requested, so that new plans can use it.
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
        // stateFrames was raised just above, so a new tower turns idle in its 400th update and
        // first attacks in its 401st.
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

int buildTower(int k) {
    int slot = 0;
    while (slot < kTowers && g_game.tower[slot].active == 1) slot++;
    if (slot == kTowers) return 0;
    Tower& tower = g_game.tower[slot];
    // Wipes whatever the slot's former tower left behind.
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
    g_game.p -= kTowerKindTable[k].price[0];
    g_game.waveStarted = 1; // the first tower starts the wave
    g_game.tickEvents |= TICK_TOWER_BUILT; // the wave's music, from its start
    requestSoundEffect(SE_PUSH66_A_4);
    blockCell(g_game.map, tower.col, tower.layer, tower.row);
    g_game.towerCount += 1;
    scheduleReroutes(tower.x, tower.y);
    return 1;
}

// The level rises first, so stats and price are those of the new level: going up from level 0
// charges price[1]. The caller must keep the new level inside the table.
void upgradeTower(int i) {
    Tower& tower = g_game.tower[i];
    tower.level += 1;
    tower.state = TOWER_UPGRADING;
    tower.stateFrames = 0;
    setTowerLevelStats(tower);
    tower.cooldown = 0;
    g_game.p -= kTowerKindTable[tower.kind].price[tower.level];
    requestSoundEffect(SE_PUSH66_A_4);
}

// Until removeTower runs, the slot stays active and the cell stays blocked.
void scrapTower(int i) {
    Tower& tower = g_game.tower[i];
    tower.state = TOWER_SCRAPPING;
    tower.stateFrames = 0;
    g_game.p += kTowerKindTable[tower.kind].sellValue[tower.level]; // refunded now; the tower leaves in 400 ticks
    requestSoundEffect(SE_PUSH66_A_4);
}

void updateTowers() {
    gatherEnemySpots();
    for (int i = 0; i < kTowers; i++)
        if (g_game.tower[i].active) updateTower(i);
}
