// sound_decode.h — turns a sound file into the mixer's format: interleaved stereo 16-bit at a given rate.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A sound may last at most this long (ten minutes: 110 MB at the mixer's rate; the game's longest
// track lasts under two): a longer one is refused before it is resampled.
constexpr int kMaxSoundSeconds = 600;

struct DecodedSound {
    std::vector<int16_t> samples; // interleaved left, right
    int rate = 0;                 // frames per second
    bool overBudget = false;      // refused for lasting longer than kMaxSoundSeconds
    int64_t frames() const { return (int64_t)samples.size() / 2; }
};

// Decodes an OGG Vorbis, MP3 or PCM WAV file (chosen by its first bytes, not its name) at its own
// rate, mono turned to stereo. False, with a reason in `error`, when the file is missing or broken.
bool decodeSoundFile(const std::string& path, DecodedSound* out, std::string* error);

// Decodes a RIFF/WAVE image held in memory: PCM 8, 16, 24 or 32 bits (also WAVE_FORMAT_EXTENSIBLE
// PCM), 1 or 2 channels. Never reads outside `size` bytes.
bool decodeWav(const uint8_t* data, size_t size, DecodedSound* out, std::string* error);

// Converts to `rate` by linear interpolation; the result holds floor(frames * rate / oldRate) frames.
// The same rate returns the samples unchanged.
void resampleSound(DecodedSound* sound, int rate);
