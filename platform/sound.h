// Background music: the five calls the game makes, on libopenmpt and SDL2 audio, and the song read
// ahead while the window opens.
// Kept on purpose: the calls keep FMOD 3's names (FSOUND_, FMUSIC_), arguments and results, and
// the shell makes them as it would make FMOD's; a layer over another sound library keeps them
// too, so the game's code is the same over each.
#pragma once

// A loaded music module; opaque to callers.
struct FMUSIC_MODULE;

// Opens a 16-bit stereo output at mixrate Hz, leaving signals to the program; non-zero on
// success, 0 when no device opens. SDL's start may fork a program: the caller has no busy thread
// of its own then (a song preload is waited for here).
int FSOUND_Init(int mixrate, int channels, unsigned int flags);

// The largest module file FMUSIC_LoadSong takes: XM modules run to a few megabytes, so anything
// beyond this is refused by its size, before a byte of it is read.
constexpr long long FMUSIC_MAX_FILE_BYTES = 64LL << 20;

// Loads a tracker module that repeats for ever; null when the file is missing, not a regular file
// (a FIFO, a device or a folder is refused at once, never waited on), larger than
// FMUSIC_MAX_FILE_BYTES, or not a module.
FMUSIC_MODULE *FMUSIC_LoadSong(const char *path);

// Starts SDL's core without any subsystem, so no sound device: what SDL does at the start of
// every subsystem (a look for the session bus, which may fork a program) is then done while the
// process is small and has no other thread busy, and FSOUND_Init no longer waits for it.
void sound_prepare();

// Starts loading the module at path on a thread of its own, while the caller goes on: the
// FMUSIC_LoadSong(path) that follows takes what that load gave, waiting for it if need be. The
// path must stay valid until then. A preload replaces the one before.
void sound_preload_song(const char *path);

// Waits for a preload to end, keeping its song for the FMUSIC_LoadSong that takes it.
void sound_preload_wait();

// Waits for a preload that no FMUSIC_LoadSong took, and frees its song.
void sound_preload_end();

// Starts playback on the audio thread; does nothing for a null song or without a device.
int FMUSIC_PlaySong(FMUSIC_MODULE *song);

// Sets the playback gain, 0 (silent) to 255 (full); does nothing for a null song.
int FMUSIC_SetMasterVolume(FMUSIC_MODULE *song, int volume);

// Stops the song if it plays and frees it; does nothing for a null song.
int FMUSIC_FreeSong(FMUSIC_MODULE *song);
