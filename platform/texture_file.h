// TGA image files uploaded into the bound GL texture, and read ahead on a thread of their own.
#pragma once

// Asks tga_load_texture_2d for a full mipmap chain.
constexpr int TGA_BUILD_MIPMAPS_BIT = 4;

// The most bytes an image's decoded pixels may take (width x height x its channels): the
// game's largest image takes a few megabytes, and a small RLE file could otherwise claim
// gigabytes.
constexpr long long TGA_MAX_PIXEL_BYTES = 64LL << 20;

// The most images one preload reads ahead.
constexpr int TGA_PRELOAD_MAX = 16;

// Reads a TGA file into the texture bound to GL_TEXTURE_2D, lower-left pixel first, with the
// image's own channels; 1 on success, 0 when unreadable, not a TGA, or no GL context is current.
// A path that is not a regular file (a FIFO, a device, a folder) is refused at once with 0, and
// so is, from its header alone, an image whose pixels would take more than TGA_MAX_PIXEL_BYTES;
// one larger than GL_MAX_TEXTURE_SIZE on a side loads nothing either. A path the preload read
// takes what the preload made of its file.
int tga_load_texture_2d(const char *path, int flags);

// Starts reading and decoding the TGA files at paths (count of them, at most TGA_PRELOAD_MAX) on
// a thread of its own, while the caller goes on; the first tga_load_texture_2d of each of those
// paths takes what its file gave then, waiting for the preload if need be. The paths must stay
// valid until tga_preload_end. A preload replaces the one before.
void tga_preload(const char *const *paths, int count);

// Waits for the preload to end, keeping its images for the loads that take them.
void tga_preload_wait();

// Waits for the preload and frees the images no load took.
void tga_preload_end();
