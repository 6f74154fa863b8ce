// Start-up GL state and the fixed table of texture names, with the table's images read ahead.
#pragma once

// Fixed GL texture names of the game's images. Kept on purpose: a layout draws each planet's
// image from the run TEX_JUPITER to TEX_VENUS, so the run stays contiguous and in this order,
// or the same seeds would give other pictures.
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

// Starts reading and decoding the table's images (render/media_files.inc) on a thread of their
// own while the window opens, for init_graphics to take.
void preload_textures();

// Waits for what preload_textures started to end, keeping what it read for the loads.
void preload_textures_wait();

// Waits for what preload_textures started and frees what no load took.
void preload_textures_end();

// Sets the start-up GL state and loads every image, each missing one with its error box, taking
// what preload_textures read of them; false when the satellite image, without which there is no
// game, could not be loaded.
bool init_graphics();

// Loads a TGA file into the texture name, mipmapped when mipmap is 1; 1 on success, 0 with an
// error box and a line on standard error on failure.
int load_texture(const char *path, int texture, int mipmap);
