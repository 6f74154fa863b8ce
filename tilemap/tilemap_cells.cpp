// Tile-map cells, layers, row indexes and block animations (stepped by the library's rules).

#include "tilemap/tilemap.h"

#include <cassert> // Required for: assert()
#include <cstddef> // Required for: ptrdiff_t
#include <cstdlib> // Required for: malloc(), free()

#include "library/tilemap_internal.h"

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

// What a cell shows when its value names nothing loaded; never written. Kept on purpose: a
// record, never null, so callers (the drawing, the viewers) read its fields without a test.
static const BlockRecord empty_block = {};

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

static int32_t *cell_address(int x, int y) {
    assert(tile_map.current_cells != nullptr);
    assert(x >= 0 && x < tile_map.map_width && y >= 0 && y < tile_map.map_height);
    // Both paths give the same address. With map_width 100, cell (3, 2) is current_rows[2] + 3,
    // where row 2 starts at cell 200, or directly current_cells + 3 + 2 * 100, cell 203.
    if (tile_map.current_rows != nullptr) {
        return tile_map.current_rows[y] + x;
    }
    return tile_map.current_cells + x + static_cast<ptrdiff_t>(y) * tile_map.map_width;
}

// ---------------------------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------------------------

int tilemap_select_layer(int n) {
    // A refused layer leaves the earlier selection in force, since nothing is assigned before this
    // test.
    if (n < 0 || n >= TILEMAP_LAYERS || tile_map.layers[n] == nullptr) {
        return -1;
    }
    tile_map.current_cells = tile_map.layers[n];
    // Null until tilemap_build_row_index has made this layer's table; cell_address then multiplies
    // instead.
    tile_map.current_rows = tile_map.row_index[n];
    return n;
}

const BlockRecord *tilemap_block_of(int32_t value) {
    const BlockRecord *b =
        skr_fmp_block_of(tile_map.blocks, tile_map.block_count, tile_map.anims, tile_map.anim_count,
                         tile_map.frame_list, tile_map.frame_count, value);
    // The fallback lies outside tile_map.blocks, so its zero flags matter: they keep raised_cell
    // from stepping on to a next record.
    return b != nullptr ? b : &empty_block;
}

const BlockRecord *tilemap_block_at(int x, int y) {
    return tilemap_block_of(*cell_address(x, y));
}

// The value is stored unchecked; one that names no block is resolved to the empty record at
// lookup.
void tilemap_put_cell(int x, int y, int32_t value) {
    *cell_address(x, y) = value;
}

int tilemap_build_row_index() {
    for (int n = 0; n < TILEMAP_LAYERS; n++) {
        int32_t *cells = tile_map.layers[n];
        // Compared by cells, not by table, so a layer selected before any index existed also gets
        // its new one.
        const bool current = cells != nullptr && cells == tile_map.current_cells;
        if (tile_map.row_index[n] != nullptr) {
            // Cleared before the free, so a failed allocation below leaves cell_address computing
            // addresses rather than reading a freed table.
            if (tile_map.current_rows == tile_map.row_index[n]) {
                tile_map.current_rows = nullptr;
            }
            free(tile_map.row_index[n]);
            tile_map.row_index[n] = nullptr;
        }
        if (cells == nullptr) {
            continue;
        }
        // At least one slot, because malloc(0) may return null, which would pass for a failure.
        const size_t rows = tile_map.map_height > 0 ? static_cast<size_t>(tile_map.map_height) : 1;
        int32_t **index = static_cast<int32_t **>(malloc(rows * sizeof(int32_t *)));
        if (index == nullptr) {
            return -1;
        }
        for (int r = 0; r < tile_map.map_height; r++) {
            // Each entry points into the layer's own cells, so the table holds only while that
            // array and map_width stay the same.
            index[r] = cells + static_cast<ptrdiff_t>(r) * tile_map.map_width;
        }
        tile_map.row_index[n] = index;
        if (current) {
            tile_map.current_rows = index;
        }
    }
    return 0;
}

void tilemap_restart_anims() {
    skr_fmp_restart_anims(tile_map.anims, tile_map.anim_count, tile_map.frame_list);
}

// No cell is rewritten here; tilemap_block_of passes the same anims to each lookup.
void tilemap_step_anims() {
    skr_fmp_step_anims(tile_map.anims, tile_map.anim_count);
}
