// The game's music: its file read ahead, the sound start-up, the playing song's level.
#pragma once

// Starts reading the music's file (MEDIA_MUSIC_FILE) on a thread of its own while the window
// opens, for music_start() to take.
void music_preload();

// Waits for what music_preload started to end, keeping the song it read.
void music_preload_wait();

// Waits for what music_preload started and frees a song no start took.
void music_preload_end();

// Opens the sound device and loads the song into shell.song; either may fail, each said once on
// standard output and on standard error, and the game goes on without music.
void music_start();

// Sends the music's level and starts the song playing.
void music_play();

// The level the music is sent: the volume, or a third of it while it is lowered.
int music_level();

// Lowers the music to a third of the volume (true) or gives it the whole volume again, and
// sends the level.
void music_lower(bool lowered);
