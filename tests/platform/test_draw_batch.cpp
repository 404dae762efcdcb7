// Drawing on the kit's threads: a batch drawn in bands of rows by several threads leaves exactly the
// bytes that drawing every call at once on one thread leaves, whatever the calls are.
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/kit_fixture.h"
#include "platform/kit_workers.h"

#include <sched.h>
#include <stdlib.h>

namespace {

// The pixels of a picture (the back buffer for -2), row by row without padding.
std::vector<uint32_t> bytesOf(int image) {
    int w = 0, h = 0, pitch = 0;
    const uint32_t* px = imagePixels(image, &w, &h, &pitch);
    std::vector<uint32_t> out;
    if (!px) return out;
    for (int y = 0; y < h; y++) out.insert(out.end(), px + size_t(y) * pitch, px + size_t(y) * pitch + w);
    return out;
}

// A w x h picture whose pixels vary: a disc of colour with soft alpha at its rim (alpha pictures),
// or the transparent colour around it (keyed pictures), or a plain gradient (opaque pictures).
int pattern(int w, int h, int kind, int seed) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            double dx = (x + 0.5) / w - 0.5, dy = (y + 0.5) / h - 0.5, d = std::sqrt(dx * dx + dy * dy);
            uint32_t colour = uint32_t((x * 7 + seed * 31) & 0xFF) << 16 | uint32_t((y * 5 + seed) & 0xFF) << 8 |
                              uint32_t((x * y + seed * 13) & 0xFF);
            uint32_t a = 255;
            if (kind == 1) a = d > 0.5 ? 0 : d > 0.4 ? uint32_t((0.5 - d) * 2550) : 255;
            if (kind == 2 && d > 0.45) colour = 0x007575;
            px[size_t(y) * w + x] = a << 24 | colour;
        }
    return imageFrom(px, w, h, kind == 1);
}

struct Pictures {
    int pic[9];
};

Pictures makePictures() {
    Pictures p;
    const int sizes[9][2] = {{16, 16}, {24, 32}, {128, 32}, {48, 48}, {64, 64}, {32, 32}, {9, 5}, {200, 120}, {1, 1}};
    for (int i = 0; i < 9; i++) p.pic[i] = pattern(sizes[i][0], sizes[i][1], i % 3, i);
    return p;
}

// Every kind of draw in random places (many partly or wholly off the frame), with random blend
// modes, brightness, clip rectangles and filters.
void mixedDraws(const Pictures& p, int font, uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    const int modes[6] = {0, 1, 2, 3, 4, 11};
    for (int i = 0; i < 1500; i++) {
        setBlendMode(modes[pick(0, 5)], pick(0, 255));
        if (pick(0, 5) == 0) setDrawBright(pick(0, 255), pick(0, 255), pick(0, 255));
        if (pick(0, 7) == 0) setDrawArea(pick(-50, 700), pick(-50, 500), pick(100, 850), pick(100, 650));
        if (pick(0, 9) == 0) setDrawFilter(pick(0, 1));
        int img = p.pic[pick(0, 8)], tr = pick(0, 3) != 0;
        int x = pick(-150, 850), y = pick(-150, 650);
        switch (pick(0, 9)) {
            case 0: drawImage(x, y, img, tr); break;
            case 1: drawImageStretched(x, y, x + pick(-90, 300), y + pick(-90, 300), img, tr); break;
            case 2: drawImageRotated(x + real(0, 1), y + real(0, 1), real(0.3, 3), real(-7, 7), img, tr, pick(0, 1)); break;
            case 3: drawImageRotatedPivot(x, y, pick(0, 40), pick(0, 40), 1.0, real(-4, 4), img, tr, 0); break;
            case 4:
                drawImageQuad(x, y, x + real(-20, 250), y + real(-20, 60), x + real(-20, 250), y + real(0, 90),
                              x + real(-30, 30), y + real(0, 90), img, tr);
                break;
            case 5: drawBox(x, y, x + pick(-60, 300), y + pick(-60, 200), makeColor(pick(0, 255), pick(0, 255), 9), pick(0, 1)); break;
            case 6: drawCircle(x, y, pick(0, 120), makeColor(pick(0, 255), 40, pick(0, 255)), pick(0, 1)); break;
            case 7:
                if (font >= 0) drawTextWithFont(x, y, "TIPS 影の灯", makeColor(250, 240, 10), font, makeColor(0, 0, 0), 0);
                break;
            case 8: drawImage(x, y, p.pic[7], 0); break;
            default:
                if (pick(0, 30) == 0) {
                    setDrawArea(x, y, x + 120, y + 90); // a local clear keeps what other draws left
                    clearScreen();
                    resetDrawArea();
                }
                break;
        }
        setDrawBright(255, 255, 255);
        if (pick(0, 3) == 0) resetDrawArea();
    }
    setBlendMode(BLEND_NONE, 0);
    setDrawFilter(0);
    resetDrawArea();
}

// Off-screen pictures drawn into, drawn from, drawn into again and read back inside one batch.
void offscreenDraws(const Pictures& p, int font, uint32_t seed) {
    int canvas = makeScreen(800, 600, 0);
    int layer = makeScreen(300, 200, 1);
    setDrawTarget(canvas);
    drawBox(0, 0, 800, 600, makeColor(255, 255, 255), 1);
    for (int i = 0; i < 40; i++) drawImageStretched(i * 19 - 100, i * 13 - 80, i * 19 + 200, i * 13 + 220, p.pic[i % 9], 1);
    setDrawTarget(layer);
    for (int i = 0; i < 30; i++) drawImageRotated(i * 11, i * 7, 1.5, i * 0.4, p.pic[i % 9], 1, 0);
    setDrawTarget(kBackBuffer);
    mixedDraws(p, -1, seed);
    setBlendMode(BLEND_SUBTRACTIVE, 30);
    drawImage(0, 0, canvas, 0); // reads the canvas drawn above
    setBlendMode(BLEND_ALPHA, 200);
    drawImageRotated(400, 300, 1.7, 0.6, layer, 1, 1);
    // upside down: the frame's top rows read the canvas's bottom rows, drawn by another band
    setBlendMode(BLEND_ALPHA, 160);
    drawImageRotated(400, 300, 1.0, 3.14159265358979, canvas, 0, 0);
    setBlendMode(BLEND_NONE, 0);
    setDrawTarget(canvas); // written after being read
    setBlendMode(BLEND_MULTIPLY_ALPHA, 255);
    for (int i = 0; i < 25; i++) drawImageStretched(i * 31, 600 - i * 23, i * 31 + 240, 840 - i * 23, p.pic[(i + 3) % 9], 1);
    setBlendMode(BLEND_NONE, 0);
    setDrawTarget(kBackBuffer);
    setBlendMode(BLEND_ADDITIVE, 120);
    drawImageStretched(-40, 20, 820, 580, canvas, 0);
    setBlendMode(BLEND_NONE, 0);
    mixedDraws(p, font, seed + 1);
}

// Work done on the frame's rows between draws: it must see every earlier draw and none of the later.
void invertRows(uint32_t* px, int pitch, int w, int y1, int y2, void*) {
    for (int y = y1; y < y2; y++)
        for (int x = 0; x < w; x++) px[size_t(y) * pitch + x] ^= 0x00FFFFFFu;
}

void rowWorkBetweenDraws(const Pictures& p, int font, uint32_t seed) {
    mixedDraws(p, -1, seed);
    drawRowBands(-2, invertRows, nullptr);
    mixedDraws(p, font, seed + 7);
}

using Scene = void (*)(const Pictures&, int, uint32_t);

struct Frames {
    std::vector<uint32_t> frame, lastPicture;
};

Frames drawScene(Scene scene, const Pictures& p, int font, uint32_t seed, int threads) {
    setDrawThreads(threads);
    setDrawTarget(kBackBuffer);
    clearScreen();
    int before = makeScreen(1, 1, 0);
    beginDrawBatch();
    scene(p, font, seed);
    endDrawBatch();
    Frames f;
    f.frame = bytesOf(-2);
    // The scene's own pictures (for the off-screen scene, its canvas) are the handles after `before`.
    f.lastPicture = bytesOf(before + 1);
    return f;
}

class DrawBatchTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        threadsBefore = drawThreads();
    }
    void TearDown() override {
        setDrawThreads(threadsBefore);
        KitTest::TearDown();
    }
    int threadsBefore = 1;
};

TEST_F(DrawBatchTest, BandsOnSeveralThreadsLeaveTheBytesOfDrawingAtOnce) {
    Pictures p = makePictures();
    int font = createFont("ＭＳ ゴシック", 22, 1, 34, -1, 2, 0, -1);
    const struct {
        const char* name;
        Scene scene;
    } scenes[] = {{"mixed draws", mixedDraws}, {"off-screen pictures", offscreenDraws}, {"row work", rowWorkBetweenDraws}};
    for (const auto& s : scenes) {
        for (uint32_t seed : {1u, 2u}) {
            Frames plain = drawScene(s.scene, p, font, seed, 1);
            ASSERT_EQ(plain.frame.size(), size_t(800 * 600));
            // the scene drew something: the frame is not one colour
            EXPECT_NE(std::count(plain.frame.begin(), plain.frame.end(), plain.frame[0]), 800 * 600) << s.name;
            for (int threads : {2, 3, 8}) {
                Frames banded = drawScene(s.scene, p, font, seed, threads);
                EXPECT_EQ(drawThreads(), threads);
                EXPECT_TRUE(banded.frame == plain.frame) << s.name << " seed " << seed << " threads " << threads;
                EXPECT_TRUE(banded.lastPicture == plain.lastPicture) << s.name << " seed " << seed << " threads " << threads;
            }
        }
    }
}

TEST_F(DrawBatchTest, PixelsAskedForInsideABatchShowEveryEarlierDraw) {
    setDrawThreads(2);
    int canvas = makeScreen(64, 64, 0);
    beginDrawBatch();
    setDrawTarget(canvas);
    drawBox(0, 0, 64, 64, makeColor(10, 20, 30), 1);
    drawCircle(32, 32, 10, makeColor(200, 100, 50), 1);
    setDrawTarget(kBackBuffer);
    drawBox(100, 500, 140, 560, makeColor(1, 2, 3), 1);
    EXPECT_EQ(pixelAt(canvas, 0, 0) & 0xFFFFFFu, 0x0A141Eu);
    EXPECT_EQ(pixelAt(canvas, 32, 32) & 0xFFFFFFu, 0xC86432u);
    EXPECT_EQ(backPixel(120, 530) & 0xFFFFFFu, 0x010203u);
    drawBox(100, 500, 140, 560, makeColor(4, 5, 6), 1);
    presentFrame(); // presents what was asked for so far
    EXPECT_EQ(framePixels()[530 * 800 + 120] & 0xFFFFFFu, 0x040506u);
    endDrawBatch();
}

// A picture stretched to exactly twice its size is drawn from a doubled copy; it must match the
// sampled draw of the same mapping (a turn by 0 at scale 2 about the top-left corner).
TEST_F(DrawBatchTest, DoubledPictureMatchesTheSampledStretch) {
    Pictures p = makePictures();
    const int modes[6] = {0, 1, 2, 3, 4, 11};
    const struct {
        int x, y;
    } places[] = {{100, 80}, {-13, -7}, {790, 590}, {333, 21}};
    for (int pic : {0, 1, 3, 5, 6, 8}) {
        int w = 0, h = 0;
        imageSize(p.pic[pic], &w, &h);
        for (int mode : modes)
            for (const auto& at : places)
                for (int transparent : {0, 1}) {
                    std::vector<uint32_t> frames[2];
                    for (int way = 0; way < 2; way++) {
                        setDrawTarget(kBackBuffer);
                        setBlendMode(BLEND_NONE, 0);
                        drawBox(0, 0, 800, 600, makeColor(90, 140, 200), 1);
                        setBlendMode(mode, 170);
                        setDrawBright(255, mode == 2 ? 60 : 255, 200);
                        if (at.x == 333) setDrawArea(at.x + 5, at.y + 3, at.x + 2 * w - 4, at.y + 2 * h - 1);
                        if (way == 0) drawImageStretched(at.x, at.y, at.x + 2 * w, at.y + 2 * h, p.pic[pic], transparent);
                        else drawImageRotatedPivot(at.x, at.y, 0, 0, 2.0, 0.0, p.pic[pic], transparent, 0);
                        resetDrawArea();
                        setDrawBright(255, 255, 255);
                        setBlendMode(BLEND_NONE, 0);
                        frames[way] = bytesOf(-2);
                    }
                    EXPECT_TRUE(frames[0] == frames[1])
                        << "picture " << pic << " mode " << mode << " at " << at.x << "," << at.y << " transparent "
                        << transparent;
                }
    }
    // the copy follows the picture when the picture is drawn into
    int canvas = makeScreen(8, 8, 1);
    setDrawTarget(canvas);
    drawBox(0, 0, 8, 8, makeColor(255, 0, 0), 1);
    setDrawTarget(kBackBuffer);
    drawImageStretched(0, 0, 16, 16, canvas, 1);
    EXPECT_EQ(backPixel(15, 15) & 0xFFFFFFu, 0xFF0000u);
    setDrawTarget(canvas);
    drawBox(4, 4, 8, 8, makeColor(0, 0, 255), 1);
    setDrawTarget(kBackBuffer);
    drawImageStretched(0, 0, 16, 16, canvas, 1);
    EXPECT_EQ(backPixel(15, 15) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(backPixel(7, 7) & 0xFFFFFFu, 0xFF0000u);
}

TEST_F(DrawBatchTest, ThreadCountIsKeptWithinItsLimits) {
    const struct {
        int asked, kept;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {2, 2}, {8, 8}, {50, 8}};
    for (const auto& c : cases) {
        setDrawThreads(c.asked);
        EXPECT_EQ(drawThreads(), c.kept) << c.asked;
    }
    EXPECT_EQ(drawRowBands(12345, invertRows, nullptr), -1);
}

// The default thread count follows the processors the process may run on: pinned to one core or
// two it draws on one or two threads, not on as many as the machine has.
TEST(DrawThreadsDefault, FollowsTheProcessorsAllowed) {
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    const char* env = getenv("LANTERNWARD_DRAW_THREADS");
    const std::string saved = env ? env : "";
    unsetenv("LANTERNWARD_DRAW_THREADS");
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE && cpus.size() < 5; c++)
        if (CPU_ISSET(c, &before)) cpus.push_back(c);
    for (size_t count = 1; count <= cpus.size(); count++) {
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        for (size_t i = 0; i < count; i++) CPU_SET(cpus[i], &pinned);
        ASSERT_EQ(sched_setaffinity(0, sizeof pinned, &pinned), 0);
        EXPECT_EQ(kit::defaultWorkerThreads(), std::min<int>(int(count), 4)) << count << " processors allowed";
    }
    setenv("LANTERNWARD_DRAW_THREADS", "3", 1);
    EXPECT_EQ(kit::defaultWorkerThreads(), 3) << "the variable outranks the processors allowed";
    if (env) setenv("LANTERNWARD_DRAW_THREADS", saved.c_str(), 1);
    else unsetenv("LANTERNWARD_DRAW_THREADS");
    ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}

} // namespace
