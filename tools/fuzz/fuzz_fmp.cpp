// libFuzzer target: FMP images through the tile-map module and the library, from memory and
// from a file, then the cell, animation and drawing paths; all must accept and refuse the same
// images, and the library's file and memory reads must give the same map.

#include "skerrow/tilemap.h"
#include "tilemap/tilemap.h"

#include <sys/mman.h> // Required for: memfd_create()
#include <unistd.h>   // Required for: write(), close()

#include <cstddef> // Required for: size_t
#include <cstdint> // Required for: uint8_t, uint64_t
#include <cstdio>  // Required for: snprintf()
#include <cstdlib> // Required for: malloc(), free(), abort()
#include <cstring> // Required for: memcpy(), memcmp(), strcmp()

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

static void exercise_library_map(skr_tilemap *map) {
    if (map == nullptr) {
        return;
    }
    unsigned sink = 0;
    skr_tilemap_restart_anims(map);
    for (int n = 0; n < SKR_TILEMAP_LAYERS; n++) {
        const int64_t all = (int64_t)map->map_width * map->map_height;
        const int cells = all < MAX_CELLS_READ ? (int)all : MAX_CELLS_READ;
        for (int i = 0; map->layers[n] != nullptr && i < cells; i++) {
            const skr_block *b =
                skr_tilemap_block_at(map, n, i % map->map_width, i / map->map_width);
            sink += b != nullptr ? b->flags : 1;
            if (i % 64 == 0) {
                skr_tilemap_step_anims(map);
            }
        }
    }
    const uint8_t *pixels = skr_tilemap_graphic(map, map->graphic_count - 1);
    sink += pixels != nullptr ? pixels[0] : 0;
    volatile unsigned keep = sink;
    (void)keep;
}

static bool same_bytes(const void *a, const void *b, size_t n) {
    return (a == nullptr) == (b == nullptr) && (a == nullptr || memcmp(a, b, n) == 0);
}

// Whether the library's maps of the same image, read from a file and from memory, are the same.
static bool same_map(const skr_tilemap *a, const skr_tilemap *b) {
    const size_t cells = (size_t)a->map_width * (size_t)a->map_height;
    const size_t pixels = (size_t)a->block_width * (size_t)a->block_height;
    bool same = memcmp(a, b, offsetof(skr_tilemap, palette)) == 0 &&
                same_bytes(a->palette, b->palette, a->palette_size) &&
                same_bytes(a->blocks, b->blocks, (size_t)a->block_count * sizeof(skr_block)) &&
                same_bytes(a->anims, b->anims, (size_t)a->anim_count * sizeof(skr_anim)) &&
                same_bytes(a->frame_list, b->frame_list, (size_t)a->frame_count * 4) &&
                same_bytes(a->graphics, b->graphics, pixels * 4 * (size_t)a->graphic_count);
    for (int n = 0; n < SKR_TILEMAP_LAYERS; n++) {
        same = same && same_bytes(a->layers[n], b->layers[n], cells * 4);
    }
    return same;
}

// The library's map of the image read from a file of its own (in memory, so no disk is
// touched); the file's open refusals aside, it must be the memory read's map, or its refusal.
static void check_file_read(const uint8_t *image, size_t size, const skr_tilemap *from_memory,
                            const skr_error &memory_error) {
    const int fd = memfd_create("fuzz.fmp", MFD_CLOEXEC);
    if (fd < 0) {
        return;
    }
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, image + written, size - written);
        if (n <= 0) {
            close(fd);
            return;
        }
        written += (size_t)n;
    }
    char path[64];
    snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    skr_error error;
    skr_tilemap *map = skr_tilemap_load(path, &error);
    close(fd);
    if ((map != nullptr) != (from_memory != nullptr) ||
        (map == nullptr &&
         (error.code != memory_error.code || strcmp(error.message, memory_error.message) != 0)) ||
        (map != nullptr && !same_map(map, from_memory))) {
        abort();
    }
    skr_tilemap_free(map);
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
    // Every input from the tile map's first state: the header values a map leaves behind would
    // otherwise shape how the next one's chunks before its MPHD read.
    tilemap_clear();
    tile_map = TileMap();
    const int result = tilemap_parse(image, 1);
    if (result == 0) {
        exercise_loaded_map();
    }
    // The library's own map of the same image, and of the input as it came.
    skr_error error;
    skr_tilemap *map = skr_tilemap_load_memory(image, size, &error);
    if ((map != nullptr) != (result == 0) || (map == nullptr && error.code != tile_map.error)) {
        abort();
    }
    check_file_read(image, size, map, error);
    exercise_library_map(map);
    skr_tilemap_free(map);
    skr_tilemap_free(skr_tilemap_load_memory(data, size, nullptr));
    free(image);
    tilemap_clear();
    return 0;
}
