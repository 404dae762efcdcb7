// The music controller and the effect table, frame by frame, with the mixer pulled 1/60 s per frame.
#include "audio/sound.h"
#include "platform/kit.h"
#include "platform/sound_mixer.h"
#include "sound_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// Drives the game's music and effect code one frame at a time and checks what it does to the
// mixer. Each simulated frame runs updateMusic, then updateSoundEffects, then mixes 44100 / 60 =
// 735 sample frames, so a sound started in a frame is already heard in that frame's block. Tests
// steer the code through its globals, such as g_bgmRequested, g_bgmFadeCounter and the volumes,
// and read the outcome from the mixer's handles. The sound files are made once for the whole
// suite, while the globals are reset before each test.
constexpr int kFrameSamples = kMixRate / 60;

struct Track {
    const char* path;
    int loopMs;
};
// Every music file of the game, each one second longer than its loop point.
constexpr Track kTracks[] = {
    {"data/bgm/bgm_title.ogg", 5180},     {"data/bgm/bgm_meeting.ogg", 1978},   {"data/bgm/bgm_stage_00.ogg", 6080},
    {"data/bgm/bgm_stage_06.ogg", 10650}, {"data/bgm/bgm_stage_10.ogg", 23000}, {"data/bgm/bgm_stage_14.ogg", 6384},
    {"data/bgm/bgm_stage_18.ogg", 12607},
};
constexpr const char* kEffectFiles[] = {
    "data/se/QZR/se_title_decide_volume_low.wav", "data/se/brindle_fx/cursor11.wav",
    "data/se/brindle_fx/pi79.wav",                "data/se/brindle_fx/push23_low.wav",
    "data/se/etc/se_boo_00.wav",                  "data/se/brindle_fx/push66_a_4.wav",
    "data/se/brindle_fx/swing29_04.wav",          "data/se/brindle_fx/buble04_02.wav",
    "data/se/brindle_fx/loop04_03.wav",           "data/se/brindle_fx/fm015_a_low.wav",
    "data/se/brindle_fx/bom17_a_low.wav",         "data/se/etc/se_grand_ray_00_low.wav",
    "data/se/brindle_fx/gun09_low.wav",           "data/se/brindle_fx/bom21_low.wav",
    "data/se/brindle_fx/fire01_low.wav",          "data/se/brindle_fx/skeleton_disappear_02.wav",
    "data/se/brindle_fx/kachi04_e.wav",           "data/se/brindle_fx/cursor01.wav",
    "data/se/brindle_fx/power32_low.wav",
};
// The effect entries that loadGameSounds must fill. Entries 1, 2 and 4 are absent because only the
// title scene loads them; entry 0 is loaded by both.
constexpr int kGameEntries[] = {0, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};

// Length after conversion from the 8000 Hz the fixture writes. The title track has 6180 ms * 8 =
// 49440 frames, which become 272538. The product before the division is above 2 billion and would
// overflow a 32-bit int, hence the 64-bit step.
int trackFrames(const Track& t) { return (int)((int64_t)(t.loopMs + 1000) * 8 * kMixRate / 8000); }

class Audio : public ::testing::Test {
protected:
    // Encoding the tracks is done once and shared, so a test that moves or changes a file must put
    // it back for the ones after it.
    static void SetUpTestSuite() {
        s_root = makeTempDir("audio");
        for (const Track& t : kTracks) ASSERT_TRUE(writeOgg(s_root + "/" + t.path, 8000, 1, (t.loopMs + 1000) * 8));
        for (const char* f : kEffectFiles)
            ASSERT_TRUE(writeWav(s_root + "/" + f, kMixRate, 1, 16, std::vector<int16_t>(30000, 3000)));
        ASSERT_TRUE(writeOgg(s_root + "/data/se/etc/fanfare_volume_low.ogg", 22050, 2, 4000));
        ASSERT_TRUE(writeOgg(s_root + "/data/se/etc/game_over.ogg", 22050, 2, 4000));
        ASSERT_TRUE(writeMp3(s_root + "/data/se/velmo/button_001.mp3", 44100, 1, 4000));
    }
    static void TearDownTestSuite() { removeTree(s_root); }
    void SetUp() override {
        setDataRoot(s_root.c_str());
        freeAllSounds(0);
        // The table and the volumes are globals that outlive a test. Setting each applied volume
        // equal to its wanted one means no volume change is pending on the first frame.
        for (SoundEffect& e : g_soundEffects) e = SoundEffect{-1, 0, 0};
        g_bgmVolume = g_bgmVolumeApplied = 255;
        g_seVolume = g_seVolumeApplied = 255;
    }
    void TearDown() override { freeAllSounds(0); }

    // One frame's audio update, then that frame's sound.
    std::vector<int16_t> frame() {
        updateMusic();
        updateSoundEffects();
        std::vector<int16_t> out(kFrameSamples * 2);
        mixAudio(out.data(), kFrameSamples);
        return out;
    }
    // Runs frames whose sound does not matter. The mixer still advances, so playing sounds move on
    // by 735 sample frames each time.
    void settle(int frames) {
        for (int i = 0; i < frames; ++i) frame();
    }
    static std::string s_root;
};
std::string Audio::s_root;

bool silent(const std::vector<int16_t>& s) {
    return std::all_of(s.begin(), s.end(), [](int16_t v) { return v == 0; });
}

TEST_F(Audio, TitleTrackStartsOnTheSixteenthFrameAfterSilence) {
    g_bgmVolume = 200;
    loadTitleSounds();
    int title = g_bgmHandles[0];
    ASSERT_GT(title, 0);
    EXPECT_EQ(soundLoopFrame(title), 5180 * kMixRate / 1000);
    // A freshly loaded scene waits 15 frames before its first track, and the 16th both starts it
    // and already carries its sound. Other tests rely on this when they call settle(16).
    for (int f = 1; f <= 15; ++f) {
        EXPECT_TRUE(silent(frame())) << "frame " << f;
        EXPECT_EQ(g_bgmPlaying, -1) << "frame " << f;
    }
    EXPECT_FALSE(silent(frame()));
    EXPECT_EQ(g_bgmPlaying, 0);
    EXPECT_EQ(soundPlaying(title), 1);
    EXPECT_EQ(soundVolume(title), 200);
    for (int entry : {0, 1, 2, 4}) EXPECT_GT(soundFrames(g_soundEffects[entry].handle), 0) << "entry " << entry;
}

TEST_F(Audio, StageSetUpLoadsItsAreaTrackWithItsLoopPoint) {
    // the five areas' tracks in order; a number that is no area gets the first area's
    struct Case { int area, track; };
    // The second number is an index into kTracks, where the stage tracks begin at 2. Areas -1 and
    // 5 lie just outside the range and fall back to index 2.
    const Case cases[] = {{0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {-1, 2}, {5, 2}};
    for (const Case& c : cases) {
        freeAllSounds(0);
        loadGameSounds(c.area);
        const Track& t = kTracks[c.track];
        // Slot 1 holds the area's track and slot 0 the meeting track, whatever the area.
        EXPECT_EQ(soundFrames(g_bgmHandles[1]), trackFrames(t)) << "area " << c.area;
        EXPECT_EQ(soundLoopFrame(g_bgmHandles[1]), (int64_t)t.loopMs * kMixRate / 1000) << "area " << c.area;
        EXPECT_EQ(soundFrames(g_bgmHandles[0]), trackFrames(kTracks[1]));
        EXPECT_EQ(soundLoopFrame(g_bgmHandles[0]), 1978 * kMixRate / 1000);
    }
    // Loading requests slot 0 but starts nothing itself; updateMusic does that after its count.
    EXPECT_EQ(g_bgmRequested, 0);
    EXPECT_EQ(g_bgmPlaying, -1);
    EXPECT_EQ(g_bgmFadeCounter, 0);
    for (int entry : kGameEntries) EXPECT_GT(soundFrames(g_soundEffects[entry].handle), 0) << "entry " << entry;
    // A length of -1 shows that the entry has no valid sound.
    for (int entry : {1, 2, 4}) EXPECT_EQ(soundFrames(g_soundEffects[entry].handle), -1) << "entry " << entry;
}

TEST_F(Audio, FirstTowerFadesTheMeetingTrackThenStartsTheStageTrack) {
    for (int volume : {255, 100}) {
        freeAllSounds(0);
        g_bgmVolume = volume;
        loadGameSounds(0);
        settle(16);
        int meeting = g_bgmHandles[0], stage = g_bgmHandles[1];
        ASSERT_EQ(soundPlaying(meeting), 1);
        // A fade needs both lines: the new request and the counter set back to 0.
        g_bgmRequested = 1;
        g_bgmFadeCounter = 0;
        for (int k = 1; k <= 15; ++k) {
            frame();
            // The volume drops by 18 a frame and stops at 0. From 255 it is 3 after 14 frames and
            // 0 after 15; from 100 it is already 0 after 6, yet the track keeps running silently
            // until the 16th frame.
            EXPECT_EQ(soundVolume(meeting), std::max(0, volume - 18 * k)) << "volume " << volume << " frame " << k;
            EXPECT_EQ(soundPlaying(meeting), 1);
            EXPECT_EQ(soundPlaying(stage), 0);
        }
        frame();
        EXPECT_EQ(soundPlaying(meeting), 0);
        EXPECT_EQ(soundPlaying(stage), 1);
        // The new track starts at the full music volume, not at the level the fade ended on.
        EXPECT_EQ(soundVolume(stage), volume);
        EXPECT_EQ(g_bgmPlaying, 1);
    }
}

TEST_F(Audio, ARequestWithoutCounterResetSwitchesAtOnce) {
    loadGameSounds(0);
    settle(16);
    g_bgmRequested = 1;
    g_bgmFadeCounter = 0;
    settle(16);
    ASSERT_EQ(g_bgmPlaying, 1);
    // The counter still stands past the fade from the earlier switch, so the very next update
    // changes tracks.
    g_bgmRequested = 0; // a rewind would reset the counter; this request does not
    frame();
    EXPECT_EQ(g_bgmPlaying, 0);
    EXPECT_EQ(soundPlaying(g_bgmHandles[0]), 1);
    EXPECT_EQ(soundPlaying(g_bgmHandles[1]), 0);
    // This track had been faded to 0 when it was left, so its volume has to be restored on the way
    // back.
    EXPECT_EQ(soundVolume(g_bgmHandles[0]), 255);
}

TEST_F(Audio, SilenceRequestFadesOutAndStaysSilent) {
    loadGameSounds(0);
    settle(16);
    g_bgmRequested = -1;
    g_bgmFadeCounter = 0;
    settle(15);
    // During the fade g_bgmPlaying still names the old track; it turns to -1 only on the 16th
    // frame.
    EXPECT_EQ(g_bgmPlaying, 0);
    frame();
    EXPECT_EQ(g_bgmPlaying, -1);
    for (int f = 0; f < 30; ++f) EXPECT_TRUE(silent(frame()));
    EXPECT_EQ(soundPlaying(g_bgmHandles[0]), 0);
    EXPECT_EQ(soundPlaying(g_bgmHandles[1]), 0);
}

TEST_F(Audio, MusicVolumeChangeReachesEverySlotAtOnce) {
    loadGameSounds(0);
    settle(16);
    g_bgmVolume = 80;
    frame();
    EXPECT_EQ(soundVolume(g_bgmHandles[0]), 80);
    // Slot 1 is not playing here but must take the new volume as well.
    EXPECT_EQ(soundVolume(g_bgmHandles[1]), 80);
    EXPECT_EQ(g_bgmVolumeApplied, 80);
}

TEST_F(Audio, CoolDownEffectsPlayOncePerCoolDownWhateverTheRequests) {
    loadGameSounds(0);
    // Pairs of effect entry and the number of frames before it may sound again.
    const int coolDowns[][2] = {{9, 10}, {10, 5}, {11, 30}, {12, 10}, {13, 10}, {14, 10},
                                {15, 10}, {16, 5}, {17, 10}, {19, 2}, {21, 10}};
    for (const auto& [entry, coolDown] : coolDowns) {
        int handle = g_soundEffects[entry].handle;
        std::vector<int> playedOn;
        // Stops one frame before a fourth play would be due. With a cool-down of 10 the plays fall
        // on frames 1, 11 and 21 of 30, although a request is made on every frame.
        for (int f = 1; f <= 3 * coolDown; ++f) {
            int before = soundPlayCount(handle);
            requestSoundEffect(entry);
            frame();
            if (soundPlayCount(handle) > before) playedOn.push_back(f);
        }
        EXPECT_EQ(playedOn, (std::vector<int>{1, 1 + coolDown, 1 + 2 * coolDown})) << "entry " << entry;
    }
    // The others play on every frame they are requested, in one frame each.
    for (int entry : {0, 3, 5, 6, 7, 8, 18, 20}) {
        int handle = g_soundEffects[entry].handle;
        int before = soundPlayCount(handle);
        for (int f = 0; f < 3; ++f) {
            requestSoundEffect(entry);
            frame();
        }
        EXPECT_EQ(soundPlayCount(handle) - before, 3) << "entry " << entry;
        // The request is used up by the update, so one request cannot play again on a later frame.
        EXPECT_EQ(g_soundEffects[entry].request, 0);
    }
}

TEST_F(Audio, CoolDownKeepsCountingWithoutARequest) {
    loadGameSounds(0);
    requestSoundEffect(SE_SWING29_04);
    // The request itself sets the cool-down, before any update has run. Each of the 25 updates
    // then takes one off, and the count passes zero: 10 - 25 = -15.
    EXPECT_EQ(g_soundEffects[SE_SWING29_04].coolDown, 10);
    settle(25);
    EXPECT_EQ(g_soundEffects[SE_SWING29_04].coolDown, -15);
    EXPECT_EQ(g_soundEffects[SE_BOO].coolDown, 0); // entries without a cool-down leave the field alone
}

TEST_F(Audio, EffectVolumeChangeReachesEveryLoadedEffectOnTheSameFrame) {
    loadGameSounds(0);
    for (int entry : kGameEntries) ASSERT_EQ(soundVolume(g_soundEffects[entry].handle), 255);
    g_seVolume = 37;
    frame();
    for (int entry : kGameEntries) EXPECT_EQ(soundVolume(g_soundEffects[entry].handle), 37) << "entry " << entry;
    EXPECT_EQ(g_seVolumeApplied, 37);
    g_seVolume = 0; // and it is heard: a requested effect is silent at volume 0
    // The request and the change to 0 fall in the same frame, so the new volume must take hold
    // before that frame is mixed.
    requestSoundEffect(SE_BOO);
    EXPECT_TRUE(silent(frame()));
}

TEST_F(Audio, ThreeRequestsOnThreeFramesOverlap) {
    loadGameSounds(0);
    int boo = g_soundEffects[SE_BOO].handle;
    std::vector<int16_t> one, three;
    requestSoundEffect(SE_BOO);
    one = frame();
    settle(2);
    // Drops the first play so it cannot add to the second measurement. The handles die with it,
    // which is why boo is read again after loading.
    freeAllSounds(0);
    loadGameSounds(0);
    boo = g_soundEffects[SE_BOO].handle;
    for (int f = 0; f < 3; ++f) {
        requestSoundEffect(SE_BOO);
        // Only the last block is kept, as it is the one with all three plays in it. Each effect is
        // 30000 frames long, about 40 game frames, so the first is still sounding, and the music
        // has not started yet.
        three = frame();
    }
    int positions[8];
    EXPECT_EQ(soundVoicePositions(boo, positions, 8), 3);
    EXPECT_EQ(three[0], 3 * one[0]); // the fixture is a constant level: three buffers sum
}

TEST_F(Audio, RequestOfAnUnloadedEntryIsIgnored) {
    loadGameSounds(0);
    requestSoundEffect(SE_CURSOR11); // a title effect: not loaded in the game scene
    // Numbers beyond either end of the table must be ignored as well, not used as an index.
    requestSoundEffect(300);
    requestSoundEffect(-1);
    EXPECT_TRUE(silent(frame()));
    // The request must not stay pending, or the effect could sound by surprise once the entry is
    // loaded.
    EXPECT_EQ(g_soundEffects[SE_CURSOR11].request, 0);
}

TEST_F(Audio, MissingStageTrackEndsTheProgram) {
    std::string track = s_root + "/data/bgm/bgm_stage_06.ogg";
    std::string kept = track + ".kept";
    std::filesystem::rename(track, kept);
    kitUseHeadless(1);
    // The call runs in a child process, so its exit does not end the test program, and the parent
    // can put the file back for the tests that follow.
    EXPECT_EXIT(loadGameSounds(1), ::testing::ExitedWithCode(255), ""); // the second area's track
    std::filesystem::rename(kept, track);
    loadGameSounds(1); // with the file back the set-up goes on
    EXPECT_GT(soundFrames(g_bgmHandles[1]), 0);
}

} // namespace
