// The FMP reader's public functions: a map's loads from a file and from memory, its cells and
// blocks, its graphics and its animations' steps, on the caller's map.
#include "skerrow/tilemap.h"

#include <cstdlib> // Required for: calloc(), free()

#include "library/internal.h"
#include "library/tilemap_internal.h"

// ---------------------------------------------------------------------------------------------
// Static helpers
// ---------------------------------------------------------------------------------------------

static bool inside(const skr_tilemap *map, int layer, int x, int y) {
    // The order of the tests matters: the map is checked before it is read, and the layer's range
    // before it indexes layers. A layer without cells counts as outside, so whatever passes here
    // may go to cell_address, which tests nothing itself.
    return map != nullptr && layer >= 0 && layer < SKR_TILEMAP_LAYERS &&
           map->layers[layer] != nullptr && x >= 0 && x < map->map_width && y >= 0 &&
           y < map->map_height;
}

static int32_t *cell_address(const skr_tilemap *map, int layer, int x, int y) {
    // Cells lie row by row: on a map 10 cells wide, x 3 and y 2 give index 23. The product is
    // taken in size_t so that it cannot overflow an int.
    return map->layers[layer] + x + static_cast<size_t>(y) * static_cast<size_t>(map->map_width);
}

// ---------------------------------------------------------------------------------------------
// Functions the tile-map module shares
// ---------------------------------------------------------------------------------------------

void skr_tilemap_free_arrays(skr_tilemap *map) {
    // The struct itself stays the caller's to free. Pointers are cleared so that a second call
    // frees only nulls, but block_count, anim_count and graphic_count keep their values, which is
    // why the lookups below test the pointer as well as the count.
    free(map->palette);
    free(map->blocks);
    free(map->anims);
    free(map->frame_list);
    free(map->graphics);
    map->palette = nullptr;
    map->palette_size = 0;
    map->blocks = nullptr;
    map->anims = nullptr;
    map->frame_list = nullptr;
    map->frame_count = 0;
    map->graphics = nullptr;
    for (int n = 0; n < SKR_TILEMAP_LAYERS; n++) {
        free(map->layers[n]);
        map->layers[n] = nullptr;
    }
}

bool skr_fmp_depth_converted(int depth) {
    return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

const skr_block *skr_fmp_block_of(const skr_block *blocks, int block_count, const skr_anim *anims,
                                  int anim_count, const int32_t *frame_list, int frame_count,
                                  int32_t value) {
    // Zero and above is a block's index; a negative value names an animation, -1 being animation 0
    // and -3 animation 2.
    int32_t block = value;
    if (value < 0) {
        // -(value + 1) rather than -value - 1: no overflow for the most negative value.
        const int32_t anim = -(value + 1);
        // No test for a negative anim is needed: even INT32_MIN turns into 2147483647.
        if (anims == nullptr || anim >= anim_count) {
            return nullptr;
        }
        // current is a position in frame_list, not a block. For value -2, with anims[1].current 5
        // and frame_list[5] 12, the result is &blocks[12].
        const int32_t frame = anims[anim].current;
        if (frame_list == nullptr || frame < 0 || frame >= frame_count) {
            return nullptr;
        }
        block = frame_list[frame];
    }
    // Both routes end in this test. A negative entry of frame_list is not followed as a further
    // animation but gives null.
    if (blocks == nullptr || block < 0 || block >= block_count) {
        return nullptr;
    }
    return &blocks[block];
}

// ---------------------------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------------------------

skr_tilemap *skr_tilemap_load_memory(const void *bytes, size_t size, skr_error *error) {
    if (bytes == nullptr && size > 0) {
        skr_fail(error, SKR_ERR_FORMAT, "FMP: %zu bytes at NULL", size);
        return nullptr;
    }
    skr_tilemap *map = static_cast<skr_tilemap *>(calloc(1, sizeof(skr_tilemap)));
    if (map == nullptr) {
        skr_fail(error, SKR_ERR_MEMORY, "FMP: out of memory for a map");
        return nullptr;
    }
    if (skr_fmp_parse(map, static_cast<const uint8_t *>(bytes), size, error) != SKR_OK) {
        // Only the struct is freed, so a failing parse has to release the arrays it allocated.
        free(map);
        return nullptr;
    }
    return map;
}

skr_tilemap *skr_tilemap_load(const char *path, skr_error *error) {
    skr_fmp_file file;
    if (skr_fmp_open(path, &file, error) != SKR_OK) {
        return nullptr;
    }
    skr_tilemap *map = static_cast<skr_tilemap *>(calloc(1, sizeof(skr_tilemap)));
    if (map == nullptr) {
        // The parse is not reached on this path, so the file is closed here; after
        // skr_fmp_parse_file, closing is left to that call, whatever it returns.
        skr_fmp_close(&file);
        skr_fail(error, SKR_ERR_MEMORY, "FMP: out of memory for a map");
        return nullptr;
    }
    if (skr_fmp_parse_file(map, &file, error) != SKR_OK) {
        free(map);
        return nullptr;
    }
    return map;
}

void skr_tilemap_free(skr_tilemap *map) {
    if (map != nullptr) {
        skr_tilemap_free_arrays(map);
        free(map);
    }
}

const skr_block *skr_tilemap_block_of(const skr_tilemap *map, int32_t value) {
    if (map == nullptr) {
        return nullptr;
    }
    return skr_fmp_block_of(map->blocks, map->block_count, map->anims, map->anim_count,
                            map->frame_list, map->frame_count, value);
}

int32_t skr_tilemap_cell(const skr_tilemap *map, int layer, int x, int y) {
    // The 0 for a place outside the map looks the same as a stored 0, which names block 0;
    // skr_tilemap_block_at tells them apart by returning null.
    return inside(map, layer, x, y) ? *cell_address(map, layer, x, y) : 0;
}

void skr_tilemap_set_cell(skr_tilemap *map, int layer, int x, int y, int32_t value) {
    // The value is stored unchecked, and one that names no block gives null when it is looked up.
    if (inside(map, layer, x, y)) {
        *cell_address(map, layer, x, y) = value;
    }
}

const skr_block *skr_tilemap_block_at(const skr_tilemap *map, int layer, int x, int y) {
    if (!inside(map, layer, x, y)) {
        return nullptr;
    }
    return skr_tilemap_block_of(map, *cell_address(map, layer, x, y));
}

const uint8_t *skr_tilemap_graphic(const skr_tilemap *map, int g) {
    if (map == nullptr || map->graphics == nullptr || g < 0 || g >= map->graphic_count) {
        return nullptr;
    }
    // Graphics lie back to back at 4 bytes a pixel: with 32 x 32 blocks each takes 4096 bytes, and
    // graphic 3 starts at byte 12288. The pointer leads into the map's own array and ends with it.
    return map->graphics + static_cast<size_t>(g) * static_cast<size_t>(map->block_width) *
                               static_cast<size_t>(map->block_height) * 4;
}

void skr_tilemap_restart_anims(skr_tilemap *map) {
    if (map != nullptr) {
        skr_fmp_restart_anims(map->anims, map->anim_count, map->frame_list);
    }
}

void skr_tilemap_step_anims(skr_tilemap *map) {
    if (map != nullptr) {
        // No cells are passed: a cell keeps its negative value, and its block changes when its
        // animation's current does.
        skr_fmp_step_anims(map->anims, map->anim_count);
    }
}
