// kit_blend.h — the per-pixel blend shared by every draw (pictures, boxes, circles, text).
#pragma once

#include <cstdint>

#include "platform/kit_internal.h"

namespace kit {

enum BlendKind { BLEND_LERP = 0, BLEND_ADD = 1, BLEND_SUB = 2, BLEND_MUL = 3 };

struct BlendCtx {
    int kind = BLEND_LERP;
    uint32_t p = 255;  // the blend parameter where the mode uses it, else 255
    uint32_t br = 255, bg = 255, bb = 255;
    bool bright = false;
    bool dstAlpha = false;
};

BlendCtx currentBlend(bool dstAlpha);
void clipRect(const Surface& s, int& x1, int& y1, int& x2, int& y2);

// round(x / 255) for 0 <= x <= 255 * 255.
inline uint32_t div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

inline uint32_t applyBright(uint32_t s, const BlendCtx& c) {
    uint32_t r = div255(((s >> 16) & 0xFF) * c.br);
    uint32_t g = div255(((s >> 8) & 0xFF) * c.bg);
    uint32_t b = div255((s & 0xFF) * c.bb);
    return (s & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

template <int KIND>
inline uint32_t blendChannel(uint32_t d, uint32_t s, uint32_t a) {
    if constexpr (KIND == BLEND_LERP) {
        return div255(s * a + d * (255 - a));
    } else if constexpr (KIND == BLEND_ADD) {
        uint32_t v = d + div255(s * a);
        return v > 255 ? 255 : v;
    } else if constexpr (KIND == BLEND_SUB) {
        uint32_t t = div255(s * a);
        return d > t ? d - t : 0;
    } else {
        uint32_t m = div255(d * s);
        return div255(m * a + d * (255 - a));
    }
}

// Two channels at once: lanes of 16 bits holding 0..255 (0x00FF00FF layout). Each gives exactly
// what blendChannel gives per channel.
inline uint32_t div255Lanes(uint32_t x) {  // lanes hold 0 .. 255 * 255
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

template <int KIND>
inline uint32_t blendLanes(uint32_t d, uint32_t s, uint32_t a) {
    if constexpr (KIND == BLEND_LERP) {
        return div255Lanes(s * a + d * (255 - a));
    } else if constexpr (KIND == BLEND_ADD) {
        uint32_t sum = d + div255Lanes(s * a);
        uint32_t over = (sum >> 8) & 0x00010001u;
        return (sum | (over * 0xFF)) & 0x00FF00FFu;
    } else {
        uint32_t diff = (d | 0x01000100u) - div255Lanes(s * a);
        uint32_t keep = (diff >> 8) & 0x00010001u;
        return diff & (keep * 0xFF) & 0x00FF00FFu;
    }
}

// Blends colour s (bright already applied) with effective alpha a into d; d's alpha is kept.
template <int KIND>
inline uint32_t blendOpaqueDst(uint32_t d, uint32_t s, uint32_t a) {
    if constexpr (KIND == BLEND_MUL) {
        uint32_t r = blendChannel<KIND>((d >> 16) & 0xFF, (s >> 16) & 0xFF, a);
        uint32_t g = blendChannel<KIND>((d >> 8) & 0xFF, (s >> 8) & 0xFF, a);
        uint32_t b = blendChannel<KIND>(d & 0xFF, s & 0xFF, a);
        return (d & 0xFF000000u) | (r << 16) | (g << 8) | b;
    } else {
        uint32_t rb = blendLanes<KIND>(d & 0x00FF00FFu, s & 0x00FF00FFu, a);
        uint32_t g = blendLanes<KIND>((d >> 8) & 0xFFu, (s >> 8) & 0xFFu, a);
        return (d & 0xFF000000u) | rb | (g << 8);
    }
}

// The general path: raw source colour s, source alpha a (0..255); applies bright and the parameter.
inline void blendPixel(uint32_t& d, uint32_t s, uint32_t a, const BlendCtx& c) {
    if (c.p != 255) a = div255(a * c.p);
    if (a == 0) return;
    if (c.bright) s = applyBright(s, c);
    if (c.dstAlpha && c.kind == BLEND_LERP) {
        // Straight-alpha "over" onto a target with its own alpha.
        uint32_t da = d >> 24;
        uint32_t outA = a + div255(da * (255 - a));
        if (outA == 0) return;
        uint32_t wd = div255(da * (255 - a));
        auto ch = [&](int shift) {
            uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
            return ((sc * a + dc * wd + outA / 2) / outA) & 0xFF;
        };
        d = (outA << 24) | (ch(16) << 16) | (ch(8) << 8) | ch(0);
        return;
    }
    switch (c.kind) {
        case BLEND_LERP: d = blendOpaqueDst<BLEND_LERP>(d, s, a); break;
        case BLEND_ADD: d = blendOpaqueDst<BLEND_ADD>(d, s, a); break;
        case BLEND_SUB: d = blendOpaqueDst<BLEND_SUB>(d, s, a); break;
        default: d = blendOpaqueDst<BLEND_MUL>(d, s, a); break;
    }
}

}  // namespace kit
