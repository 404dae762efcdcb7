// The frame's map layers: the visible tile window, the half-transparent plane-4 chip, the depth
// order at equal keys, the lamps, the arrows, the darkness overlay and drawing without side effects.
#include "render_fixture.h"
#include "state/stage_data.h"

#include <memory>

namespace {

constexpr uint32_t kRed = 0xC81E1E, kBlue = 0x1E3CC8, kGreen = 0x28B43C, kYellow = 0xDCC828, kGrey = 0x808080;

} // namespace

TEST_F(RenderTest, TilePlaneCoversTheVisibleWindowOnly) {
    makeMap(12, 10);
    g_stage.mapChip[1] = solid(32, 32, kRed);
    for (int r = 0; r < 10; r++)
        for (int c = 0; c < 12; c++) setTile(0, c, r, 1);
    g_game.visibleColFirst = 2;
    g_game.visibleColLast = 5;
    g_game.visibleRowFirst = 1;
    g_game.visibleRowLast = 3;
    g_game.scrollX = -8;
    g_game.scrollY = 4;
    drawTilePlane(0);
    struct Case {
        int col, row;
        bool drawn;
    } cases[] = {{2, 1, true}, {4, 2, true}, {1, 1, false}, {5, 1, false}, {2, 0, false}, {2, 3, false}};
    for (const Case& c : cases) {
        int x = c.col * 32 - 8 + 16, y = c.row * 32 + 4 + 16;
        EXPECT_EQ(colourAt(x, y) == kRed, c.drawn) << "cell " << c.col << "," << c.row;
    }
    // the drawn window's exact edges
    int box[4];
    ASSERT_TRUE(boxOf(kRed, 0, 0, 800, 600, box));
    EXPECT_EQ(box[0], 2 * 32 - 8);
    EXPECT_EQ(box[1], 32 + 4);
    EXPECT_EQ(box[2], 5 * 32 - 8);
    EXPECT_EQ(box[3], 3 * 32 + 4);
}

TEST_F(RenderTest, WindowLargerThanTheMapStopsAtItsEdge) {
    makeMap(3, 2);
    g_stage.mapChip[1] = solid(32, 32, kRed);
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 3; c++) setTile(1, c, r, 1);
    g_game.visibleColFirst = -4;
    g_game.visibleRowFirst = -4;
    g_game.visibleColLast = 26;
    g_game.visibleRowLast = 20;
    drawTilePlane(1);
    int box[4];
    ASSERT_TRUE(boxOf(kRed, 0, 0, 800, 600, box));
    EXPECT_EQ(box[2], 96);
    EXPECT_EQ(box[3], 64);
}

TEST_F(RenderTest, ChipSixtyThreeIsHalfTransparentOnlyOnPlaneFour) {
    makeMap(4, 1);
    g_stage.mapChip[31] = solid(32, 32, rgb(200, 100, 50));
    g_stage.mapChip[63] = solid(32, 32, kGreen);
    g_game.visibleColLast = 4;
    g_game.visibleRowLast = 1;
    setTile(4, 0, 0, 63);
    setTile(3, 1, 0, 63);
    for (int plane = 0; plane < 5; plane++) drawTilePlane(plane);
    EXPECT_EQ(colourAt(16, 16), rgb(100, 50, 25)); // chip 31 at 128/255 over black
    EXPECT_EQ(colourAt(48, 16), kGreen);
    EXPECT_EQ(colourAt(80, 16), 0u); // empty cells draw nothing
}

TEST_F(RenderTest, EqualDepthKeysDrawTowerThenEnemyThenLamp) {
    makeMap(10, 10);
    g_game.stage = 0;
    // tower body 32 x 48 (kinds 1-6) around (100, 100); enemy 24 x 24 at the same foot point; lamp over both
    for (int c = 0; c < 8; c++) g_stage.towerImg[1][c] = solid(32, 48, kBlue);
    for (int c = 0; c < 32; c++) g_stage.enemyImg[0][c] = solid(24, 24, kGreen);
    g_stage.lampImg = solid(8, 8, kYellow);
    Tower& t = g_game.tower[0];
    t.active = 1;
    t.kind = 1;
    t.state = TOWER_IDLE;
    t.x = 100;
    t.y = 100;
    Enemy& e = g_game.enemy[0];
    e.active = 1;
    e.drawType = 0;
    e.x = 100.9;
    e.y = 100.2;
    e.maxHitPoints = e.hitPoints = 10;
    g_stage.lampMarks[0] = {1, 3, 0, 3}; // picture at (96, 64)
    DepthList& list = g_game.groundList;
    list.count = 3;
    int kinds[3] = {DEPTH_TOWER, DEPTH_ENEMY, DEPTH_LAMP};
    for (int i = 0; i < 3; i++) {
        list.key[i] = 100;
        list.kind[i] = kinds[i];
        list.index[i] = 0;
        list.order[i] = i;
    }
    drawGameScene();
    EXPECT_EQ(colourAt(100, 90), kGreen);  // enemy (88..112, 82..106) over the tower
    EXPECT_EQ(colourAt(90, 70), kBlue);    // tower alone (84..116, 64..112)
    EXPECT_EQ(colourAt(100, 68), kYellow); // lamp last, over the tower
    // reversed order: the tower covers the enemy
    list.order[0] = 1;
    list.order[1] = 0;
    clearScreen();
    drawGameScene();
    EXPECT_EQ(colourAt(100, 90), kBlue);
}

TEST_F(RenderTest, LampGlowsAndPicturesFollowTheirSwitches) {
    makeMap(10, 10);
    g_stage.pentagramImg = solid(4, 4, rgb(100, 100, 100));
    g_stage.lampImg = solid(32, 64, kYellow);
    g_game.lamps[0] = {1, 2, 0, 2, 255.0, 0};
    g_game.lamps[1] = {1, 5, 1, 2, 128.0, 0};
    g_game.lamps[2] = {0, 8, 0, 2, 255.0, 0};
    g_stage.lampMarks[2] = {0, 8, 0, 2};
    drawLampGlows(0);
    EXPECT_EQ(colourAt(66, 66), rgb(100, 100, 100)); // glow at the cell corner + 2
    EXPECT_EQ(colourAt(65, 65), 0u);
    EXPECT_EQ(colourAt(5 * 32 + 2, 66), 0u);          // upper-floor lamp not in the ground pass
    EXPECT_EQ(colourAt(8 * 32 + 2, 66), 0u);          // absent lamp
    drawLampGlows(1);
    EXPECT_EQ(colourAt(5 * 32 + 2, 66), rgb(50, 50, 50)); // strength trunc(128.0)
    drawDepthEntry(DEPTH_LAMP, 2);
    EXPECT_EQ(colourAt(8 * 32 + 4, 40), 0u);
    drawDepthEntry(7, 0); // unknown kinds draw nothing
}

TEST_F(RenderTest, MapArrowsShowOnlyBeforeTheWave) {
    makeMap(10, 10);
    g_stage.arrowImg[6] = solid(20, 10, kRed);
    g_stage.mapArrows[0] = {1, 6, 0.0, 200, 150};
    g_game.scrollX = -10;
    drawGameScene();
    int box[4];
    ASSERT_TRUE(boxOf(kRed, 0, 100, 800, 200, box));
    EXPECT_EQ(box[0], 180);
    EXPECT_EQ(box[1], 145);
    EXPECT_EQ(box[2], 200);
    EXPECT_EQ(box[3], 155);
    clearScreen();
    g_game.waveStarted = 1;
    drawGameScene();
    EXPECT_FALSE(boxOf(kRed, 0, 100, 800, 200, box));
    // The kinds come from the stage table, which has eight; a ninth is the game's own fault.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    g_game.waveStarted = 0;
    g_stage.mapArrows[1] = {1, 9, 0.0, 300, 150};
    EXPECT_EXIT(drawGameScene(), testing::ExitedWithCode(255), "invariant broken: m.kind >= 0 && m.kind <= 7");
}

TEST_F(RenderTest, StairOverlayRedrawsTheEnemyInsideItsBoxOverTheUpperFloor) {
    makeMap(10, 10);
    g_game.stage = 0;
    for (int c = 0; c < 32; c++) g_stage.enemyImg[0][c] = solid(24, 24, kGreen);
    g_stage.mapChip[5] = solid(32, 32, kGrey);
    g_game.visibleColLast = 10;
    g_game.visibleRowLast = 10;
    for (int r = 0; r < 10; r++)
        for (int c = 0; c < 10; c++) setTile(3, c, r, 5);
    Enemy& e = g_game.enemy[0];
    e.active = 1;
    e.x = 112;
    e.y = 112;
    g_game.groundList.count = 1;
    g_game.groundList.kind[0] = DEPTH_ENEMY;
    g_game.groundList.order[0] = 0;
    g_game.stairOverlays.count = 1;
    g_game.stairOverlays.enemy[0] = 0;
    g_game.stairOverlays.rect[0] = {64, 96, 160, 104};
    drawGameScene();
    // the enemy (100..124, 94..118) shows over the upper floor only in rows 96..103
    EXPECT_EQ(colourAt(110, 100), kGreen);
    EXPECT_EQ(colourAt(110, 95), kGrey);
    EXPECT_EQ(colourAt(110, 104), kGrey);
}

// The overlay is drawn with pre-stretched lights; the frame must be the one the plain stretched
// draws give, light by light.
TEST_F(RenderTest, DarknessOverlayMatchesTheStretchedLights) {
    makeMap(40, 30);
    std::vector<uint32_t> light(64 * 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            int d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
            int v = d >= 1024 ? 255 : 80 + d * 175 / 1024;
            light[size_t(y) * 64 + x] = 0xFF000000u | rgb(v, v, v);
        }
    g_stage.shadowLampImg = imageFrom(light, 64, 64, false);
    g_stage.darknessCanvas = makeScreen(800, 600, 0);
    g_game.darknessOn = 1;
    g_game.scrollX = -40;
    g_game.scrollY = -20;
    g_game.lamps[0] = {1, 6, 0, 7, 0.0, 0};
    g_stage.lampMarks[0] = {1, 6, 0, 7};
    g_game.lamps[1] = {1, 15, 0, 7, 0.0, 0};
    g_stage.lampMarks[1] = {0, 15, 0, 7}; // switched off: no light
    const int ranges[5] = {144, 336, 96, 336, 256};
    for (int t = 0; t < 5; t++) {
        Tower& tw = g_game.tower[t * 7];
        tw.active = 1;
        tw.range = ranges[t];
        tw.x = 100.7 + 150 * t;
        tw.y = 200.3 + 60 * t;
    }
    auto paintGround = [] {
        setDrawTarget(kBackBuffer);
        for (int y = 0; y < 600; y += 50) drawBox(0, y, 800, y + 50, makeColor(200, 160 - y / 5, 120), 1);
    };
    paintGround();
    drawDarknessOverlay();
    std::vector<uint32_t> fast(framePixelsOf(), framePixelsOf() + 800 * 600);

    // the same overlay from the plain stretched draws
    paintGround();
    int canvas = makeScreen(800, 600, 0);
    setDrawTarget(canvas);
    drawBox(0, 0, 800, 600, makeColor(255, 255, 255), 1);
    int X = 6 * 32 - 40, Y = 7 * 32 - 20;
    drawImageStretched(X - 168, Y - 209, X + 232, Y + 191, g_stage.shadowLampImg, 1);
    setBlendMode(BLEND_MULTIPLY_ALPHA, 255);
    for (int t = 0; t < 5; t++) {
        const Tower& tw = g_game.tower[t * 7];
        int x = int(tw.x), y = int(tw.y), r = tw.range;
        drawImageStretched(x - r - 40, y - r - 20, x + r - 40, y + r - 20, g_stage.shadowLampImg, 1);
    }
    setBlendMode(BLEND_NONE, 0);
    setDrawTarget(kBackBuffer);
    setBlendMode(BLEND_SUBTRACTIVE, 30);
    drawImage(0, 0, canvas, 0);
    setBlendMode(BLEND_NONE, 0);
    const uint32_t* slow = framePixelsOf();
    int differing = 0, worst = 0;
    for (int i = 0; i < 800 * 600; i++) {
        for (int s = 0; s < 24; s += 8) {
            int d = std::abs(int((fast[i] >> s) & 0xFF) - int((slow[i] >> s) & 0xFF));
            worst = std::max(worst, d);
            if (d) differing++;
        }
    }
    // nearest sampling may pick the neighbouring texel where a pixel centre falls on a texel edge
    EXPECT_LE(worst, 2);
    EXPECT_LT(differing, 800 * 600 / 100);
    // darkened where no light reaches, brightened inside a tower's light
    EXPECT_EQ(colourAt(795, 5), rgb(170, 130, 90));
}

TEST_F(RenderTest, DarknessOffLeavesFrameAndCanvasAlone) {
    makeMap(10, 10);
    g_stage.shadowLampImg = solid(8, 8, kGrey);
    g_stage.darknessCanvas = makeScreen(800, 600, 0);
    g_game.tower[0] = Tower{};
    g_game.tower[0].active = 1;
    g_game.tower[0].range = 100;
    drawBox(0, 0, 800, 600, makeColor(90, 90, 90), 1);
    drawGameScene();
    EXPECT_EQ(colourAt(400, 300), rgb(90, 90, 90));
    EXPECT_EQ(pixelAt(g_stage.darknessCanvas, 10, 10) & 0xFFFFFF, 0u);
}
