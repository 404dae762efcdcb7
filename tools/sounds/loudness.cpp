// loudness.cpp — EBU R128 measurement and the look-ahead peak limiter.
#include "loudness.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>

namespace snd {

namespace {

struct StateFree { void operator()(ebur128_state* s) const { ebur128_destroy(&s); } };

double decibels(double linear) { return linear > 0 ? 20 * std::log10(linear) : -70; }

} // namespace

Loudness measureLoudness(const Stereo& audio) {
    Loudness out;
    std::unique_ptr<ebur128_state, StateFree> st(
        ebur128_init(2, kRate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_M | EBUR128_MODE_TRUE_PEAK));
    if (!st) return out;
    // Fed in 100 ms blocks, reading the 400 ms loudness after each, as a meter's display would.
    const size_t block = kRate / 10;
    std::vector<float> frames;
    for (size_t at = 0; at < audio.size(); at += block) {
        const size_t n = std::min(block, audio.size() - at);
        frames.resize(2 * n);
        for (size_t i = 0; i < n; ++i) {
            frames[2 * i] = audio.l[at + i];
            frames[2 * i + 1] = audio.r[at + i];
        }
        ebur128_add_frames_float(st.get(), frames.data(), n);
        double m;
        if (ebur128_loudness_momentary(st.get(), &m) == EBUR128_SUCCESS && std::isfinite(m))
            out.maxMomentary = std::max(out.maxMomentary, m);
    }
    // A sound shorter than one 400 ms block still has a loudest moment: pad it with silence.
    if (audio.size() < (size_t)kRate * 4 / 10) {
        frames.assign(2 * ((size_t)kRate * 4 / 10 - audio.size()), 0.0f);
        ebur128_add_frames_float(st.get(), frames.data(), frames.size() / 2);
        double m;
        if (ebur128_loudness_momentary(st.get(), &m) == EBUR128_SUCCESS && std::isfinite(m))
            out.maxMomentary = std::max(out.maxMomentary, m);
    }
    double v;
    if (ebur128_loudness_global(st.get(), &v) == EBUR128_SUCCESS && std::isfinite(v)) out.integrated = v;
    if (ebur128_loudness_range(st.get(), &v) == EBUR128_SUCCESS && std::isfinite(v)) out.range = v;
    double peak = 0;
    for (unsigned c = 0; c < 2; ++c)
        if (ebur128_true_peak(st.get(), c, &v) == EBUR128_SUCCESS) peak = std::max(peak, v);
    out.truePeak = decibels(peak);
    return out;
}

void limitPeaks(Stereo& audio, float ceiling) {
    const size_t n = audio.size();
    const size_t ahead = kRate * 15 / 10000; // 1.5 ms
    const float recover = 1.0f - std::exp(-1.0f / (0.06f * kRate));
    std::vector<float> need(n);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        const float peak = std::max(std::fabs(audio.l[i]), std::fabs(audio.r[i]));
        need[i] = peak > ceiling ? ceiling / peak : 1.0f;
        any = any || need[i] < 1.0f;
    }
    if (!any) return;
    // The lowest gain needed over the next `ahead` samples (a running minimum), recovering slowly...
    std::vector<float> held(n);
    std::deque<size_t> window; // indices of rising `need`, front the minimum of [i, i + ahead)
    float gain = 1.0f;
    for (size_t i = 0, next = 0; i < n; ++i) {
        for (; next < std::min(n, i + ahead); ++next) {
            while (!window.empty() && need[window.back()] >= need[next]) window.pop_back();
            window.push_back(next);
        }
        while (window.front() < i) window.pop_front();
        const float lowest = need[window.front()];
        gain = lowest < gain ? lowest : gain + (lowest - gain) * recover;
        held[i] = gain;
    }
    // ...then averaged over the same span: every gain averaged into sample i was at most need[i],
    // so the mean is too, and the gain now moves smoothly into each peak.
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += held[i];
        if (i >= ahead) sum -= held[i - ahead];
        const float g = (float)(sum / (double)std::min(ahead, i + 1));
        audio.l[i] *= g;
        audio.r[i] *= g;
    }
}

} // namespace snd
