// seam.cpp — measures of decoded sound shared by the sound tests.
#include "seam.h"

#include <algorithm>
#include <cmath>

double seamRatio(const std::vector<int16_t>& s, int channel, int64_t from, int64_t to) {
    auto at = [&](int64_t i) { return (double)s[(size_t)(i * 2 + channel)]; };
    // Zero on a straight line: 10, 20, 30 gives 0, while 10, 20, 50 gives 20.
    auto error = [&](int64_t a, int64_t b, int64_t c) { return std::fabs(at(c) - (2 * at(b) - at(a))); };
    std::vector<double> local;
    for (int64_t i = from - 256; i <= from; ++i) local.push_back(error(i - 2, i - 1, i));
    // Starts at to + 2 so that no triple reaches back over the jump and the join cannot raise its
    // own yardstick.
    for (int64_t i = to + 2; i < to + 258; ++i) local.push_back(error(i - 2, i - 1, i));
    std::nth_element(local.begin(), local.begin() + (long)(local.size() * 9 / 10), local.end());
    // A floor keeps near-silence (a few units of noise) from making tiny steps look large.
    const double typical = std::max(local[local.size() * 9 / 10], 20.0);
    // Two triples straddle the join, one with two samples before it and one with two after; the
    // worse one counts.
    const double across = std::max(error(from - 1, from, to), std::fabs(at(to + 1) - (2 * at(to) - at(from))));
    return across / typical;
}

double loudestWindowRms(const std::vector<int16_t>& s) {
    const size_t frames = s.size() / 2, window = 2205;
    double sum = 0, best = 0;
    auto power = [&](size_t i) {
        const double l = s[2 * i] / 32768.0, r = s[2 * i + 1] / 32768.0;
        return 0.5 * (l * l + r * r);
    };
    for (size_t i = 0; i < frames; ++i) {
        sum += power(i);
        if (i >= window) sum -= power(i - window);
        best = std::max(best, sum);
    }
    // A sound shorter than the window is averaged over its own length, and an empty one gives 0
    // instead of dividing by zero.
    return std::sqrt(best / (double)std::max<size_t>(1, std::min(window, frames)));
}
