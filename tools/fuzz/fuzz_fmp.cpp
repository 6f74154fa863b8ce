// libFuzzer target: FMP images through the reader, then the cell, animation and drawing paths.

#include "tilemap/tilemap.h"

#include <cstddef> // Required for: size_t
#include <cstdint> // Required for: uint8_t, uint64_t
#include <cstdlib> // Required for: malloc(), free()
#include <cstring> // Required for: memcpy()

// Cells read back per layer and the side of the rectangle drawn, so a run stays quick.
static constexpr int MAX_CELLS_READ = 4096;
static constexpr int MAX_DRAWN_SIDE = 16;

static int min_int(int a, int b) {
    return a < b ? a : b;
}

static void exercise_loaded_map() {
    unsigned sink = 0;
    tilemap_restart_anims();
    for (int pass = 0; pass < 2; pass++) {
        for (int n = 0; n < TILEMAP_LAYERS; n++) {
            if (tilemap_select_layer(n) != n) {
                continue;
            }
            const int w = tile_map.map_width;
            const int64_t all = (int64_t)w * tile_map.map_height;
            const int cells = all < MAX_CELLS_READ ? (int)all : MAX_CELLS_READ;
            for (int i = 0; i < cells; i++) {
                sink += tilemap_block_at(i % w, i / w)->flags;
                if (i % 64 == 0) {
                    tilemap_step_anims();
                }
            }
            if (cells > 0) {
                tilemap_put_cell(0, 0, -1);
                sink += tilemap_block_at(0, 0)->flags;
            }
            const int columns = min_int(w, MAX_DRAWN_SIDE);
            const int rows = min_int(tile_map.map_height, MAX_DRAWN_SIDE);
            tilemap_draw_base(0, 0, columns, rows, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
            tilemap_draw_overlay(0, 0, columns, rows, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
            tilemap_draw_raised(0, 0, columns, rows, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        }
        if (tilemap_build_row_index() != 0) {
            break;
        }
    }
    // Keeps the reads from being optimised away.
    volatile unsigned keep = sink;
    (void)keep;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 8) {
        return 0;
    }
    // The reader trusts the FORM size for the extent of the image: keep it within the input.
    uint8_t *image = (uint8_t *)malloc(size);
    if (image == nullptr) {
        return 0;
    }
    memcpy(image, data, size);
    const uint64_t form_size = (uint64_t)image[4] << 24 | image[5] << 16 | image[6] << 8 | image[7];
    if (form_size + 8 > size) {
        const uint64_t fitted = size - 8;
        image[4] = (uint8_t)(fitted >> 24);
        image[5] = (uint8_t)(fitted >> 16);
        image[6] = (uint8_t)(fitted >> 8);
        image[7] = (uint8_t)fitted;
    }
    if (tilemap_parse(image, 1) == 0) {
        exercise_loaded_map();
    }
    free(image);
    tilemap_clear();
    return 0;
}
