// TGA image files uploaded into the bound GL texture.
#pragma once

// Asks tga_load_texture_2d for a full mipmap chain.
constexpr int TGA_BUILD_MIPMAPS_BIT = 4;

// Reads a TGA file into the texture bound to GL_TEXTURE_2D, lower-left pixel first, with the
// image's own channels; 1 on success, 0 when unreadable, not a TGA, or no GL context is current.
// A path that is not a regular file (a FIFO, a device, a folder) is refused at once with 0.
int tga_load_texture_2d(const char *path, int flags);
