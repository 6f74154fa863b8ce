// Tests of the seeded generator: its exact sequence, seeding, cycles and results past 1.
#include <gtest/gtest.h>

#include <cstdint>       // Required for: uint32_t, uint64_t
#include <unordered_map> // Required for: the cycle search
#include <vector>        // Required for: std::vector

#include "tests/world/rng_inverse.h"
#include "world/rng.h"

namespace {

// Read during static initialisation, before any test can move the generator.
const uint32_t state_at_program_start = rng_state();

TEST(Rng, StartStateAndFirstSteps) {
    EXPECT_EQ(state_at_program_start, 93186752u);

    struct Step {
        uint32_t state;
        double result;
    };
    const Step steps[] = {
        {419357728u, 0.09763932984513153},
        {2969443376u, 0.6913774133326689},
        {4238472008u, 0.9868461668803894},
    };
    // Seeding with the start state itself keeps the steps below independent of whichever tests ran
    // earlier. Each result is the new state divided by RNG_M.
    rng_seed(93186752u);
    for (const Step &step : steps) {
        const double r = rng_next();
        EXPECT_EQ(rng_state(), step.state);
        EXPECT_DOUBLE_EQ(r, step.result);
    }
}

TEST(Rng, SeedOneFirstStep) {
    rng_seed(1);
    const double r = rng_next();
    EXPECT_EQ(rng_state(), 1588635695u);
    EXPECT_DOUBLE_EQ(r, 0.3698830718289631);
}

TEST(Rng, SeedZeroChangesNothing) {
    rng_seed(777u);
    rng_next();
    rng_next();
    const uint32_t before = rng_state();
    const double without_call = rng_next();

    // The same path is walked again with a zero seed added at its end, so state and next draw must
    // match the first pass exactly.
    rng_seed(777u);
    rng_next();
    rng_next();
    rng_seed(0);
    EXPECT_EQ(rng_state(), before);
    EXPECT_EQ(rng_next(), without_call);
}

// The wrap-around gives a short cycle; reducing modulo M instead gives a different one.
TEST(Rng, SeedOneEntersItsCycle) {
    rng_seed(1);
    std::unordered_map<uint32_t, int> seen;
    // The seed counts as step 0, so the step stored for a state is its distance from the seed.
    seen[rng_state()] = 0;
    int step = 0;
    int first_seen = -1;
    while (step < 1000000) {
        rng_next();
        step++;
        const auto found = seen.find(rng_state());
        // The next state depends only on the current one, so the first state met twice is where
        // the cycle begins.
        if (found != seen.end()) {
            first_seen = found->second;
            break;
        }
        seen[rng_state()] = step;
    }
    ASSERT_GE(first_seen, 0) << "no repeat within a million steps";
    // 30975 steps lead into the cycle and 78913 go round it, so the repeat shows at step 109888.
    EXPECT_EQ(first_seen, 30975);
    EXPECT_EQ(step - first_seen, 78913);
}

TEST(Rng, StatesFromMUpGiveOneAndMore) {
    // The counter is 64 bits wide because a 32-bit one would wrap to 0 after 0xffffffff and never
    // end the loop.
    for (uint64_t s = RNG_M; s <= 0xffffffffu; s++) {
        const uint32_t state = static_cast<uint32_t>(s);
        SCOPED_TRACE(state);
        const std::vector<uint32_t> seeds = rng_predecessors(state);
        ASSERT_FALSE(seeds.empty());
        for (uint32_t seed : seeds) {
            rng_seed(seed);
            const double r = rng_next();
            ASSERT_EQ(rng_state(), state);
            EXPECT_GE(r, 1.0);
            EXPECT_DOUBLE_EQ(r, static_cast<double>(state) / RNG_M);
        }
    }
    rng_seed(rng_predecessors(RNG_M)[0]);
    EXPECT_EQ(rng_next(), 1.0);
    // The largest state lies 4 above RNG_M, giving 1 + 4 / 4294967291.
    rng_seed(rng_predecessors(0xffffffffu)[0]);
    EXPECT_DOUBLE_EQ(rng_next(), 1.0000000009313226);
}

TEST(Rng, ResultIsNeverZero) {
    rng_seed(1);
    // 200000 draws exceed the 109888 steps to the first repeat, so every state reachable from seed
    // 1 is covered.
    for (int i = 0; i < 200000; i++) {
        ASSERT_GT(rng_next(), 0.0);
    }
}

} // namespace
