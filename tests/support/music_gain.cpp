// Test support: the gain a recording of the game's music was played at, against the module.
//
//   music_gain MODULE RECORDING FROM TO [FROM TO ...]
//
// RECORDING is what SDL's disk audio driver wrote (S16LE stereo at 44100 Hz): silence, then the
// module from its start. The module is rendered afresh by libopenmpt, lined up with the
// recording at the sample, and for each byte range [FROM, TO) of the recording the gain that
// best maps the fresh rendering onto it is printed, one line each (1 for the module as it is).

#include <libopenmpt/libopenmpt.hpp> // Required for: openmpt::module

#include <cmath>    // Required for: std::sqrt
#include <cstdint>  // Required for: int16_t
#include <cstdio>   // Required for: std::printf, std::fprintf
#include <cstdlib>  // Required for: std::strtoll
#include <fstream>  // Required for: std::ifstream
#include <iterator> // Required for: std::istreambuf_iterator
#include <vector>   // Required for: std::vector

namespace {

constexpr int RATE = 44100;
// How far either side of the first sound the two are tried against each other, in frames.
constexpr long SEARCH = 256;
// How many frames the line-up compares.
constexpr long MATCH = RATE;

// Sums over recording frames [from, to), against the module's frames offset earlier.
struct Sums {
    double dot, rec2, ref2;
};

Sums sums(const std::vector<int16_t> &rec, const std::vector<int16_t> &ref, long offset, long from,
          long to) {
    Sums t = {0, 0, 0};
    for (long i = from; i < to && 2 * i + 1 < static_cast<long>(rec.size()); i++) {
        const long j = i - offset;
        if (j < 0 || 2 * j + 1 >= static_cast<long>(ref.size())) {
            continue;
        }
        for (int c = 0; c < 2; c++) {
            const double a = rec[2 * i + c];
            const double b = ref[2 * j + c];
            t.dot += a * b;
            t.rec2 += a * a;
            t.ref2 += b * b;
        }
    }
    return t;
}

long first_sound(const std::vector<int16_t> &s) {
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] != 0) {
            return static_cast<long>(i / 2);
        }
    }
    return -1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 5 || argc % 2 != 1) {
        std::fprintf(stderr, "usage: music_gain MODULE RECORDING FROM TO [FROM TO ...]\n");
        return 2;
    }
    std::ifstream raw(argv[2], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(raw)),
                                  std::istreambuf_iterator<char>());
    std::vector<int16_t> rec(bytes.size() / 4 * 2);
    for (size_t i = 0; i < rec.size(); i++) {
        rec[i] = static_cast<int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                      (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    }
    const long rec_start = first_sound(rec);
    if (rec_start < 0) {
        std::fprintf(stderr, "music_gain: the recording is silent\n");
        return 1;
    }

    std::ifstream file(argv[1], std::ios::binary);
    openmpt::module module(file);
    module.set_repeat_count(-1);
    const long frames = static_cast<long>(rec.size() / 2) - rec_start + SEARCH + MATCH;
    std::vector<int16_t> ref(static_cast<size_t>(frames) * 2);
    for (long done = 0; done < frames;) {
        const long n = module.read_interleaved_stereo(RATE, static_cast<size_t>(frames - done),
                                                      ref.data() + 2 * done);
        if (n == 0) {
            break;
        }
        done += n;
    }
    const long ref_start = first_sound(ref);

    // The line-up: the offset (recording frame - module frame) that correlates best.
    long best_offset = 0;
    double best = -1.0;
    for (long k = -SEARCH; k <= SEARCH; k++) {
        const long offset = rec_start - ref_start + k;
        const Sums t = sums(rec, ref, offset, rec_start, rec_start + MATCH);
        const double score = t.rec2 > 0 && t.ref2 > 0 ? t.dot / std::sqrt(t.rec2 * t.ref2) : 0;
        if (score > best) {
            best = score;
            best_offset = offset;
        }
    }
    if (best < 0.99) {
        std::fprintf(stderr, "music_gain: the recording does not match the module (%.3f)\n", best);
        return 1;
    }

    for (int a = 3; a + 1 < argc; a += 2) {
        const long from = std::strtoll(argv[a], nullptr, 10) / 4;
        const long to = std::strtoll(argv[a + 1], nullptr, 10) / 4;
        const Sums t = sums(rec, ref, best_offset, from, to);
        std::printf("%.5f\n", t.ref2 > 0 ? t.dot / t.ref2 : 0.0);
    }
    return 0;
}
