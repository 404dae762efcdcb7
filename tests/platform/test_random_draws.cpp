// The game's bounded random draw gives the numbers the desktop's C++ library gave before it was
// written out, draw for draw, so recordings made earlier keep their values, and the engine's count
// of draws follows every rejected word.
#include "kit_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

namespace {

struct CountingEngine {
    using result_type = std::mt19937::result_type;
    std::mt19937 engine;
    uint64_t draws = 0;
    static constexpr result_type min() { return std::mt19937::min(); }
    static constexpr result_type max() { return std::mt19937::max(); }
    result_type operator()() {
        ++draws;
        return engine();
    }
};

}  // namespace

TEST_F(KitTest, RandomIntDrawsWhatTheLibraryDistributionDrew) {
#ifndef __GLIBCXX__
    GTEST_SKIP() << "the numbers to compare with are those of the GNU C++ library";
#else
    // Ranges small and large; those just above a power of two reject most often.
    const int ranges[] = {1, 2, 5, 6, 99, 1000, 65535, 65536, (1 << 30) + 1, INT_MAX - 1, INT_MAX};
    for (uint32_t seed : {7u, 1234u, 4000000000u}) {
        for (int n : ranges) {
            seedRandom(seed);
            CountingEngine reference;
            reference.engine.seed(seed);
            for (int i = 0; i < 3000; i++) {
                std::uniform_int_distribution<int> d(0, n);
                int want = d(reference);
                ASSERT_EQ(randomInt(n), want) << "seed " << seed << ", 0-" << n << ", draw " << i;
            }
            ASSERT_EQ(randomDraws(), reference.draws) << "seed " << seed << ", 0-" << n;
        }
    }
#endif
}
