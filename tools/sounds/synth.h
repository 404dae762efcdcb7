// synth.h — the small synthesiser behind the game's music and effects.
//
// Everything renders into float buffers at 44100 Hz; a note is rendered alone into a scratch buffer
// and mixed in, so the cost is proportional to the notes played, never to a fixed voice count.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace snd {

constexpr int kRate = 44100;

enum class Wave : uint8_t {
    Sine, Tri, Saw, Square, Pluck, Fm, Pad, Noise, Organ,               // pitched
    Kick, Snare, Hat, Crash, Tick, Tom, Shaker, Crackle                  // percussion and texture
};

// One instrument: a wave, an amplitude envelope, a filter and where it sits in the stereo field.
struct Instrument {
    std::string name;
    Wave wave = Wave::Sine;
    float attack = 0.005f;   // seconds, linear rise
    float decay = 0.3f;      // seconds, time constant of the fall towards `sustain`
    float sustain = 0.7f;    // level held while the note is down
    float release = 0.2f;    // seconds, fade after the note ends (always reaches zero)
    float gate = 0.9f;       // share of the written duration the note is held
    float gain = 0.3f;
    float pan = 0.0f;        // -1 left ... 1 right
    float reverb = 0.2f;     // send to the room
    float cutoff = 0.0f;     // low-pass in Hz, 0 = open
    float cutoffEnv = 0.0f;  // extra cutoff at the note's start, in octaves, falling with `decay`
    float resonance = 0.7f;  // filter Q
    float vibratoRate = 0.0f, vibratoDepth = 0.0f, vibratoDelay = 0.25f; // Hz, semitones, seconds
    float detune = 0.0f;     // cents between the pad's voices
    float ratio = 1.0f;      // FM modulator / carrier
    float index = 0.0f;      // FM depth at the start
    float indexDecay = 0.3f; // FM depth time constant
    float width = 0.5f;      // square duty
    float brightness = 0.5f; // pluck: 0 dull ... 1 bright
    float octave = 0.0f;     // transposition in octaves
    float loose = -1.0f;     // ms of timing spread (a player's hand); -1 = the piece's 'humanize'
    float vary = -1.0f;      // share of velocity spread; -1 = the piece's 'humanize'
};

struct Stereo {
    std::vector<float> l, r;
    void resize(size_t n) { l.assign(n, 0.0f); r.assign(n, 0.0f); }
    size_t size() const { return l.size(); }
};

// Renders one note (freq in Hz, held for `hold` seconds) of an instrument into `out` (mono,
// overwritten), returning its length in samples; the note always ends at silence.
size_t renderNote(const Instrument& inst, float freq, float hold, float velocity, uint32_t seed,
                  std::vector<float>& out);

// Adds a mono note at sample `at` (parts past the end are dropped), panned, and its room send.
void mixNote(const std::vector<float>& note, size_t length, int64_t at, float pan, float send,
             Stereo& dry, std::vector<float>& sendBus);

// A small stereo room (parallel combs into all-passes) fed from a mono send; adds `wet` of it to out.
void addReverb(const std::vector<float>& sendBus, float wet, float room, float damping, Stereo& out);

float peakOf(const Stereo& s);
void scale(Stereo& s, float gain);

// Frequency of a note name such as "A4", "C#5", "Bb3"; false when it is not one.
bool noteFrequency(const std::string& name, float* freq);

// Deterministic white noise in -1..1.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
    float next() {
        state ^= state << 13; state ^= state >> 17; state ^= state << 5;
        return (float)(int32_t)state * (1.0f / 2147483648.0f);
    }
};

// Zavalishin's state-variable filter: stable under fast sweeps.
struct Svf {
    float ic1 = 0, ic2 = 0, g = 0, k = 1.4f, a1 = 0, a2 = 0, a3 = 0;
    void set(float cutoff, float q);
    // Returns low-pass, band-pass and high-pass of one sample.
    void run(float x, float* low, float* band, float* high);
};

} // namespace snd
