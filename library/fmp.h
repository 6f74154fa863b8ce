// What the parts of the installed library's FMP reader give each other: the pixels part's byte
// order, pixel and cell conversions (fmp_pixels.cpp) and the I/O part's buffered reads of a file
// (fmp_file.cpp), which the chunk walk (fmp_chunks.cpp) is built on. Not installed; nothing here
// is exported from the shared libraries.
#pragma once

#include <cstddef> // Required for: size_t
#include <cstdint> // Required for: uint8_t, uint32_t, int32_t, uint64_t

#include "library/tilemap_internal.h"
#include "skerrow/tilemap.h"

// ---------------------------------------------------------------------------------------------
// Byte order, pixels and cells (fmp_pixels.cpp)
// ---------------------------------------------------------------------------------------------

// Four bytes, most significant first: the order of the FORM's and every chunk's own sizes.
uint32_t skr_fmp_be32(const uint8_t *p);

// Two bytes in the map's byte order (map->little_endian), 0..65535.
uint32_t skr_fmp_u16(const skr_tilemap *map, const uint8_t *p);

// Four bytes in the map's byte order.
uint32_t skr_fmp_u32(const skr_tilemap *map, const uint8_t *p);

// Bytes a pixel takes in BGFX at this depth, converted or not: the unit BKDT's graphic offsets
// count in (0 for depths below 7).
int skr_fmp_bytes_per_pixel(int depth);

// Converts n pixels from src, at the map's depth (one skr_fmp_depth_converted accepts) and with
// its palette, into n RGBA8 pixels at rgba.
void skr_fmp_convert_pixels(const skr_tilemap *map, const uint8_t *src, uint8_t *rgba, size_t n);

// Widens n 16-bit cells from data, in the map's byte order, into the values a layer holds at
// out (skr_tilemap: a block's index, or an animation's number below zero).
void skr_fmp_widen_cells(const skr_tilemap *map, const uint8_t *data, int32_t *out, size_t n);

// Widens cells first .. first + n - 1 of a layer of cells cells whose 16-bit values fill the
// upper half of its own array out, in place: each cell's value lands where it belongs without
// overwriting a 16-bit value not widened yet.
void skr_fmp_widen_cells_in_place(const skr_tilemap *map, int32_t *out, size_t cells, size_t first,
                                  size_t n);

// ---------------------------------------------------------------------------------------------
// The FORM header (fmp_chunks.cpp)
// ---------------------------------------------------------------------------------------------

// Checks the FORM header of a file of available bytes whose first min(available, 12) bytes are
// at head, in the order every load checks it, so a file and its bytes in memory are refused with
// the same words: SKR_OK with *form_end (the FORM's size + 8), or SKR_ERR_FORMAT with error
// filled and *unread true when the fault leaves the contents unread (no "FORM", fewer than 8
// bytes, a FORM larger than the file), false when they are refused (no "FMAP" in the FORM).
int skr_fmp_check_form(const uint8_t *head, uint64_t available, uint64_t *form_end, bool *unread,
                       skr_error *error);

// ---------------------------------------------------------------------------------------------
// Buffered reads of an open file (fmp_file.cpp): byte offsets are the file's own, and lie
// inside its FORM (file->size). On a short read, false with *ended at the byte where the file
// ended; what the buffer held stays held.
// ---------------------------------------------------------------------------------------------

// Reads the file into file->bytes at the same offsets, from at or from where the reads so far
// have ended, whichever is later (what a walk skipped behind it is never read), up to byte end,
// or on to 64 KiB past where the read starts when that is further and within the FORM, whatever
// chunks those bytes belong to.
bool skr_fmp_read_ahead(skr_fmp_file *file, uint64_t at, uint64_t end, uint64_t *ended);

// Copies the n bytes from at on into to: what file->bytes holds of them already, the rest read
// straight into to.
bool skr_fmp_copy(skr_fmp_file *file, uint64_t at, uint8_t *to, size_t n, uint64_t *ended);
