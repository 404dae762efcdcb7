// The eight tower kinds and what each stage offers.
#include "sim/towers.h"
#include "state/game.h"

namespace {

// Rows are indexed by kind, so their order must match the kind ids. The triples hold one value per
// level, 0 to 2. A sale value is 75 % of all that was paid so far, rounded down: QUENDO at level 1
// cost 150 + 300 = 450, which gives 337. The maxLevel of 0 is a placeholder that the stage's offer
// overwrites.
constexpr TowerKind kTowerKindTable[kTowerKinds] = {
    // defined, canBuild, canUpgrade, canSell, id, maxLevel, price, sellValue, range, damage, interval, size, speed
    {1, 0, 0, 0, TOVRA, 0, {100, 200, 400}, {75, 225, 525}, {144, 160, 176}, {10000, 25000, 50000},
     {10, 10, 10}, {2, 2, 2}, {10.0, 10.0, 10.0}},
    {1, 0, 0, 0, QUENDO, 0, {150, 300, 450}, {112, 337, 675}, {112, 128, 144}, {900, 2250, 4500},
     {6, 6, 6}, {3, 3, 3}, {2.0, 1.75, 1.75}},
    {1, 0, 0, 0, BALSO, 0, {175, 350, 700}, {131, 393, 918}, {144, 160, 176}, {7500, 18750, 37500},
     {10, 10, 10}, {2, 2, 2}, {10.0, 10.0, 10.0}},
    {1, 0, 0, 0, VEXA, 0, {300, 300, 300}, {225, 450, 675}, {112, 144, 176}, {90, 90, 90},
     {240, 240, 240}, {0, 0, 0}, {90.0, 90.0, 90.0}},
    {1, 0, 0, 0, HORLA, 0, {200, 400, 800}, {150, 450, 1050}, {240, 248, 256}, {120000, 300000, 600000},
     {70, 70, 70}, {12, 12, 12}, {6.0, 6.0, 6.0}},
    {1, 0, 0, 0, FENNO, 0, {225, 450, 900}, {168, 506, 1181}, {240, 248, 256}, {1800, 4500, 9000},
     {250, 250, 250}, {3600, 3600, 3600}, {0.0, 0.0, 0.0}},
    {1, 0, 0, 0, GADDO, 0, {250, 500, 1000}, {187, 562, 1312}, {336, 336, 336}, {100000, 250000, 500000},
     {180, 180, 180}, {48, 48, 48}, {4.0, 4.0, 4.0}},
    {1, 0, 0, 0, ZIREL, 0, {300, 600, 1200}, {225, 675, 1575}, {128, 128, 128}, {25000, 62500, 125000},
     {150, 150, 150}, {128, 128, 128}, {10.0, 10.0, 10.0}},
};

struct StageOffer {
    int kinds;    // kinds 0 ... kinds - 1 are offered
    int maxLevel; // for every offered kind
};

// Indexed by stage. Levels count from 0, so {4, 1} offers the first four kinds with one upgrade
// each.
constexpr StageOffer kStageOffer[kStageCount] = {
    {1, 0}, {2, 0}, {3, 0}, {3, 0}, {4, 0}, {4, 1}, {5, 1}, {5, 1}, {6, 1}, {6, 2}, {7, 2},
    {7, 2}, {8, 2}, {8, 2}, {8, 2}, {8, 2}, {8, 2}, {8, 2}, {8, 2}, {8, 2}, {8, 2}, {8, 2},
};

} // namespace

// Blanks all kinds first, so those the stage does not offer stay undefined; a stage out of range
// offers none.
void configureTowerKinds(int stage) {
    for (TowerKind& kind : g_game.towerKind) kind = TowerKind{};
    if (stage < 0 || stage >= kStageCount) return;
    const StageOffer& offer = kStageOffer[stage];
    for (int k = 0; k < offer.kinds; k++) {
        g_game.towerKind[k] = kTowerKindTable[k];
        g_game.towerKind[k].maxLevel = offer.maxLevel;
    }
    // A kind is on offer when the count exceeds its index: five kinds include HORLA in the fifth
    // row but not FENNO.
    if (offer.kinds > HORLA) g_game.dollMinRange = 96;
    if (offer.kinds > FENNO) g_game.laserMinRange = 96;
    if (offer.kinds > GADDO) g_game.missileMinRange = 112;
}
