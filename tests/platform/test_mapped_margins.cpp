// Turned, scaled and quad-mapped pictures pass over the pixels whose samples fall in the picture's
// clear margins; the frame must be byte for byte the one drawn by sampling every pixel.
#include <cmath>
#include <random>
#include <vector>

#include "platform/kit_fixture.h"
#include "platform/kit_internal.h"

namespace {

std::vector<uint32_t> frameBytes() {
    int w = 0, h = 0, pitch = 0;
    const uint32_t* px = imagePixels(-2, &w, &h, &pitch);
    std::vector<uint32_t> out;
    for (int y = 0; y < h; y++) out.insert(out.end(), px + size_t(y) * pitch, px + size_t(y) * pitch + w);
    return out;
}

// A w x h picture, clear except for the rectangle [x1, x2) x [y1, y2): a soft-rimmed blob of colour
// (alpha pictures) or a block of colour in the transparent colour (keyed pictures).
int marginPicture(int w, int h, int x1, int y1, int x2, int y2, bool alpha, int seed) {
    std::vector<uint32_t> px(size_t(w) * h, alpha ? 0x00FF00FFu : 0xFF007575u);
    for (int y = y1; y < y2; y++)
        for (int x = x1; x < x2; x++) {
            uint32_t colour = uint32_t((x * 37 + seed) & 0xFF) << 16 | uint32_t((y * 23 + seed * 5) & 0xFF) << 8 |
                              uint32_t((x ^ y) * 11 & 0xFF);
            bool rim = x == x1 || y == y1 || x == x2 - 1 || y == y2 - 1;
            uint32_t a = alpha && rim ? 90 : 255;
            if (!alpha && colour == 0x007575u) colour = 0x017575u;
            px[size_t(y) * w + x] = a << 24 | colour;
        }
    return imageFrom(px, w, h, alpha);
}

class MappedMarginsTest : public KitTest {
protected:
    void TearDown() override {
        kit::g_skipClearMargins = true;
        KitTest::TearDown();
    }
};

TEST_F(MappedMarginsTest, SkippingClearMarginsLeavesTheBytesOfSamplingEveryPixel) {
    // pictures whose drawn part touches no edge, one edge, opposite edges, every edge, or is one pixel
    const struct {
        int w, h, x1, y1, x2, y2;
    } shapes[] = {
        {32, 32, 9, 11, 20, 24}, {40, 24, 0, 5, 17, 19}, {24, 40, 3, 0, 24, 40}, {16, 16, 0, 0, 16, 16},
        {48, 20, 30, 2, 31, 3},  {7, 64, 2, 50, 5, 64},
    };
    std::vector<int> pictures;
    for (size_t i = 0; i < std::size(shapes); i++)
        for (bool alpha : {true, false})
            pictures.push_back(marginPicture(shapes[i].w, shapes[i].h, shapes[i].x1, shapes[i].y1, shapes[i].x2,
                                             shapes[i].y2, alpha, int(i)));
    const int modes[6] = {0, 1, 2, 3, 4, 11};
    for (uint32_t seed = 1; seed <= 12; seed++) {
        std::vector<uint32_t> frames[2];
        for (int way = 0; way < 2; way++) {
            kit::g_skipClearMargins = way == 0;
            std::mt19937 rng(seed);
            auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
            auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
            setBlendMode(0, 0);
            setDrawFilter(0);
            resetDrawArea();
            drawBox(0, 0, 800, 600, makeColor(70, 130, 190), 1);
            for (int i = 0; i < 300; i++) {
                setBlendMode(modes[pick(0, 5)], pick(1, 255));
                setDrawFilter(pick(0, 2) == 0);
                if (pick(0, 3) == 0) setDrawBright(pick(0, 255), pick(0, 255), pick(0, 255));
                // clipped edges: a clip area cutting through the picture, or the frame's own edge
                if (pick(0, 3) == 0) setDrawArea(pick(-20, 700), pick(-20, 500), pick(100, 820), pick(100, 620));
                int img = pictures[size_t(pick(0, int(pictures.size()) - 1))];
                double x = pick(0, 5) == 0 ? real(-40, 0) : real(-20, 820), y = real(-20, 620);
                switch (pick(0, 3)) {
                    case 0: drawImageRotated(x, y, real(0.2, 6), real(-7, 7), img, 1, pick(0, 1)); break;
                    case 1: drawImageRotatedPivot(x, y, real(-8, 40), real(-8, 40), real(0.5, 3), real(-4, 4), img, 1, pick(0, 1)); break;
                    case 2: drawImageStretched(int(x), int(y), int(x) + pick(-120, 200), int(y) + pick(-120, 200), img, 1); break;
                    default:
                        drawImageQuad(x, y, x + real(-30, 200), y + real(-30, 60), x + real(-30, 200), y + real(0, 150),
                                      x + real(-40, 40), y + real(0, 150), img, 1);
                        break;
                }
                setDrawBright(255, 255, 255);
                resetDrawArea();
            }
            setBlendMode(0, 0);
            setDrawFilter(0);
            frames[way] = frameBytes();
        }
        ASSERT_EQ(frames[0].size(), size_t(800 * 600));
        // the draws left a mark: the frame is no longer the plain background
        EXPECT_NE(std::count(frames[1].begin(), frames[1].end(), frames[1][400]), 800 * 600) << "seed " << seed;
        int differing = 0;
        for (size_t i = 0; i < frames[0].size(); i++) differing += frames[0][i] != frames[1][i];
        EXPECT_EQ(differing, 0) << "seed " << seed;
    }
}

// A picture with nothing but clear pixels draws nothing, whatever the mapping.
TEST_F(MappedMarginsTest, ClearPictureDrawsNothing) {
    int clear = imageFrom(std::vector<uint32_t>(20 * 10, 0x00FFFFFFu), 20, 10, true);
    drawBox(0, 0, 800, 600, makeColor(10, 20, 30), 1);
    std::vector<uint32_t> before = frameBytes();
    for (int mode : {0, 2, 3, 4}) {
        setBlendMode(mode, 255);
        drawImageRotated(400, 300, 3.0, 0.7, clear, 1, 0);
        drawImageStretched(10, 10, 300, 90, clear, 1);
    }
    setBlendMode(0, 0);
    EXPECT_TRUE(frameBytes() == before);
}

}  // namespace
