// The FMP tile map: its one state, the reader, cell and animation access, and drawing.
#pragma once

#include <cstdint>

#include "skerrow/tilemap.h"

// Layers a map can hold: layer 0 from BODY, layer n from LYRn.
constexpr int TILEMAP_LAYERS = SKR_TILEMAP_LAYERS;

// The most levels a raised column is drawn with, far above any map made by hand: a chain of
// raised records longer than this is capped at this height, so a cell costs at most
// 4 x TILEMAP_MAX_RAISED_LEVELS + 2 quads whatever the map holds.
constexpr int TILEMAP_MAX_RAISED_LEVELS = 64;

// Codes left in TileMap::error by a failed load: the library's own, 0 to 4.
enum TileMapError {
    MAP_OK = SKR_OK,
    MAP_ERR_MEMORY = SKR_ERR_MEMORY,
    MAP_ERR_FORMAT = SKR_ERR_FORMAT,
    MAP_ERR_OPEN = SKR_ERR_OPEN,
    MAP_ERR_HEADER = SKR_ERR_HEADER,
};

// Values of AnimRecord::mode, each the library's state of the same name and step
// (SKR_ANIM_ in skerrow/tilemap.h); any other value never changes frame.
enum AnimMode {
    ANIM_LIST_END = SKR_ANIM_LIST_END, // the terminator's mode (255 in the file)
    ANIM_STILL = SKR_ANIM_STILL,
    ANIM_LOOP_FORWARD = SKR_ANIM_LOOP_FORWARD,
    ANIM_LOOP_BACKWARD = SKR_ANIM_LOOP_BACKWARD,
    ANIM_ONCE = SKR_ANIM_ONCE,
    ANIM_ONCE_HOLD = SKR_ANIM_ONCE_HOLD,
    ANIM_PINGPONG_UP = SKR_ANIM_PINGPONG_UP,
    ANIM_PINGPONG_DOWN = SKR_ANIM_PINGPONG_DOWN,
    ANIM_PINGPONG_DOWN_RETURNING = SKR_ANIM_PINGPONG_DOWN_RETURNING,
    ANIM_PINGPONG_UP_RETURNING = SKR_ANIM_PINGPONG_UP_RETURNING,
    ANIM_ONCE_DONE = SKR_ANIM_ONCE_DONE,
};

// Bits of BlockRecord::flags read by the drawing; bits 0 to 4 are kept but not used.
enum BlockFlag {
    BLOCK_RAISED = SKR_BLOCK_RAISED,
    BLOCK_FLIP_H = SKR_BLOCK_FLIP_H,
    BLOCK_FLIP_V = SKR_BLOCK_FLIP_V,
};

// One block definition (one BKDT record): graphic[4] (base, overlay; of a raised block its left,
// top, right and bottom side faces), the application's extra1 to extra7, and the BLOCK_ flags.
using BlockRecord = skr_block;

// One block animation: mode, delay, countdown, extra, and the frame_list indices current, first
// and end (one past the last), stepped by tilemap_step_anims.
using AnimRecord = skr_anim;

// The loaded map. A cell value v >= 0 shows blocks[v]; v < 0 follows animation -v - 1.
struct TileMap {
    int error = MAP_OK; // TileMapError of the last failed load
    int little_endian = 0;
    int map_width = 0, map_height = 0; // cells of every layer
    int block_width = 0, block_height = 0;
    int block_depth = 0; // bits per pixel of the block graphics
    int block_record_size = 0;
    int block_count = 0;
    int graphic_count = 0;
    uint8_t *palette = nullptr; // the CMAP data: red, green, blue per colour
    int palette_bytes = 0;      // bytes in palette
    BlockRecord *blocks = nullptr;
    int anim_count = 0;
    AnimRecord *anims = nullptr;
    int32_t *frame_list = nullptr; // block indices the animations step through
    int frame_count = 0;           // entries in frame_list
    int32_t *layers[TILEMAP_LAYERS] = {};
    int32_t **row_index[TILEMAP_LAYERS] = {}; // per layer, the start of every row, on request
    int32_t *current_cells = nullptr;         // one of layers, or none
    int32_t **current_rows = nullptr;         // the current layer's row index, or none
    // GL texture name of block graphic 0. Kept on purpose: the names are the caller's, fixed
    // from texture_base on (100 unless a load says otherwise), never made by glGenTextures, so
    // a caller that keeps its own textures below them draws the map with no table of names.
    int texture_base = 100;
};

// The one map. Written by the reader (every parse clears it first) and by the cell and
// animation operations; the header values, anim_count, little_endian, texture_base and error
// survive tilemap_clear. The arrays are those of the library's reader (skerrow/tilemap.h), which
// parses every file, and belong to the tile map. Kept on purpose: one map, read by its callers
// (the map viewer, the tests, the fuzzer) field by field; a program that needs several maps uses
// the library's skr_tilemap, which is the caller's own.
extern TileMap tile_map;

// ---------------------------------------------------------------------------------------------
// Reading
//
// Well-formed files load as their chunks say. A file whose sizes, counts or order do not fit is
// refused with MAP_ERR_FORMAT and the state cleared, never read past its buffers:
// - a FORM size below 4, a chunk header or chunk data running past the FORM data;
// - an MPHD shorter than 24 bytes, or a second MPHD;
// - a BKDT, BGFX, BODY or LYRn chunk before MPHD, or an 8-bit BGFX before any CMAP;
// - BKDT records, BGFX pixels or layer cells running past their chunk;
// - a graphic size (block_width x block_height x bytes per pixel) of 0 in a BKDT chunk or in a
//   BGFX chunk with graphics;
// - an ANDT chunk without a terminator structure, or with an animation whose current or
//   first frame lies outside frame_list or whose end lies past it.
// At a depth other than 8, 15, 16, 24 or 32 a pixel takes (depth + 1) / 8 bytes of BGFX and is
// not converted: each graphic becomes a 1 x 1 transparent black texture.
// Every size is checked against the bytes that back it before anything is allocated, so a load
// costs memory and time in proportion to the file, plus one RGBA texture per graphic it holds.
// A palette index beyond the CMAP data reads as black. Cell values, block graphics and frame
// entries are kept as the file gives them, so they may name records that were never loaded
// (tilemap_block_at resolves those safely). A chunk seen twice replaces the first one's array.
// ---------------------------------------------------------------------------------------------

// Loads the FMP file at path into tile_map, graphics g as textures texture_base + g (needs a
// current GL context when the file has graphics). 0, or -1 with tile_map.error set; a file that
// cannot be opened or read whole keeps the previous map: MAP_ERR_OPEN also for a path that is
// not a regular file (a FIFO, a device or a folder is refused at once, never waited on), and
// MAP_ERR_FORMAT for a FORM size that claims more bytes than the file holds.
int tilemap_load_file(const char *path, int texture_base);

// Parses a complete file image (from "FORM" on, at least FORM size + 8 bytes) into tile_map,
// after clearing it. 0, or -1 with tile_map.error set and the state cleared. Only reads image.
int tilemap_parse(const uint8_t *image, int texture_base);

// Frees every array of tile_map and forgets the current layer; GL textures are kept.
void tilemap_clear();

// Makes the loaded map's graphics the textures texture_base + g, as its load did where a GL
// context was current: for a map loaded before there was one. Needs a current GL context.
void tilemap_upload_graphics();

// ---------------------------------------------------------------------------------------------
// Cells, layers and animations (no GL calls). The caller keeps x in 0..map_width - 1 and y in
// 0..map_height - 1, and reads or writes cells only while a layer is current.
// ---------------------------------------------------------------------------------------------

// Makes layer n current with its row index; n, or -1 (nothing changed) when n is outside 0..7
// or layer n is not loaded.
int tilemap_select_layer(int n);

// The block a cell value shows, animations resolved at the time of the call; a value naming no
// loaded block, animation or frame gives an all-zero record of the tile map's own.
const BlockRecord *tilemap_block_of(int32_t value);

// The block shown at cell (x, y) of the current layer, as tilemap_block_of resolves it.
const BlockRecord *tilemap_block_at(int x, int y);

// Stores value at cell (x, y) of the current layer; a negative value follows an animation.
void tilemap_put_cell(int x, int y, int32_t value);

// Rebuilds the row index of every loaded layer; 0, or -1 when an allocation fails (the layer
// that failed has none, the layers after it keep their old ones).
int tilemap_build_row_index();

// Puts every animation back on its starting frame, phase and countdown.
void tilemap_restart_anims();

// Advances every animation by one tick.
void tilemap_step_anims();

// ---------------------------------------------------------------------------------------------
// Drawing a rectangle of the current layer: columns x rows cells from (x0, y0), the first at
// (left, top), columns towards +x by cell_w, rows towards -y by cell_h, the map plane at z =
// depth. Each returns 0. The caller keeps the rectangle inside the current layer, sets up the
// matrices and enables 2D texturing; the drawing binds texture_base + graphic per quad. A quad
// whose graphic lies outside 0..graphic_count - 1 is not drawn.
// ---------------------------------------------------------------------------------------------

// Every cell's base graphic as a flat quad.
int tilemap_draw_base(int x0, int y0, int columns, int rows, float left, float top, float depth,
                      float cell_w, float cell_h);

// Every cell's overlay graphic as a flat quad, graphic 0 included.
int tilemap_draw_overlay(int x0, int y0, int columns, int rows, float left, float top, float depth,
                         float cell_w, float cell_h);

// Raised blocks as columns of side faces, cell_w deep per level towards +z, then the cap and
// ground of the record after the run; ordinary blocks as their overlay (if not 0) and base.
// A raised run that reaches the last record ends the column there, with no cap or ground; one
// longer than TILEMAP_MAX_RAISED_LEVELS is capped there by the record it has reached.
int tilemap_draw_raised(int x0, int y0, int columns, int rows, float left, float top, float depth,
                        float cell_w, float cell_h);
