// stage_tables.h — the per-stage numbers that do not come from the data files.
//
// One row per stage. Stages 22-29 are never played; the camera and marker tables treat them like
// stage 5 and the pictures like the first area, so a stray stage number still gets a usable camera.
#pragma once

#include "stage/roster.h" // Area

constexpr int kStageTableRows = 30; // rows of the camera and marker tables (22-29 copy stage 5)

// ---- Areas ------------------------------------------------------------------------------------

constexpr const char* kAreaNames[5] = {"ostmere", "velden", "harrowby", "delmoor", "crestfall"};

// The area whose chip sheet, lamp and enemy pictures a stage loads.
constexpr int stageArea(int stage) {
    if (stage >= 6 && stage <= 9) return AREA_VELDEN;
    if (stage >= 10 && stage <= 13) return AREA_HARROWBY;
    if (stage >= 14 && stage <= 17) return AREA_DELMOOR;
    if (stage >= 18 && stage <= 21) return AREA_CRESTFALL;
    return AREA_OSTMERE;
}

// ---- Economy ----------------------------------------------------------------------------------

// P grows by (soulsAtLamp + 1) * p * pRate per tick while the wave runs.
constexpr double stagePRate(int stage) { return (stage >= 0 && stage <= 5) ? 0.0000005 : 0.000001; }

// ---- Camera -----------------------------------------------------------------------------------

struct StageScroll {
    int scrollX, scrollY;       // where the camera starts
    int scrollMaxX, scrollMaxY; // the camera never goes above these ...
    int scrollMinX, scrollMinY; // ... nor below these
};

constexpr StageScroll kStageScroll[kStageTableRows] = {
    {-224, -228, 0, -100, -384, -452},    // 0
    {-384, -228, -32, -4, -672, -484},    // 1
    {-256, -260, 0, -4, -768, -612},      // 2
    {-160, -292, 0, -4, -672, -740},      // 3
    {-320, -68, 0, -4, -640, -452},       // 4
    {-352, -164, 0, -4, -800, -740},      // 5
    {-448, -260, -32, -68, -928, -1092},  // 6
    {-800, -484, -64, -68, -1024, -1220}, // 7
    {-928, -356, -64, -68, -1920, -772},  // 8
    {-480, -388, 0, -36, -896, -996},     // 9
    {-800, -548, -32, -100, -1440, -932}, // 10
    {-608, -516, 0, -4, -1440, -1412},    // 11
    {-640, -420, -32, -36, -1088, -804},  // 12
    {-416, -388, -32, -68, -736, -772},   // 13
    {-1152, -740, -64, -68, -1696, -1508},// 14
    {-608, -676, -32, -100, -1184, -1284},// 15
    {-448, -424, 0, -4, -960, -964},      // 16
    {-640, -484, 0, -4, -1152, -868},     // 17
    {-512, -484, 0, -4, -1088, -900},     // 18
    {-672, -868, 0, -4, -1568, -1700},    // 19
    {-672, -644, 0, -4, -1216, -1380},    // 20
    {-1120, -804, 0, -4, -2240, -1508},   // 21
    {-352, -164, 0, -4, -800, -740},      // 22 (as 5)
    {-352, -164, 0, -4, -800, -740},      // 23
    {-352, -164, 0, -4, -800, -740},      // 24
    {-352, -164, 0, -4, -800, -740},      // 25
    {-352, -164, 0, -4, -800, -740},      // 26
    {-352, -164, 0, -4, -800, -740},      // 27
    {-352, -164, 0, -4, -800, -740},      // 28
    {-352, -164, 0, -4, -800, -740},      // 29
};

// ---- Route markers shown before the first tower -------------------------------------------------

constexpr double kQuarterPi = 0.78539816339;
constexpr double kHalfPi = 1.57079632679;
constexpr double kPi = 3.14159265359;
constexpr double kThreeHalfPi = 4.71238898038;

struct MarkerSpec {
    int kind; // 0-3 arrows red, green, blue, yellow; 4-7 the double arrows
    double angle;
    int x, y; // map pixels
};

struct StageMarkers {
    int count;
    MarkerSpec marker[8];
};

// Normal mode; hard mode differs only on stage 4 (kHardStage4Markers).
constexpr StageMarkers kStageMarkers[kStageTableRows] = {
    {1, {{6, 0, 463, 368}}},                                               // 0
    {1, {{6, 0, 1039, 836}}},                                              // 1
    {1, {{6, 0, 1199, 502}}},                                              // 2
    {1, {{6, kHalfPi, 284, 751}}},                                         // 3
    {2, {{2, kPi, 752, 182}, {2, kHalfPi, 1088, 784}}},                    // 4
    {1, {{6, 0, 911, 368}}},                                               // 5
    {2, {{2, kPi, 751, 320}, {2, kHalfPi, 1392, 752}}},                    // 6 (the first clear of the wave meter)
    {1, {{6, 0, 1135, 188}}},                                              // 7
    {2, {{6, 0, 2224, 1190}, {4, kHalfPi, 2451, 752}}},                    // 8
    {2, {{2, kQuarterPi, 542, 1377}, {2, 0, 1200, 172}}},                  // 9
    {2, {{2, 0, 591, 1488}, {2, kPi, 752, 1488}}},                         // 10
    {1, {{6, 0, 1103, 745}}},                                              // 11
    {2, {{2, 0, 1455, 1116}, {2, kHalfPi, 1662, 1007}}},                   // 12
    {4, {{2, kHalfPi, 252, 704}, {2, 0, 768, 252}, {0, kPi, 800, 252}, {0, kThreeHalfPi, 252, 736}}}, // 13
    {4, {{2, kHalfPi, 282, 1456}, {2, kHalfPi, 2340, 816}, {0, kThreeHalfPi, 2340, 1168}, {0, 0, 878, 222}}}, // 14
    {8,
     {{2, kPi, 737, 382},
      {2, kPi, 1438, 1634},
      {0, kPi, 1249, 382},
      {0, kPi, 638, 1634},
      {1, 0, 608, 1634},
      {1, 0, 1277, 382},
      {3, 0, 1408, 1634},
      {3, 0, 765, 382}}}, // 15
    {5, {{2, kPi, 592, 666}, {2, kPi, 1168, 666}, {2, kPi, 528, 954}, {2, kPi, 1232, 954}, {2, 0, 1519, 253}}}, // 16
    {3, {{2, kThreeHalfPi, 1636, 400}, {2, kThreeHalfPi, 285, 400}, {4, kHalfPi, 796, 1008}}}, // 17
    {2, {{2, kPi, 560, 156}, {2, 0, 1327, 156}}},                          // 18
    {2, {{2, kPi, 752, 190}, {2, kHalfPi, 2222, 1424}}},                   // 19
    {2, {{6, 0, 880, 1063}, {4, kHalfPi, 1036, 1200}}},                    // 20
    {2, {{6, kPi, 880, 164}, {4, kHalfPi, 2896, 1360}}},                   // 21
    {1, {{6, 0, 911, 368}}},                                               // 22 (as 5)
    {1, {{6, 0, 911, 368}}},                                               // 23
    {1, {{6, 0, 911, 368}}},                                               // 24
    {1, {{6, 0, 911, 368}}},                                               // 25
    {1, {{6, 0, 911, 368}}},                                               // 26
    {1, {{6, 0, 911, 368}}},                                               // 27
    {1, {{6, 0, 911, 368}}},                                               // 28
    {1, {{6, 0, 911, 368}}},                                               // 29
};

constexpr StageMarkers kHardStage4Markers = {2, {{2, kThreeHalfPi, 1088, 784}, {2, 0, 752, 182}}};

// ---- Souls ------------------------------------------------------------------------------------

// Stages whose souls are split ten and ten over two lamps.
constexpr bool stageHasTwoLamps(int stage) { return stage == 8 || stage == 13 || stage == 14; }

// Walking speed of a dropped soul.
constexpr double stageSoulSpeed(int stage) { return stage == 1 ? 0.35 : 0.4; }
