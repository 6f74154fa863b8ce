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
};

// Sets the start-up GL state and loads every image; exits with status 1 without the satellite.
void init_graphics();

// Loads a TGA file into the texture name, mipmapped when mipmap is 1; 1 on success, 0 with an
// error box on failure.
int load_texture(const char *path, int texture, int mipmap);
