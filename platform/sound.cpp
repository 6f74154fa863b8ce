// Music playback: one tracker module decoded by libopenmpt and mixed into an SDL2 audio device.

#include "platform/sound.h"
#include "platform/background.h"
#include "platform/regular_file.h"
#include "platform/sound_internal.h"

#include <SDL2/SDL.h> // Required for: SDL_InitSubSystem, SDL_OpenAudioDevice, SDL_SetHint
#include <atomic>     // Required for: std::atomic
#include <cstdint>    // Required for: int16_t, uint64_t
#include <cstring>    // Required for: std::memset, std::strcmp
#include <libopenmpt/libopenmpt.hpp> // Required for: openmpt::module, openmpt::probe_file_header
#include <new>                       // Required for: placement new
#include <ostream>                   // Required for: std::ostream
#include <vector>                    // Required for: std::vector

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static constexpr int VOLUME_MAX = 255;
// About 23 ms at 44100 Hz: short enough that F1 and F2 are heard at once.
static constexpr Uint16 DEVICE_BUFFER_FRAMES = 1024;
static constexpr int DEVICE_CHANNELS = 2;

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

// The game loads a single song, so the layer holds at most one: its handle points into the
// static slot below and the module object is built in static storage. Only libopenmpt's own
// decoding state (its copy of the file and the mixer) lives on the heap.
struct FMUSIC_MODULE {
    openmpt::module *module;
    // Written by the main thread, read by the audio callback on every buffer.
    std::atomic<int> volume;
};

alignas(openmpt::module) static unsigned char module_storage[sizeof(openmpt::module)];
static FMUSIC_MODULE song_slot;
static bool song_slot_used = false;

// libopenmpt keeps a reference to its log stream for the module's whole life and would
// otherwise warn on stderr about any oddity of the file: a stream without a buffer drops it all.
static std::ostream quiet_log(nullptr);

// 0 while no device is open. Written only by FSOUND_Init.
static SDL_AudioDeviceID device = 0;
static int device_rate = 0;

// The song the callback renders, or null for silence. Changed only while the device is locked,
// so the callback never sees a module that is being destroyed.
static FMUSIC_MODULE *playing_song = nullptr;

// What the tests run inside the callback (platform/sound_internal.h); changed, as the song is,
// only while the device is locked.
static void (*render_hook)(void *) = nullptr;
static void *render_hook_context = nullptr;

// A song read ahead by sound_preload_song: its path (the caller's), and what the load gave, which
// only the preload's thread touches until it has been waited for.
static const char *preload_path = nullptr;
static FMUSIC_MODULE *preloaded_song = nullptr;
static BackgroundWork preload_work;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// Runs on SDL's audio thread, with the device lock held.
static void audio_callback(void *userdata, Uint8 *stream, int len) {
    (void)userdata;
    int16_t *out = reinterpret_cast<int16_t *>(stream);
    const size_t frames = static_cast<size_t>(len) / (sizeof(int16_t) * DEVICE_CHANNELS);
    size_t rendered = 0;
    FMUSIC_MODULE *song = playing_song;
    if (song != nullptr) {
        if (render_hook != nullptr) {
            render_hook(render_hook_context);
        }
        try {
            rendered = song->module->read_interleaved_stereo(device_rate, frames, out);
        } catch (...) {
            rendered = 0;
        }
        const int volume = song->volume.load(std::memory_order_relaxed);
        if (volume < VOLUME_MAX) {
            for (size_t i = 0; i < rendered * DEVICE_CHANNELS; i++) {
                out[i] = static_cast<int16_t>(out[i] * volume / VOLUME_MAX);
            }
        }
    }
    std::memset(out + rendered * DEVICE_CHANNELS, 0,
                (frames - rendered) * sizeof(int16_t) * DEVICE_CHANNELS);
}

// Asks libopenmpt whether the bytes are a format it knows. Its loader would refuse anything else
// too, but only after heuristics that read a text file as a module.
static bool looks_like_module(const std::vector<unsigned char> &bytes) {
    if (bytes.empty()) {
        return false;
    }
    const int verdict = openmpt::probe_file_header(openmpt::probe_file_header_flags_default2,
                                                   bytes.data(), bytes.size());
    return verdict != openmpt::probe_file_header_result_failure;
}

static void close_device() {
    if (device == 0) {
        return;
    }
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = 0;
    device_rate = 0;
    playing_song = nullptr;
}

// Loads the module at path into the one slot: what FMUSIC_LoadSong does, on whichever thread.
static FMUSIC_MODULE *load_song(const char *path) {
    if (path == nullptr || song_slot_used) {
        return nullptr;
    }
    const int fd = platform_open_regular(path, FMUSIC_MAX_FILE_BYTES);
    if (fd < 0) {
        return nullptr;
    }
    // The file is bounded by FMUSIC_MAX_FILE_BYTES; libopenmpt keeps its own copy of the bytes,
    // so this one lives only for the load.
    std::vector<unsigned char> bytes;
    try {
        if (!platform_read_all(fd, FMUSIC_MAX_FILE_BYTES, &bytes) || !looks_like_module(bytes)) {
            return nullptr;
        }
        openmpt::module *module =
            new (module_storage) openmpt::module(bytes.data(), bytes.size(), quiet_log);
        try {
            module->set_repeat_count(-1);
        } catch (...) {
            module->~module();
            return nullptr;
        }
        song_slot.module = module;
    } catch (...) {
        return nullptr;
    }
    song_slot.volume.store(VOLUME_MAX);
    song_slot_used = true;
    return &song_slot;
}

// SDL is not started here: its start may start a program to look for the session bus, and a
// process that forks while another of its threads is busy may leave the child stuck on a lock.
static void preload_song(void *) {
    preloaded_song = load_song(preload_path);
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

int FSOUND_Init(int mixrate, int channels, unsigned int flags) {
    (void)channels;
    (void)flags;
    // SDL's start may fork: no preload of the layer's own is busy then (the caller sees to any
    // other thread of its own).
    background_wait(&preload_work);
    // A second call starts over on a fresh device (the driver is chosen again); a loaded song
    // stays loaded but is silent until it is played again.
    close_device();
    // SDL would turn SIGINT and SIGTERM into events that nothing here reads, and the program
    // could no longer be stopped: the game handles its signals itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return 0;
    }
    SDL_AudioSpec want = {};
    want.freq = mixrate;
    want.format = AUDIO_S16SYS;
    want.channels = DEVICE_CHANNELS;
    want.samples = DEVICE_BUFFER_FRAMES;
    want.callback = audio_callback;
    SDL_AudioSpec have = {};
    // No changes allowed: SDL converts to whatever the hardware wants, so the callback always
    // renders the format asked for here.
    const SDL_AudioDeviceID opened = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (opened == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return 0;
    }
    device = opened;
    device_rate = have.freq;
    return 1;
}

FMUSIC_MODULE *FMUSIC_LoadSong(const char *path) {
    if (preload_path != nullptr) {
        background_wait(&preload_work);
        const bool same = path != nullptr && std::strcmp(path, preload_path) == 0;
        FMUSIC_MODULE *song = preloaded_song;
        preload_path = nullptr;
        preloaded_song = nullptr;
        if (same) {
            return song;
        }
        FMUSIC_FreeSong(song);
    }
    return load_song(path);
}

void sound_prepare() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_InitSubSystem(0);
}

void sound_preload_song(const char *path) {
    sound_preload_end();
    preload_path = path;
    background_start(&preload_work, preload_song, nullptr);
}

void sound_preload_wait() {
    background_wait(&preload_work);
}

void sound_preload_end() {
    if (preload_path != nullptr) {
        background_wait(&preload_work);
        FMUSIC_FreeSong(preloaded_song);
        preload_path = nullptr;
        preloaded_song = nullptr;
    }
}

void sound_set_render_hook(void (*hook)(void *context), void *context) {
    if (device != 0) {
        SDL_LockAudioDevice(device);
    }
    render_hook = hook;
    render_hook_context = context;
    if (device != 0) {
        SDL_UnlockAudioDevice(device);
    }
}

int FMUSIC_PlaySong(FMUSIC_MODULE *song) {
    if (song == nullptr || device == 0) {
        return 0;
    }
    SDL_LockAudioDevice(device);
    playing_song = song;
    SDL_UnlockAudioDevice(device);
    SDL_PauseAudioDevice(device, 0);
    return 1;
}

int FMUSIC_SetMasterVolume(FMUSIC_MODULE *song, int volume) {
    if (song == nullptr) {
        return 0;
    }
    if (volume < 0) {
        volume = 0;
    } else if (volume > VOLUME_MAX) {
        volume = VOLUME_MAX;
    }
    song->volume.store(volume);
    return 1;
}

int FMUSIC_FreeSong(FMUSIC_MODULE *song) {
    if (song == nullptr || song->module == nullptr) {
        return 0;
    }
    if (device != 0) {
        SDL_LockAudioDevice(device);
        if (playing_song == song) {
            playing_song = nullptr;
        }
        SDL_UnlockAudioDevice(device);
    } else {
        playing_song = nullptr;
    }
    song->module->~module();
    song->module = nullptr;
    song_slot_used = false;
    return 1;
}
