// The FMP reader's parts that the tile-map module (tilemap/tilemap.h) is built on, inside the
// installed library's code: not installed, not exported from the shared libraries.
#pragma once

#include <cstddef> // Required for: size_t
#include <cstdint> // Required for: uint8_t, int32_t

#include "skerrow/tilemap.h"

// The bytes before an FMP file's first chunk: "FORM", its size, "FMAP".
constexpr size_t SKR_FMP_FORM_HEADER_SIZE = 12;

// An FMP file open for a parse that reads it as the walk goes: its descriptor, its size, its
// first bytes (as many of the FORM header as it holds), its FORM's bytes (size + 8), and room
// for them into which the walk reads, at the file's own offsets, what it needs besides the
// cells. Made by skr_fmp_open, read by skr_fmp_parse_file.
struct skr_fmp_file {
    int fd = -1;
    uint64_t file_size = 0;
    uint8_t head[SKR_FMP_FORM_HEADER_SIZE] = {};
    uint64_t size = 0; // the FORM's extent; 0 when its header is at fault
    uint8_t *bytes = nullptr;
    uint64_t filled = 0; // where the reads into bytes have ended
};

// Opens the FMP file at path and reads its first bytes, which are checked as a load from memory
// checks them before anything else is read or allocated: SKR_OK, or the code with error filled
// and nothing kept: SKR_ERR_OPEN, SKR_ERR_FORMAT (no "FORM", fewer than 8 bytes, a FORM larger
// than the file), SKR_ERR_MEMORY. A FORM without "FMAP" opens, and the parse refuses it with
// nothing more read: the file is there whole, its contents are refused.
int skr_fmp_open(const char *path, skr_fmp_file *file, skr_error *error);

// Parses the open file into map as skr_fmp_parse parses an image, reading each byte of the FORM
// it needs once, in order: a layer's cells straight into the upper half of their array, then
// widened there; the other chunks into the room for them, 64 KiB at least a read; of the chunks
// it skips, only what those reads take in. Closes the file. SKR_OK, or the code as skr_fmp_parse
// gives it, or SKR_ERR_READ when the file ends early or a read fails; every array freed on failure.
int skr_fmp_parse_file(skr_tilemap *map, skr_fmp_file *file, skr_error *error);

// Closes a file skr_fmp_open opened, without parsing it.
void skr_fmp_close(skr_fmp_file *file);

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
// sets the texture environment to GL_MODULATE (which the tile-map module's drawing relies on).
// Kept on purpose: the module's load leaves both set, as callers that draw after it expect; the
// library's own upload restores the caller's alignment and leaves the environment alone.
void skr_gl_fill_texture(unsigned int name, int width, int height, const uint8_t *rgba,
                         bool modulate);
