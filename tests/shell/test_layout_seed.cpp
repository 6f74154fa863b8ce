// Tests of the layout seeds: the sequence of an unseeded C library rand(), whoever else calls it.
#include <gtest/gtest.h>

#include <cstdint> // Required for: uint32_t
#include <cstdlib> // Required for: std::rand, std::srand

#include "shell/layout_seed.h"

namespace {

// Others seeding and drawing from the C library's generator before and between the seeds change
// nothing: the seeds are the unseeded glibc rand()'s first values (the world's tests lay out the
// first run from the first of them), and go on step for step with it.
TEST(LayoutSeed, IsTheUnseededCLibrarySequenceWhateverElseCallsIt) {
    std::srand(12345u);
    for (int i = 0; i < 1000; i++) {
        std::rand();
    }
    const uint32_t first[] = {1804289383u, 846930886u, 1681692777u, 1714636915u, 1957747793u};
    for (uint32_t value : first) {
        EXPECT_EQ(layout_seed_next(), value);
        std::rand();
    }
#ifdef __GLIBC__
    // glibc's generator seeded with 1 is its unseeded one.
    std::srand(1u);
    for (uint32_t value : first) {
        ASSERT_EQ(static_cast<uint32_t>(std::rand()), value);
    }
    for (int i = 0; i < 200000; i++) {
        const uint32_t seed = layout_seed_next();
        ASSERT_EQ(seed, static_cast<uint32_t>(std::rand())) << "value " << i + 5;
        ASSERT_LT(seed, 0x80000000u);
    }
#endif
}

} // namespace
