// The music's start-up, from the file read ahead to the song playing, and its level.

#include "shell/music.h"

#include "platform/sound.h"
#include "render/media_files.h"
#include "shell/shell.h"

#include <cstdio> // Required for: std::printf, std::fprintf

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// While the game is paused the music plays at this fraction of the volume.
static constexpr int VOLUME_LOWERED_DIVISOR = 3;

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void music_preload() {
    sound_preload_song(MEDIA_MUSIC_FILE);
}

void music_preload_wait() {
    sound_preload_wait();
}

void music_preload_end() {
    sound_preload_end();
}

void music_start() {
    // Kept on purpose: the sound calls keep FMOD's names and arguments (44100 Hz, 16 channels,
    // flags 0x8002), and the two debug lines their words; see platform/sound.h.
    if (FSOUND_Init(44100, 16, 0x8002) == 0) {
        std::printf("Error in Sound init\n");
        std::fprintf(stderr, "skerrow: no sound device; playing without music\n");
    }
    shell.song = FMUSIC_LoadSong(MEDIA_MUSIC_FILE);
    if (shell.song == nullptr) {
        std::printf("bouuuh \n");
        std::fprintf(stderr, "skerrow: cannot load the music %s; playing without it\n",
                     MEDIA_MUSIC_FILE);
    }
}

void music_play() {
    // Sent once before the music starts, so each volume key moves the level the way it says.
    FMUSIC_SetMasterVolume(shell.song, music_level());
    FMUSIC_PlaySong(shell.song);
}

int music_level() {
    return shell.music_lowered ? shell.volume / VOLUME_LOWERED_DIVISOR : shell.volume;
}

void music_lower(bool lowered) {
    shell.music_lowered = lowered;
    FMUSIC_SetMasterVolume(shell.song, music_level());
}
