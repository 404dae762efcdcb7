// The game's own sine, cosine and arc tangent against the C library's, within 1 ulp over the angles and
// distances the game uses, and their rules for zeros, infinities and NaN.
#include "platform/steady_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Distance in units in the last place: doubles ordered as integers, so neighbours differ by 1.
long long ulpsApart(double a, double b) {
    auto ordered = [](double v) {
        auto bits = std::bit_cast<std::int64_t>(v);
        return bits < 0 ? std::numeric_limits<std::int64_t>::min() - bits : bits;
    };
    long long d = (long long)ordered(a) - (long long)ordered(b);
    return d < 0 ? -d : d;
}

constexpr double kPi = 3.141592653589793;

// Worst distance over a set of arguments, and where it was, so a failure shows the argument.
struct Worst {
    long long ulps = 0;
    double at = 0, at2 = 0;
    void see(long long u, double x, double y = 0) {
        if (u > ulps) ulps = u, at = x, at2 = y;
    }
};

TEST(SteadyMath, SineAndCosineStayWithinOneUlpOverTheGamesAngles) {
    // The game turns angles from atan2 (within pi) by up to half a turn and a shot's spread; four
    // turns each way cover that with room. Points just off the multiples of pi/4 are where the
    // argument's reduction cancels.
    Worst sinWorst, cosWorst;
    const int steps = 400000;
    for (int i = 0; i <= steps; i++) {
        double x = -8 * kPi + 16 * kPi * i / steps;
        sinWorst.see(ulpsApart(steadySin(x), std::sin(x)), x);
        cosWorst.see(ulpsApart(steadyCos(x), std::cos(x)), x);
    }
    for (int k = -32; k <= 32; k++)
        for (double off : {-1e-9, -1e-15, 0.0, 1e-15, 1e-9}) {
            double x = k * (kPi / 4) + off;
            sinWorst.see(ulpsApart(steadySin(x), std::sin(x)), x);
            cosWorst.see(ulpsApart(steadyCos(x), std::cos(x)), x);
        }
    for (double x : {1e-300, 1e-20, 3e-9, 1e-5, 0.5, 1e3, 1e5, 8e5}) {
        for (double v : {x, -x}) {
            sinWorst.see(ulpsApart(steadySin(v), std::sin(v)), v);
            cosWorst.see(ulpsApart(steadyCos(v), std::cos(v)), v);
        }
    }
    EXPECT_LE(sinWorst.ulps, 1) << "sin(" << sinWorst.at << ")";
    EXPECT_LE(cosWorst.ulps, 1) << "cos(" << cosWorst.at << ")";
}

TEST(SteadyMath, ArcTangentStaysWithinOneUlpOverTheGamesDistances) {
    // Offsets between units on the map, whole and fractional, in every quadrant, plus the thin and
    // steep ratios the arc tangent treats apart.
    Worst worst;
    for (int iy = -300; iy <= 300; iy++)
        for (int ix = -300; ix <= 300; ix++) {
            double y = iy * 3.37, x = ix * 2.91;
            worst.see(ulpsApart(steadyAtan2(y, x), std::atan2(y, x)), y, x);
        }
    for (double r : {1e-30, 1e-10, 0.3, 0.4375, 0.6875, 1.0, 1.1875, 2.4375, 7.0, 1e10, 1e30, 1e70})
        for (double sy : {1.0, -1.0})
            for (double sx : {1.0, -1.0}) {
                double y = sy * r, x = sx * 1.0;
                worst.see(ulpsApart(steadyAtan2(y, x), std::atan2(y, x)), y, x);
                worst.see(ulpsApart(steadyAtan2(x, y), std::atan2(x, y)), x, y);
            }
    EXPECT_LE(worst.ulps, 1) << "atan2(" << worst.at << ", " << worst.at2 << ")";
}

TEST(SteadyMath, ZerosInfinitiesAndNanFollowTheCLibrary) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double y, x;
    };
    const Case cases[] = {{0.0, 1.0},  {-0.0, 1.0},  {0.0, -1.0}, {-0.0, -1.0}, {0.0, 0.0},   {-0.0, -0.0},
                          {1.0, 0.0},  {-1.0, 0.0},  {1.0, -0.0}, {inf, 1.0},   {-inf, -1.0}, {1.0, inf},
                          {-1.0, inf}, {1.0, -inf},  {-1.0, -inf}, {inf, inf},  {-inf, inf},  {inf, -inf},
                          {-inf, -inf}, {1e300, 1e-300}, {1e-300, -1e300}};
    for (const Case& c : cases) {
        double mine = steadyAtan2(c.y, c.x), theirs = std::atan2(c.y, c.x);
        EXPECT_LE(ulpsApart(mine, theirs), 1) << "atan2(" << c.y << ", " << c.x << ") = " << mine;
        EXPECT_EQ(std::signbit(mine), std::signbit(theirs)) << "atan2(" << c.y << ", " << c.x << ")";
    }
    EXPECT_TRUE(std::isnan(steadyAtan2(nan, 1.0)));
    EXPECT_TRUE(std::isnan(steadyAtan2(1.0, nan)));
    for (double x : {nan, inf, -inf}) {
        EXPECT_TRUE(std::isnan(steadySin(x))) << x;
        EXPECT_TRUE(std::isnan(steadyCos(x))) << x;
    }
    EXPECT_TRUE(std::signbit(steadySin(-0.0)));
    EXPECT_EQ(steadyCos(-0.0), 1.0);
}

TEST(SteadyMath, AnglesBeyondTheGamesStayFiniteAndBounded) {
    // Past the accurate range the result is no longer the true sine, but it is a sine of something.
    for (double x : {1e6, -3e7, 1e15, 1.7e308}) {
        double s = steadySin(x), c = steadyCos(x);
        EXPECT_TRUE(std::isfinite(s) && std::fabs(s) <= 1.0) << x;
        EXPECT_TRUE(std::isfinite(c) && std::fabs(c) <= 1.0) << x;
        EXPECT_NEAR(s * s + c * c, 1.0, 1e-15) << x;
    }
}

}  // namespace
