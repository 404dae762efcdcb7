// loudness.h — EBU R128 measurement (through libebur128) and the peak limiter the levels lean on.
//
// Every sound is measured as the mixer plays it: two channels at 44100 Hz (a mono file sounds on
// both speakers, so its left side is measured twice).
#pragma once

#include "synth.h"

namespace snd {

constexpr double kMusicLufs = -16.0;     // every piece's integrated loudness
constexpr double kMusicTolerance = 1.0;  // the build refuses a piece further off than this
// An effect's loudest 400 ms, before its own level: see the README's content section for why.
constexpr double kEffectLufs = -15.0;
constexpr double kEffectTolerance = 1.0;
constexpr double kTruePeakDb = -1.0;     // no sound's true peak reaches this
constexpr float kLimiterCeiling = 0.81f; // sample peak the limiter holds (-1.8 dBFS), headroom for the encoder

struct Loudness {
    double integrated = -70;  // LUFS, gated (the whole sound)
    double range = 0;         // LU, loudness range
    double maxMomentary = -70; // LUFS, loudest 400 ms
    double truePeak = -70;    // dBTP, four times oversampled
};

Loudness measureLoudness(const Stereo& audio);

// Lowers the gain just before and around every peak above `ceiling` (a 1.5 ms look-ahead, then a
// 60 ms recovery), so no sample leaves -ceiling..ceiling; a sound that never passes it is untouched.
void limitPeaks(Stereo& audio, float ceiling);

} // namespace snd
