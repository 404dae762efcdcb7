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
    0x54d3bc2739275dffull,
    0xa44f83bca217cd71ull,
    0x2ae2c99f42ad5851ull,
    0x1e82c2843d6ef7d7ull,
    0xd372847aab0a56ecull,
    0x3b694caa398d3293ull,
    0xb96ac48213d22368ull,
    0x7ce78227f72b910cull,
    0xc008ea799777f0deull,
    0x9a6a5c083e601fc9ull,
    0xe0596b4dd48ec235ull,
    0x3a98f69b41842f57ull,
    0x47123c63aa880cc5ull,
    0x8769fba874184019ull,
    0x8ffdc5a81ad74e5bull,
    0x66395699c668a78dull,
    0xc367364c8248aad0ull,
    0xebd5f0b3eca162bfull,
    0x4d99e72c4fa71ec7ull,
    0xec444ec778294bfbull,
    0xe5cdfba95410037full,
    0x9b99c5a9f7d5393bull,
    0x31bf63dd7cbc736eull,
    0x7bd64e4176b8bdd9ull,
    0xd262ce2e6d87ee79ull,
    0x8e87186062564353ull,
    0x56cf782c5752cc31ull,
    0x414de26eae9d811full,
    0xf73fd7238d284ec5ull,
    0x363d56ad0d2b44e6ull,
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
            gameTick();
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
