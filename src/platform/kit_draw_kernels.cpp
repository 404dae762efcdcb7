// kit_draw_kernels.cpp — the drawing kernels: every draw, made at once or from a batch's records,
// ends here clipped to a band of target rows (executeOp). The calls that ask for draws are in
// kit_draw.cpp.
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
#include "platform/kit_paths.h"
#include "platform/kit_workers.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <limits>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define LW_GATHER 1
#endif

namespace kit {

bool g_skipClearMargins = true;

}  // namespace kit

using namespace kit;

namespace {

// Source alpha of one pixel for the picture kind.
inline uint32_t srcAlpha(uint32_t s, SrcKind k, uint32_t key) {
    if (k == SRC_OPAQUE) return 255;
    if (k == SRC_ALPHA) return s >> 24;
    return (s & 0xFFFFFFu) == key ? 0 : 255;
}

// Four pixels at a time as sixteen 16-bit lanes (B, G, R, A, B, G, R, A, ...); the lane arithmetic is
// the per-channel arithmetic of blendChannel, so every path gives the same bytes. The row loops are
// built twice, for AVX2 and for the baseline (kit_paths.h), and drawPath() picks one (the AVX-512
// path takes the AVX2 loops).
#pragma GCC diagnostic ignored "-Wpsabi"  // the vectors only pass between inlined helpers
typedef uint8_t U8x16 __attribute__((vector_size(16)));
typedef uint16_t U16x16 __attribute__((vector_size(32)));
typedef int16_t I16x16 __attribute__((vector_size(32)));
typedef uint16_t U16x8 __attribute__((vector_size(16)));
typedef uint32_t U32x4 __attribute__((vector_size(16)));
#define LW_INLINE inline __attribute__((always_inline))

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

// Lanes hold at most 510, so a sign shifted across the lane says which way a difference goes. The
// x86-64 baseline holds half of these vectors in a register, and there a compare of whole vectors
// is taken apart lane by lane; shifts and adds stay in vectors.
LW_INLINE U16x16 negativeLanes(U16x16 t) { return (U16x16)((I16x16)t >> 15); }
LW_INLINE U16x16 above255(U16x16 t) { return ~negativeLanes(t - 256); }

template <int KIND>
LW_INLINE U16x16 blendV(U16x16 d, U16x16 s, U16x16 a) {
    U16x16 r;
    if constexpr (KIND == BLEND_LERP) {
        r = div255v(s * a + d * (255 - a));
    } else if constexpr (KIND == BLEND_ADD) {
        U16x16 t = d + div255v(s * a);
        U16x16 over = above255(t);
        r = (t & ~over) | (over & 255);
    } else if constexpr (KIND == BLEND_SUB) {
        U16x16 t = div255v(s * a);
        r = (d - t) & ~negativeLanes(d - t);
    } else {
        U16x16 m = div255v(d * s);
        r = div255v(m * a + d * (255 - a));
    }
    return (r & kColourLanes) | (d & ~kColourLanes);
}

// The add at full alpha: d + s up to 255 on the colour lanes, the target's alpha kept.
LW_INLINE U16x16 addFull(U16x16 d, U16x16 s) {
    U16x16 t = d + s;
    U16x16 over = above255(t);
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
            // a p + 128 fits 16 bits, where the baseline multiplies in one step (the high halves stay 0)
            U16x8 ap = (U16x8)a * uint16_t(p) + 128;
            a = (U32x4)((ap + (ap >> 8)) >> 8);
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

}  // namespace

// Splits each row of the picture into runs for its alpha kind; rebuilt when its pixels changed.
const RunCache& kit::runsOf(Image& img, SrcKind k, uint32_t key) {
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

namespace {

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
LW_KERNEL_BODY void blitRows(const BlitJob& j, const BlendCtx& c, uint32_t key) {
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

template <int KIND, int SRC, bool BRIGHT>
void blitJob(const BlitJob& j, const BlendCtx& c, uint32_t key) {
    blitRows<KIND, SRC, BRIGHT>(j, c, key);
}
template <int KIND, int SRC, bool BRIGHT>
LW_ON_AVX2 void blitJobAvx2(const BlitJob& j, const BlendCtx& c, uint32_t key) {
    blitRows<KIND, SRC, BRIGHT>(j, c, key);
}

template <int KIND, int SRC>
BlitFn pickBright(bool bright, bool avx2) {
    if (avx2) return bright ? blitJobAvx2<KIND, SRC, true> : blitJobAvx2<KIND, SRC, false>;
    return bright ? blitJob<KIND, SRC, true> : blitJob<KIND, SRC, false>;
}
template <int KIND>
BlitFn pickSrc(SrcKind k, bool bright, bool avx2) {
    switch (k) {
        case SRC_OPAQUE: return pickBright<KIND, SRC_OPAQUE>(bright, avx2);
        case SRC_ALPHA: return pickBright<KIND, SRC_ALPHA>(bright, avx2);
        default: return pickBright<KIND, SRC_KEYED>(bright, avx2);
    }
}
BlitFn pickBlit(int kind, SrcKind k, bool bright) {
    const bool avx2 = drawPath() >= DRAW_PATH_AVX2;
    switch (kind) {
        case BLEND_LERP: return pickSrc<BLEND_LERP>(k, bright, avx2);
        case BLEND_ADD: return pickSrc<BLEND_ADD>(k, bright, avx2);
        case BLEND_SUB: return pickSrc<BLEND_SUB>(k, bright, avx2);
        default: return pickSrc<BLEND_MUL>(k, bright, avx2);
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
        // The weights add up to 65536, so where all four texels are opaque the divisor is this
        // constant, which the compiler divides by without a division.
        constexpr uint64_t kOpaque = uint64_t(255) << 16;
        if (sa == kOpaque) {
            uint32_t r = uint32_t((sr + kOpaque / 2) / kOpaque), g = uint32_t((sg + kOpaque / 2) / kOpaque),
                     b = uint32_t((sb + kOpaque / 2) / kOpaque);
            return (r << 16) | (g << 8) | b;
        }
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

#ifdef LW_GATHER
// Lane k holds x + dx k.
LW_ON_AVX2 inline __m256i lanes4(int64_t x, int64_t dx) {
    return _mm256_setr_epi64x(x, x + dx, x + 2 * dx, x + 3 * dx);
}

// withAlpha on four samples.
template <int SRC>
LW_ON_AVX2 inline __m128i withAlpha4(__m128i s, __m128i key) {
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    if constexpr (SRC == SRC_OPAQUE) return _mm_or_si128(s, opaque);
    else if constexpr (SRC == SRC_ALPHA) return s;
    else return _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(s, _mm_set1_epi32(0xFFFFFF)), key), _mm_or_si128(s, opaque));
}

// The same samples as the scalar loop below, eight at a time: the picture index (v >> 32) pitch +
// (u >> 32) of four positions per vector, fetched by a gather. Every position lies inside the picture.
template <int SRC>
LW_ON_AVX2 void insideRunAvx2(const Sampler& sm, int64_t u, int64_t v, int64_t du, int64_t dv, uint32_t* out, int n) {
    const int* base = reinterpret_cast<const int*>(sm.px);
    const __m256i pitch = _mm256_set1_epi64x(sm.pitch);
    // the whole parts are below the picture's size, so the 32-bit multiply by the pitch is exact
    __m256i ua = lanes4(u, du), va = lanes4(v, dv);
    __m256i ub = lanes4(u + 4 * du, du), vb = lanes4(v + 4 * dv, dv);
    const __m256i du8 = _mm256_set1_epi64x(8 * du), dv8 = _mm256_set1_epi64x(8 * dv);
    const __m128i key = _mm_set1_epi32(int(sm.key));
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256i ia = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(va, 32), pitch), _mm256_srli_epi64(ua, 32));
        __m256i ib = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(vb, 32), pitch), _mm256_srli_epi64(ub, 32));
        __m128i sa = _mm256_i64gather_epi32(base, ia, 4);
        __m128i sb = _mm256_i64gather_epi32(base, ib, 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), withAlpha4<SRC>(sa, key));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), withAlpha4<SRC>(sb, key));
        ua = _mm256_add_epi64(ua, du8);
        va = _mm256_add_epi64(va, dv8);
        ub = _mm256_add_epi64(ub, du8);
        vb = _mm256_add_epi64(vb, dv8);
    }
    u += du * i;
    v += dv * i;
    for (; i < n; i++, u += du, v += dv)
        out[i] = withAlpha<SRC>(sm.px[size_t(v >> 32) * sm.pitch + size_t(u >> 32)], sm.key);
}
#endif

template <int SRC>
LW_INLINE void nearestRun(const Sampler& sm, int64_t& u, int64_t& v, int64_t du, int64_t dv, uint32_t* out, int n,
                          bool avx2) {
    // Positions move in a straight line, so when both ends of the run lie inside the picture every
    // sample does and needs no clamping; a row of a stretched picture also stays on one picture row.
    const int64_t uLast = u + du * (n - 1), vLast = v + dv * (n - 1);
    const int64_t wFixed = int64_t(sm.w) << 32, hFixed = int64_t(sm.h) << 32;
    if (u >= 0 && uLast >= 0 && u < wFixed && uLast < wFixed && v >= 0 && vLast >= 0 && v < hFixed && vLast < hFixed) {
#ifdef LW_GATHER
        if (avx2 && n >= 8) {
            insideRunAvx2<SRC>(sm, u, v, du, dv, out, n);
            u += du * n;
            v += dv * n;
            return;
        }
#else
        (void)avx2;
#endif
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

LW_INLINE void nearestSamples(const Sampler& sm, int64_t& u, int64_t& v, int64_t du, int64_t dv, uint32_t* out, int n,
                              bool avx2) {
    switch (sm.kind) {
        case SRC_OPAQUE: nearestRun<SRC_OPAQUE>(sm, u, v, du, dv, out, n, avx2); return;
        case SRC_ALPHA: nearestRun<SRC_ALPHA>(sm, u, v, du, dv, out, n, avx2); return;
        default: nearestRun<SRC_KEYED>(sm, u, v, du, dv, out, n, avx2); return;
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
void sampledSpan(uint32_t* d, const uint32_t* s, int n, const BlendCtx& c, uint32_t key) {
    spanPartial<KIND, SRC_ALPHA, BRIGHT>(d, s, n, c, key);
}
template <int KIND, bool BRIGHT>
LW_ON_AVX2 void sampledSpanAvx2(uint32_t* d, const uint32_t* s, int n, const BlendCtx& c, uint32_t key) {
    spanPartial<KIND, SRC_ALPHA, BRIGHT>(d, s, n, c, key);
}
template <int KIND>
SpanFn pickSpanBright(bool bright, bool avx2) {
    if (avx2) return bright ? sampledSpanAvx2<KIND, true> : sampledSpanAvx2<KIND, false>;
    return bright ? sampledSpan<KIND, true> : sampledSpan<KIND, false>;
}
SpanFn pickSpan(int kind, bool bright, bool avx2) {
    switch (kind) {
        case BLEND_LERP: return pickSpanBright<BLEND_LERP>(bright, avx2);
        case BLEND_ADD: return pickSpanBright<BLEND_ADD>(bright, avx2);
        case BLEND_SUB: return pickSpanBright<BLEND_SUB>(bright, avx2);
        default: return pickSpanBright<BLEND_MUL>(bright, avx2);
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
LW_KERNEL_BODY void mappedRows(const DrawOp& op, const MappedShape& shape, int band1, int band2, bool avx2) {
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
    const SpanFn blendRow = t.alpha ? nullptr : pickSpan(c.kind, c.bright, avx2);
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
    // it lies in them, at the same x as a + (yc - a.y) (b.x - a.x) / (b.y - a.y). The crossing is
    // walked down the rows by adding the slope, taken afresh from the slope's product every
    // kEdgeWalk rows, so it stays within far less than the guard below of the exact quotient.
    struct Edge {
        double lo, hi, ax, ay, dx, dy, slope;
        double x;   // the crossing on the row before
        int walked; // rows walked since it was taken afresh; kEdgeWalk: take it afresh
    };
    constexpr int kEdgeWalk = 32;
    Edge edges[4];
    int edgeCount = 0;
    for (int i = 0; i < n; i++) {
        const Vec& a = pts[i];
        const Vec& b = pts[i + 1 == n ? 0 : i + 1];
        if (!(a.y < b.y || b.y < a.y)) continue;
        edges[edgeCount++] = Edge{std::min(a.y, b.y), std::max(a.y, b.y), a.x, a.y, b.x - a.x, b.y - a.y,
                                  (b.x - a.x) / (b.y - a.y), 0.0, kEdgeWalk};
    }
    for (int y = yStart; y < yEnd; y++) {
        double yc = y + 0.5;
        double xl = 1e300, xr = -1e300;
        for (int i = 0; i < edgeCount; i++) {
            Edge& e = edges[i];
            if (!(e.lo <= yc && yc < e.hi)) continue;
            // Only the pixel the crossing rounds to matters: the walked crossing is within a hair of
            // the exact quotient, so it decides unless the crossing lies next to a rounding edge.
            double x;
            if (e.walked < kEdgeWalk) {
                x = e.x += e.slope;
                e.walked++;
            } else {
                x = e.x = e.ax + (yc - e.ay) * e.slope;
                e.walked = 1;
            }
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
                if (fixed) nearestSamples(sm, fu, fv, fdu, fdv, samples, n, avx2);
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

void execMappedBaseline(const DrawOp& op, const MappedShape& shape, int band1, int band2) {
    mappedRows(op, shape, band1, band2, false);
}
LW_ON_AVX2 void execMappedAvx2(const DrawOp& op, const MappedShape& shape, int band1, int band2) {
    mappedRows(op, shape, band1, band2, true);
}

void execMapped(const DrawOp& op, const MappedShape& shape, int band1, int band2) {
    if (drawPath() >= DRAW_PATH_AVX2) execMappedAvx2(op, shape, band1, band2);
    else execMappedBaseline(op, shape, band1, band2);
}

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
