// TGA image files uploaded into the bound GL texture.
#pragma once

// Asks tga_load_texture_2d for a full mipmap chain.
constexpr int TGA_BUILD_MIPMAPS_BIT = 4;

// The most bytes an image's decoded pixels may take (width x height x its channels): the
// game's largest image takes a few megabytes, and a small RLE file could otherwise claim
// gigabytes.
constexpr long long TGA_MAX_PIXEL_BYTES = 64LL << 20;

// Reads a TGA file into the texture bound to GL_TEXTURE_2D, lower-left pixel first, with the
// image's own channels; 1 on success, 0 when unreadable, not a TGA, or no GL context is current.
// A path that is not a regular file (a FIFO, a device, a folder) is refused at once with 0, and
// so is, from its header alone, an image larger than GL_MAX_TEXTURE_SIZE on a side or whose
// pixels would take more than TGA_MAX_PIXEL_BYTES.
int tga_load_texture_2d(const char *path, int flags);
