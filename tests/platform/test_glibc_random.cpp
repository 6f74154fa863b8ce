// Tests of glibc's sequence for a C library without it: against this machine's own glibc.
#include "platform/glibc_random.h"

#include <climits> // Required for: UINT_MAX
#include <cstdlib> // Required for: srandom, random, rand
#include <gtest/gtest.h>

// More results than the 34 words the state and the seeding's first round cover, and past the
// first wrap of every word.
static constexpr int RESULTS = 2000;

class GlibcSeedTest : public ::testing::TestWithParam<unsigned int> {};

TEST_P(GlibcSeedTest, GivesTheSequenceOfTheMachinesGlibc) {
    const unsigned int seed = GetParam();
    GlibcRandom g;
    glibc_random_seed(&g, seed);
    srandom(seed);
    for (int i = 0; i < RESULTS; i++) {
        ASSERT_EQ(glibc_random_next(&g), static_cast<int>(random()))
            << "result " << i << " after seed " << seed;
    }
}

// 0 counts as 1; seeds from 2^31 up start the words negative, where a plain modulo would part
// from glibc's.
INSTANTIATE_TEST_SUITE_P(Seeds, GlibcSeedTest,
                         ::testing::Values(0u, 1u, 2u, 42u, 127773u, 2147483646u, 2147483647u,
                                           2147483648u, 3000000000u, UINT_MAX));

TEST(GlibcRandomTest, UnseededStartsAsRandDoesInAFreshProcess) {
    // rand() is never seeded by the game: its first results are those of seed 1.
    GlibcRandom g;
    glibc_random_seed(&g, 1);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(glibc_random_next(&g), std::rand()) << "result " << i;
    }
}
