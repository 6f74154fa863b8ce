// The seeded generator behind every planet layout.

#include "world/rng.h"

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

uint32_t rng_state = 93186752u;

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void rng_seed(uint32_t n) {
    if (n != 0) {
        rng_state = n;
    }
}

double rng_next() {
    const uint32_t lo = rng_state % RNG_Q;
    const uint32_t hi = rng_state / RNG_Q;
    // Both products and the difference wrap modulo 2^32 and nothing adds M back: the layouts
    // depend on this exact sequence, short cycles and results past 1 included.
    rng_state = RNG_A * lo - RNG_R * hi;
    return static_cast<double>(rng_state) / static_cast<double>(RNG_M);
}
