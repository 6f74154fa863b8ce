// The game's own seeded pseudo-random generator.
#pragma once

#include <cstdint>

// The generator's constants: a step maps the state s to RNG_A (s mod RNG_Q) - RNG_R (s div RNG_Q)
// modulo 2^32, and the result is the new state divided by RNG_M.
constexpr uint32_t RNG_A = 1588635695u; // multiplier
constexpr uint32_t RNG_M = 4294967291u; // 2^32 - 5, divisor of the result
constexpr uint32_t RNG_Q = 2u;          // M div A
constexpr uint32_t RNG_R = 1117695901u; // M mod A

// The generator's state: 93186752 at program start; changed only by rng_seed and rng_next.
uint32_t rng_state();

// Makes n the state; a seed of 0 leaves the state as it was.
void rng_seed(uint32_t n);

// Advances the state by one step and returns it divided by 2^32 - 5 (above 0, can pass 1).
double rng_next();
