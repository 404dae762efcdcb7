// darkness.cpp — the darkness overlay: a white canvas, the lamps' lights copied into it, every
// tower's light multiplied into it, and the canvas subtracted faintly from the frame.
//
// Every light is the same picture stretched to a square of its own size. Stretching is the slow
// path of the kit (a sampled, per-pixel draw), so each size is stretched once into an off-screen
// picture and from then on copied with the kit's fast unscaled blit, which clips to the canvas.
// The pre-stretched pixels are the same nearest samples the stretched draw would take.
#include "render/draw_game.h"

#include "platform/kit.h"
#include "state/game.h"

namespace {

constexpr int kLampLightSize = 400;
constexpr int kCachedSizes = 32;

struct ScaledLight {
    int size;           // width and height
    int image;          // off-screen picture holding the stretched light
    const uint32_t* pixels; // its pixels when made, to notice a handle reused after a release
};

struct LightCache {
    int source = -1;
    const uint32_t* sourcePixels = nullptr;
    int count = 0;
    ScaledLight light[kCachedSizes];
};

LightCache s_cache;

bool stillOurs(const ScaledLight& l) {
    int w = 0, h = 0, pitch = 0;
    const uint32_t* px = imagePixels(l.image, &w, &h, &pitch);
    return px == l.pixels && w == l.size && h == l.size;
}

// Forgets every cached size when the light picture changed (a new stage loaded its pictures).
void checkSource(int source) {
    int w = 0, h = 0, pitch = 0;
    const uint32_t* px = imagePixels(source, &w, &h, &pitch);
    if (source == s_cache.source && px == s_cache.sourcePixels) return;
    s_cache = LightCache{};
    s_cache.source = source;
    s_cache.sourcePixels = px;
}

// The light stretched to size x size, made on first use; -1 when it cannot be made (then the
// caller stretches directly, which draws the same picture more slowly).
int scaledLight(int source, int size) {
    if (size <= 0 || size > 4096) return -1;
    for (int i = 0; i < s_cache.count; i++) {
        ScaledLight& l = s_cache.light[i];
        if (l.size != size) continue;
        if (stillOurs(l)) return l.image;
        l = s_cache.light[--s_cache.count]; // its picture was released
        break;
    }
    if (s_cache.count == kCachedSizes) return -1;
    int image = makeScreen(size, size, 1);
    if (image < 0) return -1;
    setDrawTarget(image);
    setBlendMode(0, 0);
    drawImageStretched(0, 0, size, size, source, 1);
    int w = 0, h = 0, pitch = 0;
    const uint32_t* px = imagePixels(image, &w, &h, &pitch);
    s_cache.light[s_cache.count++] = ScaledLight{size, image, px};
    return image;
}

void drawLight(int x1, int y1, int size, int scaled, int source) {
    if (scaled >= 0) drawImage(x1, y1, scaled, 1);
    else drawImageStretched(x1, y1, x1 + size, y1 + size, source, 1);
}

} // namespace

void drawDarknessOverlay() {
    const Game& g = g_game;
    int source = g.shadowLampImg;
    if (source < 0) return;
    checkSource(source);

    // Stretch every size this frame needs before the canvas becomes the target.
    int lampLight = scaledLight(source, kLampLightSize);
    int towerLight[kTowers];
    for (int t = 0; t < kTowers; t++) {
        const Tower& tw = g.tower[t];
        towerLight[t] = tw.active && tw.range > 0 ? scaledLight(source, 2 * tw.range) : -1;
    }

    setDrawTarget(g.darknessCanvas);
    setBlendMode(0, 0);
    drawBox(0, 0, 800, 600, makeColor(255, 255, 255), 1);
    for (int i = 0; i < kLamps; i++) {
        if (g.lampMarks[i].present == 0) continue;
        int x = g.lamps[i].col * 32 + g.scrollX, y = g.lamps[i].row * 32 + g.scrollY;
        // a 400 x 400 light centred 32 pixels right of and 9 above the lamp cell's corner
        drawLight(x - 168, y - 209, kLampLightSize, lampLight, source);
    }
    setBlendMode(11, 255); // overlapping lights multiply
    for (int t = 0; t < kTowers; t++) {
        const Tower& tw = g.tower[t];
        if (!tw.active) continue;
        int r = tw.range;
        if (r <= 0) continue; // a light of no size draws nothing
        int x = int(tw.x) - r + g.scrollX, y = int(tw.y) - r + g.scrollY;
        drawLight(x, y, 2 * r, towerLight[t], source);
    }
    setBlendMode(0, 0);
    setDrawTarget(-2);

    setBlendMode(3, 30);
    drawImage(0, 0, g.darknessCanvas, 0);
    setBlendMode(0, 0);
}
