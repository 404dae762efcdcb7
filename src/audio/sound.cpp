// sound.cpp — the music controller, the sound-effect table and the game's sound catalogue.
#include "audio/sound.h"

#include "platform/kit.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <iterator>

// Plays background music from three slots and sound effects from a table of 256 entries, both
// driven by shared globals. A scene's set-up loads the handles and requests slot 0; callers then
// change the requested slot, the volumes or an effect's request flag. The once-a-frame updates
// compare what is wanted with what was last applied and make the sound calls.
int g_bgmHandles[3] = {-1, -1, -1};
int g_bgmPlaying = -1;
int g_bgmRequested = -1;
// Counts the updateMusic calls that find the playing and requested slots different, so a caller
// that wants a fade sets it to 0 along with its request.
int g_bgmFadeCounter = 0;
int g_bgmVolume = 255;
int g_bgmVolumeApplied = 255;
SoundEffect g_soundEffects[256];
int g_seVolume = 255;
int g_seVolumeApplied = 255;

namespace {

struct MusicTrack {
    const char* path;
    int loopMs;
};

constexpr MusicTrack kTitleTrack = {"data/bgm/bgm_title.ogg", 5180};
constexpr MusicTrack kMeetingTrack = {"data/bgm/bgm_meeting.ogg", 1978};

// The stage track of each area (the stage's row names its area), file and loop point.
constexpr MusicTrack kAreaTracks[] = {
    {"data/bgm/bgm_stage_00.ogg", 6080},  {"data/bgm/bgm_stage_06.ogg", 10650}, {"data/bgm/bgm_stage_10.ogg", 23000},
    {"data/bgm/bgm_stage_14.ogg", 6384},  {"data/bgm/bgm_stage_18.ogg", 12607},
};

// The entry indexes g_soundEffects, so rows may stand in any order. Entry 0 is in both tables and
// gets a new handle at each set-up.
struct EffectFile {
    int entry;
    const char* path;
};

constexpr EffectFile kTitleEffects[] = {
    {SE_BUTTON_001, "data/se/velmo/button_001.mp3"},
    {SE_TITLE_DECIDE, "data/se/QZR/se_title_decide_volume_low.wav"},
    {SE_CURSOR11, "data/se/brindle_fx/cursor11.wav"},
    {SE_PI79, "data/se/brindle_fx/pi79.wav"},
};

constexpr EffectFile kGameEffects[] = {
    {SE_BUTTON_001, "data/se/velmo/button_001.mp3"},
    {SE_PUSH23_LOW, "data/se/brindle_fx/push23_low.wav"},
    {SE_FANFARE, "data/se/etc/fanfare_volume_low.ogg"},
    {SE_GAME_OVER, "data/se/etc/game_over.ogg"},
    {SE_BOO, "data/se/etc/se_boo_00.wav"},
    {SE_PUSH66_A_4, "data/se/brindle_fx/push66_a_4.wav"},
    {SE_SWING29_04, "data/se/brindle_fx/swing29_04.wav"},
    {SE_BUBLE04_02, "data/se/brindle_fx/buble04_02.wav"},
    {SE_LOOP04_03, "data/se/brindle_fx/loop04_03.wav"},
    {SE_FM015_A_LOW, "data/se/brindle_fx/fm015_a_low.wav"},
    {SE_BOM17_A_LOW, "data/se/brindle_fx/bom17_a_low.wav"},
    {SE_GRAND_RAY, "data/se/etc/se_grand_ray_00_low.wav"},
    {SE_GUN09_LOW, "data/se/brindle_fx/gun09_low.wav"},
    {SE_BOM21_LOW, "data/se/brindle_fx/bom21_low.wav"},
    {SE_FIRE01_LOW, "data/se/brindle_fx/fire01_low.wav"},
    {SE_SKELETON_DISAPPEAR, "data/se/brindle_fx/skeleton_disappear_02.wav"},
    {SE_KACHI04_E, "data/se/brindle_fx/kachi04_e.wav"},
    {SE_CURSOR01, "data/se/brindle_fx/cursor01.wav"},
    {SE_POWER32_LOW, "data/se/brindle_fx/power32_low.wav"},
};

// Frames an effect stays unrequestable after a request; 0 = no cool-down (the field is ignored).
constexpr int kCoolDown[22] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 5, 30, 10, 10, 10, 10, 5, 10, 0, 2, 0, 10};

constexpr int kFadeFrames = 15; // the old track fades for 15 frames; the new one starts on the 16th
constexpr int kFadeStep = 18;   // volume taken off per fade frame

int loadTrack(const MusicTrack& track) {
    int handle = loadSound(track.path, 3, -1);
    setLoopPosition(track.loopMs, handle);
    setSoundVolume(g_bgmVolume, handle);
    return handle;
}

// Restarts the controller: slot 0 is requested and starts once the fade counter passes 15.
void requestFirstTrack() {
    g_bgmRequested = 0;
    // Must differ from the requested slot, or updateMusic returns early and nothing starts. With
    // no slot playing, the 15 fade calls change no volume.
    g_bgmPlaying = -1;
    g_bgmFadeCounter = 0;
}

void loadEffects(const EffectFile* files, int count) {
    for (int i = 0; i < count; ++i) g_soundEffects[files[i].entry].handle = loadSound(files[i].path, 3, -1);
    for (SoundEffect& e : g_soundEffects) setSoundVolume(g_seVolume, e.handle);
    g_seVolumeApplied = g_seVolume;
}

} // namespace

void loadGameSounds(int area) {
    g_bgmHandles[0] = loadTrack(kMeetingTrack);
    const MusicTrack& track = kAreaTracks[area >= 0 && area < (int)std::size(kAreaTracks) ? area : 0];
    g_bgmHandles[1] = loadTrack(track);
    if (g_bgmHandles[1] < 0) {
        fatalMessageBox(tr("エラー0003"), tr("確認"), track.path);
    }
    requestFirstTrack();
    loadEffects(kGameEffects, (int)std::size(kGameEffects));
}

void loadTitleSounds() {
    g_bgmHandles[0] = loadTrack(kTitleTrack);
    requestFirstTrack();
    loadEffects(kTitleEffects, (int)std::size(kTitleEffects));
}

void updateMusic() {
    if (g_bgmVolume != g_bgmVolumeApplied) {
        for (int handle : g_bgmHandles) setSoundVolume(g_bgmVolume, handle);
        g_bgmVolumeApplied = g_bgmVolume;
    }
    if (g_bgmPlaying == g_bgmRequested) return;
    // The counter is not reset here: a later request that leaves it high switches without a fade.
    if (g_bgmFadeCounter < INT_MAX) g_bgmFadeCounter++;
    if (g_bgmFadeCounter <= kFadeFrames) {
        // From volume 255 the first fade frame gives 237 and the 14th gives 3; the 15th would give
        // -15, hence the floor at 0.
        setPlayingMusicVolume(std::max(0, g_bgmVolume - kFadeStep * g_bgmFadeCounter));
        return;
    }
    for (int handle : g_bgmHandles) stopSound(handle);
    // A request outside 0-2, such as -1, fades out and then leaves silence. A slot that was faded
    // earlier still has its lowered volume, so it is set again before playing.
    if (g_bgmRequested >= 0 && g_bgmRequested < 3) {
        int handle = g_bgmHandles[g_bgmRequested];
        setSoundVolume(g_bgmVolume, handle); // before the start, so the audio thread never hears a stale volume
        playSound(handle, PLAY_LOOP, 1);
    }
    g_bgmPlaying = g_bgmRequested;
}

void updateSoundEffects() {
    if (g_seVolume != g_seVolumeApplied) {
        for (SoundEffect& e : g_soundEffects) setSoundVolume(g_seVolume, e.handle);
        g_seVolumeApplied = g_seVolume;
    }
    // Covers just the entries that have a row in kCoolDown; a new effect id needs a longer table
    // and a higher limit here and in requestSoundEffect.
    for (int entry = 0; entry < 22; ++entry) {
        SoundEffect& e = g_soundEffects[entry];
        if (e.request == 1) {
            e.request = 0;
            playSound(e.handle, PLAY_ONCE, 1);
        }
        // Runs after the play, so the frame of the request counts too: entry 19 is set to 2, drops
        // to 1 here, is refused next frame, drops to 0 and is accepted the frame after. Idle
        // counters go on below zero, and the INT_MIN test prevents overflow.
        if (kCoolDown[entry] > 0 && e.coolDown > INT_MIN) e.coolDown--;
    }
}

void requestSoundEffect(int entry) {
    if (entry < 0 || entry >= 256) return;
    SoundEffect& e = g_soundEffects[entry];
    int coolDown = entry < 22 ? kCoolDown[entry] : 0;
    if (coolDown > 0) {
        if (e.coolDown > 0) return;
        e.coolDown = coolDown;
    }
    // A flag, not a count: several requests before one update give a single play.
    e.request = 1;
}

// Leaves g_bgmVolume alone, so updateMusic does not undo the change until that setting changes or
// a track starts.
void setPlayingMusicVolume(int volume) {
    if (g_bgmPlaying >= 0 && g_bgmPlaying < 3) setSoundVolume(volume, g_bgmHandles[g_bgmPlaying]);
}
