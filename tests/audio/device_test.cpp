// The real audio path: the window backend's SDL device, written to a file by SDL's disk driver.
#include "audio/sound.h"
#include "platform/kit.h"
#include "sound_fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

uintmax_t sizeNow(const std::string& path) {
    std::error_code ec;
    uintmax_t n = std::filesystem::file_size(path, ec);
    return ec ? 0 : n;
}

// Frames of a windowed run paced by the kit's own 60 Hz present: the audio update, then the frame.
void runFrames(int count) {
    for (int i = 0; i < count; ++i) {
        processMessages();
        updateMusic();
        updateSoundEffects();
        clearScreen();
        presentFrame();
    }
}

TEST(AudioDevice, TitleTrackIsHeardFromItsSwitchFrameOn) {
    std::string dir = makeTempDir("device");
    ASSERT_TRUE(writeOgg(dir + "/data/bgm/bgm_title.ogg", 44100, 2, 44100 * 6));
    std::string out = dir + "/device.raw";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    kitUseHeadless(0);
    setWindowed(1);
    setWindowScale(1.0, -1);
    setDataRoot(dir.c_str());
    ASSERT_EQ(kitInit(), 0);

    g_bgmVolume = 255;
    loadTitleSounds();
    ASSERT_GT(g_bgmHandles[0], 0);
    runFrames(15); // the set-up frame and 14 more: nothing plays yet
    ASSERT_EQ(g_bgmPlaying, -1);
    uintmax_t beforeSwitch = sizeNow(out); // everything in the file so far was mixed before the switch
    runFrames(1);
    ASSERT_EQ(g_bgmPlaying, 0);
    runFrames(45);
    kitEnd();

    std::vector<uint8_t> written = readBytes(out);
    ASSERT_GT(beforeSwitch, 0u) << "the device wrote nothing during the first quarter second";
    ASSERT_GT(written.size(), beforeSwitch);
    size_t firstSound = 0;
    while (firstSound < written.size() && written[firstSound] == 0) ++firstSound;
    EXPECT_GE(firstSound, beforeSwitch) << "sound before the switch frame";
    EXPECT_LT(firstSound, written.size()) << "the track was never heard";
    EXPECT_LT(firstSound, beforeSwitch + 44100 / 4 * 4) << "the track started a quarter second late";
    size_t heard = 0;
    for (size_t i = firstSound; i < written.size(); ++i) heard += written[i] != 0;
    EXPECT_GT(heard, (written.size() - firstSound) / 2) << "the track is mostly silent after it started";
    removeTree(dir);
}

} // namespace
