// darkness.cpp — the darkness overlay: a white canvas, the lamps' lights copied into it, every
// tower's light multiplied into it, and the canvas subtracted faintly from the frame.
//
// Every light is the same picture stretched to a square of its own size. Stretching is the slow
// path of the kit (a sampled, per-pixel draw), so each size is stretched once into an off-screen
// picture; the pre-stretched pixels are the same nearest samples the stretched draw would take.
//
// The towers' lights are multiplied into the canvas here rather than by one kit draw each: the
// canvas is walked once, row by row (bands of rows on the kit's drawing threads; a row depends on
// nothing but itself and the lights), and on each row the lights that cross it are multiplied in
// tower order with the kit's multiply (round(d * s / 255) per colour), 32 pixels at a time in
// vectors. Grey lights on a grey row (the usual case) need one lane a pixel instead of four. Lights
// only ever darken the canvas and the frame loses round(canvas * kDarknessLoss / 255) per colour, so once every
// pixel of a group is at 4 or below no later light can change what the frame shows and the group is
// left as it is. The frame is the same as with every light drawn whole.
//
// Lamps and towers stand still far more often than not, and a light's place on the canvas is its
// place on the map moved by the scroll. So while every light is grey, the canvas is kept for the whole
// map (and the margin the view can reach past its edges) as a light map of a byte a pixel, and a
// frame only takes its view of the light map from its own pixels. Where a light comes, goes, moves or
// changes size, the light map is made again over the squares it covered and covers: white, the lamps
// drawn by the kit, every tower light crossing the square multiplied in tower order, as the canvas is
// made. Pixels left dark early hold 4 or less either way, which takes nothing from the frame.
#include "render/draw_game.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/kit.h"
#include "platform/kit_paths.h"
#include "stage/map_grid.h"
#include "state/game.h"
#include "state/stage_data.h"

namespace {

constexpr int kLampLightSize = 400;
// A lamp's light is centred 32 pixels right of and 9 above the lamp cell's corner.
constexpr int kLampLightDX = 32 - kLampLightSize / 2, kLampLightDY = -9 - kLampLightSize / 2;
constexpr int kCanvasW = 800, kCanvasH = 600; // the darkness canvas, the frame's size
constexpr int kCachedSizes = 32;
constexpr int kGroup = 32;         // canvas pixels that take their lights together
constexpr int kDarknessLoss = 30;  // the blend parameter the canvas is subtracted from the frame with
constexpr uint32_t kNoEffect = 4;  // round(4 * kDarknessLoss / 255) = 0

// A stretched light as the multiply reads it: rows of size + 2 * kGroup pixels, white (which
// multiplies nothing) in the margins and where the light is transparent. Rows equal to the one above
// are stored once. Grey lights are also kept at one byte a pixel. Empty when some pixel is partly
// transparent; such a light goes through the kit's own multiply.
struct MultiplyForm {
    std::vector<uint8_t> colour, grey; // grey is empty unless every pixel has equal colours
    std::vector<uint32_t> colourRow, greyRow; // byte offset of each row
    // Per row, the pixels [first, last) that are not white; white multiplies nothing, so the rest of
    // the row is passed over (first == last: the whole row is white).
    std::vector<uint16_t> first, last;
};

struct ScaledLight {
    int size = 0;                     // width and height
    int image = -1;                   // off-screen picture holding the stretched light
    const uint32_t* pixels = nullptr; // its pixels when made, to notice a handle reused after a release
    MultiplyForm multiply;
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

// The multiply form of a stretched light (see MultiplyForm).
MultiplyForm multiplyForm(int image, int size) {
    int w = 0, h = 0, pitch = 0;
    const uint32_t* px = imagePixelsForWriting(image, &w, &h, &pitch);
    if (!px || w != size || h != size) return {};
    const size_t stride = size_t(size) + 2 * kGroup;
    MultiplyForm f;
    bool grey = true;
    std::vector<uint32_t> line(stride, 0xFFFFFFFFu), last;
    for (int y = 0; y < size; y++) {
        const uint32_t* row = px + size_t(y) * pitch;
        for (int x = 0; x < size; x++) {
            uint32_t p = row[x], a = p >> 24;
            if (a != 0 && a != 255) return {};
            line[kGroup + x] = a == 0 ? 0xFFFFFFFFu : p;
            grey = grey && (a == 0 || (((p >> 16) & 0xFF) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF)));
        }
        int a = 0, b = size;
        while (a < b && line[kGroup + a] == 0xFFFFFFFFu) a++;
        while (b > a && line[kGroup + b - 1] == 0xFFFFFFFFu) b--;
        f.first.push_back(uint16_t(a));
        f.last.push_back(uint16_t(b));
        if (y > 0 && line == last) {
            f.colourRow.push_back(f.colourRow.back());
            continue;
        }
        f.colourRow.push_back(uint32_t(f.colour.size()));
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(line.data());
        f.colour.insert(f.colour.end(), bytes, bytes + stride * 4);
        last = line;
    }
    if (grey) {
        for (int y = 0; y < size; y++) {
            if (y > 0 && f.colourRow[y] == f.colourRow[y - 1]) {
                f.greyRow.push_back(f.greyRow.back());
                continue;
            }
            f.greyRow.push_back(uint32_t(f.grey.size()));
            for (size_t x = 0; x < stride; x++) f.grey.push_back(f.colour[f.colourRow[y] + 4 * x]);
        }
    }
    return f;
}

// The light stretched to size x size, made on first use; null when it cannot be made (then the
// caller stretches directly, which draws the same picture more slowly).
const ScaledLight* scaledLight(int source, int size) {
    if (size <= 0 || size > 4096) return nullptr;
    ScaledLight* slot = nullptr;
    for (int i = 0; i < s_cache.count && !slot; i++) {
        ScaledLight& l = s_cache.light[i];
        if (l.size != size) continue;
        if (stillOurs(l)) return &l;
        slot = &l; // its picture was released: made again in the same place
    }
    if (!slot && s_cache.count == kCachedSizes) return nullptr;
    int image = makeScreen(size, size, 1);
    if (image < 0) return nullptr;
    setDrawTarget(image);
    setBlendMode(BLEND_NONE, 0);
    drawImageStretched(0, 0, size, size, source, 1);
    setDrawTarget(kBackBuffer);
    ScaledLight& l = slot ? *slot : s_cache.light[s_cache.count++];
    l.size = size;
    l.image = image;
    l.multiply = multiplyForm(image, size);
    l.pixels = imagePixels(image, nullptr, nullptr, nullptr);
    return &l;
}

void drawLight(int x1, int y1, int size, const ScaledLight* scaled, int source) {
    if (scaled) drawImage(x1, y1, scaled->image, 1);
    else drawImageStretched(x1, y1, x1 + size, y1 + size, source, 1);
}

// ---- The towers' lights ---------------------------------------------------------------------------

// Only inlined helpers and one internal function pass these vectors, so the ABI note does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef uint16_t Lanes __attribute__((vector_size(64))); // eight pixels, a channel per lane
typedef uint8_t Bytes __attribute__((vector_size(32))); // 32 bytes of a light row

inline __attribute__((always_inline)) Lanes widen(const uint8_t* p) {
    Bytes b;
    std::memcpy(&b, p, sizeof b);
    return __builtin_convertvector(b, Lanes);
}

// round(d * s / 255) per lane; the alpha lanes multiply by 255 and so keep the canvas's alpha.
inline __attribute__((always_inline)) Lanes multiply(Lanes d, Lanes s) {
    Lanes x = d * s + 128;
    return (x + (x >> 8)) >> 8;
}

// Whether some lane of v that holds a colour is still above kNoEffect. Written without a compare
// and folded by halves, so that AVX2 (which holds half a Lanes in a register) keeps it in vectors.
inline __attribute__((always_inline)) bool stillLit(Lanes v, Lanes colourLanes) {
    typedef uint16_t Half __attribute__((vector_size(32)));
    typedef uint16_t Quarter __attribute__((vector_size(16)));
    static_assert(kNoEffect == 4, "lanes above 4 are those that reach 8 when 3 is added");
    Lanes t = ((v & colourLanes) + 3) >> 3; // lanes hold at most 255
    Half h[2];
    std::memcpy(h, &t, sizeof t);
    Half o = h[0] | h[1];
    Quarter q[2];
    std::memcpy(q, &o, sizeof o);
    Quarter r = q[0] | q[1];
    uint64_t w[2];
    std::memcpy(w, &r, sizeof r);
    return (w[0] | w[1]) != 0;
}

struct LightPlace {
    int x1, y1, size;
    const MultiplyForm* form;
};

struct RowLight {
    const uint8_t* row; // the light's row; canvas x is at (x - x1 + kGroup) pixels
    int x1;
    int a, b;           // the canvas pixels [a, b) where the row is not white
};

constexpr Lanes kAllLanes = {
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
    0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
constexpr Lanes kColourLanes = {
    0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0,
    0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0,
    0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0,
    0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0};

template <int VECTORS>
inline __attribute__((always_inline)) bool groupLit(const Lanes* v, Lanes colourLanes) {
    // Lanes hold at most 255: the larger is v + (m - v) where that difference is not negative, its
    // sign shifted across the lane. A compare of vectors wider than a register is taken apart lane by
    // lane; shifts and adds are not.
    typedef int16_t SignedLanes __attribute__((vector_size(64)));
    Lanes m = v[0];
    for (int k = 1; k < VECTORS; k++) {
        const Lanes d = m - v[k];
        m = v[k] + (d & ~(Lanes)((SignedLanes)d >> 15));
    }
    return stillLit(m, colourLanes);
}

// One canvas row through the lights that cross it, in order. The row is held as 16-bit lanes: four
// a pixel, or one a pixel when the row and every light are grey. Groups of kGroup pixels that can no
// longer change the frame are passed over.
template <bool GREY>
__attribute__((always_inline)) inline void multiplyRowLanes(Lanes* canvas, uint8_t* lit, int groups, int w,
                                                            const RowLight* lights, int n) {
    constexpr int kVectors = GREY ? 1 : 4, kBytes = GREY ? 1 : 4;
    const Lanes colourLanes = GREY ? kAllLanes : kColourLanes;
    // Lit groups lie within [first, last]; the bounds close in as groups at the ends go dark.
    int first = groups, last = -1;
    for (int g = 0; g < groups; g++) {
        lit[g] = groupLit<kVectors>(canvas + kVectors * g, colourLanes);
        if (lit[g]) first = std::min(first, g), last = g;
    }
    for (int i = 0; i < n && first <= last; i++) {
        const RowLight& l = lights[i];
        int g1 = std::max(first, std::max(0, l.a) / kGroup);
        int g2 = std::min(last + 1, (std::min(w, l.b) + kGroup - 1) / kGroup);
        // Looking at every fourth light is enough: a light never brightens the canvas, so a group that
        // went dark takes at most three more lights and stays dark.
        const bool look = (i & 3) == 3;
        for (int g = g1; g < g2; g++) {
            if (!lit[g]) continue;
            const uint8_t* s = l.row + size_t(g * kGroup - l.x1 + kGroup) * kBytes;
            Lanes* v = canvas + kVectors * g;
            for (int k = 0; k < kVectors; k++) v[k] = multiply(v[k], widen(s + sizeof(Bytes) * k));
            if (look) lit[g] = groupLit<kVectors>(v, colourLanes);
        }
        if (look) {
            while (first <= last && !lit[first]) first++;
            while (last >= first && !lit[last]) last--;
        }
    }
}

LW_KERNEL_BODY void multiplyRow(Lanes* canvas, uint8_t* lit, int groups, int w, const RowLight* lights, int n, bool grey) {
    if (grey) multiplyRowLanes<true>(canvas, lit, groups, w, lights, n);
    else multiplyRowLanes<false>(canvas, lit, groups, w, lights, n);
}

// The frame's row loses the canvas's row faintly: what the kit's subtract of the canvas at blend
// parameter kDarknessLoss gives, round(canvas * kDarknessLoss / 255) per colour down to 0, the frame's alpha kept.
inline __attribute__((always_inline)) void subtractRow(uint32_t* f, const uint32_t* c, int w) {
    for (int x = 0; x < w; x++) {
        uint32_t out = f[x] & 0xFF000000u;
        for (int k = 0; k < 24; k += 8) {
            uint32_t t = ((c[x] >> k) & 0xFF) * kDarknessLoss + 128;
            t = (t + (t >> 8)) >> 8;
            uint32_t d = (f[x] >> k) & 0xFF;
            out |= (d >= t ? d - t : 0) << k;
        }
        f[x] = out;
    }
}

// Multiplies the lights, in order, into canvas rows [y1, y2) and takes each finished row from the
// frame's row (none when frame is null); touches no other row. Built for each drawing path (kit_paths.h), the loops that spread
// the canvas rows into lanes and gather them back as well as the multiply.
LW_KERNEL_BODY void multiplyLights(uint32_t* canvas, int w, int y1, int y2, int pitch, const LightPlace* lights, int count,
                    uint32_t* frame, int framePitch) {
    const int groups = (w + kGroup - 1) / kGroup;
    bool greyLights = true;
    for (int i = 0; i < count; i++) greyLights = greyLights && !lights[i].form->grey.empty();
    std::vector<uint16_t> buffer(size_t(groups) * kGroup * 4 + 32);
    // Lanes are 64-byte vectors; the buffer is aligned to them by hand.
    uint16_t* u = buffer.data() + ((64 - reinterpret_cast<uintptr_t>(buffer.data()) % 64) % 64) / 2;
    Lanes* lanes = reinterpret_cast<Lanes*>(u);
    std::vector<uint8_t> lit(static_cast<size_t>(groups));
    std::vector<RowLight> row(size_t(count) + 1);
    for (int y = y1; y < y2; y++) {
        uint32_t* c = canvas + size_t(y) * pitch;
        uint32_t unequal = 0;
        if (greyLights)
            for (int x = 0; x < w; x++) unequal |= ((c[x] >> 16) ^ c[x]) | ((c[x] >> 8) ^ c[x]);
        const bool grey = greyLights && (unequal & 0xFF) == 0;
        int n = 0;
        for (int i = 0; i < count; i++) {
            const LightPlace& l = lights[i];
            if (y < l.y1 || y >= l.y1 + l.size || l.x1 >= w || l.x1 + l.size <= 0) continue;
            const MultiplyForm& f = *l.form;
            const int ly = y - l.y1;
            if (f.first[ly] == f.last[ly]) continue;
            const uint8_t* r = grey ? f.grey.data() + f.greyRow[ly] : f.colour.data() + f.colourRow[ly];
            row[n++] = RowLight{r, l.x1, l.x1 + f.first[ly], l.x1 + f.last[ly]};
        }
        if (n == 0) {
            if (frame) subtractRow(frame + size_t(y) * framePitch, c, w);
            continue;
        }
        const int perPixel = grey ? 1 : 4;
        std::fill(u, u + size_t(groups) * kGroup * perPixel, uint16_t(0)); // lanes past the edge stay dark
        if (grey) {
            for (int x = 0; x < w; x++) u[x] = uint16_t(c[x] & 0xFF);
        } else {
            for (int x = 0; x < w; x++)
                for (int k = 0; k < 4; k++) u[4 * x + k] = uint16_t((c[x] >> (8 * k)) & 0xFF);
        }
        multiplyRow(lanes, lit.data(), groups, w, row.data(), n, grey);
        if (grey) {
            for (int x = 0; x < w; x++) c[x] = (c[x] & 0xFF000000u) | uint32_t(u[x]) * 0x010101u;
        } else {
            for (int x = 0; x < w; x++)
                c[x] = uint32_t(u[4 * x]) | uint32_t(u[4 * x + 1]) << 8 | uint32_t(u[4 * x + 2]) << 16 |
                       uint32_t(u[4 * x + 3]) << 24;
        }
        if (frame) subtractRow(frame + size_t(y) * framePitch, c, w);
    }
}

using MultiplyLightsFn = void (*)(uint32_t*, int, int, int, int, const LightPlace*, int, uint32_t*, int);
#define LW_MULTIPLY_LIGHTS(NAME, TARGET)                                                                   \
    TARGET void NAME(uint32_t* canvas, int w, int y1, int y2, int pitch, const LightPlace* lights, int count, \
                     uint32_t* frame, int framePitch) {                                                   \
        multiplyLights(canvas, w, y1, y2, pitch, lights, count, frame, framePitch);                       \
    }
LW_MULTIPLY_LIGHTS(multiplyLightsBaseline, )
LW_MULTIPLY_LIGHTS(multiplyLightsAvx2, LW_ON_AVX2)
LW_MULTIPLY_LIGHTS(multiplyLightsAvx512, LW_ON_AVX512)
constexpr MultiplyLightsFn kMultiplyLights[] = {multiplyLightsBaseline, multiplyLightsAvx2, multiplyLightsAvx512};

struct LightRows {
    const LightPlace* lights;
    int count;
    uint32_t* canvas; // the same size as the frame
    int canvasPitch;
    MultiplyLightsFn multiply; // for the drawing path
};

// One band of rows on the kit's drawing threads: the lights multiplied into the canvas's rows, each
// row taken from the frame's while it is near at hand.
void multiplyBand(uint32_t* frame, int pitch, int w, int y1, int y2, void* ctx) {
    const LightRows& l = *static_cast<const LightRows*>(ctx);
    l.multiply(l.canvas, w, y1, y2, l.canvasPitch, l.lights, l.count, frame, pitch);
}

// ---- The light map ---------------------------------------------------------------------------------

constexpr int kMarginX = 400, kMarginY = 300; // how far past the map's edges the view may look
constexpr int kTileW = 1024, kTileH = 64;     // the light map is made again tile by tile
constexpr size_t kMostLightMapPixels = size_t(48) << 20;

// A light as the light map was made with it: its square in light-map pixels and the rows it
// multiplied with (null: no light).
struct LightKey {
    int x1 = 0, y1 = 0, size = 0;
    const uint8_t* rows = nullptr;
    bool operator==(const LightKey& o) const { return x1 == o.x1 && y1 == o.y1 && size == o.size && rows == o.rows; }
};

struct LightMap {
    const MapGrid* map = nullptr;
    int cols = 0, rows = 0;
    int source = -1;
    const uint32_t* sourcePixels = nullptr;
    const uint8_t* lampRows = nullptr;
    int w = 0, h = 0;          // the map's pixels and the margins
    std::vector<uint8_t> grey; // w x h
    LightKey lamp[kLamps], tower[kTowers];
    int tile = -1;             // off-screen kTileW x kTileH picture the kit draws the lamps into
    const uint32_t* tilePixels = nullptr;
};

LightMap s_lightMap;

struct Rect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool empty() const { return x1 >= x2 || y1 >= y2; }
    void add(const LightKey& k) {
        if (k.size <= 0) return;
        if (empty()) *this = Rect{k.x1, k.y1, k.x1 + k.size, k.y1 + k.size};
        else x1 = std::min(x1, k.x1), y1 = std::min(y1, k.y1), x2 = std::max(x2, k.x1 + k.size),
             y2 = std::max(y2, k.y1 + k.size);
    }
};

struct TileRows {
    const LightPlace* lights;
    int count;
    MultiplyLightsFn multiply;
};

void multiplyTileBand(uint32_t* px, int pitch, int w, int y1, int y2, void* ctx) {
    const TileRows& t = *static_cast<const TileRows*>(ctx);
    t.multiply(px, w, y1, y2, pitch, t.lights, t.count, nullptr, 0);
}

bool tileReady(LightMap& m) {
    int w = 0, h = 0, pitch = 0;
    const uint32_t* px = m.tile >= 0 ? imagePixels(m.tile, &w, &h, &pitch) : nullptr;
    if (px && px == m.tilePixels && w == kTileW && h == kTileH) return true;
    m.tile = makeScreen(kTileW, kTileH, 0);
    m.tilePixels = m.tile >= 0 ? imagePixels(m.tile, nullptr, nullptr, nullptr) : nullptr;
    return m.tilePixels != nullptr;
}

// Makes the light map again over r (clipped to it), tile by tile, as the canvas would be made.
bool remakeLightMap(LightMap& m, Rect r, const ScaledLight* lampLight, const ScaledLight* const* towerLight,
                    int source) {
    r.x1 = std::max(r.x1, 0), r.y1 = std::max(r.y1, 0), r.x2 = std::min(r.x2, m.w), r.y2 = std::min(r.y2, m.h);
    if (r.empty()) return true;
    if (!tileReady(m)) return false;
    static LightPlace places[kTowers];
    const MultiplyLightsFn multiply = kMultiplyLights[drawPath()];
    for (int ty = r.y1; ty < r.y2; ty += kTileH)
        for (int tx = r.x1; tx < r.x2; tx += kTileW) {
            const int tw = std::min(kTileW, r.x2 - tx), th = std::min(kTileH, r.y2 - ty);
            setDrawTarget(m.tile);
            setBlendMode(BLEND_NONE, 0);
            drawBox(0, 0, kTileW, kTileH, makeColor(255, 255, 255), 1);
            for (int i = 0; i < kLamps; i++)
                if (m.lamp[i].size > 0)
                    drawLight(m.lamp[i].x1 - tx, m.lamp[i].y1 - ty, kLampLightSize, lampLight, source);
            setDrawTarget(kBackBuffer);
            int count = 0;
            for (int t = 0; t < kTowers; t++) {
                const LightKey& k = m.tower[t];
                if (k.size <= 0 || k.y1 >= ty + th || k.y1 + k.size <= ty || k.x1 >= tx + tw || k.x1 + k.size <= tx)
                    continue;
                places[count++] = LightPlace{k.x1 - tx, k.y1 - ty, k.size, &towerLight[t]->multiply};
            }
            TileRows rows{places, count, multiply};
            drawRowBands(m.tile, multiplyTileBand, &rows);
            int pitch = 0;
            const uint32_t* px = imagePixels(m.tile, nullptr, nullptr, &pitch);
            if (!px) return false;
            for (int y = 0; y < th; y++) {
                const uint32_t* from = px + size_t(y) * pitch;
                uint8_t* to = m.grey.data() + size_t(ty + y) * m.w + tx;
                for (int x = 0; x < tw; x++) to[x] = uint8_t(from[x]);
            }
        }
    return true;
}

// Brings the light map up to this frame's lamps and towers; false when the frame's canvas cannot
// come from a light map (a light that is not grey, no map, or a map too large).
bool lightMapReady(const Game& g, const ScaledLight* lampLight, const ScaledLight* const* towerLight, int source) {
    LightMap& m = s_lightMap;
    if (!g.map || !lampLight || lampLight->multiply.grey.empty()) return false;
    for (int t = 0; t < kTowers; t++)
        if (towerLight[t] && towerLight[t]->multiply.grey.empty()) return false;
    const int w = g.map->cols * kCellPixels + 2 * kMarginX, h = g.map->rows * kCellPixels + 2 * kMarginY;
    if (g.map->cols <= 0 || g.map->rows <= 0 || size_t(w) * size_t(h) > kMostLightMapPixels) return false;
    int sw = 0, sh = 0;
    const uint32_t* sourcePixels = imagePixels(source, &sw, &sh, nullptr);
    Rect dirty;
    if (m.map != g.map || m.cols != g.map->cols || m.rows != g.map->rows || m.source != source ||
        m.sourcePixels != sourcePixels || m.lampRows != lampLight->multiply.grey.data() || m.w != w || m.h != h) {
        m.map = g.map, m.cols = g.map->cols, m.rows = g.map->rows;
        m.source = source, m.sourcePixels = sourcePixels, m.lampRows = lampLight->multiply.grey.data();
        m.w = w, m.h = h;
        m.grey.assign(size_t(w) * size_t(h), 255);
        for (LightKey& k : m.lamp) k = LightKey{};
        for (LightKey& k : m.tower) k = LightKey{};
        dirty = Rect{0, 0, w, h};
    }
    for (int i = 0; i < kLamps; i++) {
        LightKey k;
        if (g_stage.lampMarks[i].present != 0)
            k = LightKey{g.lamps[i].col * kCellPixels + kLampLightDX + kMarginX,
                         g.lamps[i].row * kCellPixels + kLampLightDY + kMarginY, kLampLightSize,
                         lampLight->multiply.grey.data()};
        if (k == m.lamp[i]) continue;
        dirty.add(m.lamp[i]);
        dirty.add(k);
        m.lamp[i] = k;
    }
    for (int t = 0; t < kTowers; t++) {
        const Tower& tw = g.tower[t];
        LightKey k;
        if (tw.active && tw.range > 0)
            k = LightKey{int(tw.x) - tw.range + kMarginX, int(tw.y) - tw.range + kMarginY, 2 * tw.range,
                         towerLight[t]->multiply.grey.data()};
        if (k == m.tower[t]) continue;
        dirty.add(m.tower[t]);
        dirty.add(k);
        m.tower[t] = k;
    }
    if (!remakeLightMap(m, dirty, lampLight, towerLight, source)) {
        m.map = nullptr; // made again whole next time
        return false;
    }
    return true;
}

struct ViewOfLightMap {
    const uint8_t* grey;
    int pitch;   // of the light map
    int x0, y0;  // the light-map pixel under the frame's top-left pixel
};

// The frame's rows [y1, y2) lose their view of the light map, as subtractRow takes the canvas.
void subtractViewBand(uint32_t* frame, int pitch, int w, int y1, int y2, void* ctx) {
    const ViewOfLightMap& v = *static_cast<const ViewOfLightMap*>(ctx);
    static const struct Loss {
        uint32_t of[256];
        Loss() {
            for (uint32_t c = 0; c < 256; c++) {
                uint32_t t = c * kDarknessLoss + 128;
                t = (t + (t >> 8)) >> 8;
                of[c] = t * 0x010101u;
            }
        }
    } loss;
    typedef uint8_t Bytes16 __attribute__((vector_size(16)));
    for (int y = y1; y < y2; y++) {
        uint32_t* f = frame + size_t(y) * pitch;
        const uint8_t* c = v.grey + size_t(v.y0 + y) * v.pitch + v.x0;
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            const uint32_t t[4] = {loss.of[c[x]], loss.of[c[x + 1]], loss.of[c[x + 2]], loss.of[c[x + 3]]};
            Bytes16 a, b;
            std::memcpy(&a, f + x, sizeof a);
            std::memcpy(&b, t, sizeof b);
            a = a > b ? a - b : 0; // per byte, down to 0; the alpha bytes lose nothing
            std::memcpy(f + x, &a, sizeof a);
        }
        for (; x < w; x++) {
            const uint32_t t = loss.of[c[x]];
            uint32_t out = f[x] & 0xFF000000u;
            for (int k = 0; k < 24; k += 8) {
                const uint32_t d = (f[x] >> k) & 0xFF, e = (t >> k) & 0xFF;
                out |= (d >= e ? d - e : 0) << k;
            }
            f[x] = out;
        }
    }
}

} // namespace

void drawDarknessOverlay() {
    const Game& g = g_game;
    int source = g_stage.shadowLampImg;
    if (source < 0) return;
    checkSource(source);

    // Stretch every size this frame needs before the canvas becomes the target.
    const ScaledLight* lampLight = scaledLight(source, kLampLightSize);
    const ScaledLight* towerLight[kTowers];
    bool ownMultiply = true;
    for (int t = 0; t < kTowers; t++) {
        const Tower& tw = g.tower[t];
        towerLight[t] = tw.active && tw.range > 0 ? scaledLight(source, 2 * tw.range) : nullptr;
        if (tw.active && tw.range > 0 && (!towerLight[t] || towerLight[t]->multiply.colour.empty()))
            ownMultiply = false;
    }

    int frameW = 0, frameH = 0;
    if (ownMultiply && imageSize(-2, &frameW, &frameH) == 0 && lightMapReady(g, lampLight, towerLight, source)) {
        const LightMap& m = s_lightMap;
        ViewOfLightMap view{m.grey.data(), m.w, kMarginX - g.scrollX, kMarginY - g.scrollY};
        if (view.x0 >= 0 && view.y0 >= 0 && view.x0 + frameW <= m.w && view.y0 + frameH <= m.h) {
            drawRowBands(-2, subtractViewBand, &view);
            return;
        }
    }

    setDrawTarget(g_stage.darknessCanvas);
    setBlendMode(BLEND_NONE, 0);
    drawBox(0, 0, kCanvasW, kCanvasH, makeColor(255, 255, 255), 1);
    for (int i = 0; i < kLamps; i++) {
        if (g_stage.lampMarks[i].present == 0) continue;
        int x = g.lamps[i].col * kCellPixels + g.scrollX, y = g.lamps[i].row * kCellPixels + g.scrollY;
        drawLight(x + kLampLightDX, y + kLampLightDY, kLampLightSize, lampLight, source);
    }
    setDrawTarget(kBackBuffer);

    int canvasW = 0, canvasH = 0;
    const bool sameSize = imageSize(g_stage.darknessCanvas, &canvasW, &canvasH) == 0 &&
                          imageSize(-2, &frameW, &frameH) == 0 && canvasW == frameW && canvasH == frameH;
    if (ownMultiply && sameSize) {
        static LightPlace places[kTowers];
        int count = 0;
        for (int t = 0; t < kTowers; t++) {
            const Tower& tw = g.tower[t];
            if (!tw.active || tw.range <= 0) continue; // a light of no size draws nothing
            int r = tw.range;
            places[count++] = LightPlace{int(tw.x) - r + g.scrollX, int(tw.y) - r + g.scrollY, 2 * r,
                                         &towerLight[t]->multiply};
        }
        int pitch = 0;
        uint32_t* canvas = imagePixelsForWriting(g_stage.darknessCanvas, nullptr, nullptr, &pitch);
        LightRows rows{places, count, canvas, pitch, kMultiplyLights[drawPath()]};
        drawRowBands(-2, multiplyBand, &rows);
        return;
    } else {
        setDrawTarget(g_stage.darknessCanvas);
        setBlendMode(BLEND_MULTIPLY_ALPHA, 255); // overlapping lights multiply
        for (int t = 0; t < kTowers; t++) {
            const Tower& tw = g.tower[t];
            if (!tw.active || tw.range <= 0) continue;
            int r = tw.range;
            drawLight(int(tw.x) - r + g.scrollX, int(tw.y) - r + g.scrollY, 2 * r, towerLight[t], source);
        }
        setBlendMode(BLEND_NONE, 0);
        setDrawTarget(kBackBuffer);
    }

    setBlendMode(BLEND_SUBTRACTIVE, kDarknessLoss);
    drawImage(0, 0, g_stage.darknessCanvas, 0);
    setBlendMode(BLEND_NONE, 0);
}
