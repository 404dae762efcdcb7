// The darkness overlay's own multiply (rows of lights, white passed over, dark groups left alone)
// leaves exactly the frame of the plain draws: each light stretched once to its size, multiplied into
// a white canvas one after another, and the canvas subtracted faintly from the frame.
#include <cmath>
#include <functional>
#include <vector>

#include "render_fixture.h"
#include "state/stage_data.h"

namespace {

// A square light: white (or clear) outside radius `outer`, white inside radius `inner`, a dark ring
// between them; `tint` gives the ring a colour so the rows are not grey.
int lightPicture(int size, double inner, double outer, bool clearOutside, uint32_t tint) {
    std::vector<uint32_t> px(size_t(size) * size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0);
            uint32_t p = 0xFFFFFFFFu;
            if (d >= outer) p = clearOutside ? 0x00000000u : 0xFFFFFFFFu;
            else if (d > inner) {
                int v = int(255 * std::fabs(d - (inner + outer) / 2) / ((outer - inner) / 2));
                v = std::clamp(v, 0, 255);
                p = 0xFF000000u | rgb(v, v, v);
                if (tint) p = 0xFF000000u | rgb(v, std::min(255, v + int(tint & 0xFF)), v);
            }
            px[size_t(y) * size + x] = p;
        }
    return imageFrom(px, size, size, true);
}

// `map` seen from (-24, -40) with the darkness on and two lamps lit by `lampPicture`; no towers yet.
void litScene(MapGrid* map, int lampPicture) {
    std::memset(static_cast<void*>(&g_game), 0, sizeof g_game);
    std::memset(static_cast<void*>(&g_stage), 0, sizeof g_stage);
    g_game.map = map;
    g_stage.shadowLampImg = lampPicture;
    g_stage.darknessCanvas = makeScreen(800, 600, 0);
    g_game.darknessOn = 1;
    g_game.scrollX = -24;
    g_game.scrollY = -40;
    g_game.lamps[0] = {1, 6, 0, 7, 0.0, 0};
    g_stage.lampMarks[0] = {1, 6, 0, 7};
    g_game.lamps[1] = {1, 25, 0, 3, 0.0, 0};
    g_stage.lampMarks[1] = {1, 25, 0, 3};
}

// The towers' ranges, taken in turn.
constexpr int kRanges[6] = {96, 144, 336, 62, 256, 200};

void paintGround() {
    setDrawTarget(kBackBuffer);
    setBlendMode(BLEND_NONE, 0);
    for (int y = 0; y < 600; y += 40) drawBox(0, y, 800, y + 40, makeColor(220, 170 - y / 5, 90 + y / 8), 1);
}

// The same overlay from plain kit draws: every light stretched once to its size, then blitted.
std::vector<uint32_t> plainOverlay() {
    const Game& g = g_game;
    auto stretched = [&](int size) {
        int image = makeScreen(size, size, 1);
        setDrawTarget(image);
        setBlendMode(BLEND_NONE, 0);
        drawImageStretched(0, 0, size, size, g_stage.shadowLampImg, 1);
        return image;
    };
    paintGround();
    int canvas = makeScreen(800, 600, 0);
    int lamp = stretched(400);
    setDrawTarget(canvas);
    setBlendMode(BLEND_NONE, 0);
    drawBox(0, 0, 800, 600, makeColor(255, 255, 255), 1);
    for (int i = 0; i < kLamps; i++) {
        if (g_stage.lampMarks[i].present == 0) continue;
        int x = g.lamps[i].col * 32 + g.scrollX, y = g.lamps[i].row * 32 + g.scrollY;
        drawImage(x - 168, y - 209, lamp, 1);
    }
    for (int t = 0; t < kTowers; t++) {
        const Tower& tw = g.tower[t];
        if (!tw.active || tw.range <= 0) continue;
        int r = tw.range, light = stretched(2 * r);
        setDrawTarget(canvas);
        setBlendMode(BLEND_MULTIPLY_ALPHA, 255);
        drawImage(int(tw.x) - r + g.scrollX, int(tw.y) - r + g.scrollY, light, 1);
    }
    setDrawTarget(kBackBuffer);
    setBlendMode(BLEND_SUBTRACTIVE, 30);
    drawImage(0, 0, canvas, 0);
    setBlendMode(BLEND_NONE, 0);
    return std::vector<uint32_t>(framePixelsOf(), framePixelsOf() + 800 * 600);
}

// On every drawing path this processor runs, the plain draws taken on that path too.
TEST_F(RenderTest, DarknessOverlayIsThePlainMultiplyOfThePreStretchedLights) {
    const struct {
        const char* name;
        double inner, outer;
        bool clearOutside;
        uint32_t tint;
        int towers;
    } cases[] = {
        {"grey ring, clear corners", 0.3, 0.9, true, 0, 40},
        {"grey ring, white corners", 0.0, 1.0, false, 0, 25},
        {"wide white centre", 0.7, 0.95, true, 0, 60},
        {"coloured ring", 0.2, 0.8, true, 40, 30},
        {"every tower slot", 0.1, 0.6, true, 0, kTowers},
    };
    const int best = bestDrawPath();
    for (int path = DRAW_PATH_BASELINE; path <= best; path++)
    for (const auto& c : cases) {
        ASSERT_EQ(setDrawPath(path), path);
        litScene(makeMap(40, 30), lightPicture(96, c.inner, c.outer, c.clearOutside, c.tint));
        for (int t = 0; t < c.towers; t++) {
            Tower& tw = g_game.tower[t];
            tw.active = 1;
            tw.range = kRanges[t % 6];
            // spread over the frame and past its edges
            tw.x = -60 + (t * 137) % 960 + 0.4;
            tw.y = -50 + (t * 89) % 760 + 0.7;
        }
        paintGround();
        drawDarknessOverlay();
        std::vector<uint32_t> fast(framePixelsOf(), framePixelsOf() + 800 * 600);
        std::vector<uint32_t> plain = plainOverlay();
        int differing = 0;
        for (size_t i = 0; i < fast.size(); i++) differing += fast[i] != plain[i];
        EXPECT_EQ(differing, 0) << c.name << " on drawing path " << path;
        // the overlay did something: lit and unlit ground differ from the painted ground
        EXPECT_NE(std::count(fast.begin(), fast.end(), fast[0]), 800 * 600) << c.name;
        if (g_game.map) destroyMapGrid(g_game.map);
        g_game.map = nullptr;
        freeAllImages(0);
    }
    setDrawPath(best);
}

// The light map kept between frames follows every change of the lights and the view: each frame
// is the plain overlay's, frame after frame, as towers come, go, move and grow, a lamp goes out and
// the view scrolls, also past the margin the light map keeps around the map.
TEST_F(RenderTest, DarknessFollowsTowersLampsAndTheScrollFromFrameToFrame) {
    litScene(makeMap(40, 30), lightPicture(96, 0.3, 0.9, true, 0));
    Game& g = g_game;
    for (int t = 0; t < 40; t++) {
        Tower& tw = g.tower[t];
        tw.active = 1;
        tw.range = kRanges[t % 6];
        tw.x = -60 + (t * 137) % 960 + 0.4;
        tw.y = -50 + (t * 89) % 760 + 0.7;
    }
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        {"the first frame", [] {}},
        {"the same frame again", [] {}},
        {"scrolled", [&] { g.scrollX -= 37, g.scrollY -= 11; }},
        {"a tower built", [&] {
             g.tower[60].active = 1, g.tower[60].range = 144, g.tower[60].x = 400.5, g.tower[60].y = 300.5;
         }},
        {"a tower moved", [&] { g.tower[3].x += 70; }},
        {"a tower's light grown", [&] { g.tower[5].range = 336; }},
        {"a tower gone", [&] { g.tower[7].active = 0; }},
        {"a lamp gone out", [&] { g_stage.lampMarks[1].present = 0; }},
        {"scrolled to the map's far corner", [&] { g.scrollX = -(40 * 32 - 800) - 380, g.scrollY = -(30 * 32 - 600) - 290; }},
        {"scrolled past the light map's margin", [&] { g.scrollX = 450, g.scrollY = 320; }},
        {"back, and a tower built meanwhile", [&] {
             g.scrollX = -100, g.scrollY = -60;
             g.tower[61].active = 1, g.tower[61].range = 256, g.tower[61].x = 700.2, g.tower[61].y = 500.9;
         }},
    };
    for (const auto& step : steps) {
        step.change();
        paintGround();
        drawDarknessOverlay();
        std::vector<uint32_t> fast(framePixelsOf(), framePixelsOf() + 800 * 600);
        std::vector<uint32_t> plain = plainOverlay();
        int differing = 0;
        for (size_t i = 0; i < fast.size(); i++) differing += fast[i] != plain[i];
        EXPECT_EQ(differing, 0) << step.name;
        EXPECT_NE(std::count(fast.begin(), fast.end(), fast[0]), 800 * 600) << step.name;
    }
    if (g.map) destroyMapGrid(g.map);
    g.map = nullptr;
    freeAllImages(0);
}

}  // namespace
