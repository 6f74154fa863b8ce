// The FMP tile-map reader: a map's header, layers of cells, block records, block animations and
// graphics (as RGBA8 pixels), in memory the caller frees, read without any GL call; cell access
// and animation stepping on the caller's map. Compiles as C99 and as C++.
//
// An FMP file is an IFF container: "FORM", a big-endian size, "FMAP", then chunks of a 4-letter
// tag and a big-endian length: MPHD (the header), CMAP (the palette), BKDT (block records), ANDT
// (animations), BGFX (graphics), BODY (layer 0) and LYR1 to LYR7; other chunks are skipped. The
// values inside the chunks are in the byte order the header names.
//
// No call keeps state between calls or prints anything: two threads may read two files at once,
// and each map is the caller's alone.
#ifndef SKERROW_TILEMAP_H
#define SKERROW_TILEMAP_H

#include <stddef.h>
#include <stdint.h>

#include "skerrow/common.h"

#ifdef __cplusplus
extern "C" {
#endif

// Layers a map can hold: layer 0 from BODY, layer n from LYRn.
#define SKR_TILEMAP_LAYERS 8

// Values of skr_anim.mode: the states of an animation's machine. On every tick of
// skr_tilemap_step_anims an animation in any mode but SKR_ANIM_STILL counts its countdown down;
// when it goes below 0 it is set back to delay and the animation takes one step, as its mode
// says, over its frames first .. end - 1 (none when first == end). A frame is so shown delay + 1
// ticks; "up" and "forward" go from first towards end - 1, and a bounce over one frame stays on
// it. Any other value never changes frame.
enum {
    // The terminator's mode (255 in the file): its countdown runs, its frame never changes.
    SKR_ANIM_LIST_END = -1,
    // Never changes frame; its countdown does not run.
    SKR_ANIM_STILL = 0,
    // Forward, from end - 1 back to first.
    SKR_ANIM_LOOP_FORWARD = 1,
    // Backward, from first back to end - 1; a restart puts it on end - 1.
    SKR_ANIM_LOOP_BACKWARD = 2,
    // Forward once: the step past end - 1 puts it on first as SKR_ANIM_ONCE_DONE.
    SKR_ANIM_ONCE = 3,
    // Forward once, then holds end - 1.
    SKR_ANIM_ONCE_HOLD = 4,
    // A bounce that starts forwards, going forward: the step past end - 1 turns it back onto
    // end - 2 as SKR_ANIM_PINGPONG_UP_RETURNING, so the end frame is not shown twice in a row.
    SKR_ANIM_PINGPONG_UP = 5,
    // A bounce that starts backwards, going backward (a restart puts it on end - 1): the step
    // past first turns it onto first + 1 as SKR_ANIM_PINGPONG_DOWN_RETURNING.
    SKR_ANIM_PINGPONG_DOWN = 6,
    // The bounce that starts backwards, going forward: the step past end - 1 turns it onto
    // end - 2 as SKR_ANIM_PINGPONG_DOWN again.
    SKR_ANIM_PINGPONG_DOWN_RETURNING = 7,
    // The bounce that starts forwards, going backward: the step past first turns it onto
    // first + 1 as SKR_ANIM_PINGPONG_UP again.
    SKR_ANIM_PINGPONG_UP_RETURNING = 8,
    // A finished SKR_ANIM_ONCE, on its first frame: its countdown runs, its frame never changes
    // until a restart makes it SKR_ANIM_ONCE again.
    SKR_ANIM_ONCE_DONE = 9
};

// Bits of skr_block.flags with a meaning for drawing; bits 0 to 4 are the application's.
enum {
    SKR_BLOCK_RAISED = 0x20, // one level of a column standing out of the map
    SKR_BLOCK_FLIP_H = 0x40,
    SKR_BLOCK_FLIP_V = 0x80
};

// One block record (BKDT).
typedef struct skr_block {
    // Graphic numbers: [0] the base graphic, [1] the overlay; of a raised block, its left, top,
    // right and bottom side faces.
    int32_t graphic[4];
    int32_t extra1, extra2; // the application's values, kept as the file gives them
    uint16_t extra3, extra4;
    uint8_t extra5, extra6, extra7;
    uint8_t flags; // SKR_BLOCK_ bits
} skr_block;

// One block animation (ANDT): a run of frame_list entries, stepped by skr_tilemap_step_anims.
typedef struct skr_anim {
    int32_t mode;      // SKR_ANIM_
    int32_t delay;     // ticks a frame is held beyond the first
    int32_t countdown; // ticks left before the next frame change
    int32_t extra;     // the application's value
    int32_t current;   // frame_list index shown now
    int32_t first;     // first frame_list index of the animation
    int32_t end;       // one past its last frame_list index
} skr_anim;

// A map as read. A cell value v >= 0 shows blocks[v]; v < 0 follows animation -v - 1, which
// shows blocks[frame_list[anims[-v - 1].current]]. Made by skr_tilemap_load or
// skr_tilemap_load_memory only, freed with skr_tilemap_free. The caller may change cells and
// animations; arrays keep their sizes. Values and indices are kept as the file gives them, so
// they may name records the file does not hold: skr_tilemap_block_of resolves them safely.
typedef struct skr_tilemap {
    int little_endian;         // 1 when the values inside the chunks are least significant first
    int map_width, map_height; // cells of every layer
    int block_width, block_height; // pixels of every graphic
    int block_depth;               // bits per pixel in the file: 8, 15, 16, 24 or 32 are converted
    int block_record_size;         // bytes from one BKDT record to the next
    int block_count;               // records in blocks (as the header says, when there is no BKDT)
    int graphic_count;   // graphics in graphics (as the header says, when there is no BGFX)
    int anim_count;      // records in anims
    int frame_count;     // entries in frame_list
    size_t palette_size; // bytes in palette
    uint8_t *palette;    // CMAP: red, green, blue per colour; NULL without CMAP
    skr_block *blocks;   // NULL without BKDT
    skr_anim *anims;     // NULL without ANDT
    int32_t *frame_list; // block indices the animations step through; NULL without ANDT
    // graphic_count images of block_width x block_height RGBA8 pixels, top row first, one after
    // the other; NULL without BGFX or graphics. 15-, 16- and 24-bit magenta (255, 0, 255) and
    // 8-bit palette index 0 are transparent (alpha 0); 32-bit pixels keep their own alpha; at
    // any other depth every pixel is transparent black.
    uint8_t *graphics;
    int32_t *layers[SKR_TILEMAP_LAYERS]; // map_width x map_height cells, row after row; or NULL
} skr_tilemap;

// Reads the FMP file at path (a regular file only: a FIFO, a device or a folder is refused at
// once, never waited on); the map, or NULL with error filled (error may be NULL). A NULL path is
// refused with SKR_ERR_OPEN. The FORM header is read and checked first, so a file that is no FMP
// file is refused after one read of 12 bytes whatever its size; then only the FORM's bytes are
// read, each at most once and in order: a layer's cells straight into their array, the other
// chunks in reads of 64 KiB or more, so that a read starting less than 64 KiB before a chunk
// the reader skips takes in that chunk's bytes up to the 64 KiB; the rest of a skipped chunk is
// never read, however long it is. Memory and time grow linearly with the file's size; a file
// that ends before its FORM does is refused with SKR_ERR_FORMAT, or SKR_ERR_READ when it shrinks
// while it is read. Its bytes loaded from memory give the same map, or the same refusal.
SKR_API skr_tilemap *skr_tilemap_load(const char *path, skr_error *error);

// Reads an FMP file held in memory, from its "FORM" on (bytes after the FORM's size are not
// read; bytes are only read, and may be freed once the call returns); the map, or NULL with error
// filled. Refused with SKR_ERR_HEADER: a header whose first byte is not 0; with SKR_ERR_FORMAT:
// a FORM or a chunk that runs past the bytes, a second MPHD, BKDT, BGFX or a layer before MPHD,
// 8-bit graphics before any CMAP, records, pixels or cells past their chunk, graphics of 0 bytes,
// ANDT without its terminator or with frames past its frame list; and NULL bytes of a size
// above 0. A chunk seen twice replaces the first.
SKR_API skr_tilemap *skr_tilemap_load_memory(const void *bytes, size_t size, skr_error *error);

// Frees a map and everything it holds; NULL is allowed.
SKR_API void skr_tilemap_free(skr_tilemap *map);

// No function below aborts or reads outside the map whatever its arguments: a NULL map, a layer
// the map does not hold and a cell outside the layer are answered as each says.

// The block a cell value shows, animations resolved at the time of the call; NULL when the
// value names no block, animation or frame that the map holds, and for a NULL map.
SKR_API const skr_block *skr_tilemap_block_of(const skr_tilemap *map, int32_t value);

// The value of cell (x, y) of a layer the map holds, x in 0..map_width - 1, y in
// 0..map_height - 1; 0 outside them, for a layer the map does not hold and for a NULL map.
SKR_API int32_t skr_tilemap_cell(const skr_tilemap *map, int layer, int x, int y);

// Stores value at cell (x, y) of a layer the map holds; nothing is stored outside it, in a layer
// the map does not hold or for a NULL map. A negative value makes the cell follow an animation.
SKR_API void skr_tilemap_set_cell(skr_tilemap *map, int layer, int x, int y, int32_t value);

// The block shown at cell (x, y) of a layer, as skr_tilemap_block_of resolves its value; NULL
// outside the layer and for a NULL map.
SKR_API const skr_block *skr_tilemap_block_at(const skr_tilemap *map, int layer, int x, int y);

// The RGBA8 pixels of graphic g (block_width x block_height, top row first); NULL when the map
// holds no such graphic, and for a NULL map.
SKR_API const uint8_t *skr_tilemap_graphic(const skr_tilemap *map, int g);

// Puts every animation back on its starting frame, phase and countdown: bounces on their starting
// phase, a finished SKR_ANIM_ONCE back to SKR_ANIM_ONCE, SKR_ANIM_LOOP_BACKWARD and
// SKR_ANIM_PINGPONG_DOWN on their last frame, the others on their first. Nothing for NULL.
SKR_API void skr_tilemap_restart_anims(skr_tilemap *map);

// Advances every animation by one tick: each changes frame every delay + 1 ticks, by its mode; a
// bounce over A, B, C shows A, B, C, B, A, B, ... . Whatever values the caller stored, a step
// never overflows: frames step in 32-bit two's complement (after INT32_MAX comes INT32_MIN), and
// a countdown at 0 or below changes frame at once. Nothing for NULL.
SKR_API void skr_tilemap_step_anims(skr_tilemap *map);

#ifdef __cplusplus
}
#endif

#endif
