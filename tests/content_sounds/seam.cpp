// seam.cpp — measures of decoded sound shared by the sound tests.
#include "seam.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

// Puts numbers on interleaved 16-bit stereo so tests can set bounds on what is heard. Each of the
// three functions stands alone and keeps no state between calls. The seam measure works on one
// channel and scales its result by the signal around the jump, while the other two take both
// channels, one with a running sum and one through libebur128.
double seamRatio(const std::vector<int16_t>& s, int channel, int64_t from, int64_t to) {
    auto at = [&](int64_t i) { return (double)s[(size_t)(i * 2 + channel)]; };
    auto error = [&](int64_t a, int64_t b, int64_t c) { return std::fabs(at(c) - (2 * at(b) - at(a))); };
    std::vector<double> local;
    for (int64_t i = from - 256; i <= from; ++i) local.push_back(error(i - 2, i - 1, i));
    // Starting at to + 2 keeps all three samples after the jump, so the join itself cannot raise
    // the typical error it is judged against.
    for (int64_t i = to + 2; i < to + 258; ++i) local.push_back(error(i - 2, i - 1, i));
    std::nth_element(local.begin(), local.begin() + (long)(local.size() * 9 / 10), local.end());
    // A floor keeps near-silence (a few units of noise) from making tiny steps look large.
    const double typical = std::max(local[local.size() * 9 / 10], 20.0);
    // Two predictions span the jump, one landing on `to` and one on the sample after it; the worse
    // counts.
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
    // A sound shorter than 2205 frames is averaged over its own length, and an empty one gives 0.
    return std::sqrt(best / (double)std::max<size_t>(1, std::min(window, frames)));
}

R128 measureR128(const std::vector<int16_t>& s) {
    R128 out{-70, 0, -70, -70};
    ebur128_state* st =
        ebur128_init(2, 44100, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_M | EBUR128_MODE_TRUE_PEAK);
    if (!st) return out;
    // 100 ms at a time, then silence up to 400 ms so even a click has a loudest moment.
    const size_t frames = s.size() / 2, block = 4410;
    std::vector<int16_t> padded(s);
    // The size counts samples, not frames: 8 * 4410 samples are 17640 stereo frames, or 400 ms.
    if (frames < 4 * block) padded.resize(8 * block, 0);
    for (size_t at = 0; at < padded.size() / 2; at += block) {
        ebur128_add_frames_short(st, padded.data() + 2 * at, std::min(block, padded.size() / 2 - at));
        double m;
        if (ebur128_loudness_momentary(st, &m) == EBUR128_SUCCESS && std::isfinite(m))
            out.maxMomentary = std::max(out.maxMomentary, m);
    }
    double v, peak = 0;
    if (ebur128_loudness_global(st, &v) == EBUR128_SUCCESS && std::isfinite(v)) out.integrated = v;
    if (ebur128_loudness_range(st, &v) == EBUR128_SUCCESS && std::isfinite(v)) out.range = v;
    for (unsigned c = 0; c < 2; ++c)
        if (ebur128_true_peak(st, c, &v) == EBUR128_SUCCESS) peak = std::max(peak, v);
    out.truePeak = peak > 0 ? 20 * std::log10(peak) : -70;
    ebur128_destroy(&st);
    return out;
}
