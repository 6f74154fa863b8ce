// Tests of the music layer: what it really mixes, read back from SDL's disk audio driver.
#include "platform/sound.h"

#include "platform/sound_internal.h"
#include "tests/support/child.h"

#include <SDL2/SDL.h>         // Required for: SDL_QuitSubSystem, SDL_GetError
#include <algorithm>          // Required for: std::max
#include <chrono>             // Required for: std::chrono::milliseconds
#include <condition_variable> // Required for: std::condition_variable
#include <cmath>              // Required for: std::sqrt, std::log10
#include <cstdint>            // Required for: int16_t, uint8_t
#include <cstdio>             // Required for: std::printf
#include <csignal>            // Required for: sigaction, SIGINT, SIGTERM, SIGHUP
#include <cstdlib>            // Required for: setenv, getenv, mkdtemp, std::abs
#include <fstream>            // Required for: std::ifstream, std::ofstream
#include <gtest/gtest.h>
#include <iterator> // Required for: std::istreambuf_iterator
#include <mutex>    // Required for: std::mutex, std::unique_lock
#include <string>   // Required for: std::string
#include <thread>   // Required for: std::this_thread::sleep_for
#include <unistd.h> // Required for: unlink, rmdir, truncate
#include <vector>   // Required for: std::vector

namespace {

constexpr int MIXRATE = 44100;
constexpr int FRAME_SAMPLES = 2;

// ----------------------------------------------------------------------------------------------
// A steady tone as an XM module: one looped square wave held on C-4 through a long pattern, so
// every stretch of the mixed output has the same level and a gain shows as an exact ratio.
// ----------------------------------------------------------------------------------------------

void put_u8(std::vector<uint8_t> &out, int v) {
    out.push_back(static_cast<uint8_t>(v));
}

void put_u16(std::vector<uint8_t> &out, int v) {
    put_u8(out, v & 0xFF);
    put_u8(out, (v >> 8) & 0xFF);
}

void put_u32(std::vector<uint8_t> &out, uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

void put_text(std::vector<uint8_t> &out, const char *text, size_t size) {
    const std::string s(text);
    for (size_t i = 0; i < size; i++) {
        put_u8(out, i < s.size() ? s[i] : 0);
    }
}

void put_zeros(std::vector<uint8_t> &out, size_t count) {
    out.insert(out.end(), count, 0);
}

std::vector<uint8_t> tone_module() {
    constexpr int ROWS = 64;
    constexpr int SAMPLE_FRAMES = 32;
    constexpr int AMPLITUDE = 48;
    std::vector<uint8_t> xm;
    put_text(xm, "Extended Module: ", 17);
    put_text(xm, "steady tone", 20);
    put_u8(xm, 0x1A);
    put_text(xm, "skerrow tests", 20);
    put_u16(xm, 0x0104);
    put_u32(xm, 276);
    put_u16(xm, 1);   // song length
    put_u16(xm, 0);   // restart position
    put_u16(xm, 2);   // channels
    put_u16(xm, 1);   // patterns
    put_u16(xm, 1);   // instruments
    put_u16(xm, 1);   // linear frequencies
    put_u16(xm, 6);   // ticks per row
    put_u16(xm, 125); // BPM: 64 rows last about 7.7 s, longer than any case plays
    put_zeros(xm, 256);

    std::vector<uint8_t> cells;
    put_u8(cells, 0x83); // note and instrument follow
    put_u8(cells, 49);   // C-4
    put_u8(cells, 1);
    put_u8(cells, 0x80);
    for (int row = 1; row < ROWS; row++) {
        put_u8(cells, 0x80);
        put_u8(cells, 0x80);
    }
    put_u32(xm, 9);
    put_u8(xm, 0);
    put_u16(xm, ROWS);
    put_u16(xm, static_cast<int>(cells.size()));
    xm.insert(xm.end(), cells.begin(), cells.end());

    put_u32(xm, 263);
    put_text(xm, "square", 22);
    put_u8(xm, 0);
    put_u16(xm, 1);
    put_u32(xm, 40);
    put_zeros(xm, 96);      // every note plays sample 0
    put_zeros(xm, 48 + 48); // envelope points, unused
    put_zeros(xm, 2 + 6);   // point counts, sustain and loop indices
    put_zeros(xm, 2);       // both envelopes off: the note holds at full level
    put_zeros(xm, 4);       // no vibrato
    put_u16(xm, 0);         // no fadeout
    put_zeros(xm, 22);

    put_u32(xm, SAMPLE_FRAMES);
    put_u32(xm, 0);
    put_u32(xm, SAMPLE_FRAMES);
    put_u8(xm, 64);  // volume
    put_u8(xm, 0);   // finetune
    put_u8(xm, 1);   // forward loop, 8-bit
    put_u8(xm, 128); // centre
    put_u8(xm, 0);
    put_u8(xm, 0);
    put_text(xm, "square", 22);
    int previous = 0;
    for (int i = 0; i < SAMPLE_FRAMES; i++) {
        const int value = i < SAMPLE_FRAMES / 2 ? AMPLITUDE : -AMPLITUDE;
        put_u8(xm, (value - previous) & 0xFF);
        previous = value;
    }
    return xm;
}

// ----------------------------------------------------------------------------------------------
// Files and the mixed output
// ----------------------------------------------------------------------------------------------

class SoundFiles : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/skerrow-sound-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        tone_path = dir + "/tone.xm";
        mixed_path = dir + "/mixed.raw";
        const std::vector<uint8_t> xm = tone_module();
        write_file(tone_path, std::string(xm.begin(), xm.end()));
    }

    static void TearDownTestSuite() {
        for (const std::string &path : created) {
            unlink(path.c_str());
        }
        rmdir(dir.c_str());
    }

    static void write_file(const std::string &path, const std::string &bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
        created.push_back(path);
    }

    static std::string game_song() {
        const char *game_dir = std::getenv("SKERROW_GAME_DIR");
        return std::string(game_dir ? game_dir : ".") + "/lucy.XM";
    }

    // Opens the layer's device on SDL's disk driver, which writes what the callback mixed.
    static void open_disk_output() {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mixed_path.c_str(), 1);
        ASSERT_NE(FSOUND_Init(MIXRATE, 16, 0x8002), 0) << SDL_GetError();
        created.push_back(mixed_path);
    }

    // Closes the device, so that the disk driver has written all it mixed, and reads it back.
    static std::vector<int16_t> close_disk_output() {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        std::ifstream in(mixed_path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
        for (size_t i = 0; i < samples.size(); i++) {
            const uint8_t lo = bytes[2 * i], hi = bytes[2 * i + 1];
            samples[i] = static_cast<int16_t>(lo | (hi << 8));
        }
        return samples;
    }

    static void sleep_ms(int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }

    static std::string dir, tone_path, mixed_path;
    static std::vector<std::string> created;
};

std::string SoundFiles::dir, SoundFiles::tone_path, SoundFiles::mixed_path;
std::vector<std::string> SoundFiles::created;

size_t first_sound(const std::vector<int16_t> &samples) {
    for (size_t i = 0; i < samples.size(); i++) {
        if (samples[i] != 0) {
            return i / FRAME_SAMPLES;
        }
    }
    return samples.size() / FRAME_SAMPLES;
}

size_t last_sound(const std::vector<int16_t> &samples) {
    for (size_t i = samples.size(); i > 0; i--) {
        if (samples[i - 1] != 0) {
            return (i - 1) / FRAME_SAMPLES;
        }
    }
    return 0;
}

int peak(const std::vector<int16_t> &samples) {
    int p = 0;
    for (int16_t s : samples) {
        p = std::max(p, std::abs(static_cast<int>(s)));
    }
    return p;
}

// Root mean square of both channels over frames [first, first + count).
double rms(const std::vector<int16_t> &samples, size_t first, size_t count) {
    double sum = 0.0;
    for (size_t i = first * FRAME_SAMPLES; i < (first + count) * FRAME_SAMPLES; i++) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return std::sqrt(sum / (count * FRAME_SAMPLES));
}

double decibels(double ratio) {
    return 20.0 * std::log10(ratio);
}

// ----------------------------------------------------------------------------------------------
// Loading
// ----------------------------------------------------------------------------------------------

// Loading needs no device: this case opens none.
TEST_F(SoundFiles, LoadsModulesAndRefusesEverythingElse) {
    FMUSIC_MODULE *tone = FMUSIC_LoadSong(tone_path.c_str());
    ASSERT_NE(tone, nullptr);
    EXPECT_NE(FMUSIC_FreeSong(tone), 0);

    FMUSIC_MODULE *game = FMUSIC_LoadSong(game_song().c_str());
    EXPECT_NE(game, nullptr) << game_song();
    FMUSIC_FreeSong(game);

    const std::vector<uint8_t> xm = tone_module();
    struct BadFile {
        const char *name;
        std::string bytes;
    };
    const BadFile bad_files[] = {
        {"empty", ""},
        {"text", "lucy.XM is a tracker module, but this is only a line of text.\n"},
        {"cut inside the header", std::string(xm.begin(), xm.begin() + 40)},
    };
    for (const BadFile &bad : bad_files) {
        SCOPED_TRACE(bad.name);
        const std::string path = dir + "/" + bad.name;
        write_file(path, bad.bytes);
        EXPECT_EQ(FMUSIC_LoadSong(path.c_str()), nullptr);
    }
    EXPECT_EQ(FMUSIC_LoadSong((dir + "/missing.XM").c_str()), nullptr);

    // A refused file leaves the layer able to load the next one.
    tone = FMUSIC_LoadSong(tone_path.c_str());
    EXPECT_NE(tone, nullptr);
    FMUSIC_FreeSong(tone);
}

// A song read ahead is what the next FMUSIC_LoadSong of its path takes, a refusal too; a load of
// another path frees it and reads its own; a preload no load took is freed at its end, leaving
// the layer free for the next song. The device starts after a preload as without one.
TEST_F(SoundFiles, PreloadedSongsAreTakenByTheLoadOfTheirPath) {
    sound_preload_song(tone_path.c_str());
    FMUSIC_MODULE *tone = FMUSIC_LoadSong(tone_path.c_str());
    ASSERT_NE(tone, nullptr);
    EXPECT_EQ(FMUSIC_LoadSong(tone_path.c_str()), nullptr) << "one song at a time, as ever";
    FMUSIC_FreeSong(tone);

    const std::string missing = dir + "/missing.XM";
    sound_preload_song(missing.c_str());
    EXPECT_EQ(FMUSIC_LoadSong(missing.c_str()), nullptr);

    sound_preload_song(tone_path.c_str());
    FMUSIC_MODULE *game = FMUSIC_LoadSong(game_song().c_str());
    EXPECT_NE(game, nullptr) << "the preloaded tone was freed for it";
    FMUSIC_FreeSong(game);

    sound_preload_song(tone_path.c_str());
    sound_preload_end();
    tone = FMUSIC_LoadSong(tone_path.c_str());
    EXPECT_NE(tone, nullptr);
    FMUSIC_FreeSong(tone);

    sound_preload_song(tone_path.c_str());
    open_disk_output();
    tone = FMUSIC_LoadSong(tone_path.c_str());
    ASSERT_NE(tone, nullptr);
    EXPECT_NE(FMUSIC_PlaySong(tone), 0);
    sleep_ms(300);
    FMUSIC_FreeSong(tone);
    EXPECT_GT(peak(close_disk_output()), 1000);
}

// Bytes this process has read through system calls so far.
long long bytes_read() {
    std::ifstream io("/proc/self/io");
    for (std::string line; std::getline(io, line);) {
        if (line.rfind("rchar:", 0) == 0) {
            return std::stoll(line.substr(6));
        }
    }
    return -1;
}

// The tone module padded with zeros to size bytes: a sparse file, so a large one costs no disk.
std::string padded_tone(const std::string &dir, const std::string &name, long long size) {
    const std::string path = dir + "/" + name;
    const std::vector<uint8_t> xm = tone_module();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(xm.data()), static_cast<std::streamsize>(xm.size()));
    EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(size)), 0) << path;
    return path;
}

// A module file of the limit loads, trailing zeros and all; one byte more, or gigabytes more, is
// refused by its size, and no more of it is read than of a missing file.
TEST_F(SoundFiles, ModuleFilesPastTheSizeLimitAreRefusedUnread) {
    struct Case {
        const char *name;
        long long size;
        bool loads;
    };
    const Case cases[] = {
        {"at the limit", FMUSIC_MAX_FILE_BYTES, true},
        {"one byte past the limit", FMUSIC_MAX_FILE_BYTES + 1, false},
        {"two gigabytes", 2LL << 30, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = padded_tone(dir, c.name, c.size);
        const long long before = bytes_read();
        FMUSIC_MODULE *song = FMUSIC_LoadSong(path.c_str());
        const long long read = bytes_read() - before;
        unlink(path.c_str());
        EXPECT_EQ(song != nullptr, c.loads);
        if (!c.loads) {
            EXPECT_LT(read, 4096) << "the refused file was read";
        }
        FMUSIC_FreeSong(song);
    }
}

// A FIFO without a writer would hold the open for ever: it, a device and a folder load no song,
// at once. The loads run in a child, so a loader that waits fails the test instead of hanging it.
TEST_F(SoundFiles, PathsThatAreNotRegularFilesLoadNoSongAtOnce) {
    const std::string fifo = dir + "/fifo.XM";
    ASSERT_TRUE(make_fifo(fifo));
    created.push_back(fifo);
    for (const std::string &path : {fifo, dir, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        const ChildOutcome out = run_in_child(
            [&] { return std::string(FMUSIC_LoadSong(path.c_str()) ? "song" : "no song"); }, 20.0);
        EXPECT_TRUE(out.finished) << "the load waited on the file";
        EXPECT_EQ(out.report, "no song");
    }
}

TEST_F(SoundFiles, NullSongIsIgnored) {
    EXPECT_EQ(FMUSIC_PlaySong(nullptr), 0);
    EXPECT_EQ(FMUSIC_SetMasterVolume(nullptr, 147), 0);
    EXPECT_EQ(FMUSIC_FreeSong(nullptr), 0);
}

// ----------------------------------------------------------------------------------------------
// Without a device
// ----------------------------------------------------------------------------------------------

TEST_F(SoundFiles, WithoutDeviceInitFailsAndTheSongStillLoads) {
    // "alsa" starts on a machine without a sound card but cannot open a device; the other name
    // is no driver at all.
    const char *drivers[] = {"alsa", "no-such-driver"};
    for (const char *driver : drivers) {
        SCOPED_TRACE(driver);
        setenv("SDL_AUDIODRIVER", driver, 1);
        EXPECT_EQ(FSOUND_Init(MIXRATE, 16, 0x8002), 0);
        FMUSIC_MODULE *song = FMUSIC_LoadSong(tone_path.c_str());
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(FMUSIC_PlaySong(song), 0);
        FMUSIC_SetMasterVolume(song, 147);
        EXPECT_NE(FMUSIC_FreeSong(song), 0);
    }
}

// SDL would otherwise take SIGINT and SIGTERM for events nobody reads, and the game could no
// longer be stopped by them; SIGHUP it leaves alone anyway.
TEST_F(SoundFiles, StartingTheDeviceLeavesSignalsToTheProgram) {
    open_disk_output();
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current = {};
        ASSERT_EQ(sigaction(signal, nullptr, &current), 0);
        EXPECT_EQ(current.sa_handler, SIG_DFL) << "signal " << signal;
    }
    close_disk_output();
}

// ----------------------------------------------------------------------------------------------
// Playback, read back from the disk driver
// ----------------------------------------------------------------------------------------------

TEST_F(SoundFiles, GameSongPlaysAudibly) {
    open_disk_output();
    FMUSIC_MODULE *song = FMUSIC_LoadSong(game_song().c_str());
    ASSERT_NE(song, nullptr) << game_song();
    EXPECT_NE(FMUSIC_PlaySong(song), 0);
    sleep_ms(1000);
    FMUSIC_FreeSong(song);
    const std::vector<int16_t> mixed = close_disk_output();

    const size_t frames = mixed.size() / FRAME_SAMPLES;
    EXPECT_GT(frames, static_cast<size_t>(MIXRATE / 2));
    const double level = rms(mixed, 0, frames);
    EXPECT_GT(peak(mixed), 1000);
    EXPECT_GT(level, 100.0);
    std::printf("game song: peak %d, rms %.1f over %.2f s\n", peak(mixed), level,
                static_cast<double>(frames) / MIXRATE);
}

TEST_F(SoundFiles, MasterVolumeScalesTheMix) {
    constexpr int NEVER_SET = -1;
    constexpr size_t SETTLE = MIXRATE / 20;
    constexpr size_t WINDOW = MIXRATE / 10;
    struct Case {
        int volume;
        double gain;
    };
    // The first row is the reference: a song plays at full volume until the first call.
    const Case cases[] = {{NEVER_SET, 1.0}, {255, 1.0}, {147, 147.0 / 255.0}, {0, 0.0}};
    double reference = 0.0;
    double level_at[256] = {};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.volume);
        open_disk_output();
        FMUSIC_MODULE *song = FMUSIC_LoadSong(tone_path.c_str());
        ASSERT_NE(song, nullptr);
        if (c.volume != NEVER_SET) {
            EXPECT_NE(FMUSIC_SetMasterVolume(song, c.volume), 0);
        }
        FMUSIC_PlaySong(song);
        sleep_ms(350);
        FMUSIC_FreeSong(song);
        const std::vector<int16_t> mixed = close_disk_output();

        const size_t frames = mixed.size() / FRAME_SAMPLES;
        ASSERT_GT(frames, SETTLE + WINDOW);
        if (c.gain == 0.0) {
            EXPECT_EQ(peak(mixed), 0);
            continue;
        }
        const size_t start = first_sound(mixed) + SETTLE;
        ASSERT_LE(start + WINDOW, frames);
        const double level = rms(mixed, start, WINDOW);
        if (c.volume == NEVER_SET) {
            reference = level;
            EXPECT_GT(reference, 1000.0);
            continue;
        }
        level_at[c.volume] = level;
        EXPECT_NEAR(level / reference, c.gain, 0.005);
    }
    const double ratio = level_at[255] / level_at[147];
    EXPECT_NEAR(ratio, 255.0 / 147.0, 0.01);
    std::printf("tone rms: default %.1f, 255 %.1f, 147 %.1f; 255/147 = %.4f (%.2f dB)\n", reference,
                level_at[255], level_at[147], ratio, decibels(ratio));
}

// The game changes the volume while the music plays: the change reaches the running mix.
TEST_F(SoundFiles, VolumeChangeReachesTheRunningMix) {
    constexpr size_t WINDOW = MIXRATE / 10;
    open_disk_output();
    FMUSIC_MODULE *song = FMUSIC_LoadSong(tone_path.c_str());
    ASSERT_NE(song, nullptr);
    FMUSIC_PlaySong(song);
    sleep_ms(300);
    FMUSIC_SetMasterVolume(song, 147);
    sleep_ms(300);
    FMUSIC_FreeSong(song);
    const std::vector<int16_t> mixed = close_disk_output();

    const size_t first = first_sound(mixed), last = last_sound(mixed);
    ASSERT_GT(last, first + 4 * WINDOW);
    const double before = rms(mixed, first + WINDOW, WINDOW);
    const double after = rms(mixed, last - 2 * WINDOW, WINDOW);
    EXPECT_NEAR(before / after, 255.0 / 147.0, 0.01);
}

// A callback held between its taking the song and its rendering, until the free has started,
// and for a while after it.
struct HeldCallback {
    std::mutex lock;
    std::condition_variable changed;
    bool armed = false;
    bool inside = false;
    bool free_started = false;
    bool free_returned = false;
    bool returned_while_held = false;
};

void hold_callback(void *context) {
    HeldCallback &held = *static_cast<HeldCallback *>(context);
    std::unique_lock<std::mutex> lock(held.lock);
    if (!held.armed) {
        return;
    }
    held.armed = false;
    held.inside = true;
    held.changed.notify_all();
    held.changed.wait(lock, [&] { return held.free_started; });
    // Time enough for a free that does not wait for this callback to have returned.
    held.returned_while_held = held.changed.wait_for(lock, std::chrono::milliseconds(200),
                                                     [&] { return held.free_returned; });
}

// The game frees its song while the audio thread may be rendering it. Here the free lands in
// the middle of a callback by construction: it must wait for that callback, which renders the
// song whole (a song freed under it would be a destroyed module), and every later callback
// mixes silence.
TEST_F(SoundFiles, FreeingMidCallbackWaitsForItThenTheMixIsSilent) {
    open_disk_output();
    FMUSIC_MODULE *song = FMUSIC_LoadSong(tone_path.c_str());
    ASSERT_NE(song, nullptr);
    HeldCallback held;
    sound_set_render_hook(hold_callback, &held);
    EXPECT_NE(FMUSIC_PlaySong(song), 0);
    bool inside = false;
    {
        std::unique_lock<std::mutex> lock(held.lock);
        held.armed = true;
        inside = held.changed.wait_for(lock, std::chrono::seconds(10), [&] { return held.inside; });
        held.armed = false;
        held.free_started = inside;
        held.changed.notify_all();
    }
    EXPECT_NE(FMUSIC_FreeSong(song), 0);
    {
        std::lock_guard<std::mutex> lock(held.lock);
        held.free_returned = true;
        held.changed.notify_all();
    }
    sound_set_render_hook(nullptr, nullptr);
    ASSERT_TRUE(inside) << "no callback came to render the song";
    EXPECT_FALSE(held.returned_while_held) << "the song was freed under a callback rendering it";

    sleep_ms(150);
    const std::vector<int16_t> mixed = close_disk_output();
    ASSERT_GT(peak(mixed), 1000);
    // After the free the callback mixes silence: the file ends in at least a buffer of it.
    const size_t frames = mixed.size() / FRAME_SAMPLES;
    EXPECT_LT(last_sound(mixed) + 1024, frames);
}

} // namespace
