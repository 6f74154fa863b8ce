// Tests of glibc's sequence for a C library without it: against this machine's own glibc.
#include "platform/glibc_random.h"

#include <climits> // Required for: UINT_MAX
#include <cstdio>  // Required for: std::fprintf
#include <cstdlib> // Required for: srandom, random, rand, std::exit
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

// The number of rand()'s first results that differ from those of seed 1, each told on standard
// error.
static int results_unlike_seed_1() {
    GlibcRandom g;
    glibc_random_seed(&g, 1);
    int unlike = 0;
    for (int i = 0; i < 8; i++) {
        const int want = glibc_random_next(&g);
        const int got = std::rand();
        if (got != want) {
            std::fprintf(stderr, "result %d: rand() gave %d, seed 1 gives %d\n", i, got, want);
            unlike++;
        }
    }
    return unlike;
}

// rand() is never seeded by the game: its first results are those of seed 1. The other cases
// seed glibc's generator, so this one looks at a process of its own, started afresh (the
// "threadsafe" style of a death test runs the program again from its start, where "fast" would
// fork a copy of this one's state), whatever order the cases run in.
TEST(GlibcRandomDeathTest, UnseededStartsAsRandDoesInAFreshProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(results_unlike_seed_1()), ::testing::ExitedWithCode(0), "");
}
