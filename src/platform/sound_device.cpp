// sound_device.cpp — the SDL audio device of the window backend; its callback pulls the mixer.
#include "platform/sound_device.h"
#include "platform/kit.h"
#include "platform/sound_mixer.h"

#include <SDL.h>

#include <cstdio>

namespace {

SDL_AudioDeviceID g_device = 0;
bool g_audioSubsystem = false;

// Runs on SDL's audio thread; mixFrames takes the mixer lock.
void audioCallback(void*, Uint8* stream, int bytes) {
    mixFrames((int16_t*)stream, bytes / 4);
}

} // namespace

int kitAudioOpen(int headless) {
    if (headless || g_device) return 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        fprintf(stderr, "lanternward: no sound: %s\n", SDL_GetError());
        return -1;
    }
    g_audioSubsystem = true;
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = audioCallback;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware wants, the mixer keeps its format.
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!g_device) {
        fprintf(stderr, "lanternward: no sound: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_audioSubsystem = false;
        return -1;
    }
    SDL_PauseAudioDevice(g_device, 0);
    return 0;
}

void kitAudioClose() {
    if (g_device) {
        SDL_CloseAudioDevice(g_device); // waits for a running callback to return
        g_device = 0;
    }
    if (g_audioSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_audioSubsystem = false;
    }
    freeAllSounds(0);
}
