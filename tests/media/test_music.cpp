// Tests of the generated music module, read through libopenmpt as the game's sound layer reads it.
#include <gtest/gtest.h>

#include "tests/media/generated.h"

#include <algorithm>                 // Required for: std::max
#include <cmath>                     // Required for: std::sqrt, std::fabs
#include <cstdint>                   // Required for: uint32_t
#include <cstdlib>                   // Required for: std::getenv
#include <fstream>                   // Required for: std::ifstream
#include <libopenmpt/libopenmpt.hpp> // Required for: openmpt::module
#include <memory>                    // Required for: std::unique_ptr
#include <set>                       // Required for: std::set
#include <sstream>                   // Required for: std::ostringstream
#include <string>                    // Required for: std::string
#include <vector>                    // Required for: std::vector

namespace {

constexpr int RATE = 44100;
constexpr size_t CHUNK_FRAMES = 1024;
// Below this the mixer is taken to have clipped (libopenmpt clamps at 1.0).
constexpr float PEAK_LIMIT = 0.9f;
// About -30 dBFS over the whole song: quiet background music, but clearly there.
constexpr double SONG_RMS_FLOOR = 0.03;
// No stretch of the song may fall silent for this long.
constexpr double WINDOW_SECONDS = 2.0;
constexpr double WINDOW_RMS_FLOOR = 0.01;
constexpr double MIN_SECONDS = 60.0;
constexpr long MAX_FILE_BYTES = 1 << 20;

std::string game_dir() {
    const char *dir = std::getenv("SKERROW_GAME_DIR");
    return dir ? dir : ".";
}

std::string music_path() {
    return game_dir() + "/lucy.XM";
}

std::unique_ptr<openmpt::module> load(std::ostream &log) {
    std::ifstream in(music_path(), std::ios::binary);
    return std::make_unique<openmpt::module>(in, log);
}

std::unique_ptr<openmpt::module> load() {
    std::ostringstream log;
    return load(log);
}

unsigned u16_at(const std::string &b, size_t at) {
    return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

uint32_t u32_at(const std::string &b, size_t at) {
    return u16_at(b, at) | static_cast<uint32_t>(u16_at(b, at + 2)) << 16;
}

// Walks the module's headers, packed patterns and sample data as a strict reader would and
// returns where the last sample ends, or 0 when a part overruns the file or a pattern's packed
// cells do not fill exactly its rows.
size_t walk_module(const std::string &b) {
    if (b.size() < 80) {
        return 0;
    }
    const unsigned channels = u16_at(b, 68), patterns = u16_at(b, 70), instruments = u16_at(b, 72);
    size_t at = 60 + u32_at(b, 60);
    for (unsigned p = 0; p < patterns; ++p) {
        if (at + 9 > b.size()) {
            return 0;
        }
        const unsigned rows = u16_at(b, at + 5), packed = u16_at(b, at + 7);
        at += u32_at(b, at);
        const size_t end = at + packed;
        if (end > b.size()) {
            return 0;
        }
        size_t cells = 0;
        while (at < end) {
            const unsigned char flags = static_cast<unsigned char>(b[at]);
            if (flags & 0x80) {
                at += 1;
                for (int bit = 0; bit < 5; ++bit) {
                    at += (flags >> bit) & 1;
                }
            } else {
                at += 5;
            }
            ++cells;
        }
        if (at != end || cells != static_cast<size_t>(rows) * channels) {
            return 0;
        }
    }
    for (unsigned i = 0; i < instruments; ++i) {
        if (at + 29 > b.size()) {
            return 0;
        }
        const unsigned samples = u16_at(b, at + 27);
        const uint32_t sample_header = samples ? u32_at(b, at + 29) : 0;
        at += u32_at(b, at);
        size_t data = 0;
        for (unsigned s = 0; s < samples; ++s) {
            if (at + sample_header > b.size()) {
                return 0;
            }
            data += u32_at(b, at);
            at += sample_header;
        }
        at += data;
        if (at > b.size()) {
            return 0;
        }
    }
    return at;
}

// Renders until the module stops, as interleaved stereo floats.
std::vector<float> render(openmpt::module &mod) {
    std::vector<float> out;
    std::vector<float> chunk(CHUNK_FRAMES * 2);
    size_t got;
    while ((got = mod.read_interleaved_stereo(RATE, CHUNK_FRAMES, chunk.data())) > 0) {
        out.insert(out.end(), chunk.begin(), chunk.begin() + static_cast<long>(got * 2));
    }
    return out;
}

// RMS of frames [first, first + count) of an interleaved stereo render.
double rms(const std::vector<float> &pcm, size_t first, size_t count) {
    double sum = 0.0;
    for (size_t i = first * 2; i < (first + count) * 2; ++i) {
        sum += static_cast<double>(pcm[i]) * pcm[i];
    }
    return std::sqrt(sum / static_cast<double>(count * 2));
}

} // namespace

TEST(MusicModule, LoadsCleanlyWithEnoughVoices) {
    const std::string bytes = read_bytes(music_path());
    ASSERT_FALSE(bytes.empty()) << music_path();
    EXPECT_LT(static_cast<long>(bytes.size()), MAX_FILE_BYTES);
    EXPECT_EQ(bytes.compare(0, 17, "Extended Module: "), 0);
    EXPECT_EQ(u16_at(bytes, 58), 0x0104u);
    // libopenmpt plays a truncated sample or pattern without a word, so the layout is checked
    // here: every part must end exactly where the next begins, the last at the file's end.
    EXPECT_EQ(walk_module(bytes), bytes.size());

    std::ostringstream log;
    std::unique_ptr<openmpt::module> mod;
    ASSERT_NO_THROW(mod = load(log));
    // libopenmpt accepts damaged files quietly; what it does report must be nothing.
    EXPECT_EQ(log.str(), "");
    EXPECT_EQ(mod->get_metadata("warnings"), "");
    EXPECT_EQ(mod->get_metadata("type"), "xm");
    EXPECT_GE(mod->get_num_channels(), 4);
    EXPECT_GE(mod->get_num_instruments(), 3);
    EXPECT_EQ(mod->get_num_samples(), mod->get_num_instruments());
    EXPECT_GE(mod->get_duration_seconds(), MIN_SECONDS);
}

// A channel or instrument that the score never reaches is a wiring fault in the generator.
TEST(MusicModule, EveryInstrumentAndChannelIsHeard) {
    std::unique_ptr<openmpt::module> mod = load();
    std::set<int> used;
    for (int order = 0; order < mod->get_num_orders(); ++order) {
        const int pattern = mod->get_order_pattern(order);
        for (int row = 0; row < mod->get_pattern_num_rows(pattern); ++row) {
            for (int ch = 0; ch < mod->get_num_channels(); ++ch) {
                const int ins = mod->get_pattern_row_channel_command(
                    pattern, row, ch, openmpt::module::command_instrument);
                if (ins != 0) {
                    used.insert(ins);
                }
            }
        }
    }
    std::set<int> all;
    for (int i = 1; i <= mod->get_num_instruments(); ++i) {
        all.insert(i);
    }
    EXPECT_EQ(used, all);

    std::vector<float> loudest(static_cast<size_t>(mod->get_num_channels()), 0.0f);
    std::vector<float> chunk(CHUNK_FRAMES * 2);
    while (mod->read_interleaved_stereo(RATE, CHUNK_FRAMES, chunk.data()) > 0) {
        for (int ch = 0; ch < mod->get_num_channels(); ++ch) {
            loudest[ch] = std::max(loudest[ch], mod->get_current_channel_vu_mono(ch));
        }
    }
    for (int ch = 0; ch < mod->get_num_channels(); ++ch) {
        EXPECT_GT(loudest[ch], 0.05f) << "channel " << ch;
    }
}

TEST(MusicModule, RenderIsNeverSilentAndNeverClips) {
    std::unique_ptr<openmpt::module> mod = load();
    const std::vector<float> pcm = render(*mod);
    const size_t frames = pcm.size() / 2;
    ASSERT_GE(static_cast<double>(frames) / RATE, MIN_SECONDS);

    float peak = 0.0f;
    for (float v : pcm) {
        peak = std::max(peak, std::fabs(v));
    }
    EXPECT_LT(peak, PEAK_LIMIT);
    EXPECT_GT(rms(pcm, 0, frames), SONG_RMS_FLOOR);

    const size_t window = static_cast<size_t>(WINDOW_SECONDS * RATE);
    for (size_t first = 0; first + window <= frames; first += window) {
        EXPECT_GT(rms(pcm, first, window), WINDOW_RMS_FLOOR)
            << "quiet stretch at " << static_cast<double>(first) / RATE << " s";
    }
}

// Played on past its end the song carries straight on into its loop: no gap, no jump in
// loudness at the seam, and a loop of its own at least a minute long.
TEST(MusicModule, LoopsBackWithoutASeam) {
    std::unique_ptr<openmpt::module> mod = load();
    const double once = mod->get_duration_seconds();
    mod->set_repeat_count(1);
    const std::vector<float> pcm = render(*mod);
    const size_t frames = pcm.size() / 2;
    const size_t seam = static_cast<size_t>(once * RATE);
    ASSERT_GT(frames, seam);
    EXPECT_GE(static_cast<double>(frames - seam) / RATE, MIN_SECONDS);

    const size_t second = RATE;
    const double before = rms(pcm, seam - second, second);
    const double after = rms(pcm, seam, second);
    EXPECT_GT(before, WINDOW_RMS_FLOOR);
    EXPECT_GT(after, WINDOW_RMS_FLOOR);
    EXPECT_LT(after / before, 2.0);
    EXPECT_LT(before / after, 2.0);
}

TEST(MusicModule, GeneratorWritesTheSameBytesEveryRun) {
    const std::string dir = run_mkmedia("");
    ASSERT_FALSE(dir.empty());
    const std::string again = read_bytes(dir + "/lucy.XM");
    EXPECT_FALSE(again.empty());
    const std::string built = read_bytes(music_path());
    EXPECT_EQ(again.size(), built.size());
    EXPECT_TRUE(again == built);
    EXPECT_TRUE(remove_run(dir));
}
