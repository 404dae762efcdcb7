// The eight tower kinds and what each stage offers.
#include "sim/towers.h"
#include "stage/stage_tables.h"
#include "state/game.h"

namespace {

// The constants of each kind by level 0-2; what the panel may do now (canBuild, canUpgrade, canSell)
// and the level the stage allows are filled in at play.
constexpr TowerKind kTowerKindTable[kTowerKinds] = {
    {.defined = 1, .canBuild = 0, .canUpgrade = 0, .canSell = 0, .id = TOVRA, .maxLevel = 0,
     .price = {100, 200, 400}, .sellValue = {75, 225, 525}, .range = {144, 160, 176},
     .damage = {10000, 25000, 50000}, .interval = {10, 10, 10}, .size = {2, 2, 2}, .speed = {10.0, 10.0, 10.0}},
    {.defined = 1, .canBuild = 0, .canUpgrade = 0, .canSell = 0, .id = QUENDO, .maxLevel = 0,
     .price = {150, 300, 450}, .sellValue = {112, 337, 675}, .range = {112, 128, 144},
     .damage = {900, 2250, 4500}, .interval = {6, 6, 6}, .size = {3, 3, 3}, .speed = {2.0, 1.75, 1.75}},
    {.defined = 1, .canBuild = 0, .canUpgrade = 0, .canSell = 0, .id = BALSO, .maxLevel = 0,
     .price = {175, 350, 700}, .sellValue = {131, 393, 918}, .range = {144, 160, 176},
     .damage = {7500, 18750, 37500}, .interval = {10, 10, 10}, .size = {2, 2, 2}, .speed = {10.0, 10.0, 10.0}},
    {.defined = 1, .canBuild = 0, .canUpgrade = 0, .canSell = 0, .id = VEXA, .maxLevel = 0,
     .price = {300, 300, 300}, .sellValue = {225, 450, 675}, .range = {112, 144, 176},
     .damage = {90, 90, 90}, .interval = {240, 240, 240}, .size = {0, 0, 0}, .speed = {90.0, 90.0, 90.0}},
    {.defined = 1, .canBuild = 0, .canUpgrade = 0, .canSell = 0, .id = HORLA, .maxLevel = 0,
     .price = {200, 400, 800}, .sellValue = {150, 450, 1050}, .range = {240, 248, 256},
     .damage = {120000, 300000, 600000}, .interval = {70, 70, 70}, .size = {12, 12, 12}, .speed = {6.0, 6.0, 6.0}},
    {.defined = 1, .canBuild = 0, .canUpgrade = 0, .canSell = 0, .id = FENNO, .maxLevel = 0,
     .price = {225, 450, 900}, .sellValue = {168, 506, 1181}, .range = {240, 248, 256},
     .damage = {1800, 4500, 9000}, .interval = {250, 250, 250}, .size = {3600, 3600, 3600}, .speed = {0.0, 0.0, 0.0}},
    {.defined = 1, .canBuild = 0, .canUpgrade = 0, .canSell = 0, .id = GADDO, .maxLevel = 0,
     .price = {250, 500, 1000}, .sellValue = {187, 562, 1312}, .range = {336, 336, 336},
     .damage = {100000, 250000, 500000}, .interval = {180, 180, 180}, .size = {48, 48, 48}, .speed = {4.0, 4.0, 4.0}},
    {.defined = 1, .canBuild = 0, .canUpgrade = 0, .canSell = 0, .id = ZIREL, .maxLevel = 0,
     .price = {300, 600, 1200}, .sellValue = {225, 675, 1575}, .range = {128, 128, 128},
     .damage = {25000, 62500, 125000}, .interval = {150, 150, 150}, .size = {128, 128, 128},
     .speed = {10.0, 10.0, 10.0}},
};

} // namespace

void configureTowerKinds(int stage) {
    for (TowerKind& kind : g_game.towerKind) kind = TowerKind{};
    const StageRow* offer = playedStage(stage);
    if (!offer) return;
    for (int k = 0; k < offer->towerKinds; k++) {
        g_game.towerKind[k] = kTowerKindTable[k];
        g_game.towerKind[k].maxLevel = offer->towerMaxLevel;
    }
    if (offer->towerKinds > HORLA) g_game.dollMinRange = 96;
    if (offer->towerKinds > FENNO) g_game.laserMinRange = 96;
    if (offer->towerKinds > GADDO) g_game.missileMinRange = 112;
}
