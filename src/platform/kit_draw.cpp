// kit_draw.cpp — software drawing into the back buffer or an off-screen image.
//
// Straight alpha. With a = source alpha (or the transparent-colour key), p = blend parameter and
// s = source colour x bright / 255:
//   0 none      d + (s - d) a          1 alpha     d + (s - d) a p
//   2 add       min(255, d + s a p)    3 subtract  max(0, d - s a p)
//   4 multiply  d + (d s - d) a        11 mul*a    d + (d s - d) a p
// Plain blits (drawImage and unrotated, unscaled draws) run through specialised row loops; every
// other draw maps each covered target pixel back into the picture, samples a row at a time (nearest
// samples stepping in 32.32 fixed point) and blends the row with the blits' loop for pictures with
// alpha. The row loops are vectorised, four pixels a step.
#include "platform/kit.h"
#include "platform/kit_blend.h"
#include "platform/kit_internal.h"
#include "platform/kit_workers.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <limits>

namespace kit {

bool g_skipClearMargins = true;
bool g_stretchedCopies = true;

BlendCtx currentBlend(bool dstAlpha) {
    BlendCtx c;
    switch (g_draw.mode) {
        case 2: c.kind = BLEND_ADD; break;
        case 3: c.kind = BLEND_SUB; break;
        case 4: c.kind = BLEND_MUL; break;
        case 11: c.kind = BLEND_MUL; break;
        default: c.kind = BLEND_LERP; break;
    }
    // Modes 0 and 4 ignore the parameter.
    c.p = (g_draw.mode == 0 || g_draw.mode == 4) ? 255 : std::clamp(g_draw.param, 0, 255);
    c.br = g_draw.brightR;
    c.bg = g_draw.brightG;
    c.bb = g_draw.brightB;
    c.bright = !(c.br == 255 && c.bg == 255 && c.bb == 255);
    c.dstAlpha = dstAlpha;
    return c;
}

// The clip rectangle on the current target.
void clipRect(const Surface& s, int& x1, int& y1, int& x2, int& y2) {
    x1 = std::max(0, g_draw.clipX1);
    y1 = std::max(0, g_draw.clipY1);
    x2 = std::min(s.w, g_draw.clipX2);
    y2 = std::min(s.h, g_draw.clipY2);
}

}  // namespace kit

using namespace kit;

namespace {

enum SrcKind { SRC_OPAQUE = 0, SRC_ALPHA = 1, SRC_KEYED = 2 };

SrcKind srcKind(const Image& img, int transparent) {
    if (!transparent) return SRC_OPAQUE;
    return img.alpha ? SRC_ALPHA : SRC_KEYED;
}

// Source alpha of one pixel for the picture kind.
inline uint32_t srcAlpha(uint32_t s, SrcKind k, uint32_t key) {
    if (k == SRC_OPAQUE) return 255;
    if (k == SRC_ALPHA) return s >> 24;
    return (s & 0xFFFFFFu) == key ? 0 : 255;
}

// Four pixels at a time as sixteen 16-bit lanes (B, G, R, A, B, G, R, A, ...); the lane arithmetic is
// the per-channel arithmetic of blendChannel, so every path gives the same bytes. The row loops are
// built twice, for AVX2 and for the baseline, and the processor picks at start-up.
#pragma GCC diagnostic ignored "-Wpsabi"  // the vectors only pass between inlined helpers
typedef uint8_t U8x16 __attribute__((vector_size(16)));
typedef uint16_t U16x16 __attribute__((vector_size(32)));
typedef uint32_t U32x4 __attribute__((vector_size(16)));
#define LW_INLINE inline __attribute__((always_inline))
#define LW_CLONES __attribute__((target_clones("avx2", "default")))

constexpr U16x16 kColourLanes = {0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0,
                                 0xFFFF, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0};

LW_INLINE U16x16 div255v(U16x16 x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

LW_INLINE U16x16 load4(const uint32_t* p) {
    U8x16 b;
    std::memcpy(&b, p, 16);
    return __builtin_convertvector(b, U16x16);
}

LW_INLINE void store4(uint32_t* p, U16x16 v) {
    U8x16 b = __builtin_convertvector(v, U8x16);
    std::memcpy(p, &b, 16);
}

template <int KIND>
LW_INLINE U16x16 blendV(U16x16 d, U16x16 s, U16x16 a) {
    U16x16 r;
    if constexpr (KIND == BLEND_LERP) {
        r = div255v(s * a + d * (255 - a));
    } else if constexpr (KIND == BLEND_ADD) {
        U16x16 t = d + div255v(s * a);
        U16x16 over = (U16x16)(t > 255);
        r = (t & ~over) | (over & 255);
    } else if constexpr (KIND == BLEND_SUB) {
        U16x16 t = div255v(s * a);
        r = (d - t) & (U16x16)(d >= t);
    } else {
        U16x16 m = div255v(d * s);
        r = div255v(m * a + d * (255 - a));
    }
    return (r & kColourLanes) | (d & ~kColourLanes);
}

// The add at full alpha: d + s up to 255 on the colour lanes, the target's alpha kept.
LW_INLINE U16x16 addFull(U16x16 d, U16x16 s) {
    U16x16 t = d + s;
    U16x16 over = (U16x16)(t > 255);
    t = (t & ~over) | (over & 255);
    return (t & kColourLanes) | (d & ~kColourLanes);
}

LW_INLINE U16x16 brightLanes(const BlendCtx& c) {
    const uint16_t b = uint16_t(c.bb), g = uint16_t(c.bg), r = uint16_t(c.br);
    return U16x16{b, g, r, 255, b, g, r, 255, b, g, r, 255, b, g, r, 255};
}

// One span of source pixels whose alpha varies.
template <int KIND, int SRC, bool BRIGHT>
LW_INLINE void spanPartial(uint32_t* d, const uint32_t* s, int n, const BlendCtx& c, uint32_t key) {
    const uint32_t p = c.p;
    const U16x16 bv = brightLanes(c);
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        U32x4 sp;
        std::memcpy(&sp, s + x, 16);
        U32x4 a;
        if constexpr (SRC == SRC_ALPHA) a = sp >> 24;
        else a = (U32x4)((sp & 0xFFFFFFu) != key) & 255;
        U32x4 none = (U32x4)(a == 0);
        if ((none[0] & none[1] & none[2] & none[3]) != 0) continue;
        if (p != 255) {
            a = a * p + 128;
            a = (a + (a >> 8)) >> 8;
        }
        if constexpr (KIND == BLEND_LERP && !BRIGHT) {
            U32x4 full = (U32x4)(a == 255);
            if ((full[0] & full[1] & full[2] & full[3]) != 0) {
                sp |= 0xFF000000u;
                std::memcpy(d + x, &sp, 16);
                continue;
            }
        }
        if constexpr (KIND == BLEND_ADD) {
            // at full alpha s * 255 / 255 is s itself
            U32x4 full = (U32x4)(a == 255);
            if ((full[0] & full[1] & full[2] & full[3]) != 0) {
                U16x16 sv = load4(s + x);
                if constexpr (BRIGHT) sv = div255v(sv * bv);
                store4(d + x, addFull(load4(d + x), sv));
                continue;
            }
        }
        typedef uint16_t U16x8 __attribute__((vector_size(16)));
        U16x8 pairs = (U16x8)a;  // a0, 0, a1, 0, a2, 0, a3, 0
        U16x16 av = __builtin_shufflevector(pairs, pairs, 0, 0, 0, 0, 2, 2, 2, 2, 4, 4, 4, 4, 6, 6, 6, 6);
        U16x16 sv = load4(s + x);
        if constexpr (BRIGHT) sv = div255v(sv * bv);
        store4(d + x, blendV<KIND>(load4(d + x), sv, av));
    }
    for (; x < n; x++) {
        uint32_t sp = s[x];
        uint32_t a = SRC == SRC_ALPHA ? sp >> 24 : (sp & 0xFFFFFFu) == key ? 0 : 255;
        if (a == 0) continue;
        if (p != 255) a = div255(a * p);
        if constexpr (BRIGHT) sp = applyBright(sp, c);
        d[x] = blendOpaqueDst<KIND>(d[x], sp, a);
    }
}

// One span of opaque source pixels: the alpha is the blend parameter alone.
template <int KIND, bool BRIGHT>
LW_INLINE void spanOpaque(uint32_t* d, const uint32_t* s, int n, const BlendCtx& c) {
    const uint32_t a = c.p;
    if (a == 0) return;
    int x = 0;
    if constexpr (KIND == BLEND_LERP && !BRIGHT) {
        if (a == 255) {
            for (; x + 4 <= n; x += 4) {
                U32x4 v;
                std::memcpy(&v, s + x, 16);
                v |= 0xFF000000u;
                std::memcpy(d + x, &v, 16);
            }
            for (; x < n; x++) d[x] = s[x] | 0xFF000000u;
            return;
        }
    }
    const U16x16 av = U16x16{} + uint16_t(a);
    const U16x16 bv = brightLanes(c);
    for (; x + 4 <= n; x += 4) {
        U16x16 sv = load4(s + x);
        if constexpr (BRIGHT) sv = div255v(sv * bv);
        store4(d + x, blendV<KIND>(load4(d + x), sv, av));
    }
    for (; x < n; x++) {
        uint32_t sp = s[x];
        if constexpr (BRIGHT) sp = applyBright(sp, c);
        d[x] = blendOpaqueDst<KIND>(d[x], sp, a);
    }
}

// Splits each row of the picture into runs for its alpha kind; rebuilt when its pixels changed.
const RunCache& runsOf(Image& img, SrcKind k, uint32_t key) {
    RunCache& rc = img.runs;
    if (rc.version == img.pix->version && rc.kind == k && (k != SRC_KEYED || rc.key == key)) return rc;
    flushDrawBatch();  // recorded draws may still read the old runs
    rc.version = img.pix->version;
    rc.kind = k;
    rc.key = key;
    rc.rowStart.assign(size_t(img.h) + 1, 0);
    rc.runs.clear();
    Surface s = surfaceOf(img);
    for (int y = 0; y < img.h; y++) {
        rc.rowStart[y] = uint32_t(rc.runs.size());
        const uint32_t* row = s.px + size_t(y) * s.pitch;
        int x = 0;
        while (x < img.w) {
            uint32_t a = srcAlpha(row[x], k, key);
            if (a == 0) {
                x++;
                continue;
            }
            bool opaque = a == 255;
            int start = x;
            while (x < img.w && x - start < 65535) {
                uint32_t b = srcAlpha(row[x], k, key);
                if (b == 0 || (b == 255) != opaque) break;
                x++;
            }
            rc.runs.push_back(Run{uint16_t(start), uint16_t(x - start), uint8_t(opaque)});
        }
    }
    rc.rowStart[img.h] = uint32_t(rc.runs.size());
    rc.boxX1 = img.w;
    rc.boxX2 = 0;
    rc.boxY1 = img.h;
    rc.boxY2 = 0;
    for (int y = 0; y < img.h; y++) {
        if (rc.rowStart[y] == rc.rowStart[y + 1]) continue;
        rc.boxY1 = std::min(rc.boxY1, y);
        rc.boxY2 = y + 1;
        const Run& first = rc.runs[rc.rowStart[y]];
        const Run& last = rc.runs[rc.rowStart[y + 1] - 1];
        rc.boxX1 = std::min<int>(rc.boxX1, first.x);
        rc.boxX2 = std::max<int>(rc.boxX2, last.x + last.len);
    }
    if (rc.boxY2 == 0) rc.boxX1 = rc.boxX2 = rc.boxY1 = rc.boxY2 = 0;
    return rc;
}

struct BlitJob {
    uint32_t* dst;  // target at the first drawn pixel
    int dpitch;
    const uint32_t* src;  // picture row of the first drawn row, column 0
    int spitch;
    int sx1, sx2;  // drawn picture columns [sx1, sx2)
    int sy1, rows;
    const RunCache* runs;  // null: every pixel goes through the partial path (or all are opaque)
};

template <int KIND, int SRC, bool BRIGHT>
LW_CLONES void blitJob(const BlitJob& j, const BlendCtx& c, uint32_t key) {
    for (int y = 0; y < j.rows; y++) {
        uint32_t* d = j.dst + size_t(y) * j.dpitch - j.sx1;  // indexed by picture column
        const uint32_t* s = j.src + size_t(y) * j.spitch;
        if constexpr (SRC == SRC_OPAQUE) {
            spanOpaque<KIND, BRIGHT>(d + j.sx1, s + j.sx1, j.sx2 - j.sx1, c);
        } else {
            const RunCache& rc = *j.runs;
            for (uint32_t r = rc.rowStart[j.sy1 + y]; r < rc.rowStart[j.sy1 + y + 1]; r++) {
                const Run& run = rc.runs[r];
                int a = std::max<int>(run.x, j.sx1), b = std::min<int>(run.x + run.len, j.sx2);
                if (a >= b) continue;
                if (run.opaque) spanOpaque<KIND, BRIGHT>(d + a, s + a, b - a, c);
                else spanPartial<KIND, SRC, BRIGHT>(d + a, s + a, b - a, c, key);
            }
        }
    }
}

using BlitFn = void (*)(const BlitJob&, const BlendCtx&, uint32_t);

template <int KIND, int SRC>
BlitFn pickBright(bool bright) {
    return bright ? blitJob<KIND, SRC, true> : blitJob<KIND, SRC, false>;
}
template <int KIND>
BlitFn pickSrc(SrcKind k, bool bright) {
    switch (k) {
        case SRC_OPAQUE: return pickBright<KIND, SRC_OPAQUE>(bright);
        case SRC_ALPHA: return pickBright<KIND, SRC_ALPHA>(bright);
        default: return pickBright<KIND, SRC_KEYED>(bright);
    }
}
BlitFn pickBlit(int kind, SrcKind k, bool bright) {
    switch (kind) {
        case BLEND_LERP: return pickSrc<BLEND_LERP>(k, bright);
        case BLEND_ADD: return pickSrc<BLEND_ADD>(k, bright);
        case BLEND_SUB: return pickSrc<BLEND_SUB>(k, bright);
        default: return pickSrc<BLEND_MUL>(k, bright);
    }
}

// Picture at integer (x, y), no scaling; runs are the picture's runs for its kind (unused when
// opaque).
void execBlit(const DrawOp& op, int band1, int band2) {
    const Dest& d = op.d;
    const Surface& t = d.t;
    const Surface& s = op.src;
    const int x = op.x, y = op.y;
    int x1 = std::max(x, d.cx1), y1 = std::max({y, d.cy1, band1});
    int x2 = std::min(x + s.w, d.cx2), y2 = std::min({y + s.h, d.cy2, band2});
    if (x1 >= x2 || y1 >= y2) return;
    const BlendCtx& c = d.c;
    const SrcKind k = SrcKind(op.srcKind);
    if (!t.alpha) {
        BlitJob j;
        j.dst = t.px + size_t(y1) * t.pitch + x1;
        j.dpitch = t.pitch;
        j.src = s.px + size_t(y1 - y) * s.pitch;
        j.spitch = s.pitch;
        j.sx1 = x1 - x;
        j.sx2 = x2 - x;
        j.sy1 = y1 - y;
        j.rows = y2 - y1;
        j.runs = op.runs;
        pickBlit(c.kind, k, c.bright)(j, c, d.key);
        return;
    }
    const uint32_t* src = s.px + size_t(y1 - y) * s.pitch + (x1 - x);
    uint32_t* dst = t.px + size_t(y1) * t.pitch + x1;
    for (int yy = 0; yy < y2 - y1; yy++)
        for (int xx = 0; xx < x2 - x1; xx++) {
            uint32_t sp = src[size_t(yy) * s.pitch + xx];
            blendPixel(dst[size_t(yy) * t.pitch + xx], sp, srcAlpha(sp, k, d.key), c);
        }
}

// Samples the picture at (u, v) in picture pixels; returns colour and alpha (0..255).
struct Sampler {
    const uint32_t* px;
    int pitch, w, h;
    SrcKind kind;
    uint32_t key;
    bool bilinear;

    inline uint32_t texel(int x, int y, uint32_t& a) const {
        uint32_t s = px[size_t(y) * pitch + x];
        a = srcAlpha(s, kind, key);
        return s;
    }
    inline uint32_t sample(double u, double v, uint32_t& a) const {
        if (!bilinear) {
            // Truncation differs from floor only below zero, where both clamp to 0.
            int x = std::clamp(int(u), 0, w - 1);
            int y = std::clamp(int(v), 0, h - 1);
            return texel(x, y, a);
        }
        double fu = u - 0.5, fv = v - 0.5;
        int x0 = int(std::floor(fu)), y0 = int(std::floor(fv));
        int wx = int((fu - x0) * 256.0), wy = int((fv - y0) * 256.0);
        int xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
        int ya = std::clamp(y0, 0, h - 1), yb = std::clamp(y0 + 1, 0, h - 1);
        const int xs[4] = {xa, xb, xa, xb}, ys[4] = {ya, ya, yb, yb};
        const int ws[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
        // Premultiplied mix, so the keyed colour never bleeds into the edge.
        uint64_t sa = 0, sr = 0, sg = 0, sb = 0;
        for (int i = 0; i < 4; i++) {
            uint32_t ta;
            uint32_t t = texel(xs[i], ys[i], ta);
            uint64_t wa = uint64_t(ws[i]) * ta;
            sa += wa;
            sr += wa * ((t >> 16) & 0xFF);
            sg += wa * ((t >> 8) & 0xFF);
            sb += wa * (t & 0xFF);
        }
        a = uint32_t((sa + 32768) >> 16);
        if (sa == 0) return 0;
        uint32_t r = uint32_t((sr + sa / 2) / sa), g = uint32_t((sg + sa / 2) / sa), b = uint32_t((sb + sa / 2) / sa);
        return (r << 16) | (g << 8) | b;
    }
};

constexpr int kSampleRun = 256;

// Picture positions in 32.32 fixed point: nearest sampling steps along a row by integer adds.
constexpr double kFixedOne = 4294967296.0;
constexpr double kFixedLimit = 1 << 20;  // positions and steps within this stay exact enough

inline int64_t toFixed(double x) { return int64_t(x * kFixedOne + (x < 0 ? -0.5 : 0.5)); }

// n nearest samples stepping (du, dv) from (u, v), which are left past the last; each sample carries
// its alpha in the top byte.
template <int SRC>
LW_INLINE uint32_t withAlpha(uint32_t s, uint32_t key) {
    if constexpr (SRC == SRC_OPAQUE) return s | 0xFF000000u;
    else if constexpr (SRC == SRC_ALPHA) return s;
    else return (s & 0xFFFFFFu) == key ? 0 : s | 0xFF000000u;
}

template <int SRC>
LW_INLINE void nearestRun(const Sampler& sm, int64_t& u, int64_t& v, int64_t du, int64_t dv, uint32_t* out, int n) {
    // Positions move in a straight line, so when both ends of the run lie inside the picture every
    // sample does and needs no clamping; a row of a stretched picture also stays on one picture row.
    const int64_t uLast = u + du * (n - 1), vLast = v + dv * (n - 1);
    const int64_t wFixed = int64_t(sm.w) << 32, hFixed = int64_t(sm.h) << 32;
    if (u >= 0 && uLast >= 0 && u < wFixed && uLast < wFixed && v >= 0 && vLast >= 0 && v < hFixed && vLast < hFixed) {
        if (dv == 0) {
            const uint32_t* row = sm.px + size_t(v >> 32) * sm.pitch;
            for (int i = 0; i < n; i++, u += du) out[i] = withAlpha<SRC>(row[u >> 32], sm.key);
        } else {
            for (int i = 0; i < n; i++, u += du, v += dv)
                out[i] = withAlpha<SRC>(sm.px[size_t(v >> 32) * sm.pitch + size_t(u >> 32)], sm.key);
        }
        return;
    }
    const int w1 = sm.w - 1, h1 = sm.h - 1;
    for (int i = 0; i < n; i++, u += du, v += dv) {
        // The floor differs from the truncation only below zero, where both clamp to 0.
        int x = std::clamp(int(u >> 32), 0, w1), y = std::clamp(int(v >> 32), 0, h1);
        out[i] = withAlpha<SRC>(sm.px[size_t(y) * sm.pitch + x], sm.key);
    }
}

LW_INLINE void nearestSamples(const Sampler& sm, int64_t& u, int64_t& v, int64_t du, int64_t dv, uint32_t* out, int n) {
    switch (sm.kind) {
        case SRC_OPAQUE: nearestRun<SRC_OPAQUE>(sm, u, v, du, dv, out, n); return;
        case SRC_ALPHA: nearestRun<SRC_ALPHA>(sm, u, v, du, dv, out, n); return;
        default: nearestRun<SRC_KEYED>(sm, u, v, du, dv, out, n); return;
    }
}

LW_INLINE void sampleRun(const Sampler& sm, double& u, double& v, double du, double dv, uint32_t* out, int n) {
    for (int i = 0; i < n; i++, u += du, v += dv) {
        uint32_t a;
        uint32_t s = sm.sample(u, v, a);
        out[i] = (s & 0xFFFFFFu) | a << 24;
    }
}

// The span loop of pictures with alpha, for sampled rows.
using SpanFn = void (*)(uint32_t*, const uint32_t*, int, const BlendCtx&, uint32_t);
template <int KIND, bool BRIGHT>
LW_CLONES void sampledSpan(uint32_t* d, const uint32_t* s, int n, const BlendCtx& c, uint32_t key) {
    spanPartial<KIND, SRC_ALPHA, BRIGHT>(d, s, n, c, key);
}
template <int KIND>
SpanFn pickSpanBright(bool bright) {
    return bright ? sampledSpan<KIND, true> : sampledSpan<KIND, false>;
}
SpanFn pickSpan(int kind, bool bright) {
    switch (kind) {
        case BLEND_LERP: return pickSpanBright<BLEND_LERP>(bright);
        case BLEND_ADD: return pickSpanBright<BLEND_ADD>(bright);
        case BLEND_SUB: return pickSpanBright<BLEND_SUB>(bright);
        default: return pickSpanBright<BLEND_MUL>(bright);
    }
}

using Vec = PointD;

// Narrows [k0, k1) to the pixels k of a row whose picture position u + du k can lie in [lo, hi),
// give or take two pixels; the bounds may be infinite. inv is 1 / du.
LW_INLINE void narrowSpan(double u, double du, double inv, double lo, double hi, int& k0, int& k1) {
    if (du == 0.0) {
        if (!(lo <= u && u < hi)) k1 = k0;
        return;
    }
    double t1 = (lo - u) * inv, t2 = (hi - u) * inv;
    double first = std::floor(std::min(t1, t2)) - 2.0, last = std::ceil(std::max(t1, t2)) + 2.0;
    if (first > double(k0)) k0 = first >= double(k1) ? k1 : int(first);
    if (last < double(k1)) k1 = last <= double(k0) ? k0 : int(last);
}

// Fills the convex polygon pts[0..n) on the target; each covered pixel centre (X, Y) samples the
// picture at u = m[0] X + m[1] Y + m[2], v = m[3] X + m[4] Y + m[5]. Spans are half-open in x and
// edges half-open in y, so two polygons sharing an edge never draw a pixel twice.
LW_CLONES void execMapped(const DrawOp& op, const MappedShape& shape, int band1, int band2) {
    const Dest& d = op.d;
    const Surface& t = d.t;
    const Vec* pts = shape.pts;
    const int n = shape.n;
    const double* m = shape.m;
    const int cx1 = d.cx1, cx2 = d.cx2, cy1 = std::max(d.cy1, band1), cy2 = std::min(d.cy2, band2);
    if (cx1 >= cx2 || cy1 >= cy2) return;
    double minY = pts[0].y, maxY = pts[0].y;
    for (int i = 1; i < n; i++) {
        minY = std::min(minY, pts[i].y);
        maxY = std::max(maxY, pts[i].y);
    }
    if (!(maxY > minY) || !std::isfinite(minY) || !std::isfinite(maxY)) return;
    int yStart = std::max(cy1, int(std::ceil(minY - 0.5)));
    int yEnd = std::min(cy2, int(std::ceil(maxY - 0.5)));
    const Surface& s = op.src;
    Sampler sm{s.px, s.pitch, s.w, s.h, SrcKind(op.srcKind), d.key, d.bilinear};
    const BlendCtx& c = d.c;
    // On targets without alpha each row is sampled first, its alpha in the top byte, and then blended
    // by the picture blits' span loop for pictures with alpha.
    const SpanFn blendRow = t.alpha ? nullptr : pickSpan(c.kind, c.bright);
    uint32_t samples[kSampleRun];
    const int64_t fdu = toFixed(m[0]), fdv = toFixed(m[3]);  // the steps along a row
    const double invDu = 1.0 / m[0], invDv = 1.0 / m[3];
    // Samples farther than a texel outside the box of the picture's runs are fully transparent (both
    // filters read at most half a texel away, and clamping only repeats an edge the box touches), so
    // each row draws only the pixels whose samples can reach the box.
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double boxU1 = -kInf, boxU2 = kInf, boxV1 = -kInf, boxV2 = kInf;
    if (blendRow && op.runs && g_skipClearMargins) {
        const RunCache& rc = *op.runs;
        if (rc.boxX1 >= rc.boxX2) return;
        if (rc.boxX1 > 0) boxU1 = rc.boxX1 - 1.0;
        if (rc.boxX2 < s.w) boxU2 = rc.boxX2 + 1.0;
        if (rc.boxY1 > 0) boxV1 = rc.boxY1 - 1.0;
        if (rc.boxY2 < s.h) boxV2 = rc.boxY2 + 1.0;
    }
    // The edges that are not level, each with its rows [lo, hi); a row centre crosses an edge when
    // it lies in them, at the same x as a + (yc - a.y) (b.x - a.x) / (b.y - a.y).
    struct Edge {
        double lo, hi, ax, ay, dx, dy, slope;
    };
    Edge edges[4];
    int edgeCount = 0;
    for (int i = 0; i < n; i++) {
        const Vec& a = pts[i];
        const Vec& b = pts[i + 1 == n ? 0 : i + 1];
        if (!(a.y < b.y || b.y < a.y)) continue;
        edges[edgeCount++] =
            Edge{std::min(a.y, b.y), std::max(a.y, b.y), a.x, a.y, b.x - a.x, b.y - a.y, (b.x - a.x) / (b.y - a.y)};
    }
    for (int y = yStart; y < yEnd; y++) {
        double yc = y + 0.5;
        double xl = 1e300, xr = -1e300;
        for (int i = 0; i < edgeCount; i++) {
            const Edge& e = edges[i];
            if (!(e.lo <= yc && yc < e.hi)) continue;
            // Only the pixel the crossing rounds to matters: the slope's product is within a hair of
            // the exact quotient, so it decides unless the crossing lies next to a rounding edge.
            double x = e.ax + (yc - e.ay) * e.slope;
            double f = x - 0.5 - std::floor(x - 0.5);
            if (!(std::fabs(x) < 1e6 && std::fabs(e.ax) < 1e6) || f < 1e-6 || f > 1.0 - 1e-6)
                x = e.ax + (yc - e.ay) * e.dx / e.dy;
            xl = std::min(xl, x);
            xr = std::max(xr, x);
        }
        if (xl > xr) continue;
        int xs = std::max(cx1, int(std::ceil(xl - 0.5)));
        int xe = std::min(cx2, int(std::ceil(xr - 0.5)));
        if (xs >= xe) continue;
        uint32_t* row = t.px + size_t(y) * t.pitch;
        double u = m[0] * (xs + 0.5) + m[1] * yc + m[2];
        double v = m[3] * (xs + 0.5) + m[4] * yc + m[5];
        if (blendRow) {
            double uEnd = u + m[0] * (xe - xs), vEnd = v + m[3] * (xe - xs);
            bool fixed = !sm.bilinear && std::fabs(u) < kFixedLimit && std::fabs(v) < kFixedLimit &&
                         std::fabs(uEnd) < kFixedLimit && std::fabs(vEnd) < kFixedLimit;
            int64_t fu = 0, fv = 0;
            if (fixed) {
                fu = toFixed(u);
                fv = toFixed(v);
            }
            int k0 = 0, k1 = xe - xs;
            narrowSpan(u, m[0], invDu, boxU1, boxU2, k0, k1);
            narrowSpan(v, m[3], invDv, boxV1, boxV2, k0, k1);
            if (fixed && fdv == 0 && op.runs && g_skipClearMargins) {
                // A row of a stretched picture samples one picture row: only its runs can show.
                const RunCache& rc = *op.runs;
                const int py = std::clamp(int(fv >> 32), 0, s.h - 1);
                const uint32_t r1 = rc.rowStart[py], r2 = rc.rowStart[py + 1];
                if (r1 == r2) continue;
                const int a = rc.runs[r1].x, b = rc.runs[r2 - 1].x + rc.runs[r2 - 1].len;
                narrowSpan(u, m[0], invDu, a > 0 ? a - 1.0 : -kInf, b < s.w ? b + 1.0 : kInf, k0, k1);
            }
            if (k0 >= k1) continue;
            // Positions step on from the row's first pixel exactly as if every pixel were sampled.
            if (fixed) {
                fu += fdu * k0;
                fv += fdv * k0;
            } else {
                for (int k = 0; k < k0; k++) {
                    u += m[0];
                    v += m[3];
                }
            }
            xe = xs + k1;
            for (int x = xs + k0; x < xe;) {
                int n = std::min(xe - x, kSampleRun);
                if (fixed) nearestSamples(sm, fu, fv, fdu, fdv, samples, n);
                else sampleRun(sm, u, v, m[0], m[3], samples, n);
                blendRow(row + x, samples, n, c, 0);
                x += n;
            }
            continue;
        }
        for (int x = xs; x < xe; x++, u += m[0], v += m[3]) {
            uint32_t a;
            uint32_t sp = sm.sample(u, v, a);
            if (a == 0) continue;
            blendPixel(row[x], sp, a, c);
        }
    }
}

void blit(int x, int y, Image& img, int transparent);
void fillMapped(const Vec* pts, int n, const double m[6], Image& img, int transparent);

// Draws the picture so that picture point (u, v) lands at origin + scale * R(angle) * (u' - pivot),
// where u' is u mirrored when flip is set.
void drawTransformed(double ox, double oy, double pivotX, double pivotY, double scale, double angle, Image& img,
                     int transparent, int flip) {
    if (!(std::fabs(scale) > 1e-9) || !std::isfinite(scale) || !std::isfinite(angle)) return;
    double cs = std::cos(angle), sn = std::sin(angle);
    // Unrotated, unscaled and unmirrored: a plain blit when on whole pixels, or when sampling the
    // nearest texel, which picks the pixel whose centre the picture's left edge passes (left - 0.5
    // rounded up), exactly as the mapped path below would.
    if (angle == 0.0 && scale == 1.0 && !flip) {
        double left = ox - pivotX, top = oy - pivotY;
        if (std::fabs(left) < 1e9 && std::fabs(top) < 1e9) {
            if (left == std::floor(left) && top == std::floor(top)) {
                blit(int(left), int(top), img, transparent);
                return;
            }
            if (g_draw.filter == 0) {
                blit(int(std::ceil(left - 0.5)), int(std::ceil(top - 0.5)), img, transparent);
                return;
            }
        }
    }
    auto forward = [&](double u, double v) {
        double um = (flip ? img.w - u : u) - pivotX, vm = v - pivotY;
        return Vec{ox + scale * (cs * um - sn * vm), oy + scale * (sn * um + cs * vm)};
    };
    Vec pts[4] = {forward(0, 0), forward(img.w, 0), forward(img.w, img.h), forward(0, img.h)};
    // Inverse: um = pivotX + (cs dX + sn dY) / scale, v = pivotY + (-sn dX + cs dY) / scale.
    double inv = 1.0 / scale;
    double m[6];
    m[0] = cs * inv;
    m[1] = sn * inv;
    m[2] = pivotX - (cs * ox + sn * oy) * inv;
    m[3] = -sn * inv;
    m[4] = cs * inv;
    m[5] = pivotY - (-sn * ox + cs * oy) * inv;
    if (flip) {
        m[0] = -m[0];
        m[1] = -m[1];
        m[2] = img.w - m[2];
    }
    fillMapped(pts, 4, m, img, transparent);
}

// The affine map taking target triangle (p0, p1, p2) to picture points (s0, s1, s2); false if flat.
bool solveAffine(const Vec p[3], const Vec s[3], double m[6]) {
    double ax = p[1].x - p[0].x, ay = p[1].y - p[0].y;
    double bx = p[2].x - p[0].x, by = p[2].y - p[0].y;
    double det = ax * by - ay * bx;
    if (std::fabs(det) < 1e-9) return false;
    double su1 = s[1].x - s[0].x, su2 = s[2].x - s[0].x;
    double sv1 = s[1].y - s[0].y, sv2 = s[2].y - s[0].y;
    // Solve [ax bx; ay by]^T-style: u = s0 + alpha*su1 + beta*su2 with (dx,dy) = alpha*a + beta*b.
    // alpha = ( by dx - bx dy) / det, beta = (-ay dx + ax dy) / det
    m[0] = (su1 * by - su2 * ay) / det;
    m[1] = (-su1 * bx + su2 * ax) / det;
    m[2] = s[0].x - m[0] * p[0].x - m[1] * p[0].y;
    m[3] = (sv1 * by - sv2 * ay) / det;
    m[4] = (-sv1 * bx + sv2 * ax) / det;
    m[5] = s[0].y - m[3] * p[0].x - m[4] * p[0].y;
    return true;
}

uint32_t colourPixel(uint32_t colour) { return colour & 0xFFFFFFu; }

// A horizontal run of the box colour with a = 1.
void fillSpan(const Surface& t, int y, int x1, int x2, uint32_t colour, const BlendCtx& c) {
    uint32_t* row = t.px + size_t(y) * t.pitch;
    if (c.kind == BLEND_LERP && c.p == 255 && !c.bright && !t.alpha) {
        std::fill(row + x1, row + x2, colour | 0xFF000000u);
        return;
    }
    for (int x = x1; x < x2; x++) blendPixel(row[x], colour, 255, c);
}

void execRect(const DrawOp& op, int band1, int band2) {
    const Dest& d = op.d;
    int x1 = std::max(op.x, d.cx1), y1 = std::max({op.y, d.cy1, band1});
    int x2 = std::min(op.x2, d.cx2), y2 = std::min({op.y2, d.cy2, band2});
    if (x1 >= x2 || y1 >= y2) return;
    for (int y = y1; y < y2; y++) fillSpan(d.t, y, x1, x2, op.colour, d.c);
}

void execClear(const DrawOp& op, int band1, int band2) {
    const Dest& d = op.d;
    uint32_t black = d.t.alpha ? 0u : 0xFF000000u;
    for (int y = std::max(d.cy1, band1); y < std::min(d.cy2, band2); y++)
        std::fill(d.t.px + size_t(y) * d.t.pitch + d.cx1, d.t.px + size_t(y) * d.t.pitch + d.cx2, black);
}

void execCircle(const DrawOp& op, int band1, int band2) {
    const Dest& d = op.d;
    const Surface& t = d.t;
    const int cx1 = d.cx1, cx2 = d.cx2, cy1 = std::max(d.cy1, band1), cy2 = std::min(d.cy2, band2);
    const BlendCtx& c = d.c;
    const int cx = op.x, cy = op.y, radius = op.x2;
    const uint32_t col = op.colour;
    int64_t r2 = int64_t(radius) * radius;
    if (op.filled) {
        // Every pixel whose offset from the centre lies within the radius.
        for (int dy = std::max(-radius, cy1 - cy); dy <= std::min(radius, cy2 - 1 - cy); dy++) {
            int y = cy + dy;
            int dx = int(std::sqrt(double(r2 - int64_t(dy) * dy)));
            while (int64_t(dx + 1) * (dx + 1) + int64_t(dy) * dy <= r2) dx++;
            while (dx > 0 && int64_t(dx) * dx + int64_t(dy) * dy > r2) dx--;
            int x1 = std::max(cx - dx, cx1), x2 = std::min(cx + dx + 1, cx2);
            if (x1 < x2) fillSpan(t, y, x1, x2, col, c);
        }
        return;
    }
    auto plot = [&](int x, int y) {
        if (x < cx1 || x >= cx2 || y < cy1 || y >= cy2) return;
        blendPixel(t.px[size_t(y) * t.pitch + x], col, 255, c);
    };
    // Midpoint circle; each pixel of the ring once.
    int x = radius, y = 0, err = 1 - radius;
    auto octants = [&](int px, int py) {
        int pts[8][2] = {{px, py}, {py, px}, {-py, px}, {-px, py}, {-px, -py}, {-py, -px}, {py, -px}, {px, -py}};
        for (int i = 0; i < 8; i++) {
            bool dup = false;
            for (int j = 0; j < i; j++) dup |= pts[j][0] == pts[i][0] && pts[j][1] == pts[i][1];
            if (!dup) plot(cx + pts[i][0], cy + pts[i][1]);
        }
    };
    while (x >= y) {
        octants(x, y);
        y++;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            x--;
            err += 2 * (y - x) + 1;
        }
    }
}

// ---- Asking for a draw: at once, or recorded while a batch is open -----------------------------

// The current target (its pixels are about to change, so cached runs of it go stale) and the
// state a draw is asked with. Outside a batch the target is the one targetSurface gives.
Dest destNow(const Pixels** targetPixels) {
    Image* img = imageFor(g_draw.target);
    if (!img) img = imageFor(-2);
    Dest d;
    if (drawBatchOpen()) {
        img->pix->version++;
        d.t = surfaceOf(*img);
    } else {
        d.t = targetSurface();
    }
    *targetPixels = img->pix.get();
    clipRect(d.t, d.cx1, d.cy1, d.cx2, d.cy2);
    d.c = currentBlend(d.t.alpha);
    d.key = g_draw.key;
    d.bilinear = g_draw.filter == 1;
    return d;
}

void submit(const DrawOp& op, const Pixels* target, const Pixels* source, int yTop, int yBottom,
            const MappedShape* shape = nullptr) {
    yTop = std::max(yTop, op.d.cy1);
    yBottom = std::min(yBottom, op.d.cy2);
    if (yTop >= yBottom || op.d.cx1 >= op.d.cx2) return;
    if (drawBatchOpen()) recordOp(op, shape, target, source, yTop, yBottom);
    else executeOp(op, shape, yTop, yBottom);
}

constexpr int kDoubledPixels = 64 * 64;  // larger pictures are sampled each time

// The picture doubled (each pixel a 2 x 2 block), made again when its pixels changed; null for large
// pictures.
Image* doubledOf(Image& img) {
    if (size_t(img.w) * img.h > kDoubledPixels) return nullptr;
    if (img.doubled && img.doubledVersion == img.pix->version) return img.doubled.get();
    flushDrawBatch();  // the source is final, and no recorded draw reads the old copy
    auto d = std::make_shared<Image>();
    d->pix = std::make_shared<Pixels>();
    d->pix->w = 2 * img.w;
    d->pix->h = 2 * img.h;
    d->pix->data.resize(size_t(4) * img.w * img.h);
    d->w = 2 * img.w;
    d->h = 2 * img.h;
    d->alpha = img.alpha;
    d->live = true;
    Surface s = surfaceOf(img);
    for (int y = 0; y < d->h; y++) {
        const uint32_t* from = s.px + size_t(y / 2) * s.pitch;
        uint32_t* to = d->pix->data.data() + size_t(y) * d->w;
        for (int x = 0; x < d->w; x++) to[x] = from[x / 2];
    }
    img.doubled = d;
    img.doubledVersion = img.pix->version;
    return d.get();
}

constexpr int kStretchedPixels = 128 * 128;  // larger stretches are sampled each time
constexpr size_t kStretchedSizes = 4;        // sizes kept per picture; others are sampled each time

// Whether stretching n picture pixels over m target pixels never puts a target pixel's centre on the
// border of two picture pixels: then the nearest sample of target pixel x1 + k is picture pixel
// (2k + 1) n / 2m wherever x1 is, which is what a stretched copy blitted at x1 gives.
bool centresOffBorders(int n, int m) {
    for (int64_t k = 0; k < m; k++)
        if ((2 * k + 1) * n % (2 * int64_t(m)) == 0) return false;
    return true;
}

// The picture stretched to w x h, made on first use; null when the draw must be sampled (too large,
// rounding could depend on the place, or the picture already keeps its share of sizes).
Image* stretchedOf(Image& img, int w, int h) {
    if (w <= 0 || h <= 0 || int64_t(w) * h > kStretchedPixels) return nullptr;
    StretchedCopy* slot = nullptr;
    for (StretchedCopy& c : img.stretched) {
        if (c.w != w || c.h != h) continue;
        if (c.version == img.pix->version) return c.image.get();
        slot = &c;
    }
    if (!slot && (img.stretched.size() >= kStretchedSizes || !centresOffBorders(img.w, w) ||
                  !centresOffBorders(img.h, h)))
        return nullptr;
    // The source must be final; a copy made again must not be read by a recorded draw any more.
    if (slot || batchWrites(img.pix.get())) flushDrawBatch();
    auto d = std::make_shared<Image>();
    d->pix = std::make_shared<Pixels>();
    d->pix->w = w;
    d->pix->h = h;
    d->pix->data.resize(size_t(w) * h);
    d->w = w;
    d->h = h;
    d->alpha = img.alpha;
    d->live = true;
    Surface s = surfaceOf(img);
    for (int y = 0; y < h; y++) {
        const uint32_t* from = s.px + size_t((2 * int64_t(y) + 1) * img.h / (2 * int64_t(h))) * s.pitch;
        uint32_t* to = d->pix->data.data() + size_t(y) * w;
        for (int x = 0; x < w; x++) to[x] = from[(2 * int64_t(x) + 1) * img.w / (2 * int64_t(w))];
    }
    if (!slot) {
        img.stretched.push_back(StretchedCopy{});
        slot = &img.stretched.back();
    }
    slot->w = w;
    slot->h = h;
    slot->version = img.pix->version;
    slot->image = d;
    return d.get();
}

// Whether the current draw target keeps its own alpha (drawn through the per-pixel path).
bool targetHasAlpha() {
    if (g_draw.target == -2) return false;
    const Image* t = imageFor(g_draw.target);
    return t && t->alpha;
}

void blit(int x, int y, Image& img, int transparent) {
    DrawOp op;
    const Pixels* target;
    op.kind = OP_BLIT;
    op.d = destNow(&target);
    if (x >= op.d.cx2 || x + img.w <= op.d.cx1) return;
    op.src = surfaceOf(img);
    op.srcKind = srcKind(img, transparent);
    op.x = x;
    op.y = y;
    if (op.srcKind != SRC_OPAQUE && !op.d.t.alpha) op.runs = &runsOf(img, SrcKind(op.srcKind), op.d.key);
    submit(op, target, img.pix.get(), y, y + img.h);
}

void fillMapped(const Vec* pts, int n, const double m[6], Image& img, int transparent) {
    double minY = pts[0].y, maxY = pts[0].y;
    for (int i = 1; i < n; i++) {
        minY = std::min(minY, pts[i].y);
        maxY = std::max(maxY, pts[i].y);
    }
    if (!(maxY > minY) || !std::isfinite(minY) || !std::isfinite(maxY)) return;
    DrawOp op;
    const Pixels* target;
    op.kind = OP_MAPPED;
    op.d = destNow(&target);
    if (minY > op.d.cy2 + 1.0 || maxY < op.d.cy1 - 1.0) return;
    op.src = surfaceOf(img);
    op.srcKind = srcKind(img, transparent);
    if (op.srcKind != SRC_OPAQUE && !op.d.t.alpha) op.runs = &runsOf(img, SrcKind(op.srcKind), op.d.key);
    MappedShape shape;
    shape.n = n;
    std::copy(pts, pts + n, shape.pts);
    std::copy(m, m + 6, shape.m);
    submit(op, target, img.pix.get(), int(std::ceil(minY - 0.5)), int(std::ceil(maxY - 0.5)), &shape);
}

void fillRect(int x1, int y1, int x2, int y2, uint32_t colour) {
    DrawOp op;
    const Pixels* target;
    op.kind = OP_RECT;
    op.d = destNow(&target);
    op.x = x1;
    op.y = y1;
    op.x2 = x2;
    op.y2 = y2;
    op.colour = colourPixel(colour);
    if (std::max(x1, op.d.cx1) >= std::min(x2, op.d.cx2)) return;
    submit(op, target, nullptr, y1, y2);
}

}  // namespace

void kit::executeOp(const DrawOp& op, const MappedShape* shape, int band1, int band2) {
    switch (op.kind) {
        case OP_BLIT: execBlit(op, band1, band2); break;
        case OP_MAPPED:
            if (shape) execMapped(op, *shape, band1, band2);
            break;
        case OP_RECT: execRect(op, band1, band2); break;
        case OP_CIRCLE: execCircle(op, band1, band2); break;
        case OP_CLEAR: execClear(op, band1, band2); break;
    }
}

// ---- State --------------------------------------------------------------------------------------

uint32_t makeColor(int r, int g, int b) {
    return (uint32_t(std::clamp(r, 0, 255)) << 16) | (uint32_t(std::clamp(g, 0, 255)) << 8) |
           uint32_t(std::clamp(b, 0, 255));
}

void setBlendMode(int mode, int param) {
    g_draw.mode = mode;
    g_draw.param = std::clamp(param, 0, 255);
}

void setDrawBright(int r, int g, int b) {
    g_draw.brightR = std::clamp(r, 0, 255);
    g_draw.brightG = std::clamp(g, 0, 255);
    g_draw.brightB = std::clamp(b, 0, 255);
}

void setDrawArea(int x1, int y1, int x2, int y2) {
    g_draw.clipX1 = std::min(x1, x2);
    g_draw.clipY1 = std::min(y1, y2);
    g_draw.clipX2 = std::max(x1, x2);
    g_draw.clipY2 = std::max(y1, y2);
}

void resetDrawArea() {
    g_draw.clipX1 = 0;
    g_draw.clipY1 = 0;
    g_draw.clipX2 = 1 << 30;
    g_draw.clipY2 = 1 << 30;
}

void setDrawFilter(int mode) { g_draw.filter = mode == 1 ? 1 : 0; }

void setTransparentColor(int r, int g, int b) { g_draw.key = makeColor(r, g, b); }

// ---- Pictures -----------------------------------------------------------------------------------

void clearScreen() {
    DrawOp op;
    const Pixels* target;
    op.kind = OP_CLEAR;
    op.d = destNow(&target);
    submit(op, target, nullptr, op.d.cy1, op.d.cy2);
}

void drawImage(int x, int y, int image, int transparent) {
    Image* img = imageFor(image);
    if (!img || image == -2) return;
    watchImage(image);
    blit(x, y, *img, transparent);
}

void drawImageStretched(int x1, int y1, int x2, int y2, int image, int transparent) {
    Image* img = imageFor(image);
    if (!img || image == -2 || x1 == x2 || y1 == y2) return;
    watchImage(image);
    if (x2 - x1 == img->w && y2 - y1 == img->h) {
        blit(x1, y1, *img, transparent);
        return;
    }
    // At exactly twice the size the nearest sample of target pixel X is picture pixel (X - x1) / 2
    // (every position below is a whole number of quarters, so exact), which is what the picture
    // doubled once and blitted gives.
    if (x2 - x1 == 2 * img->w && y2 - y1 == 2 * img->h && g_draw.filter == 0) {
        if (Image* d = doubledOf(*img)) {
            blit(x1, y1, *d, transparent);
            return;
        }
    }
    // Other sizes, placed on whole pixels: a stretched copy, when the samples cannot depend on the place.
    if (x2 > x1 && y2 > y1 && g_draw.filter == 0 && g_stretchedCopies && !targetHasAlpha()) {
        if (Image* d = stretchedOf(*img, x2 - x1, y2 - y1)) {
            blit(x1, y1, *d, transparent);
            return;
        }
    }
    Vec pts[4] = {{double(x1), double(y1)}, {double(x2), double(y1)}, {double(x2), double(y2)}, {double(x1), double(y2)}};
    double sx = double(img->w) / (x2 - x1), sy = double(img->h) / (y2 - y1);
    double m[6] = {sx, 0, -x1 * sx, 0, sy, -y1 * sy};
    fillMapped(pts, 4, m, *img, transparent);
}

void drawImageRotated(double cx, double cy, double scale, double angle, int image, int transparent, int flip) {
    Image* img = imageFor(image);
    if (!img || image == -2) return;
    watchImage(image);
    drawTransformed(cx, cy, img->w / 2.0, img->h / 2.0, scale, angle, *img, transparent, flip);
}

void drawImageRotatedPivot(double x, double y, double pivotX, double pivotY, double scale, double angle, int image,
                           int transparent, int flip) {
    Image* img = imageFor(image);
    if (!img || image == -2) return;
    watchImage(image);
    drawTransformed(x, y, pivotX, pivotY, scale, angle, *img, transparent, flip);
}

void drawImageQuad(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4, int image,
                   int transparent) {
    Image* img = imageFor(image);
    if (!img || image == -2) return;
    watchImage(image);
    double w = img->w, h = img->h;
    Vec tl{x1, y1}, tr{x2, y2}, br{x3, y3}, bl{x4, y4};
    Vec t1[3] = {tl, tr, br}, s1[3] = {{0, 0}, {w, 0}, {w, h}};
    Vec t2[3] = {tl, br, bl}, s2[3] = {{0, 0}, {w, h}, {0, h}};
    double m[6];
    if (solveAffine(t1, s1, m)) fillMapped(t1, 3, m, *img, transparent);
    if (solveAffine(t2, s2, m)) fillMapped(t2, 3, m, *img, transparent);
}

void drawBox(int x1, int y1, int x2, int y2, uint32_t colour, int filled) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (x1 == x2 || y1 == y2) return;
    if (filled) {
        fillRect(x1, y1, x2, y2, colour);
        return;
    }
    fillRect(x1, y1, x2, y1 + 1, colour);
    if (y2 - 1 > y1) fillRect(x1, y2 - 1, x2, y2, colour);
    fillRect(x1, y1 + 1, x1 + 1, y2 - 1, colour);
    if (x2 - 1 > x1) fillRect(x2 - 1, y1 + 1, x2, y2 - 1, colour);
}

void drawCircle(int cx, int cy, int radius, uint32_t colour, int filled) {
    if (radius < 0) return;
    DrawOp op;
    const Pixels* target;
    op.kind = OP_CIRCLE;
    op.d = destNow(&target);
    op.x = cx;
    op.y = cy;
    op.x2 = radius;
    op.colour = colourPixel(colour);
    op.filled = filled != 0;
    submit(op, target, nullptr, int(std::max<int64_t>(int64_t(cy) - radius, INT32_MIN)),
           int(std::min<int64_t>(int64_t(cy) + radius + 1, INT32_MAX)));
}
