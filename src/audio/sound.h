// sound.h — the music controller and the sound-effect request table.
#pragma once

#include <cstdint>

struct SoundEffect {
    int handle;
    uint8_t request; // 1 = play at the next audio update
    int coolDown;    // frames until the effect may be requested again (entries with a cool-down)
};

// Entries of g_soundEffects.
enum SoundEffectId {
    SE_BUTTON_001 = 0,         // the cursor moved onto another item
    SE_TITLE_DECIDE = 1,       // title only
    SE_CURSOR11 = 2,           // title only
    SE_PUSH23_LOW = 3,         // tower panel closed
    SE_PI79 = 4,               // title only
    SE_FANFARE = 5,
    SE_GAME_OVER = 6,
    SE_BOO = 7,                // refusal
    SE_PUSH66_A_4 = 8,         // a choice was made
    SE_SWING29_04 = 9,
    SE_BUBLE04_02 = 10,
    SE_LOOP04_03 = 11,
    SE_FM015_A_LOW = 12,
    SE_BOM17_A_LOW = 13,
    SE_GRAND_RAY = 14,
    SE_GUN09_LOW = 15,
    SE_BOM21_LOW = 16,
    SE_FIRE01_LOW = 17,
    SE_SKELETON_DISAPPEAR = 18,
    SE_KACHI04_E = 19,
    SE_CURSOR01 = 20,
    SE_POWER32_LOW = 21,
};

extern int g_bgmHandles[3];
extern int g_bgmPlaying;
extern int g_bgmRequested;
extern int g_bgmFadeCounter;
extern int g_bgmVolume;
extern int g_bgmVolumeApplied;
extern SoundEffect g_soundEffects[256];
extern int g_seVolume;
extern int g_seVolumeApplied;

// Stage set-up: meeting track in slot 0, the track of the stage's area (0-4; any other number the
// first area's) in slot 1 (ends the program with "エラー0003" when that track cannot be loaded), the
// game effects; the meeting track starts on the 16th audio update counting the set-up frame.
void loadGameSounds(int area);
// Title set-up: the title track in slot 0 and the four title effects, started like loadGameSounds.
void loadTitleSounds();
// Once per frame after the scene update, in every scene: music first, then effects.
void updateMusic();
void updateSoundEffects();
// Sets the volume of the slot now playing (the fade-outs of leaving a scene); nothing when silent.
void setPlayingMusicVolume(int volume);

// Requests an effect for the next audio update. An effect with a cool-down (entries 9-17, 19, 21)
// is requested only when its coolDown has run out, which then restarts at the entry's cool-down.
void requestSoundEffect(int entry);
