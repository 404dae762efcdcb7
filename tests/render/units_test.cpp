// Units and effects: enemy shadow, body and gauge rectangles, gauge widths, tower phases, soul
// carry slots, laser cells, pickups — and that drawing changes nothing.
#include "render_fixture.h"
#include "state/stage_data.h"

namespace {

// Each layer gets its own flat colour, so boxOfColour can measure one layer where others overlap
// it. kGaugeGreen has to match what the gauge itself draws, as no test picture supplies it.
constexpr uint32_t kBody = 0x1E3CC8, kShadow = 0xB428B4, kGaugeGreen = 0x00FF00;

} // namespace

TEST_F(RenderTest, BigEnemyShadowBodyAndGaugeRectangles) {
    g_game.stage = 6;
    g_stage.shadowCharaBigImg = solid(40, 30, kShadow);
    for (int c = 0; c < 32; c++) g_stage.enemyImg[6][c] = solid(24, 32, kBody); // cresh, 24 x 32
    Enemy& e = g_game.enemy[3];
    e.active = 1;
    e.drawType = 13;
    e.facing = 6;
    e.x = 200.9;
    e.y = 300.5;
    e.maxHitPoints = e.hitPoints = 50;
    g_game.scrollX = 10;
    g_game.scrollY = -20;
    drawEnemy(3);
    // The fraction is dropped and the scroll added: 200.9 with 10 gives 210, and 300.5 with -20
    // gives 280.
    int x = 210, y = 280;
    Box body = boxOfColour(kBody);
    // The 24 x 32 cell is drawn at twice its size, 48 x 64. Box's x2 and y2 are one past the last
    // pixel, so right minus left is the width.
    EXPECT_EQ(body.x1, x - 24);
    EXPECT_EQ(body.y1, y - 54);
    EXPECT_EQ(body.x2, x + 24);
    EXPECT_EQ(body.y2, y + 10);
    Box shadow = boxOfColour(kShadow); // partly under the body: its right and bottom edges show
    EXPECT_EQ(shadow.x2, x - 13 + 40);
    EXPECT_EQ(shadow.y2, y - 13 + 30);
    // Row y + 12 is below the body, which ends at y + 10, and still inside the shadow, which runs
    // to y + 17, so the shadow's left edge can be seen there.
    EXPECT_EQ(colourAt(x - 13, y + 12), kShadow);
    EXPECT_NE(colourAt(x - 14, y + 12), kShadow);
    // With 50 of 50 hit points the gauge is full, so its green box is the whole 16 x 3 bar.
    Box gauge = boxOfColour(kGaugeGreen);
    EXPECT_EQ(gauge.x1, x - 8);
    EXPECT_EQ(gauge.y1, y - 39);
    EXPECT_EQ(gauge.x2, x + 8);
    EXPECT_EQ(gauge.y2, y - 36);
}

TEST_F(RenderTest, SmallEnemyOffsetsFlashShieldAndArea) {
    g_game.stage = 2;
    g_stage.shadowCharaSmallImg = solid(40, 20, kShadow);
    // Every cell has its own blue, so one pixel tells which cell was drawn: blue 24 is cell 14.
    for (int c = 0; c < 32; c++) g_stage.enemyImg[1][c] = solid(32, 32, rgb(10, 10, 10 + c)); // wisk
    g_stage.shieldImg = solid(2, 2, 0x202020);
    Enemy& e = g_game.enemy[0];
    e.drawType = 2;
    e.facing = 3;
    e.animFrame = 25; // column 2
    e.x = 100;
    e.y = 100;
    e.maxHitPoints = e.hitPoints = 1;
    drawEnemy(0);
    EXPECT_EQ(colourAt(84, 74), rgb(10, 10, 10 + 14)); // cell 3 * 4 + 2 at (-16, -26)
    EXPECT_NE(colourAt(83, 74), rgb(10, 10, 24));
    // The body covers rows 74 to 105, so at row 107 the shadow shows alone and its left edge can
    // be tested.
    EXPECT_EQ(colourAt(92, 107), kShadow); // (-8, -4), showing below the body
    EXPECT_NE(colourAt(91, 107), kShadow);
    EXPECT_NE(colourAt(92, 95), kShadow);
    clearScreen();
    e.hitFlash = 1;
    e.shield = e.maxShield = 4;
    drawEnemy(0);
    // Each channel is scaled by its brightness over 255 and rounded: 10 * 50 / 255 = 1.96 gives 2,
    // and 24 * 50 / 255 = 4.7 gives 5.
    EXPECT_EQ(colourAt(100, 90), rgb(10, 2, 5)); // bright (255, 50, 50) on (10, 10, 24)
    EXPECT_EQ(colourAt(84, 79), 0x202020u);                  // shield at (-16, -21) for 32-high cells
    EXPECT_EQ(colourAt(92, 79), 0x0000FFu);                  // full shield bar over the gauge
    clearScreen();
    e.drawType = 12; // another area's type on this stage: not drawn
    drawEnemy(0);
    EXPECT_EQ(colourAt(100, 90), 0u);
    // Type 2 was drawn on stage 2 above but must draw nothing on stage 22, one past the 0 to 21 a
    // recording header accepts. The screen needs no clearing, since the check before found it
    // blank here.
    g_game.stage = 22;
    e.drawType = 2;
    drawEnemy(0);
    EXPECT_EQ(colourAt(100, 90), 0u);
}

TEST_F(RenderTest, HitPointGaugeWidthAndColour) {
    struct Case {
        int hp, maxHp, shield, maxShield;
        // Pixels lit of a 16 pixel bar, hp * 16 / maxHp: 9 of 16 lights 9, and 1 of 3 gives 5.33,
        // shown as 5.
        int width;
        // Green above half, yellow from half down to a quarter, red below it. The cases sit on
        // both sides of each limit: 9 and 8 of 16, then 4 and 3 of 16.
        uint32_t colour;
        // The shield has its own 16 pixel scale, so 5 of 10 gives 8. A maxShield of 0 must give no
        // blue at all.
        int shieldWidth;
    } cases[] = {
        {16, 16, 0, 0, 16, 0x00FF00, 0}, {9, 16, 0, 0, 9, 0x00FF00, 0},  {8, 16, 0, 0, 8, 0xFFFF00, 0},
        {4, 16, 0, 0, 4, 0xFFFF00, 0},   {3, 16, 0, 0, 3, 0xFF0000, 0},  {1, 3, 0, 0, 5, 0xFFFF00, 0},
        {0, 16, 0, 0, 0, 0xFF0000, 0},   {16, 16, 5, 10, 16, 0x00FF00, 8},
    };
    for (const Case& c : cases) {
        clearScreen();
        Enemy& e = g_game.enemy[1];
        e.hitPoints = c.hp;
        e.maxHitPoints = c.maxHp;
        e.shield = c.shield;
        e.maxShield = c.maxShield;
        drawHitPointGauge(1, 10, 20);
        for (int x = 10; x < 26; x++) {
            // The shield bar starts at the same left edge and lies over the hit points: in the
            // last case pixels 0 to 7 are blue and 8 to 15 stay green.
            uint32_t want = x - 10 < c.shieldWidth ? 0x0000FFu : x - 10 < c.width ? c.colour : 0u;
            EXPECT_EQ(colourAt(x, 21), want) << "hp " << c.hp << "/" << c.maxHp << " x " << x;
        }
        EXPECT_EQ(colourAt(10, 23), 0u); // 3 pixels high
    }
}

TEST_F(RenderTest, TowerPhasesAtSampleCounters) {
    makeMap(10, 10);
    constexpr uint32_t kQuarter[4] = {0x501010, 0x105010, 0x101050, 0x505010};
    // Chip 29, set below at the tower's cell, is expected to split into the pictures of quarter
    // set 0.
    for (int q = 0; q < 4; q++) g_stage.floorQuarter[0][q] = solid(16, 16, kQuarter[q]);
    // Only cell 4 has the body colour, so finding it also proves which cell the moving phases
    // show. The other cells differ in blue for the standing check at the end.
    for (int c = 0; c < 8; c++) g_stage.towerImg[2][c] = solid(32, 48, c == 4 ? kBody : rgb(0, 90, 20 + c));
    g_stage.shadowCharaBigImg = solid(34, 2, kShadow);
    g_stage.towerFloorYellowImg = solid(32, 32, rgb(40, 40, 0));
    g_game.blinkAlpha = 255;
    setTile(2, 6, 6, 29);
    setTile(2, 7, 6, 5); // a chip without quarters
    Tower& t = g_game.tower[0];
    t.active = 1;
    t.kind = 2;
    t.col = 6;
    t.row = 6;
    // 208 is 6 * 32 + 16, the centre of column 6 and row 6, so the cell reaches 16 pixels to each
    // side.
    t.x = 208;
    t.y = 208;
    const int cx = 208, cy = 208;
    struct Case {
        int state, frames;
        int bodyTop; // -99: no body; relative to cy, the body bottom is clipped at +16 or stands at +12
        int bodyBottom;
        // Whether the phase paints the cell black. It can be tested only where no body is drawn,
        // so the check below joins it with bodyTop.
        bool blackBox;
    } cases[] = {
        {1, 96, -4, 16, true},    {1, 201, -24, 16, true}, {1, 400, -36, 12, true}, {1, 401, -99, 0, true},
        {3, 60, -36, 12, true},   {3, 200, -17, 16, true}, {3, 601, -24, 16, true}, {3, 700, -36, 12, true},
        {3, 801, -99, 0, true},   {4, 200, -17, 16, true}, {4, 401, -99, 0, true},  {5, 10, -99, 0, false},
    };
    for (const Case& c : cases) {
        setDrawTarget(kBackBuffer);
        // A grey ground tells a painted black box from a screen nobody drew on, which clearScreen
        // would leave black too.
        drawBox(0, 0, 800, 600, makeColor(128, 128, 128), 1);
        t.state = c.state;
        t.stateFrames = c.frames;
        drawTower(0);
        SCOPED_TRACE(testing::Message() << "state " << c.state << " frames " << c.frames);
        Box b = boxOfColour(kBody);
        // boxOfColour gives an x2 of 0 when no pixel has the colour, which is how the tests here
        // see that nothing was drawn.
        if (c.bodyTop == -99) {
            EXPECT_EQ(b.x2, 0);
        } else {
            EXPECT_EQ(b.x1, cx - 16);
            // The body is 48 high, so a top of -36 ends at +12, while a top of -17 would end at
            // +31 and is cut at the cell's edge, +16.
            EXPECT_EQ(b.y1, cy + c.bodyTop);
            EXPECT_EQ(b.y2, cy + c.bodyBottom);
        }
        EXPECT_EQ(colourAt(cx + 15, cy + 15) == 0u, c.blackBox && c.bodyTop == -99);
    }
    // the tile splitting: at frame 30 the quarters have slid out 5 pixels and are clipped to the cell
    t.state = 1;
    t.stateFrames = 30;
    clearScreen();
    drawTower(0);
    // Quarters run top left, top right, bottom left, bottom right. Slid 5 pixels, quarter 0 would
    // cover cx - 21 to cx - 6, and clipping leaves cx - 16 onwards.
    EXPECT_EQ(colourAt(cx - 10, cy - 10), kQuarter[0]);
    EXPECT_EQ(colourAt(cx + 10, cy - 10), kQuarter[1]);
    EXPECT_EQ(colourAt(cx - 10, cy + 10), kQuarter[2]);
    EXPECT_EQ(colourAt(cx + 10, cy + 10), kQuarter[3]);
    EXPECT_EQ(colourAt(cx, cy - 6), 0u); // the gap above the sunk body
    // This would be quarter 0's outermost column if it were not clipped to the cell.
    EXPECT_EQ(colourAt(cx - 21, cy - 10), 0u);
    // a floor chip without quarters draws the phases without them
    t.col = 7;
    clearScreen();
    drawTower(0);
    EXPECT_EQ(colourAt(cx - 10, cy + 10), kBody);
    // standing: the floor of its level, the shadow, then the body cell of its facing
    t.state = 2;
    t.level = 1;
    t.facing = 3;
    clearScreen();
    drawTower(0);
    // The standing body ends at cy + 12, so the floor picture shows in the cell's bottom left
    // corner.
    EXPECT_EQ(colourAt(cx - 16, cy + 15), rgb(40, 40, 0));
    EXPECT_EQ(colourAt(cx, cy), rgb(0, 90, 23));
}

TEST_F(RenderTest, SoulPositionsByCarrySlot) {
    g_stage.soulImg[0] = solid(16, 16, kBody);
    // The carrier's capacity picks the layout: with 3 each slot has its own offset, with 1 the
    // soul is centred whatever its slot, and with 2 nothing is drawn.
    g_game.enemy[4].soulCapacity = 3;
    g_game.enemy[5].soulCapacity = 1;
    g_game.enemy[6].soulCapacity = 2;
    struct Case {
        int state, carrier, slot;
        // Height does not move the picture: 0.5 and 32 land on the same pixels.
        double z;
        // drawSouls is called once per pass. State 4 shows in pass 2 and not in pass 1, while the
        // other states that are drawn here show in pass 1.
        int pass;
        int dx, dy; // 99: not drawn
    } cases[] = {
        {0, 0, 0, 0.0, 1, -8, -8},     {3, 0, 0, 0.0, 2, 99, 99},     {2, 4, 0, 0.0, 1, -12, -22},
        {2, 4, 1, 0.0, 1, -17, -4},    {1, 4, 2, 0.0, 1, -7, -4},     {2, 5, 2, 0.0, 1, -8, -8},
        {2, 6, 0, 0.0, 1, 99, 99},     {5, 0, 0, 0.0, 1, 99, 99},     {4, 0, 0, 0.5, 1, 99, 99},
        {4, 0, 0, 0.5, 2, -8, -8},     {4, 0, 0, 32.0, 2, -8, -8},
    };
    for (const Case& c : cases) {
        clearScreen();
        // Every other soul is put out of play, so the colour found can only come from slot 7.
        for (Soul& s : g_game.soul) s.state = SOUL_LOST;
        Soul& s = g_game.soul[7];
        s = Soul{};
        s.state = c.state;
        s.carrier = c.carrier;
        s.carrySlot = c.slot;
        s.x = 100.7;
        s.y = 100.2;
        s.z = c.z;
        s.driftX = 2.9;
        s.driftY = -1.5;
        drawSouls(c.pass);
        Box b = boxOfColour(kBody);
        SCOPED_TRACE(testing::Message() << "state " << c.state << " slot " << c.slot << " pass " << c.pass);
        if (c.dx == 99) {
            EXPECT_EQ(b.x2, 0);
        } else {
            // Position and drift are cut towards zero separately: 100 + 2 = 102 and 100 - 1 = 99.
            // Adding first would give 103 and 98.
            EXPECT_EQ(b.x1, 102 + c.dx);
            EXPECT_EQ(b.y1, 99 + c.dy);
        }
    }
}

// The numbers the game gives its own drawing (pool slots, kinds, carry slots) are never out of range;
// one that is stops the game, saying where, rather than leaving a unit undrawn.
TEST_F(RenderTest, AUnitNumberTheGameNeverGivesStopsTheDrawing) {
    // In this style each death test starts the test program again and runs to its own statement
    // there, so what a case writes into g_game never reaches the next case.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        // A plain function pointer takes only lambdas without captures, so each case sets up its
        // state through g_game.
        void (*draw)();
        const char* said;
    } cases[] = {
        {"an enemy past the pool", [] { drawEnemy(kEnemies); }, "e >= 0 && e < kEnemies"},
        {"a gauge of no enemy", [] { drawHitPointGauge(-1, 0, 0); }, "e >= 0 && e < kEnemies"},
        {"a tower before the pool", [] { drawTower(-1); }, "t >= 0 && t < kTowers"},
        {"a tower of no kind",
         [] {
             g_game.tower[2].kind = kTowerKinds;
             drawTower(2);
         },
         "tw.kind >= 0 && tw.kind < kTowerKinds"},
        {"a soul carried in a fourth slot",
         [] {
             // The slot matters only for a capacity of 3; a carrier of 1 centres the soul without
             // regard to it.
             g_game.enemy[4].soulCapacity = 3;
             g_game.soul[7] = Soul{};
             g_game.soul[7].state = SOUL_CARRIED;
             g_game.soul[7].carrier = 4;
             g_game.soul[7].carrySlot = 3;
             drawSouls(1);
         },
         "s.carrySlot >= 0 && s.carrySlot <= 2"},
        {"a soul carried by no enemy",
         [] {
             g_game.soul[7] = Soul{};
             g_game.soul[7].state = SOUL_FLYING;
             g_game.soul[7].carrier = -1;
             drawSouls(1);
         },
         "s.carrier >= 0 && s.carrier < kEnemies"},
        {"a tower panel on no tower",
         [] {
             g_game.selOccupied = 1;
             g_game.selTower = -1;
             drawTowerPanel();
         },
         "g.selTower >= 0 && g.selTower < kTowers"},
        {"a tower panel on a tower past the top level",
         [] {
             g_game.selOccupied = 1;
             g_game.selTower = 4;
             // The tower is reset first, which leaves the level as the value out of range.
             g_game.tower[4] = Tower{};
             g_game.tower[4].level = 3;
             drawTowerPanel();
         },
         "level >= 0 && level <= 2"},
    };
    // The text is matched as a regular expression anywhere in what the process wrote to stderr,
    // and the exit code must be 255 as well.
    for (const Case& c : cases)
        EXPECT_EXIT(c.draw(), testing::ExitedWithCode(255), std::string("invariant broken: ") + c.said) << c.what;
}

TEST_F(RenderTest, LaserCellsByFrameCounter) {
    // Red rises by 12 per cell, from 10 to 238, so each of the 20 cells can be told apart.
    for (int k = 0; k < 20; k++) g_stage.fennoLaserCell[k / 4][k % 4] = solid(32, 32, rgb(10 + 12 * k, 0, 0));
    Bullet& b = g_game.bullet[9];
    b.active = 1;
    b.kind = 5;
    b.angle = 0.0;
    // A level beam from x 100 to 300 and y 100 to 116; the points below are read along its middle
    // row.
    b.quad[0] = {100, 100};
    b.quad[1] = {300, 100};
    b.quad[2] = {300, 116};
    b.quad[3] = {100, 116};
    // The beam is blended at 150 of 255 over black, so a cell's red is expected at that share.
    auto shown = [](int cell) { return rgb(div255((10 + 12 * cell) * 150), 0, 0); };
    struct Case {
        // The muzzle's cell; the rest of the beam uses the next one. The cases fit a first pair
        // held through frame 134, then a new pair every 2 frames: at 140, 2 + 5 / 2 * 2 = 6 in
        // whole numbers. A count of -1 shows the same pair as 149.
        int frames, first;
    } cases[] = {{0, 0}, {134, 0}, {135, 2}, {140, 6}, {148, 14}, {149, 16}, {-1, 16}};
    for (const Case& c : cases) {
        clearScreen();
        b.frames = c.frames;
        drawBullets();
        EXPECT_EQ(colourAt(116, 108), shown(c.first)) << c.frames;    // muzzle piece, 32 pixels long
        EXPECT_EQ(colourAt(200, 108), shown(c.first + 1)) << c.frames; // the rest of the beam
        EXPECT_EQ(colourAt(310, 108), 0u);
    }
}

TEST_F(RenderTest, PickupsInMapAndFramePixels) {
    g_stage.dotCollectPImg = solid(18, 18, kBody);
    g_game.scrollX = -100;
    g_game.scrollY = -50;
    PPickup& p = g_game.pickup[3];
    p.active = 1;
    p.state = PICKUP_FLYING;
    p.x = 50.9;
    p.y = 60.2;
    drawPickups();
    Box b = boxOfColour(kBody);
    // A flying pickup ignores the scroll: 50 - 9 = 41 and 60 - 9 = 51.
    EXPECT_EQ(b.x1, 41);
    EXPECT_EQ(b.y1, 51);
    clearScreen();
    // A rising pickup is placed on the map, so the scroll counts: 300 - 100 = 200 and 300 - 50 =
    // 250.
    p.state = PICKUP_RISING;
    p.x = 300;
    p.y = 300;
    drawPickups();
    EXPECT_EQ(colourAt(200, 250), kBody); // pivot (9, 9) on the map point
    p.state = PICKUP_ARRIVED;
    clearScreen();
    drawPickups();
    EXPECT_EQ(boxOfColour(kBody).x2, 0);
}

TEST_F(RenderTest, HitEffectCellsAndOffsets) {
    for (int c = 0; c < 16; c++) g_stage.enemyDisappearImg[c] = solid(54, 54, rgb(0, 0, 100 + c));
    for (int c = 0; c < 25; c++) g_stage.missileExplosionImg[c] = solid(64, 64, rgb(0, 100 + c, 0));
    // The third value picks the cell, and the fifth and seventh are the point on the map.
    g_game.effect[0] = {1, EFFECT_VANISH, 5, 0, 200, 0, 200};
    g_game.effect[1] = {1, EFFECT_MISSILE, 24, 0, 400, 0, 200};
    g_game.effect[2] = {1, EFFECT_MISSILE, 25, 0, 600, 0, 200}; // no such cell
    drawHitEffects();
    // The vanish cell must reach 27 pixels left and 34 up from its point, the explosion below 32
    // both ways.
    EXPECT_EQ(colourAt(173, 166), rgb(0, 0, 105));
    EXPECT_EQ(colourAt(368, 168), rgb(0, 124, 0));
    EXPECT_EQ(colourAt(600, 200), 0u);
}
