// What each stage offers of the eight tower kinds.
#include "sim/tower_kinds.h"

#include "sim/towers.h"
#include "stage/stage_tables.h"
#include "state/game.h"
#include "state/stage_data.h"

void configureTowerKinds(int stage) {
    for (TowerKind& kind : g_game.towerKind) kind = TowerKind{};
    g_stage.maxLevel = 0;
    const StageRow* offer = playedStage(stage);
    if (!offer) return;
    for (int k = 0; k < offer->towerKinds; k++) g_game.towerKind[k].defined = 1;
    g_stage.maxLevel = offer->towerMaxLevel;
    // the dead radii of the kinds the stage offers
    struct DeadRadius { int kind; int* radius; };
    const DeadRadius radii[] = {{HORLA, &g_stage.dollMinRange}, {FENNO, &g_stage.laserMinRange}, {GADDO, &g_stage.missileMinRange}};
    for (const DeadRadius& r : radii)
        if (r.kind < offer->towerKinds) *r.radius = kTowerKindTable[r.kind].minRange;
}
