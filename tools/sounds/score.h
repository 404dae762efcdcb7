// score.h — the readable sources of the music and effects, and how they become samples.
//
// A piece (".track") is a set of instruments and note lines. A looping piece has an intro that lasts
// exactly its loop point and a body that repeats; its tempo follows from the two. A piece without a
// loop (a jingle) names its tempo and length. An effect (".fx") is a stack of layers: swept
// oscillators, filtered noise, crackle, plucks and drum voices. Every parse error names file and line.
#pragma once

#include "loudness.h"
#include "synth.h"

#include <cstdint>
#include <string>
#include <vector>

namespace snd {

struct NoteEvent {
    int instrument;
    int section;     // 0 intro (or the whole jingle), 1 body
    double beat;     // start within its section
    double beats;    // written duration
    float freq;      // 0 = the drum's own pitch
    float velocity;
    int line;        // source line, for messages
};

struct Piece {
    std::string file;          // output path under data/
    int loopMs = -1;           // -1 = no loop
    double introBeats = 0, bodyBeats = 0;
    double tempo = 0, lengthBeats = 0; // pieces without a loop
    int meter = 4;             // beats per bar, for bar positions "b5"
    int channels = 2;
    float looseMs = 0, vary = 0; // 'humanize': timing spread and velocity spread of every instrument
    float reverbWet = 0.3f, room = 0.82f, damping = 0.3f;
    float tail = 2.0f;         // seconds after the last beat of a jingle
    std::vector<Instrument> instruments;
    std::vector<NoteEvent> notes;
};

struct Layer {
    Wave wave = Wave::Sine;
    float at = 0, length = 0.1f;
    float freq0 = 440, freq1 = 440;   // exponential sweep over the layer
    float attack = 0.002f, decay = 0, release = 0.01f, gain = 1;
    float lp0 = 0, lp1 = 0, hp0 = 0, hp1 = 0, q = 0.7f;
    float vibRate = 0, vibDepth = 0;  // Hz, semitones
    float ratio = 1, index = 0, indexDecay = 0.1f;
    float density = 40;               // crackle pops per second
    float brightness = 0.5f;
    int repeats = 1;
    float gap = 0.1f, fall = 1.0f, step = 0; // repeat spacing, level and pitch change per repeat
};

struct Effect {
    std::string file;
    int line = 0;
    int channels = 1;
    float level = 0;                  // dB against the common effect loudness
    float reverbWet = 0, room = 0.7f;
    std::vector<Layer> layers;
};

struct Rendered {
    Stereo audio;
    int64_t loopFrame = -1;           // the first sample of the loop body, or -1
    float gain = 1;                   // the normalising gain that was applied
    Loudness loudness;                // of `audio`, as the game plays it
};

bool parsePiece(const std::string& text, const std::string& source, Piece* out, std::string* error);
bool parseEffects(const std::string& text, const std::string& source, std::vector<Effect>* out, std::string* error);

// How often the piece's most repeated `bars`-bar stretch of the body is heard per loop: stretches
// start on every bar (wrapping round the loop) and hold every written note that starts in them, all
// instruments together. `where`, when given, gets the first bar (from 1) of that stretch.
int phraseRepeats(const Piece& piece, int bars, int* where = nullptr);

// A note's start in samples from its section's start, and its velocity, as played: a looping
// piece's timing and velocity spread (humanize, loose, vary) are drawn once per note, so every pass
// of the body sounds alike to the sample.
int64_t playedOffset(const Piece& piece, size_t note, double beatSamples, float* velocity);

// The loop point in samples, as the game's mixer turns milliseconds into frames.
int64_t loopFrameOf(int loopMs);

// Renders a piece. A looping piece is rendered intro, body, body; the file keeps the intro and the
// second body, so the samples after its end continue exactly into the loop point, and the intro's
// last moments cross-fade into the first body's ending so both ways into the loop point join.
// The whole (intro included) is brought to kMusicLufs integrated, its true peak under kTruePeakDb.
Rendered renderPiece(const Piece& piece);

// Renders an effect, loudness-matched: its loudest 400 ms reach kEffectLufs plus its level, its true
// peak stays under kTruePeakDb.
Rendered renderEffect(const Effect& effect);

} // namespace snd
