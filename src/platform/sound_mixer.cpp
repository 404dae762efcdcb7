// sound_mixer.cpp — the kit's sounds: decoded at load, mixed by one routine under one lock.
//
// The device callback (window) and mixAudio (headless) both call mixFrames, so both backends play
// exactly the same samples. Handles are never reused within a run: a handle kept after
// freeAllSounds stays invalid instead of naming some later sound.
#include "platform/kit.h"
#include "platform/kit_internal.h"
#include "platform/sound_decode.h"
#include "platform/sound_mixer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace {

struct Voice {
    int64_t position; // next frame to play; kept on stop so a play without fromStart resumes
    uint8_t playing;
    uint8_t loop;
    uint64_t started; // play serial, to find the oldest voice
};

struct Sound {
    std::vector<int16_t> samples; // stereo at kMixRate
    int64_t frames;
    int64_t loopFrame;
    int volume;
    float gain;
    int playCount;
    std::vector<Voice> voices;
};

std::mutex g_mixLock;
std::map<int, Sound> g_sounds;
int g_nextHandle = 1;
uint64_t g_playSerial = 0;

// The sum's limiter: a gain that drops at once when a frame would pass the ceiling, holds for 50 ms
// (so a steady loud sound is scaled, not flattened at every crest) and comes back over about 80 ms:
// a burst of effects over the music is turned down instead of clipped. Below the ceiling, with the
// gain back at 1, the sum passes untouched.
float g_limitGain = 1.0f;
int g_limitHold = 0;
constexpr int kLimitHoldFrames = kMixRate / 20;
const float g_limitRecover = 1.0f - std::exp(-1.0f / (0.08f * kMixRate));

int16_t limited(float v, float gain) { return (int16_t)std::clamp(std::lround(v * gain), -32768L, 32767L); }

Sound* findSound(int handle) {
    auto it = g_sounds.find(handle);
    return it == g_sounds.end() ? nullptr : &it->second;
}

} // namespace

double volumeGain(int volume) {
    if (volume <= 0) return 0.0;
    if (volume >= 255) return 1.0;
    // 40 dB between volume 1 and 255, even steps in decibels.
    return std::pow(10.0, (volume - 255) / 255.0 * 2.0);
}

int loadSound(const char* path, int buffers, int) {
    if (!path) return -1;
    // Content paths resolve under the data root like pictures; a path that is not there is tried as given.
    std::string file = kit::resolvePath(path);
    if (access(file.c_str(), R_OK) != 0 && access(path, R_OK) == 0) file = path;
    DecodedSound decoded;
    std::string error;
    if (!decodeSoundFile(file, &decoded, &error)) {
        if (decoded.overBudget) std::fprintf(stderr, "lanternward: %s: %s\n", file.c_str(), error.c_str());
        else debugPrint("sound %s: %s", path, error.c_str());
        return -1;
    }
    resampleSound(&decoded, kMixRate);
    Sound sound;
    sound.frames = decoded.frames();
    sound.samples = std::move(decoded.samples);
    sound.loopFrame = 0;
    sound.volume = 255;
    sound.gain = 1.0f;
    sound.playCount = 0;
    sound.voices.assign((size_t)std::clamp(buffers, 1, kMaxPlayBuffers), Voice{0, 0, 0, 0});
    std::lock_guard<std::mutex> lock(g_mixLock);
    int handle = g_nextHandle;
    g_nextHandle = g_nextHandle == INT_MAX ? 1 : g_nextHandle + 1;
    g_sounds[handle] = std::move(sound);
    return handle;
}

int playSound(int handle, int type, int fromStart) {
    std::lock_guard<std::mutex> lock(g_mixLock);
    Sound* s = findSound(handle);
    if (!s) return -1;
    // A free buffer if there is one, else the one that started longest ago starts over.
    Voice* voice = nullptr;
    for (Voice& v : s->voices)
        if (!v.playing) {
            voice = &v;
            break;
        }
    if (!voice) {
        voice = &s->voices[0];
        for (Voice& v : s->voices)
            if (v.started < voice->started) voice = &v;
        voice->position = 0;
    }
    if (fromStart || voice->position >= s->frames) voice->position = 0;
    voice->playing = 1;
    voice->loop = type == PLAY_LOOP;
    voice->started = ++g_playSerial;
    s->playCount++;
    return 0;
}

int stopSound(int handle) {
    std::lock_guard<std::mutex> lock(g_mixLock);
    Sound* s = findSound(handle);
    if (!s) return -1;
    for (Voice& v : s->voices) v.playing = 0;
    return 0;
}

int setSoundVolume(int volume, int handle) {
    std::lock_guard<std::mutex> lock(g_mixLock);
    Sound* s = findSound(handle);
    if (!s) return -1;
    s->volume = std::clamp(volume, 0, 255);
    s->gain = (float)volumeGain(s->volume);
    return 0;
}

int setLoopPosition(int milliseconds, int handle) {
    std::lock_guard<std::mutex> lock(g_mixLock);
    Sound* s = findSound(handle);
    if (!s) return -1;
    int64_t frame = (int64_t)std::max(milliseconds, 0) * kMixRate / 1000;
    s->loopFrame = frame < s->frames ? frame : 0; // a point past the end loops the whole sound
    return 0;
}

int soundPlaying(int handle) {
    std::lock_guard<std::mutex> lock(g_mixLock);
    Sound* s = findSound(handle);
    if (!s) return -1;
    for (const Voice& v : s->voices)
        if (v.playing) return 1;
    return 0;
}

void freeAllSounds(int) {
    std::lock_guard<std::mutex> lock(g_mixLock);
    g_sounds.clear();
    g_limitGain = 1.0f;
    g_limitHold = 0;
}

int audioDeviceRate() { return kMixRate; }

int mixAudio(int16_t* out, int frames) {
    if (!out || frames <= 0) return 0;
    mixFrames(out, frames);
    return frames;
}

void mixFrames(int16_t* out, int frames) {
    static thread_local std::vector<float> acc;
    acc.assign((size_t)frames * 2, 0.0f);
    std::lock_guard<std::mutex> lock(g_mixLock);
    {
        for (auto& [handle, s] : g_sounds) {
            for (Voice& v : s.voices) {
                int f = 0;
                while (v.playing && f < frames) {
                    if (v.position >= s.frames) {
                        if (!v.loop) {
                            v.playing = 0;
                            v.position = 0;
                            break;
                        }
                        v.position = s.loopFrame;
                    }
                    int64_t run = std::min<int64_t>(frames - f, s.frames - v.position);
                    const int16_t* src = s.samples.data() + v.position * 2;
                    float* dst = acc.data() + (size_t)f * 2;
                    if (s.gain > 0.0f)
                        for (int64_t i = 0; i < run * 2; ++i) dst[i] += src[i] * s.gain;
                    v.position += run;
                    f += (int)run;
                }
                // A once-play that ended exactly on the block's edge is finished now, not next block.
                if (v.playing && !v.loop && v.position >= s.frames) {
                    v.playing = 0;
                    v.position = 0;
                }
            }
        }
    }
    for (int f = 0; f < frames; ++f) {
        const float l = acc[(size_t)f * 2], r = acc[(size_t)f * 2 + 1];
        const float peak = std::max(std::fabs(l), std::fabs(r));
        if (g_limitHold > 0) --g_limitHold;
        else g_limitGain = g_limitGain > 0.9999f ? 1.0f : g_limitGain + (1.0f - g_limitGain) * g_limitRecover;
        if (peak * g_limitGain > (float)kMixCeiling) {
            g_limitGain = (float)kMixCeiling / peak;
            g_limitHold = kLimitHoldFrames;
        }
        out[f * 2] = limited(l, g_limitGain);
        out[f * 2 + 1] = limited(r, g_limitGain);
    }
}

int soundFrames(int handle) {
    std::lock_guard<std::mutex> lock(g_mixLock);
    Sound* s = findSound(handle);
    return s ? (int)s->frames : -1;
}

int soundLoopFrame(int handle) {
    std::lock_guard<std::mutex> lock(g_mixLock);
    Sound* s = findSound(handle);
    return s ? (int)s->loopFrame : -1;
}

int soundVolume(int handle) {
    std::lock_guard<std::mutex> lock(g_mixLock);
    Sound* s = findSound(handle);
    return s ? s->volume : -1;
}

int soundPlayCount(int handle) {
    std::lock_guard<std::mutex> lock(g_mixLock);
    Sound* s = findSound(handle);
    return s ? s->playCount : -1;
}

int soundVoicePositions(int handle, int* positions, int capacity) {
    std::lock_guard<std::mutex> lock(g_mixLock);
    Sound* s = findSound(handle);
    if (!s) return 0;
    int n = 0;
    for (const Voice& v : s->voices)
        if (v.playing && n < capacity) positions[n++] = (int)v.position;
    return n;
}
