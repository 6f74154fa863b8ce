// Tile-map cells, layers, row indexes and block animations.

#include "tilemap/tilemap.h"

#include <cassert> // Required for: assert()
#include <cstddef> // Required for: ptrdiff_t
#include <cstdlib> // Required for: malloc(), free()

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

// What a cell shows when its value names nothing loaded; never written.
static const BlockRecord empty_block = {};

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

static int32_t *cell_address(int x, int y) {
    assert(tile_map.current_cells != nullptr);
    assert(x >= 0 && x < tile_map.map_width && y >= 0 && y < tile_map.map_height);
    if (tile_map.current_rows != nullptr) {
        return tile_map.current_rows[y] + x;
    }
    return tile_map.current_cells + x + static_cast<ptrdiff_t>(y) * tile_map.map_width;
}

static void step_anim(AnimRecord *a) {
    switch (a->mode) {
        case ANIM_LOOP_FORWARD:
            a->current++;
            if (a->current == a->end) {
                a->current = a->first;
            }
            break;
        case ANIM_LOOP_BACKWARD:
            a->current--;
            if (a->current == a->first - 1) {
                a->current = a->end - 1;
            }
            break;
        case ANIM_ONCE:
            a->current++;
            if (a->current == a->end) {
                a->mode = ANIM_ONCE_DONE;
                a->current = a->first;
            }
            break;
        case ANIM_ONCE_HOLD:
            if (a->current != a->end - 1) {
                a->current++;
            }
            break;
        case ANIM_PINGPONG_UP:
        case ANIM_PINGPONG_DOWN_RETURNING:
            a->current++;
            if (a->current == a->end) {
                // Turning back skips the end frame, so it is not shown twice in a row.
                a->current -= 2;
                a->mode =
                    a->mode == ANIM_PINGPONG_UP ? ANIM_PINGPONG_UP_RETURNING : ANIM_PINGPONG_DOWN;
                if (a->current < a->first) {
                    a->current++;
                }
            }
            break;
        case ANIM_PINGPONG_UP_RETURNING:
        case ANIM_PINGPONG_DOWN:
            a->current--;
            if (a->current == a->first - 1) {
                a->current += 2;
                a->mode = a->mode == ANIM_PINGPONG_UP_RETURNING ? ANIM_PINGPONG_UP
                                                                : ANIM_PINGPONG_DOWN_RETURNING;
                if (a->current >= a->end) {
                    a->current--;
                }
            }
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------------------------

int tilemap_select_layer(int n) {
    if (n < 0 || n >= TILEMAP_LAYERS || tile_map.layers[n] == nullptr) {
        return -1;
    }
    tile_map.current_cells = tile_map.layers[n];
    tile_map.current_rows = tile_map.row_index[n];
    return n;
}

const BlockRecord *tilemap_block_of(int32_t value) {
    int32_t block = value;
    if (value < 0) {
        // -(value + 1) rather than -value - 1: no overflow for the most negative value.
        const int32_t anim = -(value + 1);
        if (tile_map.anims == nullptr || anim >= tile_map.anim_count) {
            return &empty_block;
        }
        const int32_t frame = tile_map.anims[anim].current;
        if (tile_map.frame_list == nullptr || frame < 0 || frame >= tile_map.frame_count) {
            return &empty_block;
        }
        block = tile_map.frame_list[frame];
    }
    if (tile_map.blocks == nullptr || block < 0 || block >= tile_map.block_count) {
        return &empty_block;
    }
    return &tile_map.blocks[block];
}

const BlockRecord *tilemap_block_at(int x, int y) {
    return tilemap_block_of(*cell_address(x, y));
}

void tilemap_put_cell(int x, int y, int32_t value) {
    *cell_address(x, y) = value;
}

int tilemap_build_row_index() {
    for (int n = 0; n < TILEMAP_LAYERS; n++) {
        int32_t *cells = tile_map.layers[n];
        const bool current = cells != nullptr && cells == tile_map.current_cells;
        if (tile_map.row_index[n] != nullptr) {
            if (tile_map.current_rows == tile_map.row_index[n]) {
                tile_map.current_rows = nullptr;
            }
            free(tile_map.row_index[n]);
            tile_map.row_index[n] = nullptr;
        }
        if (cells == nullptr) {
            continue;
        }
        const size_t rows = tile_map.map_height > 0 ? static_cast<size_t>(tile_map.map_height) : 1;
        int32_t **index = static_cast<int32_t **>(malloc(rows * sizeof(int32_t *)));
        if (index == nullptr) {
            return -1;
        }
        for (int r = 0; r < tile_map.map_height; r++) {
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
    if (tile_map.anims == nullptr || tile_map.frame_list == nullptr) {
        return;
    }
    for (int i = 0; i < tile_map.anim_count; i++) {
        AnimRecord *a = &tile_map.anims[i];
        if (a->mode == ANIM_PINGPONG_UP_RETURNING) {
            a->mode = ANIM_PINGPONG_UP;
        } else if (a->mode == ANIM_PINGPONG_DOWN_RETURNING) {
            a->mode = ANIM_PINGPONG_DOWN;
        } else if (a->mode == ANIM_ONCE_DONE) {
            a->mode = ANIM_ONCE;
        }
        const bool backwards = a->mode == ANIM_LOOP_BACKWARD || a->mode == ANIM_PINGPONG_DOWN;
        a->current = (backwards && a->first != a->end) ? a->end - 1 : a->first;
        a->countdown = a->delay;
    }
}

void tilemap_step_anims() {
    if (tile_map.anims == nullptr) {
        return;
    }
    for (int i = 0; i < tile_map.anim_count; i++) {
        AnimRecord *a = &tile_map.anims[i];
        if (a->mode == ANIM_STILL) {
            continue;
        }
        a->countdown--;
        if (a->countdown >= 0) {
            continue;
        }
        a->countdown = a->delay;
        if (a->first != a->end) {
            step_anim(a);
        }
    }
}
