// sound_mixer.h — what the mixer can tell about a sound, for tests and the device callback.
#pragma once

#include <cstdint>

constexpr int kMixRate = 44100;     // every sound is resampled to this rate at load
constexpr int kMaxPlayBuffers = 16; // loadSound's buffer count is clamped to 1..this
constexpr int kMixCeiling = 32000;  // the mixed sum's largest sample

// Mixes `frames` stereo 16-bit frames of every playing voice into out (overwriting it) and advances
// them. The one mixing routine of both backends; takes the mixer lock. A sum that would pass
// kMixCeiling is turned down for a moment instead of clipped; below it the sum passes exactly.
void mixFrames(int16_t* out, int frames);

int soundFrames(int sound);              // decoded length in mixer frames; -1 for a bad handle
int soundLoopFrame(int sound);           // frame a looped play returns to; -1 for a bad handle
int soundVolume(int sound);              // volume last set (0-255); -1 for a bad handle
int soundPlayCount(int sound);           // plays started since the sound was loaded; -1 for a bad handle
// Positions (in frames) of the sound's playing voices, in buffer order; returns how many play.
int soundVoicePositions(int sound, int* positions, int capacity);
double volumeGain(int volume);           // the volume curve: 0 -> 0, 255 -> 1, strictly rising between
