// The seeded generator behind every planet layout.

#include "world/rng.h"

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

static uint32_t state = 93186752u;

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

uint32_t rng_state() {
    return state;
}

void rng_seed(uint32_t n) {
    if (n != 0) {
        state = n;
    }
}

double rng_next() {
    const uint32_t lo = state % RNG_Q;
    const uint32_t hi = state / RNG_Q;
    // Both products and the difference wrap modulo 2^32 and nothing adds M back: the layouts
    // depend on this exact sequence, short cycles and results past 1 included.
    state = RNG_A * lo - RNG_R * hi;
    return static_cast<double>(state) / static_cast<double>(RNG_M);
}
