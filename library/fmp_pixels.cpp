// How the FMP reader turns stored values into the map's: the byte orders, the pixels of every
// converted depth into RGBA8, and the 16-bit cells into the layers' values.
#include "library/fmp.h"

#include <cstring> // Required for: memcpy()

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// Cells widened in one go: a fixed run the compiler vectorises, and a block of them.
static constexpr size_t CELL_RUN = 64;
static constexpr size_t CELL_BLOCK = 2048;

// ---------------------------------------------------------------------------------------------
// Static helpers
// ---------------------------------------------------------------------------------------------

static uint8_t widen5(int f) {
    const int x = f << 3;
    return static_cast<uint8_t>(x | (x >> 5));
}

static uint8_t widen6(int f) {
    const int x = f << 2;
    return static_cast<uint8_t>(x | (x >> 6));
}

// Magenta is the transparent colour of the direct-colour depths.
static uint8_t key_alpha(const uint8_t *rgba) {
    return (rgba[0] == 255 && rgba[1] == 0 && rgba[2] == 255) ? 0 : 255;
}

// Block cells hold record offsets; animation cells the negated offset of their structure, whose
// division by 16 truncates towards zero. Both divide values of 0 to 32768, so shifts do. Kept on
// purpose: a value of 0xFFF1 to 0xFFFF truncates to 0 and shows block 0, as stored maps do.
static inline int32_t cell_value(int32_t v) {
    return v < 32768 ? v >> 5 : -((65536 - v) >> 4);
}

// One loop per byte order (hi and lo are constants at each call), in runs of CELL_RUN cells,
// whose fixed length lets the compiler turn them into vector code at -O2 as well.
static inline void convert_cells(const uint8_t *__restrict data, int32_t *__restrict out,
                                 size_t cells, int hi, int lo) {
    size_t i = 0;
    for (; i + CELL_RUN <= cells; i += CELL_RUN) {
        for (size_t k = i; k < i + CELL_RUN; k++) {
            out[k] = cell_value(data[2 * k + hi] << 8 | data[2 * k + lo]);
        }
    }
    for (; i < cells; i++) {
        out[i] = cell_value(data[2 * i + hi] << 8 | data[2 * i + lo]);
    }
}

// ---------------------------------------------------------------------------------------------
// Functions the other parts of the reader share
// ---------------------------------------------------------------------------------------------

uint32_t skr_fmp_be32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint32_t skr_fmp_u16(const skr_tilemap *m, const uint8_t *p) {
    if (m->little_endian) {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
    }
    return static_cast<uint32_t>(p[0]) << 8 | p[1];
}

uint32_t skr_fmp_u32(const skr_tilemap *m, const uint8_t *p) {
    if (m->little_endian) {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    return skr_fmp_be32(p);
}

int skr_fmp_bytes_per_pixel(int depth) {
    return (depth + 1) / 8;
}

// Kept on purpose: 15- and 16-bit pixels are most significant byte first whatever the header's
// byte order, and 32-bit pixels alpha first; stored maps' graphics hold them so.
void skr_fmp_convert_pixels(const skr_tilemap *m, const uint8_t *src, uint8_t *rgba, size_t n) {
    const int depth = m->block_depth;
    for (size_t i = 0; i < n; i++, rgba += 4) {
        switch (depth) {
            case 8: {
                // An index beyond the palette reads as black.
                const size_t at = static_cast<size_t>(src[0]) * 3;
                if (at + 3 <= m->palette_size) {
                    memcpy(rgba, m->palette + at, 3);
                } else {
                    rgba[0] = rgba[1] = rgba[2] = 0;
                }
                rgba[3] = src[0] == 0 ? 0 : 255;
                src += 1;
                break;
            }
            case 15:
                rgba[0] = widen5((src[0] >> 2) & 31);
                rgba[1] = widen5(((src[0] & 3) << 3) | (src[1] >> 5));
                rgba[2] = widen5(src[1] & 31);
                rgba[3] = key_alpha(rgba);
                src += 2;
                break;
            case 16:
                rgba[0] = widen5(src[0] >> 3);
                rgba[1] = widen6(((src[0] & 7) << 3) | (src[1] >> 5));
                rgba[2] = widen5(src[1] & 31);
                rgba[3] = key_alpha(rgba);
                src += 2;
                break;
            case 24:
                rgba[0] = src[0];
                rgba[1] = src[1];
                rgba[2] = src[2];
                rgba[3] = key_alpha(rgba);
                src += 3;
                break;
            case 32:
                rgba[0] = src[1];
                rgba[1] = src[2];
                rgba[2] = src[3];
                rgba[3] = src[0];
                src += 4;
                break;
        }
    }
}

void skr_fmp_widen_cells(const skr_tilemap *m, const uint8_t *data, int32_t *out, size_t cells) {
    if (m->little_endian) {
        convert_cells(data, out, cells, 1, 0);
    } else {
        convert_cells(data, out, cells, 0, 1);
    }
}

// Cell i goes to bytes 4i to 4i + 3, which stay below the 16-bit values of cells i and later
// (at 2 x cells + 2i) until the last cells. Their blocks go through the stack, so the conversion
// never reads what it writes.
void skr_fmp_widen_cells_in_place(const skr_tilemap *m, int32_t *out, size_t cells, size_t first,
                                  size_t n) {
    const uint8_t *upper = reinterpret_cast<const uint8_t *>(out) + 2 * cells;
    uint8_t block[2 * CELL_BLOCK];
    for (size_t i = first; i < first + n; i += CELL_BLOCK) {
        const size_t k = first + n - i < CELL_BLOCK ? first + n - i : CELL_BLOCK;
        const uint8_t *in = upper + 2 * i;
        if (4 * (i + k) > 2 * cells + 2 * i) {
            memcpy(block, in, 2 * k);
            in = block;
        }
        skr_fmp_widen_cells(m, in, out + i, k);
    }
}
