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
    0x383a10df1311f37cull,
    0x0fc07e4c09bae40eull,
    0x7afe15867c6a1fa1ull,
    0xf2db2f90d5348bafull,
    0x47081b3890afedbbull,
    0x3d376d049d427e26ull,
    0xdf25e4f53bae74acull,
    0x552e37a02df434deull,
    0xaf09c6f9f416b757ull,
    0xe71ff5352607ef46ull,
    0x30e5de5c7d8925b2ull,
    0x59e4caee5c54ddeeull,
    0xbf1b8bbe5266ee3eull,
    0xf66162909650d1c3ull,
    0xf52efee6969421c5ull,
    0x952f4cef754fc145ull,
    0xec22041ae49ad46aull,
    0x03e085c2e8fc7bdfull,
    0x16d1bc5d716526e6ull,
    0x9e31a3e06a9ccd20ull,
    0x8fb55429204a5b4aull,
    0xe4a9a4887cabcad4ull,
    0x3e2613b1d9dfba98ull,
    0x4e9f854af15fddd1ull,
    0x8b18e2b3c21aef8full,
    0xb76ef900a909096dull,
    0x7e143b0d9eae0e32ull,
    0xf3d2b6215ff4c438ull,
    0x2dd7310d357178b0ull,
    0x8dc3a3c48252f640ull,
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
