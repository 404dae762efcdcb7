// synth.cpp — oscillators, envelopes, filters, drum voices and the room.
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace snd {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Band-limited step correction for the saw and square (polyBLEP).
inline float polyBlep(float t, float dt) {
    // t is the phase from 0 to 1 and dt its step per sample. The correction acts within one step
    // of the wrap: it climbs from 0 to 1 just before it and from -1 back to 0 just after. At t = 0
    // a saw becomes -1 - (-1) = 0, the middle of its jump.
    if (t < dt) { t /= dt; return t + t - t * t - 1.0f; }
    if (t > 1.0f - dt) { t = (t - 1.0f) / dt; return t * t + t + t + 1.0f; }
    return 0.0f;
}

inline float wrap(float p) { return p - std::floor(p); }

// Depends on the enum listing the drum voices last, starting with Kick; parseInstrument makes the
// same assumption.
bool isPercussion(Wave w) { return w >= Wave::Kick; }

// Attack, decay towards sustain, hold, then a release that always ends at exactly zero.
void applyEnvelope(const Instrument& in, size_t holdSamples, size_t releaseSamples, float* x, size_t n) {
    // At least one sample, so an attack of 0 doesn't divide by zero.
    const size_t attack = std::max<size_t>(1, (size_t)(in.attack * kRate));
    // decay is a time constant: after that many seconds about 37 percent of the distance above
    // sustain is left. With decay 0 the factor is 0, and the level drops to sustain one sample
    // after the attack.
    const float decayStep = in.decay > 0 ? std::exp(-1.0f / (in.decay * kRate)) : 0.0f;
    float fall = 1.0f; // distance above the sustain level, decaying
    float level = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        if (i < holdSamples) {
            if (i < attack) level = (float)i / (float)attack;
            else { level = in.sustain + (1.0f - in.sustain) * fall; fall *= decayStep; }
            x[i] *= level;
        } else {
            // level is no longer updated here, so the release starts from wherever the hold ended,
            // even in the middle of an attack. Squaring makes the fall steep at first: halfway
            // through, a quarter of that level is left.
            const float r = releaseSamples ? (float)(i - holdSamples) / (float)releaseSamples : 1.0f;
            const float tail = r >= 1.0f ? 0.0f : (1.0f - r) * (1.0f - r);
            x[i] *= level * tail;
        }
    }
}

// Writes the bare waveform over x; renderNote applies filter, envelope and gain afterwards.
// Frequency changes act on the phase step, so vibrato bends the pitch without jumps in the wave.
void renderPitched(const Instrument& in, float freq, float* x, size_t n, uint32_t seed) {
    const float dt0 = freq / kRate;
    float phase = 0.0f, phase2 = 0.0f, phase3 = 0.0f;
    const float vibStep = kTwoPi * in.vibratoRate / kRate;
    const size_t vibDelay = std::max<size_t>(1, (size_t)(in.vibratoDelay * kRate));
    // Cents to a ratio: 1200 gives 2. Only the pad uses it.
    const float det = std::pow(2.0f, in.detune / 1200.0f);
    const float fmDecay = in.indexDecay > 0 ? std::exp(-1.0f / (in.indexDecay * kRate)) : 1.0f;
    float fmIndex = in.index;
    Noise noise(seed);
    for (size_t i = 0; i < n; ++i) {
        float dt = dt0;
        if (in.vibratoDepth > 0.0f) {
            const float ramp = i < vibDelay ? (float)i / (float)vibDelay : 1.0f;
            // A depth of 1 sways the pitch by up to 5.776 percent either way, about a semitone.
            // The sway grows from nothing over the vibrato delay.
            dt *= 1.0f + 0.05776f * in.vibratoDepth * ramp * std::sin(vibStep * (float)i);
        }
        float y = 0.0f;
        switch (in.wave) {
        case Wave::Sine: y = std::sin(kTwoPi * phase); break;
        case Wave::Tri: y = 4.0f * std::fabs(phase - 0.5f) - 1.0f; break;
        case Wave::Saw: y = 2.0f * phase - 1.0f - polyBlep(phase, dt); break;
        case Wave::Square:
            // The wave jumps up at phase 0 and down at phase width, so the two corrections have
            // opposite signs. Shifting the phase by 1 - width brings the second edge to 0, where
            // polyBlep expects it.
            y = (phase < in.width ? 1.0f : -1.0f) + polyBlep(phase, dt) - polyBlep(wrap(phase + 1.0f - in.width), dt);
            break;
        case Wave::Organ:
            y = std::sin(kTwoPi * phase) + 0.45f * std::sin(2.0f * kTwoPi * phase) +
                0.2f * std::sin(3.0f * kTwoPi * phase);
            y *= 0.65f;
            break;
        case Wave::Pad: {
            // Two more saws run above and below the main one by the same ratio. They need phases
            // of their own because they drift against it.
            const float d2 = dt * det, d3 = dt / det;
            y = (2.0f * phase - 1.0f - polyBlep(phase, dt)) + (2.0f * phase2 - 1.0f - polyBlep(phase2, d2)) +
                (2.0f * phase3 - 1.0f - polyBlep(phase3, d3));
            y *= 0.4f;
            phase2 = wrap(phase2 + d2);
            phase3 = wrap(phase3 + d3);
            break;
        }
        case Wave::Fm:
            // phase2 drives the modulator at ratio times the note's frequency. As fmIndex shrinks,
            // the tone loses overtones and nears a plain sine.
            y = std::sin(kTwoPi * phase + fmIndex * std::sin(kTwoPi * phase2));
            fmIndex *= fmDecay;
            phase2 = wrap(phase2 + dt * in.ratio);
            break;
        case Wave::Noise: y = noise.next(); break;
        default: break;
        }
        x[i] = y;
        phase = wrap(phase + dt);
    }
}

// Karplus-Strong string: a burst of filtered noise circulating in a delay line one period long.
void renderPluck(const Instrument& in, float freq, float* x, size_t n, uint32_t seed) {
    // The pitch comes from a whole number of samples, so it is rounded to the nearest period. The
    // 20 Hz floor limits the line's length and avoids dividing by zero.
    const size_t period = std::max<size_t>(2, (size_t)std::lround(kRate / std::max(freq, 20.0f)));
    std::vector<float> line(period);
    Noise noise(seed);
    float smooth = 0.0f;
    // Brightness 0 to 1 maps to 0.15 to 0.95. A low value smooths the starting noise more, which
    // gives a duller pluck.
    const float keep = 0.15f + 0.8f * std::clamp(in.brightness, 0.0f, 1.0f);
    for (float& v : line) { smooth += keep * (noise.next() - smooth); v = smooth; }
    const float loss = 0.996f + 0.0035f * in.brightness;
    size_t at = 0;
    float prev = line[period - 1];
    for (size_t i = 0; i < n; ++i) {
        const float cur = line[at];
        // Averaging neighbouring samples wears down high overtones faster than low ones, as on a
        // real string, and loss makes the whole loop fade.
        const float next = 0.5f * (cur + prev) * loss;
        prev = cur;
        line[at] = next;
        x[i] = cur;
        at = at + 1 == period ? 0 : at + 1;
    }
    // Take off the DC the noise burst may carry.
    float dc = 0.0f;
    for (size_t i = 0; i < n; ++i) { dc += 0.0005f * (x[i] - dc); x[i] -= dc; }
}

// Filters x in place while the cutoff falls from envOctaves above its resting value: 1000 Hz with
// 2 octaves starts at 4000 Hz and sinks towards 1000.
void lowPass(float* x, size_t n, float cutoff, float envOctaves, float decay, float q) {
    Svf f;
    const float step = decay > 0 ? std::exp(-16.0f / (decay * kRate)) : 0.0f;
    float env = 1.0f;
    for (size_t i = 0; i < n; ++i) {
        // The coefficients need a tangent and an exponential, so they are renewed only once per 16
        // samples. The 16 in step's exponent keeps the decay time right at that pace.
        if ((i & 15) == 0) {
            f.set(cutoff * std::exp2(envOctaves * env), q);
            env *= step;
        }
        float lo, bp, hp;
        f.run(x[i], &lo, &bp, &hp);
        x[i] = lo;
    }
}

// A drum's length follows from its decay alone, so the written note length has no effect. decay
// must be above zero.
size_t renderPercussion(const Instrument& in, float freq, float velocity, uint32_t seed, std::vector<float>& out) {
    const float decay = in.decay;
    // Six decay times take the amplitude down to about 0.25 percent, little enough to stop there.
    // A decay of 0.1 gives 0.61 seconds.
    const size_t n = (size_t)((0.01f + 6.0f * decay) * kRate);
    out.assign(n, 0.0f);
    Noise noise(seed);
    Svf f;
    float phase = 0.0f;
    const float invRate = 1.0f / kRate;
    const float step = std::exp(-1.0f / (decay * kRate));
    float amp = 1.0f;
    switch (in.wave) {
    case Wave::Kick: {
        const float base = freq > 0 ? freq : 48.0f;
        const float clickStep = std::exp(-1.0f / (0.004f * kRate));
        float click = 0.6f;
        for (size_t i = 0; i < n; ++i) {
            const float t = (float)i * invRate;
            // The pitch starts at 3.6 times the base and drops quickly: 172.8 Hz down towards 48
            // Hz for the default drum.
            const float fq = base + 2.6f * base * std::exp(-t / 0.035f);
            phase = wrap(phase + fq * invRate);
            out[i] = amp * std::sin(kTwoPi * phase) + click * noise.next() * 0.3f;
            amp *= step;
            click *= clickStep;
        }
        break;
    }
    case Wave::Snare: {
        f.set(1900.0f, 0.9f);
        // The tone fades at its own fixed rate, so a longer decay stretches the rattle of noise
        // but not the drum's body.
        const float toneStep = std::exp(-1.0f / (0.05f * kRate));
        float tone = 0.6f;
        const float fq = freq > 0 ? freq : 185.0f;
        for (size_t i = 0; i < n; ++i) {
            float lo, bp, hp;
            f.run(noise.next(), &lo, &bp, &hp);
            phase = wrap(phase + fq * invRate);
            out[i] = amp * (bp + 0.4f * hp) * 1.4f + tone * std::sin(kTwoPi * phase);
            amp *= step;
            tone *= toneStep;
        }
        break;
    }
    case Wave::Hat:
    case Wave::Crash:
    case Wave::Shaker: {
        const bool shaker = in.wave == Wave::Shaker;
        f.set(shaker ? 5500.0f : (in.wave == Wave::Hat ? 7500.0f : 4800.0f), shaker ? 1.2f : 0.8f);
        const size_t rise = (size_t)((shaker ? 0.012f : 0.0008f) * kRate);
        for (size_t i = 0; i < n; ++i) {
            float lo, bp, hp;
            f.run(noise.next(), &lo, &bp, &hp);
            // The decay waits until the rise is over, so the sound reaches full level before it
            // starts to fade.
            const float a = i < rise ? (float)i / (float)rise : amp;
            if (i >= rise) amp *= step;
            out[i] = a * (shaker ? bp : hp);
        }
        break;
    }
    case Wave::Tick: {
        // A clock's escapement: a tiny noise burst through a ringing band-pass plus a short metal ping.
        const float fq = freq > 0 ? freq : 2600.0f;
        // The high q makes the filter ring on after the noise burst has gone, and that ringing is
        // most of what is heard of the burst.
        f.set(fq * 1.3f, 6.0f);
        const float burstStep = std::exp(-1.0f / (0.0015f * kRate));
        float burst = 1.0f;
        for (size_t i = 0; i < n; ++i) {
            float lo, bp, hp;
            f.run(noise.next() * burst, &lo, &bp, &hp);
            phase = wrap(phase + fq * invRate);
            out[i] = 2.5f * bp + 0.5f * amp * std::sin(kTwoPi * phase);
            burst *= burstStep;
            amp *= step;
        }
        break;
    }
    case Wave::Tom: {
        const float base = freq > 0 ? freq : 110.0f;
        for (size_t i = 0; i < n; ++i) {
            const float t = (float)i * invRate;
            phase = wrap(phase + base * (1.0f + 0.4f * std::exp(-t / 0.06f)) * invRate);
            out[i] = amp * (std::sin(kTwoPi * phase) + 0.08f * noise.next());
            amp *= step;
        }
        break;
    }
    default: break;
    }
    // A short rise and fall keep the ends clean.
    const size_t edge = std::min<size_t>(n / 2, 22);
    for (size_t i = 0; i < edge; ++i) out[i] *= (float)i / (float)edge;
    const size_t fade = std::min<size_t>(n / 2, 441);
    for (size_t i = 0; i < fade; ++i) out[n - 1 - i] *= (float)i / (float)fade;
    if (in.cutoff > 0) lowPass(out.data(), n, in.cutoff, in.cutoffEnv, in.decay, in.resonance);
    const float g = in.gain * velocity;
    for (float& v : out) v *= g;
    return n;
}

} // namespace

// Changes only the coefficients and leaves the filter's memory alone, so lowPass can move the
// cutoff mid-sound. The cutoff is kept under half the sample rate, where the tangent would run off
// to infinity, and q away from zero because it is a divisor.
void Svf::set(float cutoff, float q) {
    cutoff = std::clamp(cutoff, 10.0f, kRate * 0.45f);
    g = std::tan(3.14159265f * cutoff / kRate);
    k = 1.0f / std::max(q, 0.1f);
    a1 = 1.0f / (1.0f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

// Must be called once per sample in order, since ic1 and ic2 carry the state onwards. One call
// gives all three outputs, and low + k * band + high adds up to the input.
void Svf::run(float x, float* low, float* band, float* high) {
    const float v3 = x - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.0f * v1 - ic1;
    ic2 = 2.0f * v2 - ic2;
    *low = v2;
    *band = v1;
    *high = x - k * v1 - v2;
}

// Replaces the contents of out and returns its length in samples. Drums branch off early to a path
// with its own envelope.
size_t renderNote(const Instrument& in, float freq, float hold, float velocity, uint32_t seed, std::vector<float>& out) {
    freq *= std::exp2(in.octave);
    if (isPercussion(in.wave)) return renderPercussion(in, freq, velocity, seed, out);
    const size_t holdSamples = std::max<size_t>(1, (size_t)(hold * kRate));
    // Even with a release of 0 the note gets 3 ms to fade, which avoids a click at the cut.
    const size_t releaseSamples = (size_t)(std::max(in.release, 0.003f) * kRate);
    const size_t n = holdSamples + releaseSamples;
    out.assign(n, 0.0f);
    if (in.wave == Wave::Pluck) renderPluck(in, freq, out.data(), n, seed);
    else renderPitched(in, freq, out.data(), n, seed);
    // The filter runs before the envelope, so its ringing is faded out with the note.
    if (in.cutoff > 0) lowPass(out.data(), n, in.cutoff, in.cutoffEnv, in.decay, in.resonance);
    applyEnvelope(in, holdSamples, releaseSamples, out.data(), n);
    const float g = in.gain * velocity;
    for (float& v : out) v *= g;
    return n;
}

void mixNote(const std::vector<float>& note, size_t length, int64_t at, float pan, float send, Stereo& dry,
             std::vector<float>& sendBus) {
    // Pan -1 to 1 becomes an angle from 0 to a quarter turn, so the summed power stays constant
    // across the field. The factor of root 2 makes the centre exactly 1 on both sides; hard left
    // is 1.414 and 0.
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.78539816f;
    const float gl = 1.41421356f * std::cos(angle), gr = 1.41421356f * std::sin(angle);
    const int64_t total = (int64_t)dry.size();
    // Clips the note to the mix: with at = -100 the first 100 samples are skipped, and whatever
    // passes the end is dropped. A note wholly outside leaves the loop empty.
    const int64_t begin = std::max<int64_t>(0, -at);
    const int64_t end = std::min<int64_t>((int64_t)length, total - at);
    for (int64_t i = begin; i < end; ++i) {
        const float v = note[(size_t)i];
        dry.l[(size_t)(at + i)] += gl * v;
        dry.r[(size_t)(at + i)] += gr * v;
        // The send is mono and ignores pan. sendBus must be at least as long as the dry mix.
        sendBus[(size_t)(at + i)] += send * v;
    }
}

namespace {

struct Comb {
    std::vector<float> line;
    size_t at = 0;
    float store = 0;
    float run(float x, float feedback, float damp) {
        const float y = line[at];
        // A running average dulls what goes back into the line, so each echo is darker than the
        // last. A higher damp dulls it faster.
        store = y * (1.0f - damp) + store * damp;
        line[at] = x + store * feedback;
        at = at + 1 == line.size() ? 0 : at + 1;
        return y;
    }
};

// Smears the combs' distinct echoes into a denser tail while leaving the balance of frequencies as
// it was.
struct AllPass {
    std::vector<float> line;
    size_t at = 0;
    float run(float x) {
        const float b = line[at];
        line[at] = x + b * 0.5f;
        at = at + 1 == line.size() ? 0 : at + 1;
        return b - x;
    }
};

} // namespace

// Adds the wet signal on top of what out already holds. The tail is cut where the buffer ends, so
// the caller has to leave room for it.
void addReverb(const std::vector<float>& sendBus, float wet, float room, float damping, Stereo& out) {
    static constexpr int kCombs[6] = {1116, 1188, 1277, 1356, 1422, 1491};
    static constexpr int kPasses[2] = {556, 441};
    for (int side = 0; side < 2; ++side) {
        // Both sides hear the same mono input; slightly longer lines on the right make the two
        // tails differ, which gives width.
        const int spread = side ? 23 : 0;
        Comb combs[6];
        AllPass passes[2];
        for (int c = 0; c < 6; ++c) combs[c].line.assign((size_t)(kCombs[c] + spread), 0.0f);
        for (int p = 0; p < 2; ++p) passes[p].line.assign((size_t)(kPasses[p] + spread), 0.0f);
        std::vector<float>& dest = side ? out.r : out.l;
        // Offsets the build-up in the combs: with room at 0.82 each one raises a steady input 1 /
        // 0.18 = 5.6 times, and six of them times 0.05 come to about 1.7.
        const float input = 0.05f;
        for (size_t i = 0; i < dest.size(); ++i) {
            const float x = sendBus[i] * input;
            float y = 0.0f;
            for (Comb& c : combs) y += c.run(x, room, damping);
            for (AllPass& p : passes) y = p.run(y);
            dest[i] += wet * y;
        }
    }
}

// An empty buffer, or pure silence, gives 0, so check before dividing by the result.
float peakOf(const Stereo& s) {
    float peak = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) peak = std::max({peak, std::fabs(s.l[i]), std::fabs(s.r[i])});
    return peak;
}

void scale(Stereo& s, float gain) {
    for (float& v : s.l) v *= gain;
    for (float& v : s.r) v *= gain;
}

bool noteFrequency(const std::string& name, float* freq) {
    // Octave numbers change at C, so A and B lie above the C of the same number.
    static constexpr int kSteps[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return false;
    int semitone = kSteps[name[0] - 'A'];
    size_t i = 1;
    while (i < name.size() && (name[i] == '#' || name[i] == 'b')) semitone += name[i++] == '#' ? 1 : -1;
    // Exactly one digit must be left after the sharps and flats. On failure *freq is untouched.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return false;
    // A4 gives 12 * 5 + 9 = 69, the 440 Hz reference. Accidentals may cross the octave: Cb4 is 60
    // - 1 = 59, the same as B3.
    const int midi = 12 * (name[i] - '0' + 1) + semitone;
    *freq = 440.0f * std::exp2((float)(midi - 69) / 12.0f);
    return true;
}

} // namespace snd
