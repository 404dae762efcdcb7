// The busiest a fight can sound: every effect a battle plays, requested on every frame (the
// cool-downs let through what they let through), over each area's stage track, both volumes at the
// default 255, pulled through the game's own sound table and the mixer as the headless backend does.
#include "audio/sound.h"
#include "platform/kit.h"
#include "common/test_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kFramesPerTick = 44100 / 60;

TEST(FullLoad, EveryBattleEffectAtOnceOverTheMusicNeverClips) {
    setDataRoot(testDataRoot().c_str());
    for (int area = 0; area < 5; area++) {
        freeAllSounds(0);
        g_bgmVolume = g_seVolume = 255;
        loadGameSounds(area);
        ASSERT_GE(g_bgmHandles[1], 0) << "area " << area;
        g_bgmRequested = 1;
        g_bgmFadeCounter = 15; // the stage track starts on the next update, without a fade
        std::vector<int16_t> out((size_t)kFramesPerTick * 2);
        int peak = 0, atRail = 0, ticks = 0;
        for (; ticks < 4 * 60; ++ticks) {
            for (int entry = SE_SWING29_04; entry <= SE_POWER32_LOW; ++entry) requestSoundEffect(entry);
            updateMusic();
            updateSoundEffects();
            ASSERT_EQ(mixAudio(out.data(), kFramesPerTick), kFramesPerTick);
            for (int16_t v : out) {
                peak = std::max(peak, std::abs((int)v));
                if (v >= 32767 || v <= -32767) ++atRail;
            }
        }
        EXPECT_EQ(g_bgmPlaying, 1);
        EXPECT_EQ(atRail, 0) << "area " << area << ": samples clipped at full scale";
        EXPECT_GT(peak, 16384) << "area " << area << ": the load is real (half of full scale reached)";
    }
    freeAllSounds(0);
}

} // namespace
