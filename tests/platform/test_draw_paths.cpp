// Every drawing path this processor runs (baseline x86-64, AVX2, AVX-512) leaves the same bytes: a
// table of draws — plain, clipped and off-edge blits, stretched, turned and quad-mapped pictures
// with and without transparency,
// boxes — in every blend mode, parameter, bright and picture kind, each drawn on every path over
// the same busy background and compared with the baseline path's frame.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "kit_fixture.h"

namespace {

// A picture of varied colours: clear, partly clear and opaque pixels mixed (alpha), or the
// transparent colour here and there (keyed); `opaque` leaves every pixel opaque.
int variedPicture(int w, int h, bool alpha, bool opaque, uint32_t seed) {
    // Indexed by `pick` (0 to 6), so entry 0 is the clear pixel, entries 1 to 3 are opaque and the
    // last three are partly clear. The same `pick` of 0 chooses the transparent colour in keyed
    // pictures.
    static const uint32_t kAlphas[7] = {0, 255, 255, 255, 37, 128, 200};
    std::vector<uint32_t> px(size_t(w) * h);
    for (int i = 0; i < w * h; i++) {
        // The unsigned product wraps modulo 2^32, so a given seed yields the same picture on each
        // run.
        seed = seed * 1103515245u + 12345u;
        // Taken from bit 16 upwards because the low bits of such a generator repeat after short
        // cycles.
        const uint32_t pick = (seed >> 16) % 7;
        uint32_t a = opaque ? 255 : kAlphas[pick];
        uint32_t colour = (seed >> 4) & 0xFFFFFF;
        if (!alpha && !opaque && pick == 0) colour = 0x007575u; // the transparent colour
        // The shift binds tighter than the `|`, and `colour` was cut to 24 bits, so it cannot
        // spill into the alpha byte. Without `alpha` the byte is 255 whatever was picked.
        px[size_t(i)] = (alpha ? a : 255u) << 24 | colour;
    }
    return imageFrom(px, w, h, alpha);
}

// Puts back the state the previous round left behind before painting; otherwise the boxes would be
// blended, tinted or clipped by it. The 50 by 75 tiles cover the whole 800 x 600 frame, so nothing
// of the earlier picture shows through. The box at (16, 8), for example, gets the colour 56, 24,
// 80.
void busyBackground() {
    setBlendMode(BLEND_NONE, 255);
    setDrawBright(255, 255, 255);
    resetDrawArea();
    for (int y = 0; y < 600; y += 8)
        for (int x = 0; x < 800; x += 16)
            drawBox(x, y, x + 16, y + 8, makeColor((x * 3 + y) & 255, (x ^ y) & 255, (y * 5 + 40) & 255), 1);
}

// `draw` receives the picture handle, which the box ignores. All shapes of a round go onto one
// frame, so a shape that sets a clip rectangle must reset it before the next one draws.
struct Shape {
    const char* name;
    std::function<void(int picture)> draw;
};

}  // namespace

TEST_F(KitTest, EveryDrawingPathLeavesTheBytesOfTheBaseline) {
    const int best = bestDrawPath();
    // A width of 37 is no multiple of 4, 8 or 16, so whole rows leave a remainder at each of those
    // group sizes.
    const int alphaPic = variedPicture(37, 29, true, false, 3);
    const int keyedPic = variedPicture(37, 29, false, false, 5);
    const int opaquePic = variedPicture(37, 29, false, true, 9);
    const Shape shapes[] = {
        {"blit", [](int p) { drawImage(101, 57, p, 1); }},
        {"blit without transparency", [](int p) { drawImage(203, 61, p, 0); }},
        {"blit past the top-left corner", [](int p) { drawImage(-13, -7, p, 1); }},
        {"blit past the bottom-right corner", [](int p) { drawImage(781, 588, p, 1); }},
        {"blit in a clip rectangle", [](int p) {
             // The picture would cover 300 to 337 across and 60 to 89 down, so this rectangle cuts
             // it on all four sides.
             setDrawArea(310, 70, 331, 83);
             drawImage(300, 60, p, 1);
             resetDrawArea();
         }},
        {"stretched", [](int p) { drawImageStretched(400, 40, 517, 101, p, 1); }},
        {"shrunk past the left edge", [](int p) { drawImageStretched(-9, 300, 14, 317, p, 1); }},
        {"turned and scaled", [](int p) { drawImageRotated(150.3, 420.6, 1.7, 0.61, p, 1, 0); }},
        {"turned, flipped, past the right edge", [](int p) { drawImageRotated(795.5, 300.25, 2.3, 2.2, p, 1, 1); }},
        {"turned about a pivot, clipped", [](int p) {
             setDrawArea(500, 400, 560, 470);
             drawImageRotatedPivot(530, 430, 5, 20, 3.1, -0.9, p, 1, 0);
             resetDrawArea();
         }},
        {"quad", [](int p) { drawImageQuad(600.5, 100, 700, 130.5, 690, 220, 590, 190, p, 1); }},
        {"turned without transparency", [](int p) { drawImageRotated(260.5, 520.5, 1.3, 0.35, p, 0, 0); }},
        {"stretched without transparency", [](int p) { drawImageStretched(640, 300, 760, 350, p, 0); }},
        {"box", [](int) { drawBox(20, 500, 117, 533, makeColor(210, 40, 120), 1); }},
    };
    struct Picture {
        const char* name;
        int handle;
    };
    const Picture pictures[] = {{"alpha", alphaPic}, {"keyed", keyedPic}, {"opaque", opaquePic}};
    int compared = 0;
    for (int mode : {0, 1, 2, 3, 4, 11})
        for (int param : {255, 100})
            for (bool bright : {false, true})
                for (int filter : {0, 1})
                    for (const Picture& pic : pictures) {
                        std::vector<uint32_t> baseline;
                        // The baseline has to come first, since its frame is what the later paths
                        // are compared with.
                        for (int path = DRAW_PATH_BASELINE; path <= best; path++) {
                            // Makes sure the path was really taken; a silent fallback would
                            // compare a path with itself.
                            ASSERT_EQ(setDrawPath(path), path);
                            // Must precede the mode and bright calls below, because it resets
                            // both.
                            busyBackground();
                            setBlendMode(mode, param);
                            setDrawBright(bright ? 200 : 255, bright ? 90 : 255, 255);
                            setDrawFilter(filter);
                            for (const Shape& s : shapes) s.draw(pic.handle);
                            // The background painter does not reset the filter, so it is switched
                            // off here.
                            setDrawFilter(0);
                            std::vector<uint32_t> frame = frameBytes();
                            if (path == DRAW_PATH_BASELINE) {
                                baseline = frame;
                                continue;
                            }
                            int differing = 0, first = -1;
                            // `first` keeps the lowest differing index; 40101, for instance, is
                            // reported as 101,50.
                            for (size_t i = 0; i < frame.size(); i++)
                                if (frame[i] != baseline[i]) differing++, first = first < 0 ? int(i) : first;
                            ASSERT_EQ(differing, 0)
                                << "path " << path << ", mode " << mode << " param " << param << " bright " << bright
                                << " filter " << filter << ", " << pic.name << " picture; first at "
                                << first % 800 << "," << first / 800;
                            compared++;
                        }
                    }
    setDrawPath(best);
    // With the baseline alone nothing was compared, so the skip must return before the check
    // below, which would fail on zero.
    if (best == DRAW_PATH_BASELINE) GTEST_SKIP() << "this processor runs the baseline path alone";
    EXPECT_GT(compared, 0);
}

// The path asked for is taken when the processor runs it; otherwise the best it runs.
TEST_F(KitTest, DrawPathFallsBackToTheBestThisProcessorRuns) {
    const int best = bestDrawPath();
    EXPECT_EQ(setDrawPath(DRAW_PATH_BASELINE), DRAW_PATH_BASELINE);
    EXPECT_EQ(drawPath(), DRAW_PATH_BASELINE);
    EXPECT_EQ(setDrawPath(DRAW_PATH_AVX512), std::min<int>(DRAW_PATH_AVX512, best));
    // -1 gives the best path, not the nearest one, and the test ends with the best path in force.
    EXPECT_EQ(setDrawPath(-1), best);
    EXPECT_EQ(setDrawPath(7), best);
    EXPECT_EQ(drawPath(), best);
}
