// The game frame drawn by the kit's threads in bands of rows is byte for byte the frame drawn at once
// on one thread: a crowded stage with the darkness overlay, every kind of shot, towers in every
// phase, the tower panel and the HUD.
#include <cmath>
#include <vector>

#include "render/render_fixture.h"
#include "state/stage_data.h"

namespace {

// A picture of the given size: a disc with soft alpha at its rim, or a box when `box`.
int disc(int w, int h, int r, int g, int b, bool box = false) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Offsets are taken from pixel centres and divided by the size, so they run from -0.5
            // to 0.5 on both axes and a picture that is not square gets an ellipse.
            double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5, d = std::sqrt(dx * dx + dy * dy);
            // Between 0.4 and 0.5 the alpha falls in a line from 255 to 0; d = 0.45 gives about
            // 127. These half-clear rims make the result depend on what was drawn beneath.
            uint32_t a = box ? 255 : d > 0.5 ? 0 : d > 0.4 ? uint32_t((0.5 - d) * 2550) : 255;
            // Red climbs by 3 a column and green by 5 a row, so a shifted row or column changes
            // the pixels. The masks wrap values out of range: a blue of -57 becomes 199.
            uint32_t colour = uint32_t((r + x * 3) & 0xFF) << 16 | uint32_t((g + y * 5) & 0xFF) << 8 | uint32_t(b & 0xFF);
            px[size_t(y) * w + x] = a << 24 | colour;
        }
    return imageFrom(px, w, h, true);
}

// Fills out[0] to out[n - 1], so the caller's array must hold n entries. Red and blue shift with
// the index to tell the cells apart; i = 31 gives red 753, which wraps to 241.
void cells(int* out, int n, int w, int h, bool box = false) {
    int first = disc(w, h, 40, 90, 160, box);
    for (int i = 0; i < n; i++) out[i] = i == 0 ? first : disc(w, h, 40 + i * 23, 90, 160 - i * 7, box);
}

// A test calls buildStage once to fill the global game and stage state, then draws that state
// repeatedly and compares copies of the pixels. The thread count outlives a test, so the fixture
// puts back the one it found.
class BandsTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        threadsBefore = drawThreads();
    }
    void TearDown() override {
        setDrawThreads(threadsBefore);
        RenderTest::TearDown();
    }
    int threadsBefore = 1;

    // Positions, kinds and phases come from index arithmetic rather than random numbers, so the
    // scene is the same on each run and a difference can be reproduced.
    void buildStage() {
        Game& g = g_game;
        makeMap(40, 30);
        int chips[8];
        cells(chips, 4, 32, 32, true);
        cells(chips + 4, 4, 32, 32);
        // Codes whose remainder by 8 is 0 to 3 get an opaque box, 4 to 7 a disc whose corners let
        // the plane below show through.
        for (int c = 0; c < kTileCodes; c++) g_stage.mapChip[c] = chips[c % 8];
        // Plane 0 fills each cell; planes 1 to 4 fill two cells in five. On plane 4, row 0, column
        // 9 passes the test (27 + 4 = 31, remainder 1) and, as 9 divides by 9, takes code 63.
        for (int p = 0; p < 5; p++)
            for (int r = 0; r < 30; r++)
                for (int c = 0; c < 40; c++)
                    if (p == 0 || (r * 7 + c * 3 + p) % 5 < 2) setTile(p, c, r, p == 4 && (r + c) % 9 == 0 ? 63 : (r + c + p) % 64);
        // Scroll and visible range must agree. With 32-pixel tiles, 70 / 32 starts the view in
        // column 2 and 45 / 32 in row 1; its far edges fall in column 27 and row 20, one short of
        // the last values given.
        g.scrollX = -70;
        g.scrollY = -45;
        g.visibleColFirst = 2;
        g.visibleRowFirst = 1;
        g.visibleColLast = 28;
        g.visibleRowLast = 21;
        g_stage.pentagramImg = disc(28, 28, 120, 60, 200);
        g_stage.lampImg = disc(32, 64, 200, 200, 120);
        for (int k = 0; k < kTowerKinds; k++) cells(g_stage.towerImg[k], 8, k == 7 ? 48 : 32, k == 0 || k == 7 ? 56 : 48);
        for (int c = 0; c < 12; c++) cells(g_stage.enemyImg[c], 32, 24, 24);
        cells(g_stage.soulImg, 2, 16, 16);
        cells(g_stage.missileImg, 4, 16, 16);
        cells(g_stage.pyra00Img, 9, 16, 16);
        cells(g_stage.pyra01Img, 9, 16, 16);
        cells(g_stage.pyra02Img, 9, 16, 16);
        g_stage.talismanImg = disc(16, 16, 200, 200, 200);
        g_stage.bulletDollImg = disc(24, 24, 200, 100, 200);
        g_stage.stillclockImg = disc(64, 64, 100, 100, 250);
        for (int r = 0; r < 5; r++) cells(g_stage.fennoLaserCell[r], 4, 32, 32, true);
        cells(g_stage.gaddoMissileImg, 4, 48, 48);
        cells(g_stage.zirelBrandImg, 4, 128, 32);
        g_stage.shadowCharaSmallImg = disc(16, 8, 20, 20, 20);
        g_stage.shadowCharaBigImg = disc(34, 12, 20, 20, 20);
        g_stage.shieldImg = disc(32, 32, 100, 200, 255);
        g_stage.towerFloorGreenImg = disc(32, 32, 0, 120, 0, true);
        g_stage.towerFloorYellowImg = disc(32, 32, 120, 120, 0, true);
        g_stage.towerFloorRedImg = disc(32, 32, 120, 0, 0, true);
        for (int q = 0; q < 4; q++) cells(g_stage.floorQuarter[q], 4, 16, 16, true);
        g_stage.dotCollectPImg = disc(18, 18, 250, 220, 60);
        cells(g_stage.greenShotFadeImg, 4, 24, 24);
        cells(g_stage.enemyDisappearImg, 16, 54, 54);
        // the light: white at its edge, darker towards the middle, opaque
        std::vector<uint32_t> light(64 * 64);
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) {
                int d = int(std::hypot(x - 31.5, y - 31.5) * 4);
                // The grey starts at 122 on the four middle pixels and is capped at 255, which the
                // corners reach. Multiplying by 0x010101 copies it into all three colour channels.
                int v = std::min(255, 120 + d);
                light[size_t(y) * 64 + x] = 0xFF000000u | uint32_t(v) * 0x010101u;
            }
        g_stage.shadowLampImg = imageFrom(light, 64, 64, false);
        g_stage.darknessCanvas = makeScreen(800, 600, 0);
        g.darknessOn = 1;
        g.waveStarted = 1;
        g.waveFrame = 1234;
        g.blinkAlpha = 140;
        g.lamps[0] = Lamp{};
        g.lamps[0].present = 1;
        g.lamps[0].col = 10;
        g.lamps[0].row = 8;
        g.lamps[0].glow = 180;
        // The lamp stands in both the game's lamps and the stage's marks; the two must name the
        // same cell.
        g_stage.lampMarks[0].present = 1;
        g_stage.lampMarks[0].col = 10;
        g_stage.lampMarks[0].row = 8;

        DepthList& list = g.groundList;
        for (int n = 0; n < 60; n++) {
            Tower& t = g.tower[n];
            t.active = 1;
            t.kind = n % kTowerKinds;
            t.level = n % 3;
            t.range = 112 + (n * 37) % 230;
            const int states[4] = {TOWER_IDLE, TOWER_BUILDING, TOWER_UPGRADING, TOWER_SCRAPPING};
            t.state = states[n % 4];
            t.stateFrames = (n * 97) % 800;
            // Ten towers to a row, two columns and three rows apart: tower 25 stands at column 13,
            // row 8, so its centre is (432, 272).
            t.col = 3 + (n % 10) * 2;
            t.row = 2 + (n / 10) * 3;
            t.x = t.col * 32 + 16;
            t.y = t.row * 32 + 16;
            t.facing = n % 8;
            list.key[list.count] = int(t.y);
            list.kind[list.count] = DEPTH_TOWER;
            list.index[list.count] = n;
            // The order repeats the entry's place in the list, so entries with equal keys still
            // differ.
            list.order[list.count] = list.count;
            list.count++;
        }
        for (int i = 0; i < 120; i++) {
            Enemy& e = g.enemy[i];
            e.active = 1;
            e.drawType = i % 12;
            e.facing = i % 8;
            e.animFrame = i % 40;
            e.x = 60 + (i * 37) % 800;
            e.y = 40 + (i * 53) % 620;
            e.maxHitPoints = 100;
            // Runs from 1 to 100 and starts again, so no active enemy has zero hit points or more
            // than its maximum.
            e.hitPoints = 1 + i % 100;
            e.shield = i % 5 == 0 ? 3 : 0;
            e.maxShield = 5;
            e.hitFlash = i % 7 == 0;
            list.kind[list.count] = DEPTH_ENEMY;
            list.index[list.count] = i;
            list.order[list.count] = list.count;
            list.count++;
        }
        list.kind[list.count] = DEPTH_LAMP;
        list.index[list.count] = 0;
        list.order[list.count] = list.count;
        list.count++;
        for (int b = 0; b < 200; b++) {
            Bullet& s = g.bullet[b];
            s.active = 1;
            // Kind and level repeat together after 24 bullets, so 200 bullets show each pairing at
            // least eight times.
            s.kind = b % 8;
            s.level = b % 3;
            s.size = 6 + b % 12;
            s.alpha = 90 + b % 160;
            s.x = 40 + (b * 29) % 820;
            s.y = 20 + (b * 41) % 640;
            s.angle = b * 0.37;
            s.frames = (b * 13) % 160;
            int x = int(s.x), y = int(s.y);
            // The corners go round the outline of a slanted strip that drops 40 rows over 200
            // columns, so one shot spans many rows.
            s.quad[0] = {x, y};
            s.quad[1] = {x + 200, y + 40};
            s.quad[2] = {x + 196, y + 56};
            s.quad[3] = {x - 4, y + 16};
        }
        for (int i = 0; i < 20; i++) {
            g.pickup[i].active = 1;
            g.pickup[i].state = PickupState(i % 2);
            g.pickup[i].x = 100 + i * 31;
            g.pickup[i].y = 90 + i * 17;
            g.pickup[i].spin = i * 0.5;
            g.effect[i].active = 1;
            g.effect[i].kind = i % 3;
            // Twenty effects cover all twelve pairings of three kinds and four cells.
            g.effect[i].cell = i % 4;
            g.effect[i].x = 150 + i * 23;
            g.effect[i].y = 120 + i * 19;
        }
        for (int i = 0; i < kSouls; i++) {
            g.soul[i].x = 300 + i * 9;
            g.soul[i].y = 260 + i * 4;
            g.soul[i].z = i % 2 ? 16 : 0;
        }
        g.panelVisible = 1;
        g.panelAlpha = 255;
        g.cursorMode = CURSOR_PANEL;
    }

    std::vector<uint32_t> frame(int threads) {
        setDrawThreads(threads);
        setDrawTarget(kBackBuffer);
        clearScreen();
        drawGameScene();
        const uint32_t* px = framePixelsOf();
        // Returns a copy because the next call draws over the same back buffer.
        return std::vector<uint32_t>(px, px + 800 * 600);
    }
};

TEST_F(BandsTest, CrowdedFrameOnSeveralThreadsIsTheFrameDrawnOnOne) {
    buildStage();
    std::vector<uint32_t> plain = frame(1);
    // the overlay darkened the frame: the canvas is not white everywhere
    int w = 0, h = 0, pitch = 0;
    const uint32_t* canvas = imagePixels(g_stage.darknessCanvas, &w, &h, &pitch);
    ASSERT_NE(canvas, nullptr);
    // Without this check the comparison below could pass with no light drawn at all. Both sides
    // count h * pitch pixels, so any padding at the row ends is treated alike.
    EXPECT_NE(std::count(canvas, canvas + size_t(h) * pitch, 0xFFFFFFFFu), long(h) * pitch);
    for (int threads : {2, 3, 4}) {
        std::vector<uint32_t> banded = frame(threads);
        int differing = 0;
        for (size_t i = 0; i < plain.size(); i++) differing += plain[i] != banded[i];
        EXPECT_EQ(differing, 0) << threads << " threads";
    }
    // and again on one thread: drawing is a pure function of the state
    EXPECT_TRUE(frame(1) == plain);
}

// The ground planes kept as a picture while the view stands still give the frame drawn chip by
// chip, frame after frame, and are drawn again when what they show changes (a tile, a chip's
// pixels, the scroll) but not for a tower removed or built over them; a frame not cleared first is
// drawn chip by chip.
TEST_F(BandsTest, KeptGroundPlanesGiveTheFrameDrawnChipByChip) {
    buildStage();
    // Changes add up: each step starts from the state the previous one left. planesChange says
    // whether the kept picture must be drawn anew, cleared whether the scene is drawn straight
    // onto a cleared frame.
    const struct {
        const char* what;
        void (*change)();
        bool planesChange, cleared;
    } steps[] = {
        {"as built", [] {}, true, true},
        {"a tower removed", [] { g_game.tower[5].active = 0; }, false, true},
        {"a tower built", [] {
             Tower& t = g_game.tower[5];
             t.active = 1;
             t.col = 25, t.row = 15;
             t.x = t.col * 32 + 16, t.y = t.row * 32 + 16;
         }, false, true},
        {"a tile of plane 1", [] {
             MapGrid* m = g_game.map;
             // Tiles lie plane by plane, then row by row: (1 * 30 + 9) * 40 + 12 = 1572. The cell
             // held code 22, which shows chip 6; code 5 shows chip 5, so the picture really
             // changes.
             m->tiles[(size_t(1) * m->rows + 9) * m->cols + 12] = 5;
         }, true, true},
        {"a chip's pixels", [] {
             int w = 0, h = 0, pitch = 0;
             // No tile code changes here, only the pixels behind it, so comparing the map alone
             // would miss this step.
             uint32_t* px = imagePixelsForWriting(g_stage.mapChip[0], &w, &h, &pitch);
             for (int y = 4; y < 12; y++)
                 for (int x = 4; x < 12; x++) px[size_t(y) * pitch + x] = 0xFF10E020u;
         }, true, true},
        {"a scroll", [] {
             g_game.scrollX -= 37, g_game.scrollY -= 21;
             // The scroll of -107, -66 now starts in column 3 and row 2, so the visible range has
             // to move along with it.
             g_game.visibleColFirst += 1, g_game.visibleColLast += 1;
             g_game.visibleRowFirst += 1, g_game.visibleRowLast += 1;
         }, true, true},
        {"not cleared first", [] {}, false, false},
    };
    auto draw = [](bool cleared) {
        setDrawTarget(kBackBuffer);
        clearScreen();
        // The colour shows through the disc chips of plane 0, so a picture kept over a cleared
        // background would not match.
        if (!cleared) drawBox(0, 0, 800, 600, makeColor(200, 30, 90), 1);
        drawGameScene();
        const uint32_t* px = framePixelsOf();
        return std::vector<uint32_t>(px, px + 800 * 600);
    };
    setDrawThreads(2);
    for (const auto& s : steps) {
        s.change();
        // The reference is drawn after the change with keeping switched off, so it cannot come
        // from a stale picture.
        setGroundPlaneCache(false);
        const std::vector<uint32_t> chipByChip = draw(s.cleared);
        setGroundPlaneCache(true);
        for (int n = 0; n < 3; n++) {
            const std::vector<uint32_t> frame = draw(s.cleared);
            EXPECT_TRUE(frame == chipByChip) << s.what << ", frame " << n;
            // a new view is kept from its second frame on
            EXPECT_EQ(groundPlanesCopied(), s.cleared && (n >= 1 || !s.planesChange)) << s.what << ", frame " << n;
        }
    }
}

} // namespace
