// glibc's random(3) additive feedback generator, result for result.

#include "platform/glibc_random.h"

#include <cassert> // Required for: assert

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static constexpr int WORDS = 31;
// The distance between the two words each step adds.
static constexpr int SEPARATION = 3;
// glibc throws away ten rounds of the state after seeding, so the first result is well mixed.
static constexpr int DISCARDED = 10 * WORDS;

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void glibc_random_seed(GlibcRandom *g, unsigned int seed) {
    assert(g != nullptr);
    if (seed == 0) {
        seed = 1;
    }
    // The words are signed 32-bit, so seeds from 2^31 up start negative, and Schrage's form of
    // 16807 * word mod (2^31 - 1) below, which glibc uses, keeps them apart from a plain modulo.
    int32_t word = static_cast<int32_t>(seed);
    g->words[0] = word;
    for (int i = 1; i < WORDS; i++) {
        const long long hi = word / 127773;
        const long long lo = word % 127773;
        word = static_cast<int32_t>(16807 * lo - 2836 * hi);
        if (word < 0) {
            word += 2147483647;
        }
        g->words[i] = word;
    }
    g->front = SEPARATION;
    g->rear = 0;
    for (int i = 0; i < DISCARDED; i++) {
        glibc_random_next(g);
    }
}

int glibc_random_next(GlibcRandom *g) {
    assert(g != nullptr);
    const uint32_t sum =
        static_cast<uint32_t>(g->words[g->front]) + static_cast<uint32_t>(g->words[g->rear]);
    g->words[g->front] = static_cast<int32_t>(sum);
    g->front = (g->front + 1) % WORDS;
    g->rear = (g->rear + 1) % WORDS;
    // The lowest bit is the least random: it is dropped.
    return static_cast<int>(sum >> 1);
}
