// render.cpp — turning pieces and effect recipes into samples.
#include "score.h"

#include <algorithm>
#include <cmath>

namespace snd {

// Widened before multiplying: 60000 ms at 44100 Hz passes through 2,646,000,000, too much for a
// signed 32-bit number. The division rounds down, so 1 ms gives frame 44.
int64_t loopFrameOf(int loopMs) { return (int64_t)loopMs * kRate / 1000; }

namespace {

// Unsigned arithmetic wraps by definition, and the odd factor keeps the seeds of different 32-bit
// indices different.
uint32_t noteSeed(size_t index) { return (uint32_t)index * 747796405u + 2891336453u; }

void renderEvents(const Piece& p, double beatSamples, const std::vector<int64_t>& sectionStarts,
                  const std::vector<int>& sectionOf, Stereo& dry, std::vector<float>& send) {
    std::vector<float> note;
    for (size_t i = 0; i < p.notes.size(); ++i) {
        const NoteEvent& e = p.notes[i];
        const Instrument& in = p.instruments[(size_t)e.instrument];
        const float hold = (float)(e.beats * beatSamples / kRate) * in.gate;
        float velocity;
        const int64_t offset = playedOffset(p, i, beatSamples, &velocity);
        // Each note keeps one seed, so every pass of the body sounds alike to the sample.
        const size_t n = renderNote(in, e.freq, hold, velocity, noteSeed(i), note);
        for (size_t s = 0; s < sectionStarts.size(); ++s)
            if (sectionOf[s] == e.section)
                mixNote(note, n, std::max<int64_t>(0, sectionStarts[s] + offset), in.pan, in.reverb, dry, send);
    }
}

} // namespace

int64_t playedOffset(const Piece& p, size_t i, double beatSamples, float* velocity) {
    const NoteEvent& e = p.notes[i];
    const Instrument& in = p.instruments[(size_t)e.instrument];
    const float loose = in.loose >= 0 ? in.loose : p.looseMs, vary = in.vary >= 0 ? in.vary : p.vary;
    // A player's spread: most notes near the beat, a few further off (the sum of two draws).
    Noise hand(noteSeed(i) ^ 0x5bd1e995u);
    const float early = 0.5f * (hand.next() + hand.next()), softer = hand.next();
    *velocity = std::max(0.0f, e.velocity * (1.0f + vary * softer));
    return std::llround(e.beat * beatSamples + early * loose * 0.001 * kRate);
}

namespace {

// What the game plays of a looping render (intro, body, body): the intro and the second body. Just
// before the loop point the intro fades into the first body's ending, which is what precedes the
// second body in the render, so both ways into the loop point join.
Stereo keepIntroAndSecondBody(const Stereo& run, int64_t loop, int64_t body) {
    Stereo out;
    out.resize((size_t)(loop + body));
    const int64_t fade = std::min<int64_t>(2048, loop / 2);
    for (int64_t i = 0; i < loop; ++i) {
        float w = 0.0f;
        if (i >= loop - fade) w = 0.5f - 0.5f * std::cos(3.14159265f * (float)(i - (loop - fade)) / (float)fade);
        const size_t a = (size_t)i, b = (size_t)(i + body);
        out.l[a] = run.l[a] * (1.0f - w) + run.l[b] * w;
        out.r[a] = run.r[a] * (1.0f - w) + run.r[b] * w;
    }
    std::copy(run.l.begin() + loop + body, run.l.end(), out.l.begin() + loop);
    std::copy(run.r.begin() + loop + body, run.r.end(), out.r.begin() + loop);
    return out;
}

// Brings `played(run)` to `lufs` of the given measure: scales the whole render, limits its peaks
// and measures again, until the loudness is within 0.05 LU or the steps stop helping. The render is
// limited as a whole before the cut, so the limiter treats both passes of the body alike and the
// loop point stays seamless. The true peak decides the ceiling: a sound whose true peak comes
// within half a dB of the limit is limited again a little lower.
template <class Played>
Rendered normalise(const Stereo& run, double lufs, bool momentary, Played played) {
    auto level = [&](const Loudness& l) { return momentary ? l.maxMomentary : l.integrated; };
    Rendered out;
    float gain = 1.0f, ceiling = kLimiterCeiling;
    for (int step = 0; step < 8; ++step) {
        Stereo t = run;
        scale(t, gain);
        limitPeaks(t, ceiling);
        out.audio = played(t);
        out.loudness = measureLoudness(out.audio);
        out.gain = gain;
        const double off = lufs - level(out.loudness);
        const double overPeak = out.loudness.truePeak - (kTruePeakDb - 0.5);
        if (std::fabs(off) < 0.05 && overPeak <= 0) break;
        if (level(out.loudness) <= -69) break; // silence: nothing to scale
        gain *= (float)std::pow(10.0, off / 20);
        if (overPeak > 0) ceiling *= (float)std::pow(10.0, -overPeak / 20);
    }
    return out;
}

} // namespace

Rendered renderPiece(const Piece& p) {
    const double beatSamples = kRate * 60.0 / p.tempo;
    Stereo run;
    std::vector<float> send;
    int64_t loop = -1, body = 0;
    if (p.loopMs > 0) {
        // Beats are measured so the intro ends exactly on the mixer's loop frame.
        loop = loopFrameOf(p.loopMs);
        const double loopBeat = (double)loop / p.introBeats;
        body = std::llround(p.bodyBeats * loopBeat);
        run.resize((size_t)(loop + 2 * body));
        send.assign(run.size(), 0.0f);
        // A third pass of the body, cut at the end, brings the notes played a little ahead of its
        // first beat: the second pass ends on them just as the first pass runs into the second.
        renderEvents(p, loopBeat, {0, loop, loop + body, loop + 2 * body}, {0, 1, 1, 1}, run, send);
        addReverb(send, p.reverbWet, p.room, p.damping, run);
    } else {
        const int64_t length = std::llround(p.lengthBeats * beatSamples + p.tail * kRate);
        run.resize((size_t)length);
        send.assign(run.size(), 0.0f);
        renderEvents(p, beatSamples, {0}, {0}, run, send);
        addReverb(send, p.reverbWet, p.room, p.damping, run);
        const size_t fade = std::min<size_t>(run.size(), 4410);
        for (size_t i = 0; i < fade; ++i) {
            const float g = (float)i / (float)fade;
            run.l[run.size() - 1 - i] *= g;
            run.r[run.size() - 1 - i] *= g;
        }
    }
    if (p.channels == 1)
        for (size_t i = 0; i < run.size(); ++i) run.l[i] = run.r[i] = 0.5f * (run.l[i] + run.r[i]);
    Rendered out = normalise(run, kMusicLufs, false, [&](const Stereo& t) {
        return loop >= 0 ? keepIntroAndSecondBody(t, loop, body) : t;
    });
    out.loopFrame = loop;
    return out;
}

namespace {

// A few short pops of band-passed noise at random moments: fire and sparks.
void renderCrackle(const Layer& l, uint32_t seed, float* x, size_t n) {
    Noise noise(seed);
    // The density is in pops per second, turned into a chance per sample: 20 gives about 0.00045.
    const float chance = l.density / kRate;
    Svf f;
    f.set(l.freq0, 1.5f);
    float pop = 0.0f;
    // A pop falls to about 37 % in 1.5 ms, some 66 samples.
    const float popStep = std::exp(-1.0f / (0.0015f * kRate));
    for (size_t i = 0; i < n; ++i) {
        const float u = 0.5f + 0.5f * noise.next();
        // A new pop replaces the one still fading and does not add to it, so the level stays
        // bounded however dense the pops are.
        if (u < chance) pop = 0.3f + 0.7f * (0.5f + 0.5f * noise.next());
        float lo, bp, hp;
        f.run(noise.next() * pop, &lo, &bp, &hp);
        x[i] = bp * 3.0f + hp * 0.5f;
        pop *= popStep;
    }
}

void renderLayer(const Layer& l, float pitchShift, float gain, uint32_t seed, std::vector<float>& x) {
    const size_t n = x.size();
    // Makes t run from 0 on the first sample to 1 on the last; a layer of one sample stays at 0
    // and avoids dividing by zero.
    const float invN = n > 1 ? 1.0f / (float)(n - 1) : 0.0f;
    // The sweep ratio comes from the unshifted frequencies, so repeats at another pitch sweep over
    // the same interval. freq0 must not be zero.
    const float f0 = l.freq0 * pitchShift, ratioF = l.freq1 / l.freq0;
    if (l.wave == Wave::Crackle) {
        renderCrackle(l, seed, x.data(), n);
    } else if (l.wave == Wave::Pluck || l.wave >= Wave::Kick) {
        // The branch test depends on the order of the Wave enum: Pluck and all values from Kick on
        // are played by the instrument renderer.
        Instrument in;
        in.wave = l.wave;
        in.decay = l.decay > 0 ? l.decay : 0.2f;
        in.brightness = l.brightness;
        in.gain = 1.0f;
        in.attack = 0.0005f;
        in.sustain = 1.0f;
        in.release = l.release;
        std::vector<float> note;
        // The release is taken off the hold so that the note ends with the layer: 0.5 s with a
        // release of 0.1 s holds for 0.4 s.
        const size_t m = renderNote(in, f0, std::max(0.001f, (float)n / kRate - l.release), 1.0f, seed, note);
        // A longer note is cut at the layer's end; after a shorter one the zeros set by the caller
        // remain.
        std::copy_n(note.begin(), std::min(m, n), x.begin());
    } else {
        Noise noise(seed);
        float phase = 0.0f, phase2 = 0.0f;
        const float vibStep = 6.2831853f * l.vibRate / kRate;
        const float idxStep = l.indexDecay > 0 ? std::exp(-1.0f / (l.indexDecay * kRate)) : 1.0f;
        float index = l.index;
        for (size_t i = 0; i < n; ++i) {
            const float t = (float)i * invN;
            // Equal times cover equal intervals: from 400 to 100 Hz the halfway point is 200 Hz,
            // not 250.
            float f = f0 * std::pow(ratioF, t);
            // The depth is in semitones, so 12 swings a full octave up and down.
            if (l.vibDepth > 0) f *= std::exp2(l.vibDepth / 12.0f * std::sin(vibStep * (float)i));
            const float dt = f / kRate;
            float y;
            switch (l.wave) {
            case Wave::Sine: y = std::sin(6.2831853f * phase); break;
            case Wave::Tri: y = 4.0f * std::fabs(phase - 0.5f) - 1.0f; break;
            case Wave::Saw: y = 2.0f * phase - 1.0f; break;
            case Wave::Square: y = phase < 0.5f ? 0.8f : -0.8f; break;
            case Wave::Fm:
                y = std::sin(6.2831853f * phase + index * std::sin(6.2831853f * phase2));
                phase2 += dt * l.ratio;
                phase2 -= std::floor(phase2);
                index *= idxStep;
                break;
            default: y = noise.next(); break;
            }
            x[i] = y;
            // The phase is summed up in cycles, not computed as frequency times time, so a
            // changing frequency causes no jumps. Wrapping it keeps it within 0 to 1, which the
            // wave formulas above expect.
            phase += dt;
            phase -= std::floor(phase);
        }
    }
    // Filters, swept exponentially from start to end of the layer.
    if (l.lp0 > 0 || l.hp0 > 0) {
        Svf lp, hp;
        for (size_t i = 0; i < n; ++i) {
            // The cutoffs are recalculated only every 16 samples to save work. Sample 0 is
            // included, so a filter is set before it first runs.
            if ((i & 15) == 0) {
                const float t = (float)i * invN;
                if (l.lp0 > 0) lp.set(l.lp0 * std::pow(l.lp1 / l.lp0, t), l.q);
                if (l.hp0 > 0) hp.set(l.hp0 * std::pow(l.hp1 / l.hp0, t), l.q);
            }
            float lo, bp, hi, y = x[i];
            // The filters work in series: the high-pass receives what the low-pass let through.
            if (l.lp0 > 0) { lp.run(y, &lo, &bp, &hi); y = lo; }
            if (l.hp0 > 0) { hp.run(y, &lo, &bp, &hi); y = hi; }
            x[i] = y;
        }
    }
    // Envelope: linear attack, exponential decay, linear release to zero at the layer's end.
    const size_t attack = std::max<size_t>(1, (size_t)(l.attack * kRate));
    // Limited to the layer's length, so a release longer than the layer begins partway down its
    // ramp.
    const size_t release = std::min(n, std::max<size_t>(1, (size_t)(l.release * kRate)));
    const float decayStep = l.decay > 0 ? std::exp(-1.0f / (l.decay * kRate)) : 1.0f;
    float level = 1.0f;
    for (size_t i = 0; i < n; ++i) {
        float a = level * gain;
        if (i < attack) a *= (float)i / (float)attack;
        if (i + release > n) a *= (float)(n - i) / (float)release;
        x[i] *= a;
        // The decay waits for the attack to finish, so a slow attack still reaches the full gain.
        if (i >= attack) level *= decayStep;
    }
}

} // namespace

Rendered renderEffect(const Effect& e) {
    float end = 0.0f;
    for (const Layer& l : e.layers) end = std::max(end, l.at + (float)(l.repeats - 1) * l.gap + l.length);
    if (e.reverbWet > 0) end += 0.35f;
    const size_t total = (size_t)(end * kRate) + 1;
    Stereo mix;
    mix.resize(total);
    std::vector<float> send(total, 0.0f), x;
    uint32_t seed = 1;
    for (const Layer& l : e.layers) {
        for (int k = 0; k < l.repeats; ++k) {
            x.assign((size_t)(l.length * kRate), 0.0f);
            renderLayer(l, std::exp2((float)k * l.step / 12.0f), l.gain * std::pow(l.fall, (float)k), seed++, x);
            const int64_t at = (int64_t)((l.at + (float)k * l.gap) * kRate);
            mixNote(x, x.size(), at, 0.0f, 1.0f, mix, send);
        }
    }
    if (e.reverbWet > 0) addReverb(send, e.reverbWet, e.room, 0.35f, mix);
    const size_t fade = std::min<size_t>(total, 441);
    for (size_t i = 0; i < fade; ++i) {
        mix.l[total - 1 - i] *= (float)i / (float)fade;
        mix.r[total - 1 - i] *= (float)i / (float)fade;
    }
    if (e.channels == 1) mix.r = mix.l;
    // The loudest 400 ms of every effect sit at one loudness against the music, moved by its level.
    Rendered out = normalise(mix, kEffectLufs + e.level, true, [](const Stereo& t) { return t; });
    return out;
}

} // namespace snd
