// Test helper: walks the generator backwards, to find seeds that lead to chosen states.
#pragma once

#include <cstdint> // Required for: uint32_t
#include <vector>  // Required for: std::vector

#include "world/rng.h"

// The states whose one step gives `next`: none, one or two of them.
inline std::vector<uint32_t> rng_predecessors(uint32_t next) {
    // RNG_R is odd, so it has an inverse modulo 2^32; each Newton step doubles the correct bits.
    uint32_t r_inverse = RNG_R;
    for (int i = 0; i < 5; i++) {
        r_inverse *= 2u - RNG_R * r_inverse;
    }
    // A step maps s = RNG_Q hi + lo to RNG_A lo - RNG_R hi (mod 2^32), with hi below 2^32 / RNG_Q.
    std::vector<uint32_t> found;
    for (uint32_t lo = 0; lo < RNG_Q; lo++) {
        const uint32_t hi = (RNG_A * lo - next) * r_inverse;
        if (hi <= 0xffffffffu / RNG_Q) {
            found.push_back(hi * RNG_Q + lo);
        }
    }
    return found;
}

// A seed whose steps-th draw after rng_seed lands on `target`; 0 when there is none.
inline uint32_t rng_seed_reaching(uint32_t target, int steps) {
    if (steps == 0) {
        return target;
    }
    for (uint32_t before : rng_predecessors(target)) {
        const uint32_t seed = rng_seed_reaching(before, steps - 1);
        if (seed != 0) {
            return seed;
        }
    }
    return 0;
}
