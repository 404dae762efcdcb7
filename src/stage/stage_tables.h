// stage_tables.h — the per-stage facts that do not come from the data files: one row per stage,
// read by the game and by the stage compiler alike.
#pragma once

#include <initializer_list>

#include "stage/roster.h" // Area

// ---- Areas ------------------------------------------------------------------------------------

constexpr const char* kAreaNames[5] = {"ostmere", "velden", "harrowby", "delmoor", "crestfall"};

// ---- Camera and route markers -------------------------------------------------------------------

struct StageScroll {
    int scrollX, scrollY;       // where the camera starts
    int scrollMaxX, scrollMaxY; // the camera never goes above these ...
    int scrollMinX, scrollMinY; // ... nor below these
};

constexpr double kQuarterPi = 0.78539816339;
constexpr double kHalfPi = 1.57079632679;
constexpr double kPi = 3.14159265359;
constexpr double kThreeHalfPi = 4.71238898038;

struct MarkerSpec {
    int kind; // 0-3 arrows red, green, blue, yellow; 4-7 the double arrows
    double angle;
    int x, y; // map pixels
};

// The route markers shown before the first tower.
struct StageMarkers {
    int count;
    MarkerSpec marker[8];
};

constexpr StageMarkers kHardStage4Markers = {2, {{2, kThreeHalfPi, 1088, 784}, {2, 0, 752, 182}}};

// ---- Talk and tips ------------------------------------------------------------------------------

// One talk script's shape: its talk steps and, by colour index 0-9, how many of them each speaker has
// (index 0 counts the instructions to the player: colour 0, no portrait). The talk reader refuses a
// script of another shape, so the pacing may count on these steps.
struct TalkShape {
    int steps;
    int spoken[10]; // instruction, tovra, obrey, quendo, balso, vexa, horla, fenno, gaddo, zirel
};

// The hint boxes shown while the wave runs in normal mode.
enum StageTips { TIPS_NONE, TIPS_CONTROLS, TIPS_REWIND };

// ---- The stages ---------------------------------------------------------------------------------

struct StageRow {
    int area;         // Area: the chip sheet, lamp and enemy pictures the stage loads
    double pRate;     // P grows by (soulsAtLamp + 1) * p * pRate per tick while the wave runs
    double soulSpeed; // walking speed of a dropped soul
    int lamps;        // 2: the souls are split ten and ten over two lamps
    int startingP;    // P granted when building is allowed
    int towerKinds;   // kinds 0 ... towerKinds - 1 are offered,
    int towerMaxLevel; // each up to this level
    StageScroll scroll;
    StageMarkers markers;                      // normal mode
    const StageMarkers* hardMarkers = nullptr; // hard mode where it differs
    TalkShape talkBefore;  // the opening talk, normal mode
    TalkShape talkAfter;   // the closing talk before the result panel; no steps: straight to the panel
    bool instructionStays = false; // the opening talk ends on an instruction that stays up under play
    int tips = TIPS_NONE;  // StageTips
};

constexpr StageRow kStages[kStageCount] = {
    {.area = AREA_OSTMERE, .pRate = 0.0000005, .soulSpeed = 0.4, .lamps = 1, .startingP = 200,
     .towerKinds = 1, .towerMaxLevel = 0,
     .scroll = {-224, -228, 0, -100, -384, -452},
     .markers = {1, {{6, 0, 463, 368}}},
     .talkBefore = {45, {1, 20, 24, 0, 0, 0, 0, 0, 0, 0}}, .talkAfter = {4, {0, 2, 2, 0, 0, 0, 0, 0, 0, 0}}, .instructionStays = true, .tips = TIPS_CONTROLS}, // 0
    {.area = AREA_OSTMERE, .pRate = 0.0000005, .soulSpeed = 0.35, .lamps = 1, .startingP = 250,
     .towerKinds = 2, .towerMaxLevel = 0,
     .scroll = {-384, -228, -32, -4, -672, -484},
     .markers = {1, {{6, 0, 1039, 836}}},
     .talkBefore = {36, {0, 12, 12, 12, 0, 0, 0, 0, 0, 0}}, .talkAfter = {5, {0, 2, 0, 3, 0, 0, 0, 0, 0, 0}}, .tips = TIPS_CONTROLS}, // 1
    {.area = AREA_OSTMERE, .pRate = 0.0000005, .soulSpeed = 0.4, .lamps = 1, .startingP = 275,
     .towerKinds = 3, .towerMaxLevel = 0,
     .scroll = {-256, -260, 0, -4, -768, -612},
     .markers = {1, {{6, 0, 1199, 502}}},
     .talkBefore = {41, {0, 8, 11, 13, 9, 0, 0, 0, 0, 0}}, .talkAfter = {5, {0, 1, 0, 1, 3, 0, 0, 0, 0, 0}}, .tips = TIPS_REWIND}, // 2
    {.area = AREA_OSTMERE, .pRate = 0.0000005, .soulSpeed = 0.4, .lamps = 1, .startingP = 200,
     .towerKinds = 3, .towerMaxLevel = 0,
     .scroll = {-160, -292, 0, -4, -672, -740},
     .markers = {1, {{6, kHalfPi, 284, 751}}},
     .talkBefore = {16, {0, 6, 8, 1, 1, 0, 0, 0, 0, 0}}, .talkAfter = {8, {0, 4, 0, 1, 3, 0, 0, 0, 0, 0}}, .tips = TIPS_REWIND}, // 3
    {.area = AREA_OSTMERE, .pRate = 0.0000005, .soulSpeed = 0.4, .lamps = 1, .startingP = 200,
     .towerKinds = 4, .towerMaxLevel = 0,
     .scroll = {-320, -68, 0, -4, -640, -452},
     .markers = {2, {{2, kPi, 752, 182}, {2, kHalfPi, 1088, 784}}}, .hardMarkers = &kHardStage4Markers,
     .talkBefore = {26, {0, 9, 0, 4, 0, 13, 0, 0, 0, 0}}, .talkAfter = {8, {0, 1, 1, 1, 0, 5, 0, 0, 0, 0}}}, // 4
    {.area = AREA_OSTMERE, .pRate = 0.0000005, .soulSpeed = 0.4, .lamps = 1, .startingP = 275,
     .towerKinds = 4, .towerMaxLevel = 1,
     .scroll = {-352, -164, 0, -4, -800, -740},
     .markers = {1, {{6, 0, 911, 368}}},
     .talkBefore = {26, {0, 11, 12, 2, 1, 0, 0, 0, 0, 0}}, .talkAfter = {9, {0, 5, 2, 2, 0, 0, 0, 0, 0, 0}}}, // 5
    {.area = AREA_VELDEN, .pRate = 0.000001, .soulSpeed = 0.4, .lamps = 1, .startingP = 300,
     .towerKinds = 5, .towerMaxLevel = 1,
     .scroll = {-448, -260, -32, -68, -928, -1092},
     .markers = {2, {{2, kPi, 751, 320}, {2, kHalfPi, 1392, 752}}},
     .talkBefore = {29, {0, 14, 6, 1, 0, 0, 8, 0, 0, 0}}, .talkAfter = {11, {0, 5, 0, 1, 0, 0, 5, 0, 0, 0}}}, // 6
    {.area = AREA_VELDEN, .pRate = 0.000001, .soulSpeed = 0.4, .lamps = 1, .startingP = 500,
     .towerKinds = 5, .towerMaxLevel = 1,
     .scroll = {-800, -484, -64, -68, -1024, -1220},
     .markers = {1, {{6, 0, 1135, 188}}},
     .talkBefore = {23, {0, 12, 5, 2, 1, 2, 1, 0, 0, 0}}, .talkAfter = {14, {0, 7, 3, 1, 1, 1, 1, 0, 0, 0}}}, // 7
    {.area = AREA_VELDEN, .pRate = 0.000001, .soulSpeed = 0.4, .lamps = 2, .startingP = 450,
     .towerKinds = 6, .towerMaxLevel = 1,
     .scroll = {-928, -356, -64, -68, -1920, -772},
     .markers = {2, {{6, 0, 2224, 1190}, {4, kHalfPi, 2451, 752}}},
     .talkBefore = {15, {0, 8, 3, 0, 0, 0, 0, 4, 0, 0}}, .talkAfter = {12, {0, 2, 6, 0, 0, 0, 0, 4, 0, 0}}}, // 8
    {.area = AREA_VELDEN, .pRate = 0.000001, .soulSpeed = 0.4, .lamps = 1, .startingP = 750,
     .towerKinds = 6, .towerMaxLevel = 2,
     .scroll = {-480, -388, 0, -36, -896, -996},
     .markers = {2, {{2, kQuarterPi, 542, 1377}, {2, 0, 1200, 172}}},
     .talkBefore = {14, {0, 5, 0, 3, 2, 0, 4, 0, 0, 0}}, .talkAfter = {4, {0, 1, 0, 2, 0, 0, 1, 0, 0, 0}}}, // 9
    {.area = AREA_HARROWBY, .pRate = 0.000001, .soulSpeed = 0.4, .lamps = 1, .startingP = 300,
     .towerKinds = 7, .towerMaxLevel = 2,
     .scroll = {-800, -548, -32, -100, -1440, -932},
     .markers = {2, {{2, 0, 591, 1488}, {2, kPi, 752, 1488}}},
     .talkBefore = {18, {0, 9, 0, 0, 0, 0, 2, 0, 7, 0}}, .talkAfter = {9, {0, 3, 0, 3, 0, 0, 0, 0, 3, 0}}}, // 10
    {.area = AREA_HARROWBY, .pRate = 0.000001, .soulSpeed = 0.4, .lamps = 1, .startingP = 600,
     .towerKinds = 7, .towerMaxLevel = 2,
     .scroll = {-608, -516, 0, -4, -1440, -1412},
     .markers = {1, {{6, 0, 1103, 745}}},
     .talkBefore = {25, {0, 8, 0, 2, 1, 0, 6, 0, 8, 0}}, .talkAfter = {9, {0, 3, 0, 1, 0, 0, 2, 0, 3, 0}}}, // 11
    {.area = AREA_HARROWBY, .pRate = 0.000001, .soulSpeed = 0.4, .lamps = 1, .startingP = 450,
     .towerKinds = 8, .towerMaxLevel = 2,
     .scroll = {-640, -420, -32, -36, -1088, -804},
     .markers = {2, {{2, 0, 1455, 1116}, {2, kHalfPi, 1662, 1007}}},
     .talkBefore = {16, {0, 4, 0, 1, 0, 2, 0, 0, 0, 9}}, .talkAfter = {8, {0, 2, 0, 2, 0, 0, 0, 0, 0, 4}}}, // 12
    {.area = AREA_HARROWBY, .pRate = 0.000001, .soulSpeed = 0.4, .lamps = 2, .startingP = 800,
     .towerKinds = 8, .towerMaxLevel = 2,
     .scroll = {-416, -388, -32, -68, -736, -772},
     .markers = {4, {{2, kHalfPi, 252, 704}, {2, 0, 768, 252}, {0, kPi, 800, 252}, {0, kThreeHalfPi, 252, 736}}},
     .talkBefore = {22, {0, 4, 0, 6, 8, 0, 4, 0, 0, 0}}, .talkAfter = {10, {0, 3, 0, 4, 1, 0, 2, 0, 0, 0}}}, // 13
    {.area = AREA_DELMOOR, .pRate = 0.000001, .soulSpeed = 0.4, .lamps = 2, .startingP = 900,
     .towerKinds = 8, .towerMaxLevel = 2,
     .scroll = {-1152, -740, -64, -68, -1696, -1508},
     .markers = {4, {{2, kHalfPi, 282, 1456}, {2, kHalfPi, 2340, 816}, {0, kThreeHalfPi, 2340, 1168}, {0, 0, 878, 222}}},
     .talkBefore = {16, {0, 6, 0, 5, 0, 0, 4, 0, 1, 0}}, .talkAfter = {8, {0, 4, 0, 1, 0, 0, 3, 0, 0, 0}}}, // 14
    {.area = AREA_DELMOOR, .pRate = 0.000001, .soulSpeed = 0.4, .lamps = 1, .startingP = 800,
     .towerKinds = 8, .towerMaxLevel = 2,
     .scroll = {-608, -676, -32, -100, -1184, -1284},
     .markers = {8, {{2, kPi, 737, 382}, {2, kPi, 1438, 1634}, {0, kPi, 1249, 382}, {0, kPi, 638, 1634}, {1, 0, 608, 1634}, {1, 0, 1277, 382}, {3, 0, 1408, 1634}, {3, 0, 765, 382}}},
     .talkBefore = {17, {0, 9, 0, 3, 0, 4, 1, 0, 0, 0}}, .talkAfter = {6, {0, 4, 0, 0, 0, 1, 1, 0, 0, 0}}}, // 15
    {.area = AREA_DELMOOR, .pRate = 0.000001, .soulSpeed = 0.4, .lamps = 1, .startingP = 500,
     .towerKinds = 8, .towerMaxLevel = 2,
     .scroll = {-448, -424, 0, -4, -960, -964},
     .markers = {5, {{2, kPi, 592, 666}, {2, kPi, 1168, 666}, {2, kPi, 528, 954}, {2, kPi, 1232, 954}, {2, 0, 1519, 253}}},
     .talkBefore = {15, {0, 5, 5, 0, 0, 0, 0, 5, 0, 0}}, .talkAfter = {5, {0, 2, 2, 0, 0, 0, 1, 0, 0, 0}}}, // 16
    {.area = AREA_DELMOOR, .pRate = 0.000001, .soulSpeed = 0.4, .lamps = 1, .startingP = 600,
     .towerKinds = 8, .towerMaxLevel = 2,
     .scroll = {-640, -484, 0, -4, -1152, -868},
     .markers = {3, {{2, kThreeHalfPi, 1636, 400}, {2, kThreeHalfPi, 285, 400}, {4, kHalfPi, 796, 1008}}},
     .talkBefore = {11, {0, 6, 5, 0, 0, 0, 0, 0, 0, 0}}, .talkAfter = {10, {0, 4, 6, 0, 0, 0, 0, 0, 0, 0}}}, // 17
    {.area = AREA_CRESTFALL, .pRate = 0.000001, .soulSpeed = 0.4, .lamps = 1, .startingP = 500,
     .towerKinds = 8, .towerMaxLevel = 2,
     .scroll = {-512, -484, 0, -4, -1088, -900},
     .markers = {2, {{2, kPi, 560, 156}, {2, 0, 1327, 156}}},
     .talkBefore = {19, {0, 5, 5, 3, 6, 0, 0, 0, 0, 0}}, .talkAfter = {9, {0, 3, 0, 0, 6, 0, 0, 0, 0, 0}}}, // 18
    {.area = AREA_CRESTFALL, .pRate = 0.000001, .soulSpeed = 0.4, .lamps = 1, .startingP = 600,
     .towerKinds = 8, .towerMaxLevel = 2,
     .scroll = {-672, -868, 0, -4, -1568, -1700},
     .markers = {2, {{2, kPi, 752, 190}, {2, kHalfPi, 2222, 1424}}},
     .talkBefore = {40, {0, 17, 0, 1, 0, 0, 3, 0, 0, 19}}, .talkAfter = {8, {0, 4, 0, 0, 0, 0, 0, 0, 0, 4}}}, // 19
    {.area = AREA_CRESTFALL, .pRate = 0.000001, .soulSpeed = 0.4, .lamps = 1, .startingP = 550,
     .towerKinds = 8, .towerMaxLevel = 2,
     .scroll = {-672, -644, 0, -4, -1216, -1380},
     .markers = {2, {{6, 0, 880, 1063}, {4, kHalfPi, 1036, 1200}}},
     .talkBefore = {18, {0, 7, 0, 3, 5, 0, 3, 0, 0, 0}}, .talkAfter = {8, {0, 4, 0, 1, 3, 0, 0, 0, 0, 0}}}, // 20
    {.area = AREA_CRESTFALL, .pRate = 0.000001, .soulSpeed = 0.4, .lamps = 1, .startingP = 1200,
     .towerKinds = 8, .towerMaxLevel = 2,
     .scroll = {-1120, -804, 0, -4, -2240, -1508},
     .markers = {2, {{6, kPi, 880, 164}, {4, kHalfPi, 2896, 1360}}},
     .talkBefore = {46, {0, 22, 1, 12, 1, 3, 4, 1, 1, 1}}, .talkAfter = {0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}, // 21
};

// The row of a played stage (0-21), or nullptr.
constexpr const StageRow* playedStage(int stage) {
    return stage >= 0 && stage < kStageCount ? &kStages[stage] : nullptr;
}

// Stages 22-29 are never played; the camera and the route markers treat them like stage 5, so a stray
// stage number still gets a usable camera. Outside 0-29: nullptr.
constexpr int kStageTableRows = 30;
constexpr const StageRow* cameraStage(int stage) {
    return stage >= kStageCount && stage < kStageTableRows ? &kStages[5] : playedStage(stage);
}

// ---- What follows from the rows -------------------------------------------------------------------

// The area of a stage; the stray numbers load the first area's pictures.
constexpr int stageArea(int stage) { return playedStage(stage) ? playedStage(stage)->area : AREA_OSTMERE; }

// A stray stage number grows P at the later stages' rate and walks its souls at the usual speed.
constexpr double kStrayStagePRate = 0.000001;
constexpr double kStraySoulSpeed = 0.4;
constexpr double stagePRate(int stage) { return playedStage(stage) ? playedStage(stage)->pRate : kStrayStagePRate; }
constexpr double stageSoulSpeed(int stage) {
    return playedStage(stage) ? playedStage(stage)->soulSpeed : kStraySoulSpeed;
}
constexpr bool stageHasTwoLamps(int stage) { return playedStage(stage) && playedStage(stage)->lamps == 2; }

// The lamp's chip: the Harrowby stages have their own street lamp (chip 83), where the usual lamp
// (chip 19) still counts as a lamp too; a chip 83 anywhere else is only a picture.
constexpr bool stageHasStreetLamps(int stage) { return playedStage(stage) && playedStage(stage)->area == AREA_HARROWBY; }
constexpr int stageLampChip(int stage) { return stageHasStreetLamps(stage) ? 83 : 19; }

// The route markers of a stage in a mode (0 normal, 1 hard), or nullptr.
constexpr const StageMarkers* stageMarkers(int stage, int mode) {
    const StageRow* row = cameraStage(stage);
    if (!row || (mode != 0 && mode != 1)) return nullptr;
    return mode == 1 && row->hardMarkers ? row->hardMarkers : &row->markers;
}

// The opening talk's steps N and the closing talk's steps T of a stage; 0 for a stray stage number.
constexpr int stageTalkBeforeSteps(int stage) { return playedStage(stage) ? playedStage(stage)->talkBefore.steps : 0; }
constexpr int stageTalkAfterSteps(int stage) { return playedStage(stage) ? playedStage(stage)->talkAfter.steps : 0; }
constexpr bool stageHasClosingTalk(int stage) { return stageTalkAfterSteps(stage) > 0; }

// The opening talk's step on whose first tick building is allowed: the one after its last line, or
// the last line itself where that is the instruction that stays up under play. -1 for a stray stage.
constexpr int stagePlayStep(int stage) {
    const StageRow* row = playedStage(stage);
    if (!row) return -1;
    return row->instructionStays ? row->talkBefore.steps : row->talkBefore.steps + 1;
}

// The hints of a stage's wave in normal mode: a StageTips.
constexpr int stageTips(int stage) { return playedStage(stage) ? playedStage(stage)->tips : TIPS_NONE; }

// ---- Checks on the rows -----------------------------------------------------------------------------

// Every talk step has one speaker or is an instruction, and only a talk that has an instruction can end
// on one.
constexpr bool talkShapesAddUp() {
    for (const StageRow& row : kStages) {
        for (const TalkShape* shape : {&row.talkBefore, &row.talkAfter}) {
            int sum = 0;
            for (int count : shape->spoken) sum += count;
            if (sum != shape->steps) return false;
        }
        if (row.instructionStays && row.talkBefore.spoken[0] == 0) return false;
    }
    return true;
}
static_assert(talkShapesAddUp(), "a talk shape's speakers do not add up to its steps");
