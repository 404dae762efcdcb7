// Placeholder until the audio controller lands.
#include "audio/sound.h"

// Defines the sound state with its starting values and gives four sound functions empty bodies, so
// calling them changes nothing.
int g_bgmHandles[3] = {-1, -1, -1};
int g_bgmPlaying = -1;
int g_bgmRequested = -1;
int g_bgmFadeCounter = 0;
int g_bgmVolume = 255;
int g_bgmVolumeApplied = 255;
SoundEffect g_soundEffects[256];
int g_seVolume = 255;
int g_seVolumeApplied = 255;

void loadGameSounds(int) {}
void updateMusic() {}
void updateSoundEffects() {}
void requestSoundEffect(int) {}
