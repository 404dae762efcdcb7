// Sounds over the length budget: refused before they are resampled to the mixer's rate (a long sound
// at a low rate would grow fifty-fold), naming the file.
#include "kit_fixture.h"

#include "platform/sound_decode.h"

#include <fstream>

namespace {

// A PCM WAV header for `frames` frames of 8-bit mono at `rate`, followed by `bytes` of silence.
std::vector<uint8_t> wav(uint32_t rate, uint32_t frames, size_t bytes) {
    std::vector<uint8_t> out;
    auto text = [&](const char* s) { out.insert(out.end(), s, s + 4); };
    auto le = [&](uint32_t v, int n) {
        for (int i = 0; i < n; i++) out.push_back(uint8_t(v >> (8 * i)));
    };
    text("RIFF"), le(36 + frames, 4), text("WAVE");
    text("fmt "), le(16, 4), le(1, 2), le(1, 2), le(rate, 4), le(rate, 4), le(1, 2), le(8, 2);
    text("data"), le(frames, 4);
    out.insert(out.end(), bytes, 128);
    return out;
}

} // namespace

TEST_F(KitTest, SoundsLongerThanTenMinutesAreRefusedByName) {
    struct Case {
        const char* what;
        uint32_t rate, frames;
        bool loads;
    };
    const Case cases[] = {
        {"a 3 MB file at 1 kHz lasts 50 minutes", 1000, 3000000, false},
        {"just under ten minutes at 1 kHz", 1000, 599999, true},
        {"ten minutes", 1000, 600000, false},
        {"a second at 44.1 kHz", 44100, 44100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = wav(c.rate, c.frames, c.frames);
        DecodedSound sound;
        std::string error;
        EXPECT_EQ(decodeWav(bytes.data(), bytes.size(), &sound, &error), c.loads) << error;
        EXPECT_EQ(sound.overBudget, !c.loads);
        if (!c.loads) {
            EXPECT_EQ(error, "lasts longer than the 600 s a sound may last");
            EXPECT_TRUE(sound.samples.empty());
        }
    }
    // Through loadSound, the file is named on standard error.
    fs::path p = tempDir() / "long.wav";
    std::vector<uint8_t> bytes = wav(1000, 700000, 700000);
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(loadSound(p.c_str(), 1, 0), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(p.string() + ": lasts longer than the 600 s"), std::string::npos) << err;
}
