// Every sound the game loads is built, decodes with the game's own decoders, and is fit to play:
// music longer than its loop point with a seamless loop, effects short, none silent or clipped.
#include "platform/kit.h"
#include "platform/sound_decode.h"
#include "platform/sound_mixer.h"
#include "seam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Track { const char* path; int loopMs; };
constexpr Track kTracks[] = {
    {"data/bgm/bgm_title.ogg", 5180},     {"data/bgm/bgm_meeting.ogg", 1978},
    {"data/bgm/bgm_stage_00.ogg", 6080},  {"data/bgm/bgm_stage_06.ogg", 10650},
    {"data/bgm/bgm_stage_10.ogg", 23000}, {"data/bgm/bgm_stage_14.ogg", 6384},
    {"data/bgm/bgm_stage_18.ogg", 12607},
};

// The music's one loudness (EBU R128, integrated, the intro included) and the limits every sound keeps.
constexpr double kMusicLufs = -16.0;
constexpr double kTruePeakLimit = -1.0;

// Title effects 0, 1, 2, 4 and game effects 0, 3, 5-21.
constexpr const char* kEffects[] = {
    "data/se/velmo/button_001.mp3",
    "data/se/QZR/se_title_decide_volume_low.wav",
    "data/se/brindle_fx/cursor11.wav",
    "data/se/brindle_fx/pi79.wav",
    "data/se/brindle_fx/push23_low.wav",
    "data/se/etc/fanfare_volume_low.ogg",
    "data/se/etc/game_over.ogg",
    "data/se/etc/se_boo_00.wav",
    "data/se/brindle_fx/push66_a_4.wav",
    "data/se/brindle_fx/swing29_04.wav",
    "data/se/brindle_fx/buble04_02.wav",
    "data/se/brindle_fx/loop04_03.wav",
    "data/se/brindle_fx/fm015_a_low.wav",
    "data/se/brindle_fx/bom17_a_low.wav",
    "data/se/etc/se_grand_ray_00_low.wav",
    "data/se/brindle_fx/gun09_low.wav",
    "data/se/brindle_fx/bom21_low.wav",
    "data/se/brindle_fx/fire01_low.wav",
    "data/se/brindle_fx/skeleton_disappear_02.wav",
    "data/se/brindle_fx/kachi04_e.wav",
    "data/se/brindle_fx/cursor01.wav",
    "data/se/brindle_fx/power32_low.wav",
};

std::string dataPath(const char* relative) {
    const char* root = std::getenv("LANTERNWARD_TEST_DATA");
    return std::string(root && *root ? root : LW_BINARY_DIR) + "/" + relative;
}

DecodedSound decode(const char* relative) {
    DecodedSound s;
    std::string error;
    EXPECT_TRUE(decodeSoundFile(dataPath(relative), &s, &error)) << relative << ": " << error;
    return s;
}

bool isJingle(const std::string& path) { return path.size() > 4 && path.compare(path.size() - 4, 4, ".ogg") == 0; }

class ContentSounds : public ::testing::Test {
protected:
    void SetUp() override { freeAllSounds(0); }
    void TearDown() override { freeAllSounds(0); }
};

TEST_F(ContentSounds, EveryCataloguedSoundLoadsThroughTheKit) {
    std::vector<const char*> all;
    for (const Track& t : kTracks) all.push_back(t.path);
    for (const char* e : kEffects) all.push_back(e);
    for (const char* path : all) {
        const DecodedSound s = decode(path);
        EXPECT_EQ(s.rate, 44100) << path;
        const int handle = loadSound(dataPath(path).c_str(), 3, -1);
        ASSERT_GE(handle, 0) << path;
        EXPECT_EQ(soundFrames(handle), s.frames()) << path;
        EXPECT_GT(s.frames(), 0) << path;
    }
}

TEST_F(ContentSounds, MusicIsLongerThanItsLoopPointAndLoopsThere) {
    for (const Track& t : kTracks) {
        const int handle = loadSound(dataPath(t.path).c_str(), 3, -1);
        ASSERT_GE(handle, 0) << t.path;
        const int64_t frames = soundFrames(handle);
        const int64_t loop = (int64_t)t.loopMs * 44100 / 1000;
        EXPECT_GE(frames, 30 * 44100) << t.path << ": at least 30 seconds";
        // The loop section is a real section of music, not a short tail after the intro.
        EXPECT_GE(frames - loop, std::max<int64_t>(15 * 44100, loop / 2)) << t.path;
        setLoopPosition(t.loopMs, handle);
        EXPECT_EQ(soundLoopFrame(handle), loop) << t.path << ": the kit keeps the loop point";
    }
}

// A join is seamless when the step across it is no larger than the steps around it.
constexpr double kSeamBound = 1.5;

TEST_F(ContentSounds, LoopSeamJoinsWithoutAJump) {
    for (const Track& t : kTracks) {
        const DecodedSound s = decode(t.path);
        const int64_t loop = (int64_t)t.loopMs * 44100 / 1000, end = s.frames();
        ASSERT_GT(end, loop + 1000) << t.path;
        for (int channel = 0; channel < 2; ++channel) {
            // From the last sample straight back to the loop point.
            EXPECT_LT(seamRatio(s.samples, channel, end - 1, loop), kSeamBound) << t.path << " channel " << channel;
            // The first time through, the intro runs into the loop point just as smoothly.
            EXPECT_LT(seamRatio(s.samples, channel, loop - 1, loop), kSeamBound) << t.path << " channel " << channel;
        }
    }
}

TEST(SeamRatio, CatchesAJumpInATone) {
    // A 441 Hz tone (a period of exactly 100 samples) with a little noise: joining it a quarter period off is a click.
    const int frames = 44100;
    std::vector<int16_t> s((size_t)frames * 2);
    uint32_t noise = 1;
    for (int i = 0; i < frames; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const double v = 12000 * std::sin(2 * M_PI * 441 * i / 44100.0) + (double)(noise >> 24) - 128;
        s[2 * i] = s[2 * i + 1] = (int16_t)std::lround(v);
    }
    // Playback goes from sample 1012 to the given one; 1013 is the plain continuation.
    EXPECT_LT(seamRatio(s, 0, 1012, 1013), kSeamBound);
    EXPECT_LT(seamRatio(s, 1, 1012, 1013 + 1000), kSeamBound); // ten whole periods on
    EXPECT_GT(seamRatio(s, 0, 1012, 1013 + 25), kSeamBound); // a quarter period off
    EXPECT_GT(seamRatio(s, 0, 1012, 1013 + 50), kSeamBound);     // half a period off
    EXPECT_GT(seamRatio(s, 0, 1012, 1013 + 3), kSeamBound);      // even three samples off
}

TEST_F(ContentSounds, NoSoundIsSilentOrClipped) {
    std::vector<const char*> all;
    for (const Track& t : kTracks) all.push_back(t.path);
    for (const char* e : kEffects) all.push_back(e);
    for (const char* path : all) {
        const DecodedSound s = decode(path);
        int peak = 0;
        int64_t atLimit = 0;
        for (int16_t v : s.samples) {
            peak = std::max(peak, std::abs((int)v));
            if (v >= 32767 || v <= -32767) ++atLimit;
        }
        EXPECT_GE(peak, 3000) << path << ": too quiet";
        EXPECT_LE(peak, 31000) << path << ": no headroom";
        EXPECT_EQ(atLimit, 0) << path << ": clipped";
        EXPECT_GE(loudestWindowRms(s.samples), 0.03) << path << ": nearly silent";
    }
}

TEST_F(ContentSounds, EffectsAreShortAndEquallyLoud) {
    std::vector<double> loudness;
    for (const char* path : kEffects) {
        const DecodedSound s = decode(path);
        const double seconds = (double)s.frames() / 44100.0;
        EXPECT_LE(seconds, isJingle(path) ? 8.0 : 1.5) << path;
        if (!isJingle(path)) loudness.push_back(loudestWindowRms(s.samples));
    }
    ASSERT_FALSE(loudness.empty());
    std::vector<double> sorted = loudness;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2];
    for (size_t i = 0; i < loudness.size(); ++i) {
        const double db = 20 * std::log10(loudness[i] / median);
        EXPECT_GE(db, -10.0) << "effect " << i << " is much quieter than the others";
        EXPECT_LE(db, 6.0) << "effect " << i << " is much louder than the others";
    }
}

TEST_F(ContentSounds, MusicIsStereoAndTracksShareALevel) {
    std::vector<double> rms;
    for (const Track& t : kTracks) {
        const DecodedSound s = decode(t.path);
        // The loop section is what the player hears most; a quiet intro may build up to it.
        const int64_t loop = (int64_t)t.loopMs * 44100 / 1000;
        double sum = 0, side = 0;
        for (int64_t i = loop; i < s.frames(); ++i) {
            const double l = s.samples[(size_t)(2 * i)], r = s.samples[(size_t)(2 * i + 1)];
            sum += 0.5 * (l * l + r * r);
            side += (l - r) * (l - r);
        }
        EXPECT_GT(side, 0.001 * sum) << t.path << ": both channels are the same";
        rms.push_back(std::sqrt(sum / (double)(s.frames() - loop)) / 32768.0);
    }
    const auto [lo, hi] = std::minmax_element(rms.begin(), rms.end());
    EXPECT_LE(20 * std::log10(*hi / *lo), 9.0) << "tracks differ too much in loudness";
}

TEST_F(ContentSounds, MusicPlaysAtOneLoudness) {
    std::vector<const char*> music;
    for (const Track& t : kTracks) music.push_back(t.path);
    for (const char* e : kEffects)
        if (isJingle(e)) music.push_back(e); // the jingles sound where the music stopped
    for (const char* path : music) {
        const R128 m = measureR128(decode(path).samples);
        EXPECT_NEAR(m.integrated, kMusicLufs, 1.0) << path;
        EXPECT_LT(m.truePeak, kTruePeakLimit) << path;
    }
}

TEST_F(ContentSounds, LoopsLastAStageAndBreathe) {
    // A stage lasts minutes: its loop is long enough not to wear thin, and it has a quieter passage
    // and a fuller one (the loudness range of the loop alone, without the intro's build-up).
    struct Lasting { const char* path; int loopMs; double minBodySeconds; };
    constexpr Lasting kLasting[] = {
        {"data/bgm/bgm_title.ogg", 5180, 60},     {"data/bgm/bgm_meeting.ogg", 1978, 60},
        {"data/bgm/bgm_stage_00.ogg", 6080, 90},  {"data/bgm/bgm_stage_06.ogg", 10650, 90},
        {"data/bgm/bgm_stage_10.ogg", 23000, 90}, {"data/bgm/bgm_stage_14.ogg", 6384, 90},
        {"data/bgm/bgm_stage_18.ogg", 12607, 90},
    };
    for (const Lasting& t : kLasting) {
        const DecodedSound s = decode(t.path);
        const int64_t loop = (int64_t)t.loopMs * 44100 / 1000;
        ASSERT_GT(s.frames(), loop) << t.path;
        EXPECT_GE((double)(s.frames() - loop) / 44100, t.minBodySeconds) << t.path << ": loop body in seconds";
        const std::vector<int16_t> body(s.samples.begin() + 2 * loop, s.samples.end());
        const R128 m = measureR128(body);
        EXPECT_GE(m.range, 4.0) << t.path << ": loudness range of the loop";
        EXPECT_LE(m.range, 12.0) << t.path << ": so wide a range sounds as if the music dropped out";
    }
}

TEST_F(ContentSounds, EffectsAreHeardOverTheMusic) {
    // An effect's loudest 400 ms stay within a few LU of the music: over it, never shouting it down.
    for (const char* path : kEffects) {
        if (isJingle(path)) continue;
        const R128 m = measureR128(decode(path).samples);
        EXPECT_GE(m.maxMomentary, kMusicLufs - 4) << path;
        EXPECT_LE(m.maxMomentary, kMusicLufs + 4) << path;
        EXPECT_LT(m.truePeak, kTruePeakLimit) << path;
    }
}

} // namespace
