// The FMP reader's parts that the game's tile map (tilemap/tilemap.h) is built on, inside the
// installed library's code: not installed, not exported from the shared library.
#pragma once

#include <cstddef> // Required for: size_t
#include <cstdint> // Required for: uint8_t, int32_t

#include "skerrow/tilemap.h"

// Reads the FORM of the FMP file at path into memory it allocates (the caller frees *image):
// an 8-byte look at "FORM" and its size, then one read of the rest, into memory of the FORM's
// size + 8 bytes, no more. SKR_OK, or the code with error filled and nothing kept: SKR_ERR_OPEN,
// SKR_ERR_FORMAT (no "FORM", or a size past the end of the file), SKR_ERR_MEMORY, SKR_ERR_READ.
int skr_fmp_read_file(const char *path, uint8_t **image, size_t *size, skr_error *error);

// Parses size bytes of an FMP file into map, which holds no arrays and the header values to start
// from (all 0 for a fresh map; the byte order among them is used until an MPHD sets it). SKR_OK,
// or the code with error filled, every array freed and the values as far as they were read.
int skr_fmp_parse(skr_tilemap *map, const uint8_t *bytes, size_t size, skr_error *error);

// Frees every array of map and forgets them (their counts with them); the header values stay.
void skr_tilemap_free_arrays(skr_tilemap *map);

// True for the depths whose pixels are converted: 8, 15, 16, 24 and 32.
bool skr_fmp_depth_converted(int depth);

// The block a cell value shows among these arrays (any may be null), animations resolved; null
// when it names nothing they hold.
const skr_block *skr_fmp_block_of(const skr_block *blocks, int block_count, const skr_anim *anims,
                                  int anim_count, const int32_t *frame_list, int frame_count,
                                  int32_t value);

// skr_tilemap_restart_anims over an array (nothing unless both anims and frame_list exist).
void skr_fmp_restart_anims(skr_anim *anims, int count, const int32_t *frame_list);

// skr_tilemap_step_anims over an array (nothing when anims is null).
void skr_fmp_step_anims(skr_anim *anims, int count);

// Binds texture name and fills it with a width x height RGBA8 image, top row first, clamped and
// linearly filtered without mipmaps, after setting GL_UNPACK_ALIGNMENT to 1; with modulate also
// sets the texture environment to GL_MODULATE (which the game's drawing relies on).
void skr_gl_fill_texture(unsigned int name, int width, int height, const uint8_t *rgba,
                         bool modulate);
