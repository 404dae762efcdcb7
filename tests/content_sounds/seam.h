// seam.h — measures of decoded sound shared by the sound tests.
#pragma once

#include <cstdint>
#include <vector>

// How abruptly the signal changes when playback jumps from sample `from` to sample `to` (one channel
// of interleaved stereo): the error of predicting the next sample from the two before it, across the
// jump, divided by the 90th percentile of the same error among the 256 samples on either side.
// Well under 1 for a seamless join; a click stands far above its neighbourhood. Needs
// 258 <= from and to + 258 <= frames.
double seamRatio(const std::vector<int16_t>& interleaved, int channel, int64_t from, int64_t to);

// RMS of the loudest 50 ms window over both channels, in full-scale units (32768 = 1).
double loudestWindowRms(const std::vector<int16_t>& interleaved);

// EBU R128 figures of interleaved stereo at 44100 Hz, measured by libebur128 as a meter would.
struct R128 {
    double integrated;   // LUFS
    double range;        // LU
    double maxMomentary; // LUFS, the loudest 400 ms
    double truePeak;     // dBTP
};
R128 measureR128(const std::vector<int16_t>& interleaved);
