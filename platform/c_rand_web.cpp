// The C library's rand() and srand() in the browser, giving glibc's sequence, so a page plays the
// same run layouts, in the same order, as the desktop game.

#include "platform/glibc_random.h"

#include <cstdlib> // Required for: the declarations of rand and srand

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

static GlibcRandom generator;
static bool seeded = false;

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

// These replace the browser C library's own: the linker takes the first definition it meets.
extern "C" void srand(unsigned int seed) {
    glibc_random_seed(&generator, seed);
    seeded = true;
}

extern "C" int rand(void) {
    // Unseeded, glibc behaves as after srand(1).
    if (!seeded) {
        srand(1);
    }
    return glibc_random_next(&generator);
}
