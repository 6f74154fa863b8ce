// The sequence of glibc's rand() and random(), for a C library whose own rand() gives another.
#pragma once

#include <cstdint> // Required for: int32_t

// glibc's default generator: additive feedback over 31 words (its TYPE_3), r[i] = r[i-31] +
// r[i-3] modulo 2^32, each result the word shifted right by one.
struct GlibcRandom {
    int32_t words[31];
    int front; // the word the next result adds to
    int rear;  // the word added to it
};

// Seeds as glibc's srandom(seed) does, a seed of 0 counting as 1; the state glibc starts with is
// the one seed 1 gives.
void glibc_random_seed(GlibcRandom *g, unsigned int seed);

// The next result, 0 to 2^31 - 1, as glibc's random() and rand() give it.
int glibc_random_next(GlibcRandom *g);
