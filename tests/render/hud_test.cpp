// The head-up display: digits, P pulse, soul gauge, faces, tip boxes, tower panel, menus; and a
// busy frame drawn twice from the same state.
#include "render_fixture.h"

#include <memory>

#include "audio/sound.h"
#include "sim/tower_kinds.h"
#include "state/stage_data.h"

namespace {

// Each digit gets its own red, from 20 for 0 up to 200 for 9, so one pixel tells which digit was
// drawn. Even digit 0 is not black and stays distinct from the cleared screen.
uint32_t digitColour(int d) { return rgb(20 + 20 * d, 60, 60); }

// Writes ten consecutive handles, so cells must point at an array of at least ten. The widths
// passed below, 11, 7 and 14, equal the spacing the cases expect, so the digits lie edge to edge.
void digitFont(int* cells, int w, int h) {
    for (int d = 0; d < 10; d++) cells[d] = solid(w, h, digitColour(d));
}

} // namespace

// The resource amount and the wave number are anchored at their last digit and grow leftward by 11
// and 7 pixels, while the cost starts at x 96 and grows rightward by 14. For 987.9 the digits are
// 7 at 139, 8 at 128 and 9 at 117: the fraction is dropped, since rounding would have given 988.
TEST_F(RenderTest, DigitPositions) {
    digitFont(g_stage.font00, 11, 17);
    digitFont(g_stage.font01, 7, 10);
    digitFont(g_stage.towerCostFont, 14, 17);
    struct Case {
        void (*draw)();
        int y;
        std::vector<std::pair<int, int>> digits; // x, digit
        // One cell beyond the final digit in the growing direction, where a leading zero or a
        // stray extra digit would land.
        int emptyX;
    } cases[] = {
        {[] { g_game.p = 987.9; drawResourceFrame(); }, 12, {{139, 7}, {128, 8}, {117, 9}}, 106},
        {[] { g_game.p = 0; drawResourceFrame(); }, 12, {{139, 0}}, 128},
        {[] { drawCostNumber(50); }, 104, {{96, 5}, {110, 0}}, 124},
        {[] { drawCostNumber(1203); }, 104, {{96, 1}, {110, 2}, {124, 0}, {138, 3}}, 152},
        {[] { drawWaveNumber(12, 594, 7); }, 7, {{594, 2}, {587, 1}}, 580},
    };
    for (const Case& c : cases) {
        clearScreen();
        c.draw();
        for (auto [x, d] : c.digits) {
            EXPECT_EQ(colourAt(x, c.y), digitColour(d)) << "x " << x;
            // The pixel to the left must differ, which pins the digit's left edge exactly. This
            // needs unequal neighbours: a case such as 11 would fail here even when drawn
            // correctly.
            EXPECT_NE(colourAt(x - 1, c.y), digitColour(d)) << "x " << x;
        }
        EXPECT_EQ(colourAt(c.emptyX, c.y + 2), 0u);
    }
}

// The picture keeps its centre at (25, 20) and grows to timer 4, then shrinks until 8. At 4 it
// gains 2 pixels on each side, so 17 to 33 becomes 15 to 35; at 2 and at 5 it gains 1.
TEST_F(RenderTest, PulseRectangles) {
    constexpr uint32_t kP = 0xE0B040;
    g_stage.resourceFramePImg = solid(16, 16, kP);
    g_game.pBumpOn = 1;
    struct Case {
        int t;
        // The right and bottom values are one past the last pixel, so 17 to 33 is the full
        // 16-pixel width. All zero means nothing was drawn, as for timers 9 and -1.
        Box box;
    } cases[] = {{0, {17, 12, 33, 28}}, {2, {16, 11, 34, 29}}, {4, {15, 10, 35, 30}},
                 {5, {16, 11, 34, 29}}, {8, {17, 12, 33, 28}}, {9, {0, 0, 0, 0}}, {-1, {0, 0, 0, 0}}};
    for (const Case& c : cases) {
        clearScreen();
        g_game.pBumpTimer = c.t;
        drawResourceFrame();
        Box b = boxOfColour(kP);
        EXPECT_EQ(b.x1, c.box.x1) << c.t;
        EXPECT_EQ(b.y1, c.box.y1) << c.t;
        EXPECT_EQ(b.x2, c.box.x2) << c.t;
        EXPECT_EQ(b.y2, c.box.y2) << c.t;
    }
    clearScreen();
    // Timer 4 gave the widest box above, so an empty frame here can only come from pBumpOn.
    g_game.pBumpOn = 0;
    g_game.pBumpTimer = 4;
    drawResourceFrame();
    EXPECT_EQ(boxOfColour(kP).x2, 0);
}

TEST_F(RenderTest, SoulGaugeColours) {
    constexpr uint32_t kG = 0x00C000, kY = 0xC0C000, kR = 0xC00000;
    // All twenty entries of a colour are alike, so the test checks which colour a segment takes
    // and not which entry of the array was used.
    for (int i = 0; i < 20; i++) {
        g_stage.gaugeGreenImg[i] = solid(5, 15, kG);
        g_stage.gaugeYellowImg[i] = solid(5, 15, kY);
        g_stage.gaugeRedImg[i] = solid(5, 15, kR);
    }
    struct Case {
        int atLamp, away, lost;
    } cases[] = {{17, 2, 1}, {20, 0, 0}, {0, 0, 20}, {5, 3, 0}};
    for (const Case& c : cases) {
        clearScreen();
        g_game.soulsAtLamp = c.atLamp;
        g_game.soulsAway = c.away;
        g_game.soulsLost = c.lost;
        drawSoulGauge();
        for (int i = 0; i < 20; i++) {
            // The groups fill the gauge from the left in the order lamp, away, lost. With 17, 2
            // and 1, segments 0 to 16 are green, 17 and 18 yellow and 19 red; with 5, 3 and 0,
            // segments 8 to 19 stay black.
            uint32_t want = i < c.atLamp ? kG : i < c.atLamp + c.away ? kY : i < c.atLamp + c.away + c.lost ? kR : 0u;
            EXPECT_EQ(colourAt(651 + 7 * i, 20), want) << "segment " << i;
        }
    }
}

// A face's left edge is 260 plus the frames left until its start divided by 6. With the clock at
// 1000, a start at 1600 gives 260 + 600 / 6 = 360.
TEST_F(RenderTest, ProgressFacesSlideWithTheWaveClock) {
    constexpr uint32_t kFace = 0x30A0E0, kMark = 0xE03030;
    g_stage.progressFaceImg[0] = solid(16, 16, kFace);
    g_stage.dotMarkShieldImg = solid(3, 3, kMark);
    g_game.stage = 0;
    g_game.waveStarted = 1;
    g_game.waveFrame = 1000;
    g_stage.enemyListA.elementAmt = 1;
    // A reference into the stage record itself, so each case rewrites the one row that
    // drawProgressMeter reads.
    RosterRow& row = g_stage.enemyListA.row[0];
    // The meter ends at x 580. Start 2919 gives 1919 / 6 = 319 and x 579, leaving a single visible
    // column, while 2920 gives 580 and shows nothing. Start 400 already lies behind the clock.
    // drawType 1 stretches the face to 32 x 32, and drawType 12 shows none.
    struct Case {
        int start, drawType, shield;
        Box face; // all zero: not shown
    } cases[] = {
        {1600, 0, 0, {360, 13, 376, 29}}, {1000, 0, 0, {260, 13, 276, 29}}, {1600, 1, 0, {360, 4, 392, 36}},
        {400, 0, 0, {0, 0, 0, 0}},         {2920, 0, 0, {0, 0, 0, 0}},       {2919, 0, 0, {579, 13, 580, 29}},
        {1600, 12, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        clearScreen();
        row.startFrame = c.start;
        row.drawType = c.drawType;
        row.shield = c.shield;
        drawProgressMeter();
        Box b = boxOfColour(kFace);
        EXPECT_EQ(b.x1, c.face.x1) << c.start;
        EXPECT_EQ(b.y1, c.face.y1) << c.start;
        EXPECT_EQ(b.x2, c.face.x2) << c.start;
        EXPECT_EQ(b.y2, c.face.y2) << c.start;
    }
    clearScreen();
    row.startFrame = 1600;
    row.drawType = 1;
    // A nonzero shield adds the mark 24 pixels right of and 2 below the large face's corner at
    // (360, 4), which gives (384, 6).
    row.shield = 5;
    drawProgressMeter();
    EXPECT_EQ(boxOfColour(kMark).x1, 384);
    EXPECT_EQ(boxOfColour(kMark).y1, 6);
    // The row still describes a face that was visible a moment ago, so the empty frame shows that
    // the meter depends on waveStarted.
    g_game.waveStarted = 0;
    clearScreen();
    drawProgressMeter();
    EXPECT_EQ(boxOfColour(kFace).x2, 0);
}

TEST_F(RenderTest, TipBoxOpacityAndWhereItShows) {
    g_stage.talkFrameImg = solid(610, 100, rgb(200, 200, 200));
    g_game.waveStarted = 1;
    g_game.tipsPhase = 1;
    // In mode 0 the box shows at stages 0 and 2 but not at 4; in mode 1 it is absent at stages 0
    // and 3, even with a timer that would give full opacity.
    struct Case {
        int stage, mode, timer;
        // Opacity rises by 20 per tick and is capped at 255: timer 5 gives 100, so grey 200
        // becomes 78, and timer 13 would give 260 and so draws the full 200.
        int level; // grey level at the box, 0 when not drawn
    } cases[] = {{0, 0, 5, int(div255(200 * 100))}, {0, 0, 13, 200}, {0, 0, 100, 200}, {2, 0, 1, int(div255(200 * 20))},
                 {4, 0, 13, 0},                     {0, 1, 13, 0},   {3, 1, 13, 0}};
    for (const Case& c : cases) {
        clearScreen();
        g_game.stage = c.stage;
        g_game.mode = c.mode;
        g_game.tipsTimer = c.timer;
        drawStageMessage();
        EXPECT_EQ(colourAt(100, 495), rgb(c.level, c.level, c.level)) << c.stage << "/" << c.mode << "/" << c.timer;
    }
    // the game-over frame takes the place of everything else
    g_stage.gameOverFrameImg = solid(4, 4, 0x400000);
    // tipsPhase is still 1 and tipsTimer still 13, and stage 0 in mode 0 would show the tip box.
    // The black pixel at (100, 495) therefore proves that the loss frame suppresses it.
    g_game.lost = 1;
    g_game.lossState = LOSS_DONE;
    g_game.stage = 0;
    g_game.mode = 0;
    clearScreen();
    drawStageMessage();
    EXPECT_EQ(colourAt(247, 210), 0x400000u);
    EXPECT_EQ(colourAt(100, 495), 0u);
}

TEST_F(RenderTest, TowerPanelBuildListAndMaxLevelCard) {
    constexpr uint32_t kCursor = 0x102030;
    for (int k = 0; k < 8; k++) {
        // Index 0 is the highlighted picture (green 250) and index 1 the normal one (green 50),
        // while red carries the kind.
        for (int c = 0; c < 2; c++) g_stage.towerSelectImg[k][c] = solid(190, 33, rgb(k * 10, c ? 50 : 250, 0));
        for (int l = 0; l < 3; l++) {
            // Blue is 100 + 10 * level + kind, so 101 reads as level 0 of kind 1 and 122 as level
            // 2 of kind 2. Green 200 marks the impossible card.
            g_stage.towerPerformanceImg[k][l] = solid(190, 100, rgb(0, 0, 100 + 10 * l + k));
            g_stage.towerImpossibleImg[k][l] = solid(190, 100, rgb(0, 200, 100 + 10 * l + k));
        }
    }
    for (int c = 0; c < 2; c++) {
        g_stage.towerSelectBackImg[c] = solid(190, 33, rgb(1, c ? 51 : 251, 1));
        g_stage.towerSelectUpgradeImg[c] = solid(190, 33, rgb(2, c ? 52 : 252, 2));
        g_stage.towerSelectScrapImg[c] = solid(190, 33, rgb(3, c ? 53 : 253, 3));
    }
    g_stage.towerSelectCursorImg = solid(4, 4, kCursor);
    g_stage.towerRangeRedImg = solid(8, 8, 0xFF0000);
    g_game.panelAlpha = 255;
    g_game.panelCursorX = 50;
    g_game.panelCursorY = 300;
    // Only kinds 0 to 2 are defined, which is why the fourth 33-pixel row must stay black.
    for (int k = 0; k < 3; k++) {
        g_game.towerKind[k].defined = 1;
        g_game.towerKind[k].canBuild = 1;
    }
    g_stage.maxLevel = 2;
    g_game.hoverButton = 1;
    drawTowerPanel();
    EXPECT_EQ(colourAt(10, 170), rgb(0, 50, 0));           // kind 0 normal
    EXPECT_EQ(colourAt(10, 169 + 33), rgb(10, 250, 0));     // kind 1 highlighted
    EXPECT_EQ(colourAt(10, 169 + 66), rgb(20, 50, 0));
    EXPECT_EQ(colourAt(10, 169 + 99), 0u);                  // undefined entry
    EXPECT_EQ(colourAt(10, 70), rgb(0, 0, 101));            // build card of kind 1
    EXPECT_EQ(colourAt(10, 434), rgb(1, 51, 1));            // back, normal
    EXPECT_EQ(colourAt(50, 292), kCursor);                  // cursor 8 pixels up
    // a tower at its highest level: impossible card, red preview, upgrade stays normal
    clearScreen();
    g_game.selOccupied = 1;
    g_game.selTower = 4;
    g_game.tower[4] = Tower{};
    g_game.tower[4].kind = 2;
    g_game.tower[4].level = 2;
    g_game.tower[4].state = TOWER_IDLE;
    // The pointer is on the upgrade button, yet its normal picture is expected because level 2
    // equals maxLevel.
    g_game.hoverButton = 0;
    g_game.cursorMode = CURSOR_PANEL;
    g_game.cursorCol = 12;
    g_game.cursorRow = 9;
    // A huge amount rules out a shortage of p as the reason the upgrade is not highlighted.
    g_game.p = 1e9;
    drawTowerPanel();
    EXPECT_EQ(colourAt(10, 70), rgb(0, 200, 122));
    EXPECT_EQ(colourAt(10, 170), rgb(2, 52, 2));
    EXPECT_EQ(colourAt(10, 203), rgb(3, 53, 3));
    EXPECT_EQ(colourAt(12 * 32 + 16, 9 * 32 + 16), 0xFF0000u);
    Box preview = boxOfColour(0xFF0000);
    // The preview is centred on the cursor cell, at 12 * 32 + 16 = 400, and reaches the level 2
    // range to both sides. boxOfColour searches only inside the frame, so the left-edge check
    // needs a range of at most 400.
    const int range = kTowerKindTable[2].range[2];
    EXPECT_EQ(preview.x1, 12 * 32 + 16 - range);
    EXPECT_EQ(preview.x2, 12 * 32 + 16 + range);
}

TEST_F(RenderTest, PauseMenuAndSettingsKnob) {
    for (int c = 0; c < 2; c++) {
        g_stage.configSelectRestartImg[c] = solid(192, 32, rgb(9, c ? 40 : 240, 9));
        g_stage.configSelectSettingImg[c] = solid(192, 32, rgb(8, c ? 40 : 240, 8));
        g_stage.configSelectGoToTitleImg[c] = solid(192, 32, rgb(7, c ? 40 : 240, 7));
    }
    g_game.pauseMenuAnim = 255;
    g_game.pauseMenuHover = 1;
    // A bright ground makes the black pixel at (10, 10) meaningful: the menu must have covered it,
    // as a cleared screen would be black anyway.
    drawBox(0, 0, 800, 600, makeColor(250, 250, 250), 1);
    drawPauseMenu();
    EXPECT_EQ(colourAt(10, 10), 0u);
    EXPECT_EQ(colourAt(304, 200), rgb(9, 40, 9));
    EXPECT_EQ(colourAt(304, 250), rgb(8, 240, 8));
    EXPECT_EQ(colourAt(304, 300), rgb(7, 40, 7));

    constexpr uint32_t kKnob = 0x8040F0;
    g_stage.settingKnobImg = solid(16, 16, kKnob);
    g_game.settingsAnim = 128;
    // The volumes live outside g_game and g_stage, so the fixture's SetUp does not reset them;
    // they are put back at the end to keep later tests independent.
    int savedBgm = g_bgmVolume, savedSe = g_seVolume;
    g_bgmVolume = 255;
    g_seVolume = 0;
    clearScreen();
    drawSettingsScreen();
    Box top = {0, 0, 0, 0};
    int b[4];
    // The two knobs share a colour, so each is searched in its own band of rows. Volume 255 puts
    // the left edge at 561 and volume 0 at 306, one pixel per volume step.
    ASSERT_TRUE(boxOf(kKnob, 0, 130, 800, 160, b));
    top = {b[0], b[1], b[2], b[3]};
    EXPECT_EQ(top.x1, 561); // pivot (8, 8) at x 569, angle 0
    EXPECT_EQ(top.y1, 135);
    ASSERT_TRUE(boxOf(kKnob, 0, 160, 800, 190, b));
    EXPECT_EQ(b[0], 306);
    g_bgmVolume = savedBgm;
    g_seVolume = savedSe;
}

// Drawing reads the state and changes nothing: the same frame twice, and the record unchanged.
TEST_F(RenderTest, BusyFrameIsPureAndRepeatable) {
    makeMap(30, 24);
    for (int c = 0; c < 64; c++) g_stage.mapChip[c] = solid(32, 32, rgb(c * 3, 80, 40));
    // Plane 0 uses chips 0 to 7. The other planes run up to 69, so some cells hold numbers past
    // the 64 chips loaded above.
    for (int p = 0; p < 5; p++)
        for (int r = 0; r < 24; r++)
            for (int c = 0; c < 30; c++) setTile(p, c, r, p == 0 ? (r + c) % 8 : (r * c + p) % 70);
    g_game.visibleColLast = 26;
    g_game.visibleRowLast = 20;
    g_game.scrollX = -17;
    g_game.scrollY = -9;
    g_game.stage = 0;
    for (int c = 0; c < 32; c++) g_stage.enemyImg[0][c] = solid(24, 24, rgb(200, c, 0));
    for (int c = 0; c < 8; c++) g_stage.towerImg[1][c] = solid(32, 48, rgb(0, c, 200));
    g_stage.soulImg[0] = solid(16, 16, 0x505050);
    g_stage.missileImg[1] = solid(16, 16, 0x909000);
    g_stage.shadowLampImg = solid(16, 16, 0x808080);
    g_stage.darknessCanvas = makeScreen(800, 600, 0);
    g_game.darknessOn = 1;
    g_game.waveFrame = 33;
    // The enemies vary in facing, animation frame, flash and hit points (100 down to 22) to reach
    // many drawing branches. order must be filled along with kind and index, because drawing
    // follows it.
    for (int i = 0; i < 40; i++) {
        Enemy& e = g_game.enemy[i];
        e.active = 1;
        e.drawType = i % 2;
        e.x = 50 + 17.3 * i;
        e.y = 60 + 11.1 * i;
        e.facing = i % 8;
        e.animFrame = i % 40;
        e.maxHitPoints = 100;
        e.hitPoints = 100 - 2 * i;
        e.hitFlash = i % 3;
        g_game.groundList.kind[i] = DEPTH_ENEMY;
        g_game.groundList.index[i] = i;
        g_game.groundList.order[i] = i;
    }
    g_game.groundList.count = 40;
    // The ground list names only enemies; the towers' positions and ranges still feed the lights
    // of the darkness overlay.
    for (int t = 0; t < 10; t++) {
        Tower& tw = g_game.tower[t];
        tw.active = 1;
        tw.kind = 1;
        tw.state = 1 + t % 4;
        tw.stateFrames = 37 * t;
        tw.range = 100 + 10 * t;
        tw.x = 80 + 64 * t;
        tw.y = 300;
        tw.col = tw.row = 2;
    }
    // The x positions run from 0 to 870, past the 800-pixel frame, so drawing beyond the right
    // edge is covered too.
    for (int b = 0; b < 30; b++) {
        g_game.bullet[b].active = 1;
        g_game.bullet[b].kind = b % 8;
        g_game.bullet[b].x = 30 * b;
        g_game.bullet[b].y = 200;
        g_game.bullet[b].angle = 0.1 * b;
        g_game.bullet[b].quad[1] = {50, 50};
    }
    g_game.panelVisible = 1;
    g_game.panelAlpha = 200;
    g_game.pauseMenuShown = 1;
    g_game.pauseMenuAnim = 90;

    auto before = std::make_unique<Game>(g_game);
    clearScreen();
    drawGameScene();
    // The pixels are copied because the second drawing overwrites the same back buffer.
    std::vector<uint32_t> first(framePixelsOf(), framePixelsOf() + 800 * 600);
    clearScreen();
    drawGameScene();
    std::vector<uint32_t> second(framePixelsOf(), framePixelsOf() + 800 * 600);
    EXPECT_TRUE(first == second);
    // This compares the bytes of Game alone. Map tiles are reached through the g_game.map pointer,
    // and g_stage is a separate record.
    EXPECT_EQ(std::memcmp(before.get(), &g_game, sizeof(Game)), 0);
    // and the kit's drawing state is back at its defaults: a plain box draws opaque, unclipped
    drawBox(0, 0, 800, 600, makeColor(1, 2, 3), 1);
    EXPECT_EQ(colourAt(799, 599), rgb(1, 2, 3));
}

// The clear banner: across the map during the after-clear pause only (120 ticks before the closing
// talk, 300 in hard mode), faded in and out, with its words over the band; gone once the result
// panel's first step begins.
TEST_F(RenderTest, ClearBannerShowsDuringThePauseOnly) {
    constexpr uint32_t kGround = 0x507050, kBrass = 0xD6A854;
    g_game.cleared = 1;
    g_game.stage = 0;
    struct Case {
        int mode, step, count;
        int shown;  // 0 not drawn, 1 fading, 2 fully drawn
    } cases[] = {{0, 0, 0, 0},   {0, 0, 4, 1},   {0, 0, 60, 2},  {0, 0, 118, 1}, {0, 0, 120, 0},
                 {0, 0, 200, 0}, {1, 0, 200, 2}, {1, 0, 299, 1}, {1, 1, 60, 0}};
    for (const Case& c : cases) {
        g_game.mode = c.mode;
        g_game.afterTalk.step = c.step;
        g_game.afterTalk.count = c.count;
        // Filled anew for each case, because a fading banner blends with what lies below it.
        drawBox(0, 0, 800, 600, kGround, 1);
        drawStageMessage();
        std::string where = std::to_string(c.mode) + "/" + std::to_string(c.step) + "/" + std::to_string(c.count);
        uint32_t rule = colourAt(10, 253), band = colourAt(10, 300);
        if (c.shown == 0) {
            EXPECT_EQ(rule, kGround) << where;
            EXPECT_EQ(band, kGround) << where;
            continue;
        }
        EXPECT_NE(rule, kGround) << where;
        // Both sides keep green in the same bit position, so they compare correctly without a
        // shift.
        EXPECT_LT(band & 0xFF00u, kGround & 0xFF00u) << where << ": the band darkens the map";
        if (c.shown == 2) {
            EXPECT_EQ(rule, kBrass) << where;
            int bright = 0;
            for (int y = 262; y < 332; y++)
                for (int x = 150; x < 650; x++) bright += (colourAt(x, y) >> 16) > 0xF0;
            EXPECT_GT(bright, 200) << where << ": the words";
        }
    }
}
