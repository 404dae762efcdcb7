// The eight tower kinds and what each stage offers.
#include "sim/towers.h"
#include "stage/stage_tables.h"
#include "state/game.h"

namespace {

// What each kind is, level by level 0-2. The panel's flags (canBuild, canUpgrade, canSell) are the
// game record's, set while it plays; the level a stage allows comes from its row (stage/stage_tables.h).
struct TowerKindRow {
    int id;
    int price[3], sellValue[3], range[3], damage[3], interval[3], size[3];
    double speed[3];
    int minRange = 0; // the inner dead radius: no shot at an enemy closer than this (0: none)
};

constexpr TowerKindRow kTowerKindTable[kTowerKinds] = {
    {.id = TOVRA,
     .price = {100, 200, 400}, .sellValue = {75, 225, 525}, .range = {144, 160, 176},
     .damage = {10000, 25000, 50000}, .interval = {10, 10, 10}, .size = {2, 2, 2}, .speed = {10.0, 10.0, 10.0}},
    {.id = QUENDO,
     .price = {150, 300, 450}, .sellValue = {112, 337, 675}, .range = {112, 128, 144},
     .damage = {900, 2250, 4500}, .interval = {6, 6, 6}, .size = {3, 3, 3}, .speed = {2.0, 1.75, 1.75}},
    {.id = BALSO,
     .price = {175, 350, 700}, .sellValue = {131, 393, 918}, .range = {144, 160, 176},
     .damage = {7500, 18750, 37500}, .interval = {10, 10, 10}, .size = {2, 2, 2}, .speed = {10.0, 10.0, 10.0}},
    {.id = VEXA,
     .price = {300, 300, 300}, .sellValue = {225, 450, 675}, .range = {112, 144, 176},
     .damage = {90, 90, 90}, .interval = {240, 240, 240}, .size = {0, 0, 0}, .speed = {90.0, 90.0, 90.0}},
    {.id = HORLA,
     .price = {200, 400, 800}, .sellValue = {150, 450, 1050}, .range = {240, 248, 256},
     .damage = {120000, 300000, 600000}, .interval = {70, 70, 70}, .size = {12, 12, 12}, .speed = {6.0, 6.0, 6.0}, .minRange = 96},
    {.id = FENNO,
     .price = {225, 450, 900}, .sellValue = {168, 506, 1181}, .range = {240, 248, 256},
     .damage = {1800, 4500, 9000}, .interval = {250, 250, 250}, .size = {3600, 3600, 3600}, .speed = {0.0, 0.0, 0.0}, .minRange = 96},
    {.id = GADDO,
     .price = {250, 500, 1000}, .sellValue = {187, 562, 1312}, .range = {336, 336, 336},
     .damage = {100000, 250000, 500000}, .interval = {180, 180, 180}, .size = {48, 48, 48}, .speed = {4.0, 4.0, 4.0}, .minRange = 112},
    {.id = ZIREL,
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
        const TowerKindRow& row = kTowerKindTable[k];
        TowerKind& kind = g_game.towerKind[k];
        kind.defined = 1;
        kind.id = row.id;
        kind.maxLevel = offer->towerMaxLevel;
        for (int level = 0; level < 3; level++) {
            kind.price[level] = row.price[level];
            kind.sellValue[level] = row.sellValue[level];
            kind.range[level] = row.range[level];
            kind.damage[level] = row.damage[level];
            kind.interval[level] = row.interval[level];
            kind.size[level] = row.size[level];
            kind.speed[level] = row.speed[level];
        }
    }
    // the dead radii of the kinds the stage offers
    struct DeadRadius { int kind; int* radius; };
    const DeadRadius radii[] = {{HORLA, &g_game.dollMinRange}, {FENNO, &g_game.laserMinRange}, {GADDO, &g_game.missileMinRange}};
    for (const DeadRadius& r : radii)
        if (r.kind < offer->towerKinds) *r.radius = kTowerKindTable[r.kind].minRange;
}
