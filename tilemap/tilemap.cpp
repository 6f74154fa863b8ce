// The tile-map module's FMP reading: the library's reader into the one TileMap state, block
// graphics into GL textures at the caller's fixed names.

#include "tilemap/tilemap.h"

#include <cassert> // Required for: assert()
#include <climits> // Required for: INT_MAX
#include <cstdlib> // Required for: free()
#include <cstring> // Required for: memcmp()

#include "library/tilemap_internal.h"

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// "FORM" and its size: the bytes that give an image's extent.
static constexpr size_t FORM_PEEK_SIZE = 8;

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

TileMap tile_map;

// The library's map whose arrays tile_map shows; read by nothing but this file.
static skr_tilemap loaded;

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

static int fail(int code) {
    // A file that could not be read whole is one that does not hold what its FORM claims. Kept
    // on purpose: the tile map's five codes, the library's own 0 to 4, are all a caller knows.
    tile_map.error = code == SKR_ERR_READ ? MAP_ERR_FORMAT : code;
    return -1;
}

// The values a parse starts from: the map's before it, which the chunks before an MPHD keep
// (an ANDT read there uses the byte order of the map before). Kept on purpose: the header
// values survive tilemap_clear, and a file that names its byte order late reads as it always
// has; a fresh start would read such a stored map another way.
static skr_tilemap header_values() {
    skr_tilemap m = {};
    m.little_endian = tile_map.little_endian;
    m.map_width = tile_map.map_width;
    m.map_height = tile_map.map_height;
    m.block_width = tile_map.block_width;
    m.block_height = tile_map.block_height;
    m.block_depth = tile_map.block_depth;
    m.block_record_size = tile_map.block_record_size;
    m.block_count = tile_map.block_count;
    m.graphic_count = tile_map.graphic_count;
    m.anim_count = tile_map.anim_count;
    return m;
}

// Shows the library's map m in tile_map: its values, and its arrays (none after a failure).
static void show(const skr_tilemap &m) {
    tile_map.little_endian = m.little_endian;
    tile_map.map_width = m.map_width;
    tile_map.map_height = m.map_height;
    tile_map.block_width = m.block_width;
    tile_map.block_height = m.block_height;
    tile_map.block_depth = m.block_depth;
    tile_map.block_record_size = m.block_record_size;
    tile_map.block_count = m.block_count;
    tile_map.graphic_count = m.graphic_count;
    tile_map.anim_count = m.anim_count;
    tile_map.palette = m.palette;
    tile_map.palette_bytes = static_cast<int>(m.palette_size < INT_MAX ? m.palette_size : INT_MAX);
    tile_map.blocks = m.blocks;
    tile_map.anims = m.anims;
    tile_map.frame_list = m.frame_list;
    tile_map.frame_count = m.frame_count;
    for (int n = 0; n < TILEMAP_LAYERS; n++) {
        tile_map.layers[n] = m.layers[n];
    }
    tile_map.current_cells = m.layers[0];
}

// Graphic g becomes texture texture_base + g, replacing whatever image that name held. Graphics
// of a depth that is not converted are transparent black: one such pixel samples the same as a
// whole graphic of them, at a fraction of the memory.
static void upload_graphics(const skr_tilemap &m) {
    if (m.graphics == nullptr) {
        return;
    }
    static const uint8_t transparent[4] = {0, 0, 0, 0};
    const bool converted = skr_fmp_depth_converted(m.block_depth);
    for (int g = 0; g < m.graphic_count; g++) {
        const unsigned name = static_cast<unsigned>(tile_map.texture_base + g);
        if (converted) {
            skr_gl_fill_texture(name, m.block_width, m.block_height, skr_tilemap_graphic(&m, g),
                                true);
        } else {
            skr_gl_fill_texture(name, 1, 1, transparent, true);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

void tilemap_clear() {
    skr_tilemap_free_arrays(&loaded);
    for (int n = 0; n < TILEMAP_LAYERS; n++) {
        free(tile_map.row_index[n]);
        tile_map.row_index[n] = nullptr;
        tile_map.layers[n] = nullptr;
    }
    tile_map.palette = nullptr;
    tile_map.palette_bytes = 0;
    tile_map.blocks = nullptr;
    tile_map.anims = nullptr;
    tile_map.frame_list = nullptr;
    tile_map.frame_count = 0;
    tile_map.current_cells = nullptr;
    tile_map.current_rows = nullptr;
}

// Makes the library's map m, parsed with the result code, the one map: its arrays on success,
// its values as far as they were read and no arrays on failure.
static int take(const skr_tilemap &m, int code) {
    show(m);
    if (code != SKR_OK) {
        return fail(code);
    }
    loaded = m;
    upload_graphics(loaded);
    return 0;
}

void tilemap_upload_graphics() {
    upload_graphics(loaded);
}

int tilemap_parse(const uint8_t *image, int texture_base) {
    assert(image != nullptr);
    tilemap_clear();
    tile_map.texture_base = texture_base;
    tile_map.error = MAP_OK;
    if (memcmp(image, "FORM", 4) != 0) {
        return fail(MAP_ERR_FORMAT);
    }
    // The caller's image holds the FORM whole, as it promises.
    const uint64_t size =
        ((static_cast<uint64_t>(image[4]) << 24 | image[5] << 16 | image[6] << 8 | image[7]) +
         FORM_PEEK_SIZE);
    skr_tilemap m = header_values();
    return take(m, skr_fmp_parse(&m, image, static_cast<size_t>(size), nullptr));
}

int tilemap_load_file(const char *path, int texture_base) {
    assert(path != nullptr);
    tile_map.error = MAP_OK;
    // A file that cannot be opened or read whole keeps the map loaded before: the new one is
    // parsed beside it, straight from the file, and takes its place once the file has been read.
    skr_fmp_file file;
    const int opened = skr_fmp_open(path, &file, nullptr);
    if (opened != SKR_OK) {
        return fail(opened);
    }
    skr_tilemap m = header_values();
    const int code = skr_fmp_parse_file(&m, &file, nullptr);
    if (code == SKR_ERR_READ) {
        return fail(code);
    }
    tilemap_clear();
    tile_map.texture_base = texture_base;
    return take(m, code);
}
