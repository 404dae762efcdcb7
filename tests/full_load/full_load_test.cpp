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
    0x48ad4fa89a1015d7ull,
    0xaad5d6ea546a3f08ull,
    0x4fab84f48f838561ull,
    0x291785ce224069b9ull,
    0xb42e108d012f4b82ull,
    0xfce273a8213486c8ull,
    0x3450bfb397ca7f42ull,
    0x3c1e00930e47a1a5ull,
    0x45857cfbd0eeeceeull,
    0x939002afe0dbda45ull,
    0xc049dbdb427888fbull,
    0x383360c0f269e091ull,
    0x0b5feb97517c1577ull,
    0x80a8b0c1212f970eull,
    0x4e83ebbf76b30776ull,
    0x3412ba8553c507acull,
    0x941a343feeff0af8ull,
    0x84409b7c3d84079eull,
    0x9a6e8a83373995efull,
    0xcd2dc71b89d6828bull,
    0xed61863a2ddf145dull,
    0x16a1dba11e44224full,
    0xc7d7205bbd50db0full,
    0xb7b2c1ab4d095d08ull,
    0xb7f7396658509a38ull,
    0x2c80e4d05b769941ull,
    0x0467d710a4bb81dcull,
    0x992a3dec43f5f342ull,
    0xca644abdb3e024e2ull,
    0x93ee7c9fc8a6c7d9ull,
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
