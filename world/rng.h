// The game's own seeded pseudo-random generator.
#pragma once

#include <cstdint>

// The generator's state: 93186752 at program start; written only by rng_seed and rng_next.
extern uint32_t rng_state;

// Makes n the state; a seed of 0 leaves the state as it was.
void rng_seed(uint32_t n);

// Advances the state by one step and returns it divided by 2^32 - 5 (above 0, can pass 1).
double rng_next();
