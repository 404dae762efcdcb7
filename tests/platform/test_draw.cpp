// Software drawing: blend modes, bright, clip, the transparent colour, filters, rotations, quads, boxes.
#include <cmath>
#include <functional>

#include "kit_fixture.h"

namespace {

// Checks the software renderer by drawing small pictures with known texels and comparing the
// frame's pixels with worked-out values, or with the same picture drawn by another route. Tests
// start from the state that KitTest sets: black frame, nearest filter, no blending, full bright,
// no clip. fillBack lays down a known destination colour and leaves blending off, so a test that
// blends has to set its mode after calling it. Tolerances are 1 where a formula rounds and 0 where
// the result must be exact. Each channel is compared on its own, so a failure shows which one is
// off.
void expectNear(Rgb got, Rgb want, int tol, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, tol) << what;
    EXPECT_NEAR(got.g, want.g, tol) << what;
    EXPECT_NEAR(got.b, want.b, tol) << what;
}

// Turns blending off first, so the fill replaces what an earlier case left instead of mixing with
// it. Bright is not reset here and would still scale the colour.
void fillBack(Rgb c) {
    setBlendMode(BLEND_NONE, 255);
    drawBox(0, 0, 800, 600, makeColor(c.r, c.g, c.b), 1);
}

}  // namespace

// Destination (100, 150, 200) under source (200, 100, 50) with alpha 128 and parameter 128.
TEST_F(KitTest, BlendModesFollowTheirFormulas) {
    // The factors a and p are fractions of 255. For mode 1 with both at 128, a p is about 0.252,
    // so red is 100 + (200 - 100) x 0.252 = 125; with p at 255 only a is left and red is 150.
    struct Case {
        int mode, param;
        Rgb want;
    } cases[] = {
        {0, 128, {150, 125, 125}},  // d + (s - d) a, the parameter ignored
        {1, 128, {125, 137, 162}},  // d + (s - d) a p
        {1, 255, {150, 125, 125}},
        {2, 128, {150, 175, 213}},  // d + s a p
        {3, 128, {50, 125, 187}},   // d - s a p
        {4, 128, {89, 104, 119}},   // d + (d s - d) a
        {11, 128, {95, 127, 160}},  // d + (d s - d) a p
    };
    int img = imageFrom({0x80C86432u}, 1, 1, true);
    ASSERT_GE(img, 0);
    for (const Case& c : cases) {
        fillBack({100, 150, 200});
        setBlendMode(c.mode, c.param);
        drawImage(5, 5, img, 1);
        // One step of tolerance allows for rounding in the two multiplications.
        expectNear(rgbOf(backPixel(5, 5)), c.want, 1, "mode " + std::to_string(c.mode));
        // The picture is one pixel wide, so the pixel to its right must keep the background
        // exactly.
        expectNear(rgbOf(backPixel(6, 5)), {100, 150, 200}, 0, "neighbour untouched");
    }
}

// Sums and differences must stop at 255 and 0 instead of wrapping. With grey 200, adding to 100
// gives 300, held at 255; subtracting gives -100 held at 0, then 0, then 50.
TEST_F(KitTest, AddAndSubtractSaturate) {
    int img = imageFrom({0xFFC8C8C8u}, 1, 1, false);
    struct Case {
        int mode;
        Rgb dst, want;
    } cases[] = {{2, {100, 200, 250}, {255, 255, 255}}, {3, {100, 200, 250}, {0, 0, 50}}};
    for (const Case& c : cases) {
        fillBack(c.dst);
        setBlendMode(c.mode, 255);
        drawImage(0, 0, img, 0);
        expectNear(rgbOf(backPixel(0, 0)), c.want, 0, "mode " + std::to_string(c.mode));
    }
}

TEST_F(KitTest, BrightScalesTheSourceForPicturesAndBoxes) {
    int img = imageFrom({0xFFC86432u}, 1, 1, false);
    // Each channel has its own factor out of 255: 200 x 128 / 255 is about 100, 100 x 255 / 255
    // stays 100, and 50 x 0 is 0. The box uses the same colour, so both draws must agree.
    setDrawBright(128, 255, 0);
    drawImage(0, 0, img, 0);
    expectNear(rgbOf(backPixel(0, 0)), {100, 100, 0}, 1, "picture");
    drawBox(2, 0, 3, 1, makeColor(200, 100, 50), 1);
    expectNear(rgbOf(backPixel(2, 0)), {100, 100, 0}, 1, "box");
    setDrawBright(255, 255, 255);
    setDrawFilter(1);
    // The centre of pixel (10, 10) is (10.5, 10.5), the point the picture turns about, so it is
    // covered at any angle. With a single texel the smooth filter has nothing else to mix in, and
    // the colour must come back exactly.
    drawImageRotated(10.5, 10.5, 1.0, 0.3, img, 0, 0);
    expectNear(rgbOf(backPixel(10, 10)), {200, 100, 50}, 0, "bright restored");
}

// Every kind of draw stays inside the clip rectangle.
TEST_F(KitTest, ClipRectangleAppliesToEveryDraw) {
    std::vector<uint32_t> white(64 * 64, 0xFFFFFFFFu);
    int img = imageFrom(white, 64, 64, false);
    int font = createFont("ＭＳ ゴシック", 22, 1, 34, -1, 2, 0, -1);
    ASSERT_GE(font, 0);
    // Each entry reaches into the 20 x 20 clip and also past it, so a draw that ignores the clip
    // lights pixels outside. The ring of radius 12 about (110, 110) passes 2 pixels beyond each
    // side, while its arcs near the corners stay inside.
    std::vector<std::pair<std::string, std::function<void()>>> draws = {
        {"image", [&] { drawImage(80, 80, img, 1); }},
        {"stretched", [&] { drawImageStretched(70, 70, 160, 160, img, 1); }},
        {"rotated", [&] { drawImageRotated(110, 110, 2.0, 0.7, img, 1, 0); }},
        {"pivot", [&] { drawImageRotatedPivot(100, 100, 0, 0, 1.5, -0.5, img, 1, 1); }},
        {"quad", [&] { drawImageQuad(60, 70, 170, 90, 150, 160, 80, 140, img, 1); }},
        {"box", [&] { drawBox(0, 0, 800, 600, makeColor(255, 255, 255), 1); }},
        {"outline", [&] { drawBox(105, 105, 135, 135, makeColor(255, 255, 255), 0); }},
        {"circle", [&] { drawCircle(110, 110, 40, makeColor(255, 255, 255), 1); }},
        {"ring", [&] { drawCircle(110, 110, 12, makeColor(255, 255, 255), 0); }},
        {"text", [&] { drawTextWithFont(90, 95, "あいう", makeColor(255, 255, 255), font, makeColor(255, 0, 0), 0); }},
    };
    for (auto& [name, draw] : draws) {
        setDrawArea(0, 0, 800, 600);
        clearScreen();
        setDrawArea(100, 100, 120, 120);
        draw();
        resetDrawArea();
        // Both counts are needed: outside must be 0, and inside above 0 shows that the draw
        // happened at all. Apart from the full-frame box, the pictures end within the 250 x 250
        // pixels scanned; the pivot case reaches farthest, at most 136 pixels from (100, 100).
        int inside = 0, outside = 0;
        for (int y = 0; y < 250; y++)
            for (int x = 0; x < 250; x++) {
                bool lit = (backPixel(x, y) & 0xFFFFFF) != 0;
                bool in = x >= 100 && x < 120 && y >= 100 && y < 120;
                (in ? inside : outside) += lit;
            }
        EXPECT_GT(inside, 0) << name;
        EXPECT_EQ(outside, 0) << name;
    }
}

// Pictures without alpha: the transparent colour is skipped only with the transparent flag.
TEST_F(KitTest, TransparentColourKeysPicturesWithoutAlpha) {
    // The first pixel is (0, 117, 117), the transparent colour set in SetUp; the second is red and
    // must be drawn in every case.
    std::vector<uint32_t> px = {0xFF007575u, 0xFFFF0000u};
    writeTestBmp(tempDir() / "key24.bmp", px, 2, 1, 24);
    struct Case {
        int image, transparent;
        Rgb first;
    } cases[] = {
        {imageFrom(px, 2, 1, false), 1, {10, 20, 30}},
        {imageFrom(px, 2, 1, false), 0, {0, 117, 117}},
        {loadImage((tempDir() / "key24.bmp").c_str(), 0), 1, {10, 20, 30}},
        {loadImage((tempDir() / "key24.bmp").c_str(), 0), 0, {0, 117, 117}},
        // A picture with alpha keeps an opaque pixel of that colour.
        {imageFrom(px, 2, 1, true), 1, {0, 117, 117}},
    };
    for (const Case& c : cases) {
        ASSERT_GE(c.image, 0);
        // A background unlike both texels: (10, 20, 30) at the first pixel means that it was
        // skipped.
        fillBack({10, 20, 30});
        drawImage(0, 0, c.image, c.transparent);
        expectNear(rgbOf(backPixel(0, 0)), c.first, 0, "keyed pixel");
        expectNear(rgbOf(backPixel(1, 0)), {255, 0, 0}, 0, "other pixel");
    }
}

TEST_F(KitTest, NearestAndBilinearStretch) {
    int img = imageFrom({0xFF000000u, 0xFFFFFFFFu}, 2, 1, false);
    setDrawFilter(0);
    drawImageStretched(0, 0, 20, 1, img, 0);
    // Two texels over 20 pixels give 10 pixels each, with a hard step between x = 9 and x = 10.
    for (int x = 0; x < 20; x++) EXPECT_EQ(rgbOf(backPixel(x, 0)).r, x < 10 ? 0 : 255) << x;
    setDrawFilter(1);
    drawImageStretched(0, 1, 20, 2, img, 0);
    EXPECT_EQ(rgbOf(backPixel(0, 1)).r, 0);
    EXPECT_EQ(rgbOf(backPixel(19, 1)).r, 255);
    // The smooth ramp must never fall from left to right and must hold real in-between values.
    // With samples taken at pixel centres and held at the edges, x = 5 to 14 would lie between
    // black and white, so a minimum of 5 leaves room.
    int between = 0;
    for (int x = 1; x < 20; x++) {
        EXPECT_GE(rgbOf(backPixel(x, 1)).r, rgbOf(backPixel(x - 1, 1)).r) << x;
        int r = rgbOf(backPixel(x, 1)).r;
        between += r > 0 && r < 255;
    }
    EXPECT_GE(between, 5);
}

// A 4 x 2 picture, red on the left half and blue on the right, turned about its centre.
TEST_F(KitTest, RotationIsClockwiseAndFlipMirrors) {
    const uint32_t R = 0xFFFF0000u, B = 0xFF0000FFu;
    // About (100, 100) the unturned picture covers x 98 to 101 and y 99 to 100; after a quarter
    // turn it covers x 99 to 100 and y 98 to 101. That is why the turned cases read y = 98 and y =
    // 101, the two ends.
    int img = imageFrom({R, R, B, B, R, R, B, B}, 4, 2, false);
    const double quarter = std::acos(-1.0) / 2;
    struct Case {
        double angle;
        int flip;
        int x, y;
        uint32_t want;
    } cases[] = {
        {0, 0, 98, 99, R},        {0, 0, 101, 100, B},        // unrotated: left red, right blue
        {quarter, 0, 100, 101, B}, {quarter, 0, 100, 98, R},  // right half turned downwards
        {quarter, 1, 100, 101, R}, {quarter, 1, 100, 98, B},  // mirrored first
        {-quarter, 0, 100, 98, B},
    };
    for (const Case& c : cases) {
        clearScreen();
        // With y pointing down, a positive angle carries the right half to the bottom. The flip is
        // applied before the turn, so red is then on the right and ends up at the bottom.
        drawImageRotated(100, 100, 1.0, c.angle, img, 0, c.flip);
        EXPECT_EQ(backPixel(c.x, c.y) & 0xFFFFFF, c.want & 0xFFFFFF)
            << "angle " << c.angle << " flip " << c.flip << " at " << c.x << "," << c.y;
    }
    clearScreen();
    drawImageRotated(100, 100, 2.0, 0, img, 0, 0);  // scaled: 8 x 4 about the centre
    // Twice the size covers x 96 to 103 and y 98 to 101: the two opposite corners are lit, and
    // columns 95 and 104 just outside stay black.
    EXPECT_EQ(backPixel(96, 98) & 0xFFFFFF, R & 0xFFFFFF);
    EXPECT_EQ(backPixel(103, 101) & 0xFFFFFF, B & 0xFFFFFF);
    EXPECT_EQ(backPixel(104, 101) & 0xFFFFFF, 0u);
    EXPECT_EQ(backPixel(95, 98) & 0xFFFFFF, 0u);
}

TEST_F(KitTest, PivotPointLandsOnTheGivenPosition) {
    std::vector<uint32_t> px(4 * 2);
    // The red values run from 10 to 150 in steps of 20, so each texel is distinct and a wrong one
    // is noticed.
    for (int i = 0; i < 8; i++) px[i] = 0xFF000000u | uint32_t(10 + i * 20) << 16;
    int img = imageFrom(px, 4, 2, false);
    const double half = std::acos(-1.0);
    struct Case {
        double pivotX, pivotY, angle;
        int x, y, pictureIndex;
    } cases[] = {
        {0, 0, 0, 50, 50, 0},     // top-left at (50, 50)
        {4, 2, 0, 49, 49, 7},     // bottom-right corner at (50, 50)
        {0, 0, half, 49, 49, 0},  // half a turn about the top-left: the picture lies up and left
        {0, 0, half, 46, 48, 7},
        {2, 1, 0, 48, 49, 0},
    };
    for (const Case& c : cases) {
        clearScreen();
        // The pivot is given in picture coordinates, and that point lands on (50, 50). With pivot
        // (4, 2) the picture covers x 46 to 49 and y 48 to 49, so its last texel, index 7, is at
        // (49, 49). Half a turn about the top-left covers the same pixels with the texels
        // reversed, so (49, 49) then shows index 0.
        drawImageRotatedPivot(50, 50, c.pivotX, c.pivotY, 1.0, c.angle, img, 0, 0);
        EXPECT_EQ(backPixel(c.x, c.y) & 0xFFFFFF, px[c.pictureIndex] & 0xFFFFFF)
            << "pivot " << c.pivotX << "," << c.pivotY << " angle " << c.angle;
    }
}

TEST_F(KitTest, QuadMatchesStretchAndDrawsEachPixelOnce) {
    std::vector<uint32_t> px(16);
    for (int i = 0; i < 16; i++) px[i] = 0xFF000000u | uint32_t(i * 16) << 8 | uint32_t(255 - i * 16);
    int img = imageFrom(px, 4, 4, false);
    drawImageStretched(0, 0, 12, 12, img, 0);
    // The corners go clockwise from the top-left. This quad is the stretched square moved 20
    // pixels to the right, so the two must match pixel for pixel.
    drawImageQuad(20, 0, 32, 0, 32, 12, 20, 12, img, 0);
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 12; x++) ASSERT_EQ(backPixel(x, y), backPixel(20 + x, y)) << x << "," << y;
    // Added twice along the shared diagonal would show as a brighter seam.
    std::vector<uint32_t> grey(16, 0xFF646464u);
    int g = imageFrom(grey, 4, 4, false);
    clearScreen();
    setBlendMode(BLEND_ADDITIVE, 255);
    // Fractional corners put the edges and the diagonal between pixel centres. On black each pixel
    // must be 0 or exactly 100; one drawn twice would be 200.
    drawImageQuad(100.3, 100.7, 150.2, 110.1, 140.9, 160.4, 95.5, 140.6, g, 0);
    int covered = 0;
    for (int y = 90; y < 170; y++)
        for (int x = 90; x < 160; x++) {
            int r = rgbOf(backPixel(x, y)).r;
            ASSERT_TRUE(r == 0 || r == 100) << x << "," << y << " = " << r;
            covered += r == 100;
        }
    // The quad's area is about 2250 pixels. The bound lies below that to allow for the edges, but
    // still fails if a large part, such as one of two triangles, is missing.
    EXPECT_GT(covered, 1800);
    // A trapezoid still shows the picture's top-left at its top-left corner.
    setBlendMode(BLEND_NONE, 255);
    clearScreen();
    drawImageQuad(200, 200, 240, 200, 260, 240, 180, 240, img, 0);
    EXPECT_EQ(backPixel(200, 200), px[0] | 0xFF000000u);
    // At row 238 the trapezoid runs from about x = 180.75 to 259.25, so pixel 250 lies nearly nine
    // tenths of the way across, in the last of the four columns and the last row.
    EXPECT_EQ(backPixel(250, 238), px[15] | 0xFF000000u);
}

TEST_F(KitTest, BoxesExcludeRightAndBottomEdges) {
    // The filled box is 10 x 5 = 50 pixels, also with its corners swapped. Its outline is 2 x 10 +
    // 2 x 5 - 4 = 26, the corners counted once. Equal left and right edges draw nothing, and the
    // box from (-5, -5) to (2, 2) shows only the 2 x 2 pixels on screen.
    struct Case {
        int x1, y1, x2, y2, filled, count;
    } cases[] = {
        {10, 10, 20, 15, 1, 50}, {20, 15, 10, 10, 1, 50}, {10, 10, 20, 15, 0, 26},
        {10, 10, 11, 11, 0, 1},  {10, 10, 10, 20, 1, 0},  {-5, -5, 2, 2, 1, 4},
    };
    for (const Case& c : cases) {
        clearScreen();
        drawBox(c.x1, c.y1, c.x2, c.y2, makeColor(255, 255, 255), c.filled);
        int count = 0;
        for (int y = 0; y < 40; y++)
            for (int x = 0; x < 40; x++) count += (backPixel(x, y) & 0xFFFFFF) != 0;
        EXPECT_EQ(count, c.count) << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2 << " filled " << c.filled;
    }
    clearScreen();
    drawBox(10, 10, 20, 15, makeColor(255, 255, 255), 1);
    // The last pixel inside is (19, 14); the column at x2 and the row at y2 stay black.
    EXPECT_NE(backPixel(19, 14) & 0xFFFFFF, 0u);
    EXPECT_EQ(backPixel(20, 14) & 0xFFFFFF, 0u);
    EXPECT_EQ(backPixel(19, 15) & 0xFFFFFF, 0u);
}

TEST_F(KitTest, CirclesFilledAndOutlined) {
    drawCircle(50, 50, 10, makeColor(255, 255, 255), 1);
    EXPECT_NE(backPixel(50, 50) & 0xFFFFFF, 0u);
    // Unlike a box, a circle includes its far edge: radius 10 about 50 lights x = 60 but not 61.
    // The point (58, 58) is outside, as 8 x 8 + 8 x 8 = 128 is more than 100.
    EXPECT_NE(backPixel(60, 50) & 0xFFFFFF, 0u);
    EXPECT_EQ(backPixel(61, 50) & 0xFFFFFF, 0u);
    EXPECT_NE(backPixel(50, 40) & 0xFFFFFF, 0u);
    EXPECT_EQ(backPixel(58, 58) & 0xFFFFFF, 0u);
    clearScreen();
    drawCircle(50, 50, 10, makeColor(255, 255, 255), 0);
    EXPECT_EQ(backPixel(50, 50) & 0xFFFFFF, 0u);
    EXPECT_NE(backPixel(60, 50) & 0xFFFFFF, 0u);
    EXPECT_NE(backPixel(40, 50) & 0xFFFFFF, 0u);
    EXPECT_NE(backPixel(50, 60) & 0xFFFFFF, 0u);
    // Drawn additively, a ring pixel drawn twice would be brighter than one drawn once.
    clearScreen();
    setBlendMode(BLEND_ADDITIVE, 255);
    drawCircle(50, 50, 10, makeColor(60, 60, 60), 0);
    for (int y = 38; y < 63; y++)
        for (int x = 38; x < 63; x++) {
            int r = rgbOf(backPixel(x, y)).r;
            EXPECT_TRUE(r == 0 || r == 60) << x << "," << y;
        }
}

TEST_F(KitTest, OffScreenTargetsAndSharedSubPictures) {
    int screen = makeScreen(16, 16, 0);
    ASSERT_GE(screen, 0);
    // The sub-picture starts at (4, 4) of the screen, so its pixel (0, 0) is the first pixel of
    // the green box below and its (2, 2) is the first one past that box. It is made before the box
    // is drawn, so a copy would still be black.
    int sub = subImage(4, 4, 8, 8, screen);
    ASSERT_GE(sub, 0);
    ASSERT_EQ(setDrawTarget(screen), 0);
    drawBox(4, 4, 6, 6, makeColor(0, 255, 0), 1);
    EXPECT_EQ(pixelAt(sub, 0, 0) & 0xFFFFFF, 0x00FF00u);  // the sub-picture sees the parent's pixels
    EXPECT_EQ(pixelAt(sub, 2, 2) & 0xFFFFFF, 0u);
    EXPECT_EQ(backPixel(4, 4) & 0xFFFFFF, 0u);  // nothing reached the back buffer
    setDrawTarget(kBackBuffer);
    drawImage(100, 100, sub, 0);
    EXPECT_EQ(backPixel(101, 101) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(backPixel(102, 102) & 0xFFFFFF, 0u);
    int w = 0, h = 0;
    EXPECT_EQ(imageSize(sub, &w, &h), 0);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 8);
    // 10 + 8 = 18 goes past the screen's 16 pixels, so no handle is given; a width of 0 is refused
    // the same way.
    EXPECT_EQ(subImage(10, 10, 8, 8, screen), -1);  // reaches outside the parent
    EXPECT_EQ(subImage(0, 0, 0, 4, screen), -1);
    // An alpha screen starts fully transparent: drawing it leaves the frame as it was.
    int clear = makeScreen(8, 8, 1);
    fillBack({10, 20, 30});
    drawImage(0, 0, clear, 1);
    expectNear(rgbOf(backPixel(3, 3)), {10, 20, 30}, 0, "transparent screen");
    setDrawTarget(clear);
    // Painting on an alpha screen must also make the pixels opaque, or the left half would stay
    // invisible when the screen is drawn.
    drawBox(0, 0, 4, 8, makeColor(255, 0, 0), 1);
    setDrawTarget(kBackBuffer);
    drawImage(0, 0, clear, 1);
    expectNear(rgbOf(backPixel(1, 1)), {255, 0, 0}, 0, "painted half");
    expectNear(rgbOf(backPixel(5, 1)), {10, 20, 30}, 0, "unpainted half");
    freeAllImages(0);
    // After freeAllImages an old handle must be refused instead of reaching freed pixels.
    EXPECT_EQ(imageSize(screen, &w, &h), -1);
}

// The fast blit (two pixels at a time, runs of opaque pixels), the one-pixel tail and the mapped
// path must give the same bytes for every mode, parameter and bright.
TEST_F(KitTest, FastAndGeneralPathsAgree) {
    // The odd width leaves one pixel over after four pairs in each row, so the tail runs as well
    // as the two-pixel loop.
    const int w = 9, h = 3;
    std::vector<uint32_t> px(w * h);
    uint32_t seed = 7;
    // The comma expression steps the seed and then returns it without its low 8 bits. The fixed
    // start gives the same picture in every run.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (int i = 0; i < w * h; i++) {
        // Clear and opaque alphas stand beside partial ones, and 255 is listed twice so that runs
        // of opaque pixels are likelier.
        uint32_t a = std::vector<uint32_t>{0, 255, 255, 37, 128, 200}[next() % 6];
        px[i] = a << 24 | (next() & 0xFFFFFF);
    }
    px[4] = 0xFF007575u;  // the transparent colour, for the keyed picture
    int alphaPic = imageFrom(px, w, h, true);
    int keyedPic = imageFrom(px, w, h, false);
    std::vector<int> alphaCells, keyedCells;
    // Cutting the pictures into 1 x 1 cells leaves no pair to blit, so drawing them one by one
    // takes the one-pixel path for every texel.
    for (int i = 0; i < w * h; i++) {
        alphaCells.push_back(subImage(i % w, i / w, 1, 1, alphaPic));
        keyedCells.push_back(subImage(i % w, i / w, 1, 1, keyedPic));
    }
    auto background = [&] {
        setBlendMode(BLEND_NONE, 255);
        setDrawBright(255, 255, 255);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < 3 * w + 2; x++) {
                // Copies start at x = 0, 10 and 20 with an empty column between them, and x % 10
                // repeats the background for each. For example x = 3, 13 and 23 all give k = 3.
                int k = x % (w + 1);  // the same background under each of the three copies
                drawBox(x, y, x + 1, y + 1, makeColor((k * 37 + y * 11) & 255, (k * 91) & 255, (y * 53 + 7) & 255), 1);
            }
    };
    for (int mode : {0, 1, 2, 3, 4, 11})
        for (int param : {255, 100})
            for (bool bright : {false, true})
                for (int transparent : {0, 1})
                    for (bool keyed : {false, true}) {
                        // Drawn afresh for each combination, which also resets blend and bright;
                        // the mode under test must therefore be set after it.
                        background();
                        setBlendMode(mode, param);
                        if (bright) setDrawBright(200, 90, 255);
                        int pic = keyed ? keyedPic : alphaPic;
                        drawImage(0, 0, pic, transparent);
                        for (int i = 0; i < w * h; i++)
                            drawImage(w + 1 + i % w, i / w, (keyed ? keyedCells : alphaCells)[i], transparent);
                        drawImageQuad(2 * w + 2, 0, 3 * w + 2, 0, 3 * w + 2, h, 2 * w + 2, h, pic, transparent);
                        for (int y = 0; y < h; y++)
                            for (int x = 0; x < w; x++) {
                                // The whole 32-bit pixel is compared with no tolerance, so a
                                // rounding difference of one step between two paths fails.
                                ASSERT_EQ(backPixel(x, y), backPixel(w + 1 + x, y))
                                    << "mode " << mode << " param " << param << " bright " << bright << " transparent "
                                    << transparent << " keyed " << keyed << " at " << x << "," << y;
                                ASSERT_EQ(backPixel(x, y), backPixel(2 * w + 2 + x, y))
                                    << "mapped: mode " << mode << " param " << param << " bright " << bright;
                            }
                    }
}

// Unrotated sprites at fractional positions land on the same pixels as the mapped drawing of the
// same rectangle, with either filter.
TEST_F(KitTest, FractionalPositionsMatchTheMappedPath) {
    std::vector<uint32_t> px(5 * 3);
    // Red rises and blue falls with each texel, so a shift by one column or row changes the
    // colour.
    for (int i = 0; i < 15; i++) px[i] = 0xFF000000u | uint32_t(i * 17) << 16 | uint32_t(255 - i * 9);
    int img = imageFrom(px, 5, 3, false);
    for (int filter : {0, 1})
        for (double off : {0.0, 0.2, 0.5, 0.7, -0.3, -0.5}) {
            setDrawFilter(filter);
            clearScreen();
            double cx = 50 + off, cy = 40 + off;  // centre; the picture spans cx - 2.5 ... cx + 2.5
            drawImageRotated(cx, cy, 1.0, 0.0, img, 0, 0);
            // The quad has the same 5 x 3 rectangle moved 100 pixels to the right. With offset 0
            // the left edge is at 47.5, exactly on a pixel centre, and with 0.5 it is at 48, on a
            // pixel boundary; both paths must settle such ties the same way.
            double l = cx - 2.5 + 100, t = cy - 1.5;
            drawImageQuad(l, t, l + 5, t, l + 5, t + 3, l, t + 3, img, 0);
            for (int y = 30; y < 50; y++)
                for (int x = 40; x < 60; x++)
                    ASSERT_EQ(backPixel(x, y), backPixel(x + 100, y)) << "filter " << filter << " offset " << off
                                                                        << " at " << x << "," << y;
        }
}

// A smooth sample is the four nearest texels mixed by their weights, premultiplied by alpha so a
// clear texel's colour never bleeds in: every pixel of a picture drawn at twice its size (where the
// sample positions are exact) is the mix worked out here, over opaque texels, partly clear ones and
// clear ones, for each drawing path.
TEST_F(KitTest, SmoothSamplesMixTheFourNearestTexels) {
    constexpr int w = 6, h = 5;
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // Column 0 is clear but still has a colour, so any bleeding shows. The rest of the
            // bottom row has alpha 90, one texel on the right edge has 200, and the others are
            // opaque.
            const uint32_t a = x == 0 ? 0 : y == 4 ? 90 : x == 5 && y == 1 ? 200 : 255;
            px[size_t(y) * w + x] = a << 24 | uint32_t(30 + 37 * x) << 16 | uint32_t(200 - 41 * y) << 8 |
                                    uint32_t((x * 53 + y * 29) & 0xFF);
        }
    const int img = imageFrom(px, w, h, true);
    // At scale 2 about (40.25, 30.75) the pixel centre (X, Y) samples u = X / 2 - 16.875,
    // v = Y / 2 - 12.625, every value a whole number of eighths.
    auto expected = [&](int X, int Y) -> uint32_t {
        // The picture covers x 34.25 to 46.25 and y 25.75 to 35.75. Only pixels whose centres lie
        // inside are drawn: 34 to 45 across and 26 to 35 down.
        if (X < 34 || X > 45 || Y < 26 || Y > 35) return 0xFF000000u;
        const double fu = (X + 0.5) / 2 - 17.125 - 0.5, fv = (Y + 0.5) / 2 - 12.875 - 0.5;
        // floor and not a plain cast, since samples near the left and top edges are negative: X =
        // 34 gives fu = -0.375, so x0 is -1 and wx is 160. A cast would give 0 and a negative
        // weight.
        const int x0 = int(std::floor(fu)), y0 = int(std::floor(fv));
        const int wx = int((fu - x0) * 256), wy = int((fv - y0) * 256);
        uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
        for (int k = 0; k < 4; k++) {
            // Bit 0 of k picks the column and bit 1 the row. Neighbours beyond the picture are
            // held at its edge texels.
            const int tx = std::clamp(x0 + (k & 1), 0, w - 1), ty = std::clamp(y0 + (k >> 1), 0, h - 1);
            // The four weights sum to 65536. As positions are whole eighths, wx and wy are
            // multiples of 32 and nothing is lost in the cast.
            const uint64_t weight = uint64_t((k & 1) ? wx : 256 - wx) * uint64_t((k >> 1) ? wy : 256 - wy);
            const uint32_t t = px[size_t(ty) * w + tx];
            const uint64_t wa = weight * (t >> 24);
            sa += wa;
            sr += wa * ((t >> 16) & 0xFF);
            sg += wa * ((t >> 8) & 0xFF);
            sb += wa * (t & 0xFF);
        }
        const uint32_t a = uint32_t((sa + 32768) >> 16);
        // Leaving here also guards the divisions below: an alpha of at least 1 means that sa is at
        // least 32768.
        if (a == 0) return 0xFF000000u;
        // Dividing by the summed alpha gives back the plain colour, rounded to nearest by the
        // added half.
        uint32_t c[3] = {uint32_t((sr + sa / 2) / sa), uint32_t((sg + sa / 2) / sa), uint32_t((sb + sa / 2) / sa)};
        // Shifts stand in for a rounded division by 255: 200 x 128 = 25600, plus 128 is 25728, and
        // the result is 100, as 25600 / 255 rounds to.
        for (uint32_t& v : c) v = (v * a + 128 + ((v * a + 128) >> 8)) >> 8;  // over black
        return 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
    };
    const int before = setDrawPath(bestDrawPath());
    // Every path up to the best one must give the same bytes, so each draws the same picture on a
    // cleared frame.
    for (int path = DRAW_PATH_BASELINE; path <= bestDrawPath(); path++) {
        setDrawPath(path);
        setDrawTarget(kBackBuffer);
        clearScreen();
        setDrawFilter(1);
        drawImageRotated(40.25, 30.75, 2.0, 0.0, img, 1, 0);
        setDrawFilter(0);
        int opaque = 0, partial = 0;
        for (int Y = 20; Y < 42; Y++)
            for (int X = 28; X < 52; X++) {
                const uint32_t want = expected(X, Y);
                ASSERT_EQ(backPixel(X, Y), want) << "path " << path << " at " << X << "," << Y;
                const uint32_t grey = want & 0xFFFFFFu;
                // Columns 37 to 43 sample from texel column 1 onwards, clear of the transparent
                // one. With rows 26 to 32 that is at most 49 pixels, so the minimum of 20 shows
                // that the picture was really there to compare.
                opaque += grey != 0 && X > 36 && X < 44 && Y < 33;
                partial += Y >= 34;
            }
        EXPECT_GT(opaque, 20) << "the middle mixes opaque texels alone";
        EXPECT_GT(partial, 10) << "the bottom rows mix partly clear texels";
    }
    // The draw path is not among the settings that SetUp resets, so the earlier one is put back
    // for the tests that follow.
    setDrawPath(before);
}
