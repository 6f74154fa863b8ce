// Test helper: walks the generator backwards, to find seeds that lead to chosen states.
#pragma once

#include <cstdint> // Required for: uint32_t
#include <vector>  // Required for: std::vector

// The states whose one step gives `next`: none, one or two of them.
inline std::vector<uint32_t> rng_predecessors(uint32_t next) {
    constexpr uint32_t A = 1588635695u;
    constexpr uint32_t R = 1117695901u;
    // R is odd, so it has an inverse modulo 2^32; each Newton step doubles the correct bits.
    uint32_t r_inverse = R;
    for (int i = 0; i < 5; i++) {
        r_inverse *= 2u - R * r_inverse;
    }
    // A step maps s = 2 hi + lo to A lo - R hi (mod 2^32), with hi below 2^31.
    std::vector<uint32_t> found;
    for (uint32_t lo = 0; lo < 2; lo++) {
        const uint32_t hi = (A * lo - next) * r_inverse;
        if (hi < 0x80000000u) {
            found.push_back(hi * 2u + lo);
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
