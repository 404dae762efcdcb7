// The tick at full load keeps its results: 3,000 seeded ticks of 255 enemies among 192 towers, in
// five rounds of 600 from the same full stage (the random numbers running on), the free shot slots
// filled again every 32 ticks; the game record's fingerprint every 100 ticks is the one held here.
// A faster tick must give the same game; LW_PRINT_FULL_LOAD_HASHES=1 prints a new table when the
// game is meant to change.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "full_load_stage.h"
#include "shell/state_check.h"

namespace {

constexpr int kRounds = 5, kRoundTicks = 600, kEvery = 100;
constexpr uint64_t kExpected[kRounds * kRoundTicks / kEvery] = {
    0xb7ef1f662effe690ull,
    0xd1fe3f7ab1ee0864ull,
    0x3d05af3850faa14dull,
    0xebcaba14c0f564adull,
    0x618baec2dab9695bull,
    0xa464c5a69acae2c2ull,
    0x0ae53ac44d5f9237ull,
    0xebf9cb9d42b67244ull,
    0xa014911c74f009c0ull,
    0x472859f3ee4b83bdull,
    0xb605f38f7a00c791ull,
    0x5e1dd5d2ff19c4a2ull,
    0x5dd48df68d5f1032ull,
    0xe42cf25f31f9d213ull,
    0xd776ec7f4ba4eaebull,
    0x5b968bc38e7dc154ull,
    0x1a87c5c5129a928dull,
    0x9803d44d0bb64970ull,
    0xd7f7228a342c2c54ull,
    0xd347247030588a9aull,
    0x70dd4a7d2695fc94ull,
    0xe5b8aad083f233a6ull,
    0x91f62ed7ea0a4a7eull,
    0x0c3978c79183f30cull,
    0xda373ef32c7c4f27ull,
    0x01e025a3c867458bull,
    0x16ac3ccebcd31e3dull,
    0x2118e7f9611648faull,
    0x11757970537ba222ull,
    0x5ef4568be8c48cb6ull,
};

} // namespace

TEST(FullLoad, SeededTicksKeepTheGameRecordsFingerprints) {
    full_load::startFullLoad();
    ASSERT_EQ(g_game.bulletCount, kBullets) << "the shot slots were not all filled";
    ASSERT_EQ(g_game.aliveEnemies, 255);
    std::unique_ptr<Game> full(new Game(g_game));
    std::vector<uint64_t> got;
    int busyTicks = 0;
    int64_t hitPointsLost = 0;
    for (int round = 0; round < kRounds; round++) {
        std::memcpy(static_cast<void*>(&g_game), full.get(), sizeof(Game));
        for (int t = 1; t <= kRoundTicks; t++) {
            gameTick({});
            busyTicks += g_game.aliveEnemies == 255 && g_game.bulletCount >= kBullets / 2;
            if (t % 32 == 0) full_load::fillShots();
            if (t % kEvery == 0) got.push_back(checkGameRecord().whole);
        }
        for (int e = 0; e < kEnemies; e++) hitPointsLost += full->enemy[e].hitPoints - g_game.enemy[e].hitPoints;
    }
    freeStageBuffers();
    // the run was the load it stands for: every enemy on the field, the shot slots busy, hits taken
    EXPECT_EQ(busyTicks, kRounds * kRoundTicks);
    EXPECT_GT(hitPointsLost, 0);

    if (std::getenv("LW_PRINT_FULL_LOAD_HASHES")) {
        for (uint64_t h : got) std::printf("    0x%016" PRIx64 "ull,\n", h);
        GTEST_SKIP() << "printed the table";
    }
    ASSERT_EQ(got.size(), std::size(kExpected));
    for (size_t i = 0; i < got.size(); i++)
        EXPECT_EQ(got[i], kExpected[i]) << "the game record parted in round " << i * kEvery / kRoundTicks
                                        << " before tick " << (i % (kRoundTicks / kEvery) + 1) * kEvery;
}
