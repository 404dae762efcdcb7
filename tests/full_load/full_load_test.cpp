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
    0x781125637f60614aull,
    0x5b16ffb663d46ac9ull,
    0x493bffd0450574e8ull,
    0x077d0367aa5b0f5bull,
    0xca48babd67adaedcull,
    0xc707b0d9ebe96688ull,
    0xd63e9b48079636a0ull,
    0xc920690fb05feb67ull,
    0xf2f7bc9d8580178dull,
    0x0c41d5c3dd5b9646ull,
    0xbe1c09b82c8865e4ull,
    0x7bf5d91f69917c1dull,
    0x6add81f3fb560879ull,
    0xa685e3cdefa67d90ull,
    0x287abfbaec84ea9bull,
    0xf03b5410ca335344ull,
    0x4f5ebef3d5a83ee2ull,
    0x6e915769c438ccf7ull,
    0x0a2b97f2ebed4a03ull,
    0x5d2464db5f34f130ull,
    0x6862286cb61dfb8cull,
    0x64771e5ff9154155ull,
    0xe41c3234d32f6565ull,
    0xa4a9670ff9b01667ull,
    0x70bccabad7b0feaeull,
    0xe327594146ac2d7cull,
    0x7272ce6d2af519c1ull,
    0xf7197c8abe8446e1ull,
    0x9e3e336ee7575276ull,
    0x65cc2d398a11520aull,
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
