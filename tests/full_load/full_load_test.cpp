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
    0x9aefa7eac750a0e6ull,
    0x9e903deb253baabfull,
    0x168887c2a929b13eull,
    0xb7b1a1936227ae22ull,
    0x9b7ed121ed473db2ull,
    0x3fe05e366e2f0f77ull,
    0x66c649297e8799e9ull,
    0x593b780895932c30ull,
    0xda7dc73b892468aaull,
    0xb48486858ccbe1fcull,
    0xcb3df86b668c1f37ull,
    0x4da5c5a4beb7e03dull,
    0x10f40cae86d24daaull,
    0x64416e312b5976cdull,
    0xdbb94d24146b2b71ull,
    0x1ed857b41414a42eull,
    0xc4e5c15285e3a501ull,
    0xc8ab96d0e7a84fbcull,
    0xb166569351cdce08ull,
    0x067b67debbbfc2e2ull,
    0x3a1059dabe59951aull,
    0xcfd624a5498df252ull,
    0x8b803ec36532f61full,
    0x1599c7619faaef36ull,
    0x321584dbc6835430ull,
    0xf3d5e1a6ca7b246aull,
    0xd7f096133343b361ull,
    0x4a3c6177a62e1f91ull,
    0xb2364edcdfffb645ull,
    0x1e0ae7153989b507ull,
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
