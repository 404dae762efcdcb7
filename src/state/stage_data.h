// stage_data.h — what the stage set-up fills once and play only reads. It lives beside g_game, out
// of the game record, so the rewind's copies and the recordings' checks hold only what changes.
#pragma once

#include "state/game.h"

struct StageData {
    EnemyListA enemyListA; // the roster's groups, as read
    EnemyListB enemyListB; // one entry per enemy in spawn order, expanded from the groups
    int maxLevel;          // the highest tower level the stage allows, for every kind it offers
    int waveCount;         // the roster's waves, and the frame each starts on
    int waveStarts[kWaves];

    // The map's points (a point the map lacks stays at 0, 0, 0) and its stairs, linked once into
    // the grid's links.
    MapPoint spawnPoints[kMapPoints], goalPoints[kMapPoints], exitPoints[kMapPoints], lampAccess[kMapPoints];
    int stairCount;
    Stair stairs[kStairs];
    LampMark lampMarks[kLamps]; // where the map puts its lamps; their glow is the game record's

    // The camera's limits and the route markers from the stage table, the P rate, the waveFrames
    // the rewind takes its snapshots at (0, every third wave's start, then kIntMax), the talk's
    // line positions and the dead radii of the kinds the stage offers.
    int scrollMaxX, scrollMaxY, scrollMinX, scrollMinY;
    RouteMarker mapArrows[kRouteMarkers];
    double pRate;
    int snapshotFrames[kSnapshots];
    TextLine textLines[3];
    int dollMinRange, laserMinRange, missileMinRange;

    // Picture handles, loaded by the stage set-up and released with every picture as the game scene
    // ends: the stage's lifetime. A strip is its cells' handles in the order the picture is cut,
    // row by row. font is the talk's face, darknessCanvas the off-screen image the darkness is drawn
    // on, textColour the talk's colours.
    int font00[10];
    int font01[10];
    int resourceFrameImg, resourceFramePImg, progressMeterFrame, dotCollectPImg, dotMarkShieldImg,
        talkFrameImg, turnPageArrowImg, pentagramImg, gaugeBaseImg;
    int gaugeGreenImg[20], gaugeYellowImg[20], gaugeRedImg[20];
    int centerCursor00Img, centerCursor01Img;
    int towerSelectFrameImg;
    int towerPerformanceImg[kTowerKinds][3], towerSellImg[kTowerKinds][3], towerImpossibleImg[kTowerKinds][3];
    int towerSelectImg[kTowerKinds][2];
    int towerSelectBackImg[2], towerSelectUpgradeImg[2], towerSelectScrapImg[2];
    int towerSelectCursorImg;
    int towerCostFont[10];
    int towerRangeGreenImg, towerRangeYellowImg, towerRangeRedImg;
    int configSelectRestartImg[2], configSelectSettingImg[2], configSelectGoToTitleImg[2];
    int settingScreenImg;
    int settingSelectDecideImg[2], settingSelectDefaultImg[2], settingSelectBackImg[2], settingSelectOnImg[2],
        settingSelectOffImg[2];
    int settingKnobImg;
    int towerFloorGreenImg, towerFloorYellowImg, towerFloorRedImg, resultFrameImg, gameOverFrameImg;
    int mapChip[1024];
    int floorQuarter[4][4]; // quarters of chips 29, 30, 61, 62
    int lampImg;
    int towerImg[kTowerKinds][8];
    int enemyImg[kEnemyKinds][32];
    int progressFaceImg[kEnemyKinds];
    int soulImg[16];
    int missileImg[4];
    int pyra00Img[9], pyra01Img[9], pyra02Img[9];
    int talismanImg, bulletDollImg, fennoLaserImg;
    int fennoLaserCell[5][4];
    int gaddoMissileImg[4];
    int zirelBrandImg[4];
    int greenShotFadeImg[4], redShotFadeImg[4];
    int shieldImg;
    int enemyDisappearImg[16];
    int stillclockImg;
    int dollExplosionImg[9];
    int missileExplosionImg[25];
    int portraitImg[kSpeakers][2][6];
    int darknessCanvas;
    int shadowLampImg, shadowCharaSmallImg, shadowCharaBigImg;
    int arrowImg[8]; // red, green, blue, yellow, then the double arrows
    int font;
    TextColour textColour[10];
};

extern StageData g_stage;
