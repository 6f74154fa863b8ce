// Start-up GL state and the fixed table of texture names.
#pragma once

// Fixed GL texture names of the game's images; the planets must stay a contiguous run.
enum TextureTable {
    TEX_JUPITER = 0,
    TEX_MARS = 1,
    TEX_MERCURY = 2,
    TEX_NEPTUNE = 3,
    TEX_PLUTO = 4,
    TEX_VENUS = 5,
    TEX_MOUSE = 10,
    TEX_LOGO = 11,
    TEX_FONT = 12,
    TEX_BULLETS = 13,
    TEX_RING = 14,
    TEX_SAT = 15,
    // Not an image: the lost screen's copy of the last play frame, made when a run is lost.
    TEX_FRAME_COPY = 16,
    // Not an image: each frame's picture, when it is shown scaled on a framebuffer of another size.
    TEX_PICTURE_COPY = 17,
};

// The folder, relative to the working folder, that every image is read from.
extern const char MEDIA_FOLDER[];

// True when MEDIA_FOLDER is a folder (or a link to one) in the working folder.
bool media_folder_present();

// Starts reading the media files ahead (render/media_files.inc), on threads of their own while the
// window opens: the images decoded for init_graphics, the music for FMUSIC_LoadSong.
void preload_media();

// Waits for what preload_media started to end, keeping what it read for the loads.
void preload_media_wait();

// Waits for what preload_media started and frees what no load took.
void preload_media_end();

// Sets the start-up GL state and loads every image, each missing one with its error box, taking
// what preload_media read of them; false when the satellite image, without which there is no
// game, could not be loaded.
bool init_graphics();

// Loads a TGA file into the texture name, mipmapped when mipmap is 1; 1 on success, 0 with an
// error box and a line on standard error on failure.
int load_texture(const char *path, int texture, int mipmap);
