// darkness.cpp — the darkness overlay: a white canvas, the lamps' lights copied into it, every
// tower's light multiplied into it, and the canvas subtracted faintly from the frame.
//
// Every light is the same picture stretched to a square of its own size. Stretching is the slow
// path of the kit (a sampled, per-pixel draw), so each size is stretched once into an off-screen
// picture and from then on copied with the kit's fast unscaled blit, which clips to the canvas.
// The pre-stretched pixels are the same nearest samples the stretched draw would take.
//
// Lights only ever darken the canvas, and the frame loses round(canvas * 30 / 255) per colour, so a
// canvas pixel at 4 or below already takes nothing off the frame and no later light can change
// that. The canvas is kept in 32 x 32 tiles; a tile whose pixels are all that dark is left out of
// every later light (the light is drawn clipped around it), which saves most of the work where
// many towers stand together. The frame is the same as with every light drawn whole.
#include "render/draw_game.h"

#include <algorithm>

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

constexpr int kTile = 32;
constexpr int kTilesAcross = (800 + kTile - 1) / kTile, kTilesDown = (600 + kTile - 1) / kTile;
constexpr uint32_t kNoEffect = 4; // round(4 * 30 / 255) = 0

struct CanvasTiles {
    const uint32_t* px = nullptr;
    int w = 0, h = 0, pitch = 0;
    bool spent[kTilesDown][kTilesAcross] = {};
};

// Whether every pixel of the tile is dark enough to take nothing off the frame.
bool tileSpent(const CanvasTiles& c, int tx, int ty) {
    int x2 = std::min(c.w, (tx + 1) * kTile), y2 = std::min(c.h, (ty + 1) * kTile);
    for (int y = ty * kTile; y < y2; y++) {
        const uint32_t* row = c.px + size_t(y) * c.pitch;
        uint32_t over = 0;
        for (int x = tx * kTile; x < x2; x++) {
            uint32_t p = row[x];
            over |= ((p >> 16) & 0xFF) > kNoEffect;
            over |= ((p >> 8) & 0xFF) > kNoEffect;
            over |= (p & 0xFF) > kNoEffect;
        }
        if (over) return false;
    }
    return true;
}

// Multiplies one light into the canvas over the tiles that still matter, then notes the tiles it
// made dark enough.
void multiplyLight(CanvasTiles& c, int x1, int y1, int size, int scaled, int source) {
    int cx1 = std::max(0, x1), cy1 = std::max(0, y1);
    int cx2 = std::min(c.w, x1 + size), cy2 = std::min(c.h, y1 + size);
    if (cx1 >= cx2 || cy1 >= cy2) return;
    int tx1 = cx1 / kTile, tx2 = (cx2 - 1) / kTile, ty1 = cy1 / kTile, ty2 = (cy2 - 1) / kTile;
    for (int ty = ty1; ty <= ty2; ty++) {
        int ry1 = std::max(cy1, ty * kTile), ry2 = std::min(cy2, (ty + 1) * kTile);
        for (int tx = tx1; tx <= tx2;) {
            if (c.spent[ty][tx]) {
                tx++;
                continue;
            }
            int end = tx;
            while (end + 1 <= tx2 && !c.spent[ty][end + 1]) end++;
            setDrawArea(std::max(cx1, tx * kTile), ry1, std::min(cx2, (end + 1) * kTile), ry2);
            drawLight(x1, y1, size, scaled, source);
            tx = end + 1;
        }
    }
    resetDrawArea();
    for (int ty = ty1; ty <= ty2; ty++)
        for (int tx = tx1; tx <= tx2; tx++)
            if (!c.spent[ty][tx]) c.spent[ty][tx] = tileSpent(c, tx, ty);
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
    static CanvasTiles tiles;
    tiles = CanvasTiles{};
    tiles.px = imagePixels(g.darknessCanvas, &tiles.w, &tiles.h, &tiles.pitch);
    for (int t = 0; t < kTowers; t++) {
        const Tower& tw = g.tower[t];
        if (!tw.active) continue;
        int r = tw.range;
        if (r <= 0) continue; // a light of no size draws nothing
        int x = int(tw.x) - r + g.scrollX, y = int(tw.y) - r + g.scrollY;
        if (tiles.px && tiles.w <= kTilesAcross * kTile && tiles.h <= kTilesDown * kTile)
            multiplyLight(tiles, x, y, 2 * r, towerLight[t], source);
        else
            drawLight(x, y, 2 * r, towerLight[t], source);
    }
    setBlendMode(0, 0);
    setDrawTarget(-2);

    setBlendMode(3, 30);
    drawImage(0, 0, g.darknessCanvas, 0);
    setBlendMode(0, 0);
}
