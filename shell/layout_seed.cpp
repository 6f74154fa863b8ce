// The runs' layout seeds: glibc's unseeded rand() sequence, kept apart from the C library's.

#include "shell/layout_seed.h"

#include "platform/glibc_random.h"

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

// Seeded at the first call. The shared rand() would not do: the GL driver calls rand() and
// srand() too (Mesa's imports both), and then now and then a first run had another layout.
// Kept on purpose: the seeds are glibc's unseeded rand() sequence on every build, the page's
// and Windows' too, so every program run plays the same layouts in the same order, the ones
// players know; another sequence would deal them all anew.
static GlibcRandom generator;
static bool seeded = false;

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

uint32_t layout_seed_next() {
    // glibc unseeded is glibc seeded with 1.
    if (!seeded) {
        glibc_random_seed(&generator, 1);
        seeded = true;
    }
    return static_cast<uint32_t>(glibc_random_next(&generator));
}
