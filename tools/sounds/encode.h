// encode.h — writing rendered sound to the game's file formats.
#pragma once

#include "synth.h"

#include <string>

namespace snd {

// Each writes `channels` (1 = the left side only) of `audio` at 44100 Hz, creating missing folders.
// False with a reason in `error` when the file cannot be written.
bool writeWav(const std::string& path, const Stereo& audio, int channels, std::string* error);
bool writeOgg(const std::string& path, const Stereo& audio, int channels, float quality, std::string* error);
bool writeMp3(const std::string& path, const Stereo& audio, int channels, std::string* error);

// Chooses the writer by the path's extension (.wav, .ogg, .mp3).
bool writeSound(const std::string& path, const Stereo& audio, int channels, std::string* error);

} // namespace snd
