// tower_kinds.h — what the eight tower kinds are, level by level: the same on every stage.
//
// Which kinds a stage offers and what the panel allows now are the game record's
// (g_game.towerKind: defined, canBuild, canUpgrade, canSell); the highest level the stage allows is
// the stage record's (g_stage.maxLevel). configureTowerKinds (sim/towers.h) sets both.
#pragma once

#include "state/game.h"

struct TowerKindRow {
    int id; // the kind's own index
    int price[3];     // price[0] builds; price[1], price[2] are the upgrades to levels 1 and 2
    int sellValue[3]; // refunded on a scrap, by level
    int range[3], damage[3], interval[3], size[3];
    double speed[3];
    int minRange = 0; // the inner dead radius: no shot at an enemy closer than this (0: none)
};

inline constexpr TowerKindRow kTowerKindTable[kTowerKinds] = {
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

constexpr bool towerKindRowsInOrder() {
    for (int k = 0; k < kTowerKinds; k++)
        if (kTowerKindTable[k].id != k) return false;
    return true;
}
static_assert(towerKindRowsInOrder(), "row k of the tower-kind table is kind k");
