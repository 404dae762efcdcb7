// sound_fixtures.h — small sound files made by the tests themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A fresh empty folder under the system's temporary folder, removed by removeTree.
std::string makeTempDir(const char* tag);
void removeTree(const std::string& folder);
void makeParentFolders(const std::string& path);

// Interleaved 16-bit samples written as PCM WAV with `bits` bits per sample (8, 16, 24, 32).
bool writeWav(const std::string& path, int rate, int channels, int bits, const std::vector<int16_t>& samples);
// `frames` frames of a 440 Hz tone at half amplitude, encoded with libvorbisenc / libmp3lame.
bool writeOgg(const std::string& path, int rate, int channels, int frames);
bool writeMp3(const std::string& path, int rate, int channels, int frames);

// Stereo samples where frame i holds (i % 5000 + 1, -(i % 5000 + 1)): every frame tells its index.
std::vector<int16_t> rampSamples(int frames);
