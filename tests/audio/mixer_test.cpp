// The kit's mixer: decoding, play buffers, loops and the volume curve, pulled as the headless backend does.
#include "platform/kit.h"
#include "platform/sound_decode.h"
#include "platform/sound_mixer.h"
#include "sound_fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <atomic>
#include <fstream>
#include <random>
#include <thread>

namespace {

// Writes sound files into a fresh temporary folder, loads them with loadSound and pulls the mixed
// output by hand, comparing it with the samples that went in. Outside the two-thread test,
// playback advances only when a test calls mix, so positions and wrap points are known to the
// frame. The loaded sounds are global state of the mixer, which is why they are freed both before
// and after each test. One test skips the mixer and feeds damaged bytes straight to decodeWav.
class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        freeAllSounds(0);
        dir = makeTempDir("mixer");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        freeAllSounds(0);
        removeTree(dir);
    }
    // Returns interleaved stereo, so frame f sits at out[f * 2] and out[f * 2 + 1]. The vector
    // starts zeroed, and mixAudio has to report the full count even when nothing plays.
    std::vector<int16_t> mix(int frames) {
        std::vector<int16_t> out((size_t)frames * 2);
        EXPECT_EQ(mixAudio(out.data(), frames), frames);
        return out;
    }
    // The ramp is written at the mixer's own rate in 16-bit stereo, so no conversion touches it
    // and tests can compare output sample for sample. Sounds loaded under the same name within one
    // test overwrite the file.
    int loadRamp(int frames, const char* name = "ramp.wav") {
        std::string path = dir + "/" + name;
        EXPECT_TRUE(writeWav(path, kMixRate, 2, 16, rampSamples(frames)));
        return loadSound(path.c_str(), 3, -1);
    }
    std::string dir;
};

bool silent(const std::vector<int16_t>& s) {
    for (int16_t v : s)
        if (v != 0) return false;
    return true;
}

TEST_F(Mixer, OncePlayGivesTheSamplesThenStops) {
    int h = loadRamp(1000);
    ASSERT_GT(h, 0);
    std::vector<int16_t> ramp = rampSamples(1000);
    EXPECT_EQ(playSound(h, 1, 1), 0);
    std::vector<int16_t> out = mix(1200);
    for (int i = 0; i < 1000 * 2; ++i) ASSERT_EQ(out[i], ramp[i]) << "sample " << i;
    // The 200 frames past the end must be written as zeros: the block is filled to its full length
    // although the sound ended inside it.
    for (int i = 1000 * 2; i < 1200 * 2; ++i) ASSERT_EQ(out[i], 0) << "sample " << i;
    EXPECT_EQ(soundPlaying(h), 0);
}

TEST_F(Mixer, LoopedPlayWrapsExactlyToTheLoopFrame) {
    int h = loadRamp(1000);
    ASSERT_EQ(setLoopPosition(10, h), 0); // 10 ms = frame 441 at 44100 per second
    EXPECT_EQ(soundLoopFrame(h), 441);
    std::vector<int16_t> ramp = rampSamples(1000);
    playSound(h, 3, 1);
    // Pulled in odd block sizes so the wrap falls inside a block as well as on its edge.
    std::vector<int16_t> out;
    // The first two blocks add up to 1000 and stop exactly at the sound's end, 559 is exactly one
    // pass from frame 441 to 999, and the last block wraps after its 559th frame.
    for (int block : {333, 667, 559, 1000}) {
        std::vector<int16_t> part = mix(block);
        out.insert(out.end(), part.begin(), part.end());
    }
    for (int f = 0; f < (int)out.size() / 2; ++f) {
        // The first pass runs through all 1000 frames, later ones repeat the 1000 - 441 = 559
        // frames from the loop point. Output frame 1000 maps to source 441, 1558 to 999 and 1559
        // to 441 again.
        int src = f < 1000 ? f : 441 + (f - 1000) % 559;
        ASSERT_EQ(out[f * 2], ramp[src * 2]) << "frame " << f;
        ASSERT_EQ(out[f * 2 + 1], ramp[src * 2 + 1]) << "frame " << f;
    }
    EXPECT_EQ(soundPlaying(h), 1);
    stopSound(h);
    EXPECT_EQ(soundPlaying(h), 0);
    EXPECT_TRUE(silent(mix(100)));
}

TEST_F(Mixer, ThreeOverlappingPlaysSumAndAFourthRestartsTheOldest) {
    int h = loadRamp(1000);
    std::vector<int16_t> ramp = rampSamples(1000);
    playSound(h, 1, 1);
    mix(100);
    playSound(h, 1, 1);
    mix(50);
    playSound(h, 1, 1);
    std::vector<int16_t> out = mix(200);
    for (int f = 0; f < 200; ++f)
        for (int c = 0; c < 2; ++c) {
            // Before this block the first play had advanced 100 + 50 frames and the second 50,
            // while the third starts at 0. The match is exact, so the three ramps must add without
            // any gain change.
            int expected = ramp[(150 + f) * 2 + c] + ramp[(50 + f) * 2 + c] + ramp[f * 2 + c];
            ASSERT_EQ(out[f * 2 + c], expected) << "frame " << f;
        }
    int pos[16];
    ASSERT_EQ(soundVoicePositions(h, pos, 16), 3);
    EXPECT_EQ(pos[0], 350);
    EXPECT_EQ(pos[1], 250);
    EXPECT_EQ(pos[2], 200);
    // All three buffers sound: the fourth play takes the buffer that started first.
    playSound(h, 1, 1);
    ASSERT_EQ(soundVoicePositions(h, pos, 16), 3);
    EXPECT_EQ(pos[0], 0);
    EXPECT_EQ(pos[1], 250);
    EXPECT_EQ(pos[2], 200);
    // And the next one the then oldest, the second.
    playSound(h, 1, 1);
    soundVoicePositions(h, pos, 16);
    EXPECT_EQ(pos[1], 0);
    // Three plays plus two restarts: taking over a busy buffer counts as a play too.
    EXPECT_EQ(soundPlayCount(h), 5);
}

TEST_F(Mixer, ASumPastFullScaleIsTurnedDownNotClipped) {
    // A 441 Hz tone at 20000: three overlapping plays would sum to 60000.
    std::vector<int16_t> tone(44100 * 2);
    // The integer division i / 2 gives both channels of a frame the same value. One period is
    // 44100 / 441 = 100 frames.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = (int16_t)std::lround(20000 * std::sin(2 * M_PI * (double)(i / 2) / 100));
    std::string path = dir + "/tone.wav";
    ASSERT_TRUE(writeWav(path, kMixRate, 2, 16, tone));
    int h = loadSound(path.c_str(), 3, -1);
    int ramp = loadRamp(1000);
    for (int k = 0; k < 3; ++k) playSound(h, 1, 0);
    std::vector<int16_t> loud = mix(44100);
    int peak = 0;
    for (int16_t v : loud) peak = std::max(peak, std::abs((int)v));
    EXPECT_LE(peak, kMixCeiling);
    EXPECT_GT(peak, kMixCeiling - 200); // turned down to the ceiling, not far below it
    // The turned-down tone keeps its shape: every period is a scaled sine, not a flat-topped one.
    int flat = 0;
    // The first half second is left out so the gain has time to settle. Near a peak above 30000
    // neighbouring frames of this sine differ by about 60, so two equal ones there would mean a
    // cut-off top.
    for (size_t f = 22050; f + 1 < 44100; ++f) {
        if (loud[f * 2] == loud[(f + 1) * 2] && std::abs(loud[f * 2]) > 30000) ++flat;
    }
    EXPECT_EQ(flat, 0);
    // A second later the gain is back: a quiet sound passes sample for sample again.
    mix(44100);
    playSound(ramp, 1, 1);
    std::vector<int16_t> out = mix(1000), expected = rampSamples(1000);
    EXPECT_EQ(out, expected);
}

TEST_F(Mixer, VolumeZeroIsSilentAndLouderNeverQuieter) {
    EXPECT_EQ(volumeGain(0), 0.0);
    EXPECT_EQ(volumeGain(255), 1.0);
    // The curve itself must rise at every step, while the mixed samples below only have to not
    // fall, since rounding to 16 bits may give two neighbouring volumes the same output.
    for (int v = 1; v <= 255; ++v) ASSERT_GT(volumeGain(v), volumeGain(v - 1)) << "volume " << v;
    std::string path = dir + "/loud.wav";
    ASSERT_TRUE(writeWav(path, kMixRate, 2, 16, std::vector<int16_t>(200, 20000)));
    int h = loadSound(path.c_str(), 3, -1);
    // Starts below zero so that the silent output of volume 0 passes the first comparison.
    int previous = -1;
    for (int v : {0, 1, 2, 30, 100, 200, 254, 255}) {
        setSoundVolume(v, h);
        EXPECT_EQ(soundVolume(h), v);
        playSound(h, 1, 1);
        std::vector<int16_t> out = mix(100);
        stopSound(h);
        if (v == 0) EXPECT_TRUE(silent(out));
        if (v == 255) EXPECT_EQ(out[0], 20000);
        EXPECT_GE(out[0], previous) << "volume " << v;
        previous = out[0];
    }
    // Volumes outside 0 to 255 are clamped to the nearer end, not refused or wrapped.
    setSoundVolume(400, h);
    EXPECT_EQ(soundVolume(h), 255);
    setSoundVolume(-3, h);
    EXPECT_EQ(soundVolume(h), 0);
}

// expectedFrames is frames * 44100 / rate: 4800 frames at 48000 Hz become 4410, and 333 at 11025
// Hz become 1332.
struct WavCase {
    int rate, channels, bits, frames, expectedFrames;
};

TEST_F(Mixer, WavFormatsDecodeToTheirLengthAtTheMixerRate) {
    const WavCase cases[] = {
        {44100, 2, 16, 1000, 1000}, {44100, 1, 16, 1000, 1000}, {44100, 2, 8, 500, 500},
        {44100, 2, 24, 700, 700},   {44100, 1, 32, 300, 300},   {22050, 2, 16, 1000, 2000},
        {48000, 1, 16, 4800, 4410}, {11025, 1, 8, 333, 1332},
    };
    for (const WavCase& c : cases) {
        std::vector<int16_t> samples((size_t)c.frames * c.channels);
        // Steps of 997 make neighbouring samples differ clearly, so a shifted frame or swapped
        // channel shows up. The values stay between -10000 and 9999.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = (int16_t)((i * 997) % 20000 - 10000);
        std::string path = dir + "/case.wav";
        ASSERT_TRUE(writeWav(path, c.rate, c.channels, c.bits, samples));
        int h = loadSound(path.c_str(), 3, -1);
        ASSERT_GT(h, 0) << c.rate << " Hz " << c.channels << " ch " << c.bits << " bits";
        EXPECT_EQ(soundFrames(h), c.expectedFrames) << c.rate << " Hz " << c.channels << " ch " << c.bits << " bits";
        if (c.rate == kMixRate && c.bits >= 16) { // lossless: the first frames come back exactly
            playSound(h, 1, 1);
            std::vector<int16_t> out = mix(10);
            for (int f = 0; f < 10; ++f) {
                EXPECT_EQ(out[f * 2], samples[(size_t)f * c.channels]);
                // For stereo this picks the second sample of the frame; for mono channels - 1 is
                // 0, so the right output must repeat the left.
                EXPECT_EQ(out[f * 2 + 1], samples[(size_t)f * c.channels + c.channels - 1]);
            }
            stopSound(h);
        }
    }
}

TEST_F(Mixer, OggAndMp3DecodeToTheirLength) {
    struct Case {
        const char* name;
        // Both writers share this signature (path, rate, channels, frames), so one loop serves
        // both formats.
        bool (*write)(const std::string&, int, int, int);
        int rate, channels, frames;
    };
    const Case cases[] = {
        {"tone.ogg", writeOgg, 44100, 2, 30000}, {"mono.ogg", writeOgg, 22050, 1, 11025},
        {"tone.mp3", writeMp3, 44100, 2, 30000}, {"mono.mp3", writeMp3, 44100, 1, 10000},
    };
    for (const Case& c : cases) {
        std::string path = dir + "/" + c.name;
        ASSERT_TRUE(c.write(path, c.rate, c.channels, c.frames)) << c.name;
        int h = loadSound(path.c_str(), 3, -1);
        ASSERT_GT(h, 0) << c.name;
        // The length must be exact for MP3 as well, although that format codes whole blocks of
        // samples: 30000 frames do not fill a whole number of 1152-sample blocks, so padding must
        // not be counted. The content is lossy and is only checked for not being silent.
        EXPECT_EQ(soundFrames(h), (int)((int64_t)c.frames * kMixRate / c.rate)) << c.name;
        playSound(h, 1, 1);
        std::vector<int16_t> out = mix(5000);
        EXPECT_FALSE(silent(out)) << c.name;
        stopSound(h);
    }
}

TEST_F(Mixer, MissingOrBrokenFilesGiveNoSound) {
    // The explicit lengths 20 and 52 keep the zero bytes inside those two headers, where a plain
    // literal would end at the first one.
    std::vector<std::pair<std::string, std::string>> files = {
        {"garbage.ogg", std::string(3000, 'x')},
        {"empty.wav", ""},
        {"cut.ogg", "OggS\0\0\0\0"},
        {"header.wav", std::string("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20)},
        {"float.wav", std::string("RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x03\0\x01\0\x44\xac\0\0\x10\xb1\x02\0\x04\0\x20\0data\x08\0\0\0"
                                  "\0\0\0\0\0\0\0\0", 52)},
        {"sync.mp3", std::string("\xff\xfb") + std::string(500, '\x01')},
    };
    for (const auto& [name, bytes] : files) {
        std::string path = dir + "/" + name;
        // The stream is a temporary that closes at the end of this statement, so the bytes are on
        // disk before loadSound opens the file.
        std::ofstream(path, std::ios::binary).write(bytes.data(), (std::streamsize)bytes.size());
        EXPECT_EQ(loadSound(path.c_str(), 3, -1), -1) << name;
    }
    EXPECT_EQ(loadSound((dir + "/nowhere.wav").c_str(), 3, -1), -1);
    EXPECT_EQ(loadSound(nullptr, 3, -1), -1);
    // A failed load's -1 can be handed on to the other calls, which answer -1 themselves.
    EXPECT_EQ(playSound(-1, 1, 1), -1);
    EXPECT_EQ(soundPlaying(-1), -1);
    EXPECT_TRUE(silent(mix(100)));
}

TEST_F(Mixer, AWavCutShortPlaysWhatItHolds) {
    std::string path = dir + "/cut.wav";
    ASSERT_TRUE(writeWav(path, kMixRate, 2, 16, rampSamples(1000)));
    // Keeps the 44-byte header, 600 whole frames of 4 bytes and half a frame more. The half frame
    // is dropped, which leaves 600.
    std::filesystem::resize_file(path, 44 + 600 * 4 + 2); // the header still claims 1000 frames
    int h = loadSound(path.c_str(), 3, -1);
    ASSERT_GT(h, 0);
    EXPECT_EQ(soundFrames(h), 600);
}

TEST_F(Mixer, HandlesOfReleasedSoundsStayInvalid) {
    int a = loadRamp(100, "a.wav");
    // Looped, so the sound is certainly still playing when it is freed; the mix below must then be
    // silent.
    playSound(a, 3, 1);
    freeAllSounds(0);
    EXPECT_EQ(playSound(a, 1, 1), -1);
    EXPECT_EQ(setSoundVolume(100, a), -1);
    EXPECT_TRUE(silent(mix(200)));
    int b = loadRamp(100, "b.wav");
    // The new sound must not get the old number back, or a caller still holding a would control b.
    EXPECT_NE(a, b);
    EXPECT_EQ(playSound(a, 1, 1), -1);
}

TEST_F(Mixer, DamagedWavImagesNeverReadOutsideTheirBytes) {
    std::string path = dir + "/seed.wav";
    ASSERT_TRUE(writeWav(path, 22050, 2, 16, rampSamples(64)));
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> seed((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // The fixed seed repeats the same 3000 damaged images on every run, so a failure can be
    // reproduced.
    std::mt19937 rng(7);
    for (int run = 0; run < 3000; ++run) {
        std::vector<uint8_t> bytes = seed;
        for (int k = 0, n = 1 + (int)(rng() % 6); k < n; ++k) bytes[rng() % 44] = (uint8_t)rng(); // header damage
        // About a third of the images are also cut, to anything from no bytes to one less than the
        // full length.
        if (rng() % 3 == 0) bytes.resize(rng() % bytes.size());
        // A copy of exactly the file's length, so the sanitizer sees any read past it.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() + 1]);
        std::copy(bytes.begin(), bytes.end(), exact.get());
        DecodedSound sound;
        std::string error;
        if (decodeWav(exact.get(), bytes.size(), &sound, &error)) {
            ASSERT_GT(sound.rate, 0);
            // A frame takes at least one byte, so a forged size in the header must not yield more
            // frames than the image has bytes.
            ASSERT_LE((size_t)sound.frames(), bytes.size());
        } else {
            ASSERT_FALSE(error.empty());
        }
    }
}

// One thread mixes without pause while the other loads, plays, stops and frees sounds. The mixed
// samples are not compared; the test looks for crashes and hangs, and for races when run under a
// thread sanitizer.
TEST_F(Mixer, TheGameThreadAndTheAudioThreadShareSoundsSafely) {
    std::string path = dir + "/shared.wav";
    ASSERT_TRUE(writeWav(path, kMixRate, 2, 16, rampSamples(3000)));
    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<int16_t> out(512 * 2);
        while (!done) {
            mixAudio(out.data(), 512);
            blocks++;
        }
    });
    for (int round = 0; round < 40; ++round) {
        // Each round starts only after the audio thread mixed another block, so the two interleave.
        for (int seen = blocks.load(); blocks.load() == seen;) std::this_thread::yield();
        int h = loadSound(path.c_str(), 3, -1);
        ASSERT_GT(h, 0);
        setLoopPosition(5, h);
        // Five plays, alternately once and looped, exceed the three buffers, so some restart a
        // buffer the audio thread may be mixing.
        for (int k = 0; k < 5; ++k) playSound(h, k % 2 ? 3 : 1, 1);
        setSoundVolume(round * 6, h);
        stopSound(h);
        playSound(h, 3, 1);
        // Every fourth round frees everything straight after starting a looped play, so sounds
        // vanish while the mixer may be using them.
        if (round % 4 == 3) freeAllSounds(0);
    }
    done = true;
    audio.join();
    // Each of the 40 rounds waited for at least one new block, so a lower count would mean the
    // wait did not work.
    EXPECT_GE(blocks.load(), 40);
}

} // namespace
