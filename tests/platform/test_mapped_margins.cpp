// The quick ways of drawing scaled pictures leave byte for byte the frame of sampling every pixel:
// turned, scaled and quad-mapped pictures pass over the pixels whose samples fall in the picture's
// clear margins, and pictures stretched on whole pixels are blitted from stretched copies.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/kit_fixture.h"
#include "platform/kit_internal.h"

namespace {

// The frame's pixels in [x1, x2) x [y1, y2), clipped to the frame.
std::vector<uint32_t> regionBytes(int x1, int y1, int x2, int y2) {
    const uint32_t* px = imagePixels(-2, nullptr, nullptr, nullptr);
    std::vector<uint32_t> out;
    for (int y = std::max(y1, 0); y < std::min(y2, 600); y++)
        for (int x = std::max(x1, 0); x < std::min(x2, 800); x++) out.push_back(px[size_t(y) * 800 + x]);
    return out;
}

// A w x h picture, clear except for the rectangle [x1, x2) x [y1, y2): a soft-rimmed blob of colour
// (alpha pictures) or a block of colour in the transparent colour (keyed pictures); with `disc`,
// only the ellipse inside that rectangle, so each row's drawn part differs.
int marginPicture(int w, int h, int x1, int y1, int x2, int y2, bool alpha, int seed, bool disc = false) {
    std::vector<uint32_t> px(size_t(w) * h, alpha ? 0x00FF00FFu : 0xFF007575u);
    for (int y = y1; y < y2; y++)
        for (int x = x1; x < x2; x++) {
            double dx = (x + 0.5 - (x1 + x2) / 2.0) / (x2 - x1), dy = (y + 0.5 - (y1 + y2) / 2.0) / (y2 - y1);
            if (disc && dx * dx + dy * dy > 0.25) continue;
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
        kit::g_stretchedCopies = true;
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
        for (int look = 0; look < 4; look++)
            pictures.push_back(marginPicture(shapes[i].w, shapes[i].h, shapes[i].x1, shapes[i].y1, shapes[i].x2,
                                             shapes[i].y2, look & 1, int(i), look & 2));
    const int modes[6] = {0, 1, 2, 3, 4, 11};
    for (uint32_t seed = 1; seed <= 12; seed++) {
        std::vector<uint32_t> frames[2];
        for (int way = 0; way < 2; way++) {
            kit::g_skipClearMargins = way == 0;
            kit::g_stretchedCopies = false;  // stretched draws are sampled too
            std::mt19937 rng(seed);
            auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
            auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
            setBlendMode(BLEND_NONE, 0);
            setDrawFilter(0);
            resetDrawArea();
            drawBox(0, 0, 800, 600, makeColor(70, 130, 190), 1);
            for (int i = 0; i < 300; i++) {
                setBlendMode(modes[pick(0, 5)], pick(0, 1) ? 255 : pick(1, 255));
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
            setBlendMode(BLEND_NONE, 0);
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

TEST_F(MappedMarginsTest, StretchedCopiesLeaveTheBytesOfTheSampledStretch) {
    std::vector<int> pictures = {
        marginPicture(24, 24, 2, 3, 21, 22, true, 1), marginPicture(16, 8, 1, 0, 15, 8, false, 2),
        marginPicture(32, 48, 0, 0, 32, 48, true, 3), marginPicture(5, 3, 1, 1, 4, 3, false, 4),
        marginPicture(1, 1, 0, 0, 1, 1, true, 5),
    };
    // grown, shrunk, doubled, one axis only, and sizes whose pixel centres fall on picture borders
    const struct {
        int w, h;
    } sizes[] = {{64, 64}, {40, 20}, {7, 9}, {3, 2}, {100, 30}, {48, 48}, {24, 24}, {36, 12}, {128, 128}, {129, 130}};
    const struct {
        int x, y;
        bool clip;
    } places[] = {{100, 80, false}, {-13, -7, false}, {790, 590, false}, {333, 21, true}};
    const int modes[6] = {0, 1, 2, 3, 4, 11};
    int drawn = 0;
    for (int pic : pictures)
        for (const auto& size : sizes)
            for (const auto& at : places) {
                std::vector<uint32_t> frames[2];
                // every draw lands inside this window
                const int wx1 = at.x - 2, wy1 = at.y - 2, wx2 = at.x + size.w + 20, wy2 = at.y + size.h + 14;
                for (int way = 0; way < 2; way++) {
                    kit::g_stretchedCopies = way == 0;
                    setBlendMode(BLEND_NONE, 0);
                    drawBox(wx1, wy1, wx2, wy2, makeColor(90, 140, 200), 1);
                    for (int i = 0; i < 6; i++) {
                        setBlendMode(modes[i], 170 + i);
                        setDrawBright(255, i == 2 ? 60 : 255, 200);
                        if (at.clip) setDrawArea(at.x + 5, at.y + 3, at.x + size.w - 4, at.y + size.h - 1);
                        int x = at.x + i * 3, y = at.y + i * 2;
                        drawImageStretched(x, y, x + size.w, y + size.h, pic, i % 3 != 2);
                        resetDrawArea();
                    }
                    setDrawBright(255, 255, 255);
                    setBlendMode(BLEND_NONE, 0);
                    frames[way] = regionBytes(wx1, wy1, wx2, wy2);
                }
                drawn += std::count(frames[0].begin(), frames[0].end(), frames[0][0]) != long(frames[0].size());
                EXPECT_TRUE(frames[0] == frames[1]) << "size " << size.w << "x" << size.h << " at " << at.x << "," << at.y;
            }
    EXPECT_GT(drawn, 100);
    // the copy follows the picture when the picture is drawn into
    int canvas = makeScreen(8, 8, 1);
    setDrawTarget(canvas);
    drawBox(0, 0, 8, 8, makeColor(255, 0, 0), 1);
    setDrawTarget(kBackBuffer);
    drawImageStretched(0, 0, 24, 24, canvas, 1);
    EXPECT_EQ(backPixel(23, 23) & 0xFFFFFFu, 0xFF0000u);
    setDrawTarget(canvas);
    drawBox(4, 4, 8, 8, makeColor(0, 0, 255), 1);
    setDrawTarget(kBackBuffer);
    drawImageStretched(0, 0, 24, 24, canvas, 1);
    EXPECT_EQ(backPixel(23, 23) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(backPixel(10, 10) & 0xFFFFFFu, 0xFF0000u);
}

// The pixels a triangle covers, by the rule the kit keeps: a row's centre crosses each edge that is
// not level at a + (yc - a.y) (b.x - a.x) / (b.y - a.y), and the span runs from the left crossing
// to the right one, pixel centres rounded half-open.
void markTriangle(const double (*p)[2], std::vector<uint8_t>& mask) {
    double minY = std::min({p[0][1], p[1][1], p[2][1]}), maxY = std::max({p[0][1], p[1][1], p[2][1]});
    for (int y = std::max(0, int(std::ceil(minY - 0.5))); y < std::min(600, int(std::ceil(maxY - 0.5))); y++) {
        double yc = y + 0.5, xl = 1e300, xr = -1e300;
        for (int i = 0; i < 3; i++) {
            const double* a = p[i];
            const double* b = p[(i + 1) % 3];
            if (!(a[1] < b[1] || b[1] < a[1])) continue;
            if (!(std::min(a[1], b[1]) <= yc && yc < std::max(a[1], b[1]))) continue;
            double x = a[0] + (yc - a[1]) * (b[0] - a[0]) / (b[1] - a[1]);
            xl = std::min(xl, x);
            xr = std::max(xr, x);
        }
        if (xl > xr) continue;
        for (int x = std::max(0, int(std::ceil(xl - 0.5))); x < std::min(800, int(std::ceil(xr - 0.5))); x++)
            mask[size_t(y) * 800 + x] = 1;
    }
}

TEST_F(MappedMarginsTest, QuadsCoverThePixelsOfTheirEdges) {
    int white = imageFrom(std::vector<uint32_t>(16 * 16, 0xFFFFFFFFu), 16, 16, true);
    std::mt19937 rng(7);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    // corners on pixel centres and a hair either side of them, where rounding decides, and anywhere
    auto corner = [&](double lo, double hi) {
        double c = std::floor(real(lo, hi)) + 0.5;
        switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
            case 0: return c;
            case 1: return c + 1e-9;
            case 2: return c - 1e-12;
            default: return real(lo, hi);
        }
    };
    for (int i = 0; i < 100; i++) {
        double cx = real(-50, 850), cy = real(-50, 650), r = real(3, 120);
        double q[4][2];
        for (int k = 0; k < 4; k++) {
            double angle = (k + real(-0.3, 0.3)) * 3.14159265358979 / 2 + i;
            q[k][0] = corner(cx + r * std::cos(angle), cx + r * std::cos(angle) + 1);
            q[k][1] = corner(cy + r * std::sin(angle), cy + r * std::sin(angle) + 1);
        }
        setBlendMode(BLEND_NONE, 0);
        drawBox(0, 0, 800, 600, makeColor(0, 0, 0), 1);
        drawImageQuad(q[0][0], q[0][1], q[1][0], q[1][1], q[2][0], q[2][1], q[3][0], q[3][1], white, 1);
        std::vector<uint8_t> mask(800 * 600, 0);
        const double t1[3][2] = {{q[0][0], q[0][1]}, {q[1][0], q[1][1]}, {q[2][0], q[2][1]}};
        const double t2[3][2] = {{q[0][0], q[0][1]}, {q[2][0], q[2][1]}, {q[3][0], q[3][1]}};
        markTriangle(t1, mask);
        markTriangle(t2, mask);
        std::vector<uint32_t> frame = frameBytes();
        int differing = 0;
        for (size_t k = 0; k < frame.size(); k++) differing += ((frame[k] & 0xFFFFFFu) != 0) != (mask[k] != 0);
        EXPECT_EQ(differing, 0) << "quad " << i;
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
    setBlendMode(BLEND_NONE, 0);
    EXPECT_TRUE(frameBytes() == before);
}

}  // namespace
