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
    0xca05abbb4e38b05cull,
    0xb404330166887026ull,
    0x82f196bb853f8ebbull,
    0xd28f8b334b601ca2ull,
    0x0f2bd3115f12ee06ull,
    0xbefb5d742a9efedfull,
    0x4a4195b4901c4ad2ull,
    0x0ca42d6aa01541bdull,
    0x7cfa14832dcec8d4ull,
    0xf0d0b8e7b7bf9cbdull,
    0xaeef5e5a3e9d23c1ull,
    0xeb8e0983fe262a6cull,
    0xc4899fd798ba760dull,
    0xb71a3274b34797f6ull,
    0xc08ce117fd810401ull,
    0xc854b78129f83b43ull,
    0xe4409126a36d3077ull,
    0xb123bf1befd31d32ull,
    0x9aec11e8acf77dddull,
    0x13ab40728ee0a4c4ull,
    0xc2adbcd6b5a445daull,
    0xb9ca280537edddfdull,
    0x652796823656f0f7ull,
    0x579b4c122018f824ull,
    0xce2c32ea63123618ull,
    0xc0b66cd86e4081f9ull,
    0x8f6fc3f71a969bd0ull,
    0x8b7cb096154f3e95ull,
    0x255cd2b984cf778aull,
    0x29d8cce92120b479ull,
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
