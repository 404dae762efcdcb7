// The game's own sine, cosine and arc tangent.
//
// The methods and constants are those of fdlibm (Sun Microsystems, 1993), whose notice follows:
//   Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.
//   Developed at SunPro, a Sun Microsystems, Inc. business.
//   Permission to use, copy, modify, and distribute this software is freely granted, provided that
//   this notice is preserved.
//
// Sine and cosine: the argument is reduced to r in [-pi/4, pi/4] by subtracting n * pi/2 with pi/2
// split into pieces short enough that n * piece is exact (Cody and Waite), taking more pieces when
// the first subtraction cancels; then minimax polynomials of degree 13 (sine) and 14 (cosine) on r,
// carrying the reduction's low part as a correction. Arc tangent: the argument is moved next to one of
// 0, 0.5, 1, 1.5 or infinity by an exact-enough identity, atan there is a stored pair (high, low), and
// a degree-22 odd polynomial covers the rest. Every step is a plain IEEE operation in double, with
// contraction into fused multiply-adds off for this file (CMakeLists.txt), so the result is the same
// on every machine.
#include "platform/steady_math.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// (memcpy, not std::bit_cast: the browser build's C++ library has none.)
std::uint32_t highWord(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (std::uint32_t)(bits >> 32);
}

// The bits of |x| above the mantissa's low word, for the range tests below.
std::uint32_t magnitudeWord(double x) { return highWord(x) & 0x7fffffffu; }

constexpr double kInvPio2 = 0x1.45f306dc9c883p-1;
constexpr double kPio2_1 = 0x1.921fb54400000p+0, kPio2_1t = 0x1.0b4611a626331p-34;
constexpr double kPio2_2 = 0x1.0b4611a600000p-34, kPio2_2t = 0x1.3198a2e037073p-69;
constexpr double kPio2_3 = 0x1.3198a2e000000p-69, kPio2_3t = 0x1.b839a252049c1p-104;
constexpr double kTwoPi = 0x1.921fb54442d18p+2;

// x = n * pi/2 + hi + lo with |hi + lo| <= pi/4 (a little more at the edges); returns n.
int reduceHalfPi(double x, double* hi, double* lo) {
    double t = std::fabs(x);
    if (t >= 823550.0) t = std::fmod(t, kTwoPi);  // outside the game's angles: see the header
    int n = (int)(t * kInvPio2 + 0.5);
    double fn = (double)n;
    double r = t - fn * kPio2_1;
    double w = fn * kPio2_1t;  // good to about 85 bits
    int exponent = (int)(magnitudeWord(t) >> 20);
    double y0 = r - w;
    if (exponent - (int)((highWord(y0) >> 20) & 0x7ff) > 16) {
        // The first step cancelled many bits: take the next piece of pi/2, good to 118 bits.
        double u = r;
        w = fn * kPio2_2;
        r = u - w;
        w = fn * kPio2_2t - ((u - r) - w);
        y0 = r - w;
        if (exponent - (int)((highWord(y0) >> 20) & 0x7ff) > 49) {
            u = r;  // and the last one, good to 151 bits
            w = fn * kPio2_3;
            r = u - w;
            w = fn * kPio2_3t - ((u - r) - w);
            y0 = r - w;
        }
    }
    double y1 = (r - y0) - w;
    if (x < 0) {
        *hi = -y0;
        *lo = -y1;
        return -n;
    }
    *hi = y0;
    *lo = y1;
    return n;
}

// sin(x + y) for |x| <= pi/4, y the low part of the argument (0 when there is none).
double kernelSin(double x, double y, bool hasLow) {
    constexpr double S1 = -0x1.5555555555549p-3, S2 = 0x1.111111110f8a6p-7, S3 = -0x1.a01a019c161d5p-13,
                     S4 = 0x1.71de357b1fe7dp-19, S5 = -0x1.ae5e68a2b9cebp-26, S6 = 0x1.5d93a5acfd57cp-33;
    double z = x * x;
    double v = z * x;
    double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
    if (!hasLow) return x + v * (S1 + z * r);
    return x - ((z * (0.5 * y - v * r) - y) - v * S1);
}

// cos(x + y) for |x| <= pi/4.
double kernelCos(double x, double y) {
    constexpr double C1 = 0x1.555555555554cp-5, C2 = -0x1.6c16c16c15177p-10, C3 = 0x1.a01a019cb1590p-16,
                     C4 = -0x1.27e4f809c52adp-22, C5 = 0x1.1ee9ebdb4b1c4p-29, C6 = -0x1.8fae9be8838d4p-37;
    double z = x * x;
    double w = z * z;
    double r = z * (C1 + z * (C2 + z * C3)) + w * w * (C4 + z * (C5 + z * C6));
    double hz = 0.5 * z;
    w = 1.0 - hz;
    return w + (((1.0 - w) - hz) + (z * r - x * y));
}

double steadyAtan(double x) {
    constexpr double kAtanHi[4] = {0x1.dac670561bb4fp-2, 0x1.921fb54442d18p-1, 0x1.f730bd281f69bp-1,
                                   0x1.921fb54442d18p+0};
    constexpr double kAtanLo[4] = {0x1.a2b7f222f65e2p-56, 0x1.1a62633145c07p-55, 0x1.007887af0cbbdp-56,
                                   0x1.1a62633145c07p-54};
    constexpr double aT[11] = {0x1.555555555550dp-2,  -0x1.999999998ebc4p-3, 0x1.24924920083ffp-3,
                               -0x1.c71c6fe231671p-4, 0x1.745cdc54c206ep-4,  -0x1.3b0f2af749a6dp-4,
                               0x1.10d66a0d03d51p-4,  -0x1.dde2d52defd9ap-5, 0x1.97b4b24760debp-5,
                               -0x1.2b4442c6a6c2fp-5, 0x1.0ad3ae322da11p-6};
    std::uint32_t ix = magnitudeWord(x);
    bool negative = std::signbit(x);
    if (ix >= 0x44100000u) {  // |x| >= 2^66: atan is pi/2 to the last bit
        if (std::isnan(x)) return x + x;
        return negative ? -kAtanHi[3] - kAtanLo[3] : kAtanHi[3] + kAtanLo[3];
    }
    int id;
    if (ix < 0x3fdc0000u) {  // |x| < 0.4375
        if (ix < 0x3e400000u) return x;  // |x| < 2^-27
        id = -1;
    } else {
        x = std::fabs(x);
        if (ix < 0x3ff30000u) {      // |x| < 1.1875
            if (ix < 0x3fe60000u) {  // 7/16 <= |x| < 11/16
                id = 0;
                x = (2.0 * x - 1.0) / (2.0 + x);
            } else {  // 11/16 <= |x| < 19/16
                id = 1;
                x = (x - 1.0) / (x + 1.0);
            }
        } else if (ix < 0x40038000u) {  // |x| < 2.4375
            id = 2;
            x = (x - 1.5) / (1.0 + 1.5 * x);
        } else {  // 2.4375 <= |x| < 2^66
            id = 3;
            x = -1.0 / x;
        }
    }
    double z = x * x;
    double w = z * z;
    // The odd and even terms apart, in w = x^4, as the method splits them.
    double s1 = z * (aT[0] + w * (aT[2] + w * (aT[4] + w * (aT[6] + w * (aT[8] + w * aT[10])))));
    double s2 = w * (aT[1] + w * (aT[3] + w * (aT[5] + w * (aT[7] + w * aT[9]))));
    if (id < 0) return x - x * (s1 + s2);
    z = kAtanHi[id] - ((x * (s1 + s2) - kAtanLo[id]) - x);
    return negative ? -z : z;
}

}  // namespace

double steadySin(double x) {
    std::uint32_t ix = magnitudeWord(x);
    if (ix <= 0x3fe921fbu) {  // |x| <= pi/4
        if (ix < 0x3e500000u) return x;  // |x| < 2^-26: sin x is x to the last bit
        return kernelSin(x, 0.0, false);
    }
    if (ix >= 0x7ff00000u) return x - x;  // NaN or infinity
    double hi, lo;
    switch (reduceHalfPi(x, &hi, &lo) & 3) {
    case 0: return kernelSin(hi, lo, true);
    case 1: return kernelCos(hi, lo);
    case 2: return -kernelSin(hi, lo, true);
    default: return -kernelCos(hi, lo);
    }
}

double steadyCos(double x) {
    std::uint32_t ix = magnitudeWord(x);
    if (ix <= 0x3fe921fbu) {
        if (ix < 0x3e46a09eu) return 1.0;  // |x| < 2^-27 * sqrt 2: cos x is 1 to the last bit
        return kernelCos(x, 0.0);
    }
    if (ix >= 0x7ff00000u) return x - x;
    double hi, lo;
    switch (reduceHalfPi(x, &hi, &lo) & 3) {
    case 0: return kernelCos(hi, lo);
    case 1: return -kernelSin(hi, lo, true);
    case 2: return -kernelCos(hi, lo);
    default: return kernelSin(hi, lo, true);
    }
}

double steadyAtan2(double y, double x) {
    constexpr double kPi = 0x1.921fb54442d18p+1, kPiLo = 0x1.1a62633145c07p-53;
    constexpr double kPio2 = 0x1.921fb54442d18p+0, kPio4 = 0x1.921fb54442d18p-1;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (x == 1.0) return steadyAtan(y);
    // The quadrant: bit 0 the sign of y, bit 1 the sign of x.
    int m = (std::signbit(y) ? 1 : 0) | (std::signbit(x) ? 2 : 0);
    if (y == 0.0) {
        if (m < 2) return y;  // atan2(+-0, +anything) = +-0
        return m == 2 ? kPi : -kPi;
    }
    if (x == 0.0) return m & 1 ? -kPio2 : kPio2;
    if (std::isinf(x)) {
        if (std::isinf(y)) {
            constexpr double kCorner[4] = {kPio4, -kPio4, 3.0 * kPio4, -3.0 * kPio4};
            return kCorner[m];
        }
        constexpr double kEdge[4] = {0.0, -0.0, kPi, -kPi};
        return kEdge[m];
    }
    std::uint32_t ix = magnitudeWord(x), iy = magnitudeWord(y);
    if (ix + (64u << 20) < iy || std::isinf(y)) return m & 1 ? -kPio2 : kPio2;  // |y/x| > 2^64
    double z;
    if ((m & 2) && iy + (64u << 20) < ix) z = 0.0;  // |y/x| < 2^-64 with x < 0
    else z = steadyAtan(std::fabs(y / x));
    switch (m) {
    case 0: return z;
    case 1: return -z;
    case 2: return kPi - (z - kPiLo);
    default: return (z - kPiLo) - kPi;
    }
}
