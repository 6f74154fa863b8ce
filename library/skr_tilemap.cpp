// The FMP reader of the installed library: file and memory loads, chunks, pixels, cells and
// animations, with no GL call and no state of its own.
#include "skerrow/tilemap.h"

#include <unistd.h> // Required for: close()

#include <cassert> // Required for: assert()
#include <cstdarg> // Required for: va_list, va_start(), va_end()
#include <cstdlib> // Required for: malloc(), calloc(), free()
#include <cstring> // Required for: memcmp(), memcpy()

#include "library/internal.h"
#include "library/tilemap_internal.h"

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

static constexpr uint64_t CHUNK_HEADER_SIZE = 8;
static constexpr uint32_t HEADER_SIZE = 24;
static constexpr size_t BLOCK_FIELDS_SIZE = 32;
static constexpr int64_t ANIM_STRUCT_SIZE = 16;
// Frame entries and cells store byte offsets of 32-byte block records, whatever the record size.
static constexpr int32_t BLOCK_OFFSET_UNIT = 32;
// "FORM", its size, "FMAP": the bytes before the first chunk.
static constexpr size_t FORM_PEEK_SIZE = 8;
static constexpr size_t FORM_HEADER_SIZE = 12;
// A file's chunks other than cells are read at least this many bytes at a time, so that a file
// of many small chunks costs one read per run of them.
static constexpr size_t READ_AHEAD = 64u << 10;
// A layer's cells are read this many at a time, and widened before the next read.
static constexpr size_t CELLS_PER_READ = 128u << 10;
// Cells widened in one go: a fixed run the compiler vectorises, and a block of them.
static constexpr size_t CELL_RUN = 64;
static constexpr size_t CELL_BLOCK = 2048;

static const char *const LAYER_TAGS[SKR_TILEMAP_LAYERS] = {"BODY", "LYR1", "LYR2", "LYR3",
                                                           "LYR4", "LYR5", "LYR6", "LYR7"};

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

// One parse: the map it fills, where it finds the bytes (a whole image in memory, or a file
// read as the walk goes), and where it is for the messages.
struct Parse {
    skr_tilemap *map;
    skr_error *error;
    const uint8_t *image; // the whole image, or null when file is read
    skr_fmp_file *file;
    uint64_t offset; // of the chunk being read
    bool header_read;
    int code; // of the failure, once there is one
};

// ---------------------------------------------------------------------------------------------
// Static helpers: values
// ---------------------------------------------------------------------------------------------

static uint32_t be32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Two bytes in the map's byte order, 0..65535.
static uint32_t u16(const skr_tilemap *m, const uint8_t *p) {
    if (m->little_endian) {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
    }
    return static_cast<uint32_t>(p[0]) << 8 | p[1];
}

// Four bytes in the map's byte order.
static uint32_t u32(const skr_tilemap *m, const uint8_t *p) {
    if (m->little_endian) {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    return be32(p);
}

// calloc that never answers null for an empty array, so a present chunk always leaves one.
static void *alloc_zeroed(size_t count, size_t size) {
    return calloc(count == 0 ? 1 : count, size);
}

static int fail(Parse *p, int code, const char *format, ...) __attribute__((format(printf, 3, 4)));

static int fail(Parse *p, int code, const char *format, ...) {
    p->code = code;
    va_list args;
    va_start(args, format);
    skr_vfail(p->error, code, format, args);
    va_end(args);
    return code;
}

static int out_of_memory(Parse *p, const char *what, uint64_t bytes) {
    return fail(p, SKR_ERR_MEMORY, "FMP: out of memory for %s of %llu bytes", what,
                static_cast<unsigned long long>(bytes));
}

// A tag as it can be printed: letters outside printable ASCII become '?'.
struct Tag {
    char text[5];
};

static Tag printable(const uint8_t *tag) {
    Tag t;
    for (int i = 0; i < 4; i++) {
        t.text[i] = tag[i] >= 0x20 && tag[i] < 0x7F ? static_cast<char>(tag[i]) : '?';
    }
    t.text[4] = '\0';
    return t;
}

// ---------------------------------------------------------------------------------------------
// Static helpers: pixels and cells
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

// Bytes a pixel takes in BGFX, at every depth: the unit that BKDT's graphic offsets count in.
static int bytes_per_pixel(int depth) {
    return (depth + 1) / 8;
}

// Converts n pixels of a converted depth into RGBA.
static void convert_pixels(const skr_tilemap *m, const uint8_t *src, uint8_t *rgba, size_t n) {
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

// Block cells hold record offsets; animation cells the negated offset of their structure, whose
// division by 16 truncates towards zero. Both divide values of 0 to 32768, so shifts do.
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

static void widen_cells(const skr_tilemap *m, const uint8_t *data, int32_t *out, size_t cells) {
    if (m->little_endian) {
        convert_cells(data, out, cells, 1, 0);
    } else {
        convert_cells(data, out, cells, 0, 1);
    }
}

// Widens cells first to first + n - 1 of a layer whose 16-bit cells fill the upper half of its
// array out: cell i goes to bytes 4i to 4i + 3, which stay below the 16-bit values of cells i
// and later (at 2 x cells + 2i) until the last cells. Their blocks go through the stack, so the
// conversion never reads what it writes.
static void widen_cells_in_place(const skr_tilemap *m, int32_t *out, size_t cells, size_t first,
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
        widen_cells(m, in, out + i, k);
    }
}

// A frame_list index stored as a byte offset from the end of the ANDT data.
static int64_t anim_index(const skr_tilemap *m, const uint8_t *p, uint32_t length) {
    return (static_cast<int64_t>(static_cast<int32_t>(u32(m, p))) + length) / 4;
}

static void step_anim(skr_anim *a) {
    switch (a->mode) {
        case SKR_ANIM_LOOP_FORWARD:
            a->current++;
            if (a->current == a->end) {
                a->current = a->first;
            }
            break;
        case SKR_ANIM_LOOP_BACKWARD:
            a->current--;
            if (a->current == a->first - 1) {
                a->current = a->end - 1;
            }
            break;
        case SKR_ANIM_ONCE:
            a->current++;
            if (a->current == a->end) {
                a->mode = SKR_ANIM_ONCE_DONE;
                a->current = a->first;
            }
            break;
        case SKR_ANIM_ONCE_HOLD:
            if (a->current != a->end - 1) {
                a->current++;
            }
            break;
        case SKR_ANIM_PINGPONG_UP:
        case SKR_ANIM_PINGPONG_DOWN_RETURNING:
            a->current++;
            if (a->current == a->end) {
                // Turning back skips the end frame, so it is not shown twice in a row.
                a->current -= 2;
                a->mode = a->mode == SKR_ANIM_PINGPONG_UP ? SKR_ANIM_PINGPONG_UP_RETURNING
                                                          : SKR_ANIM_PINGPONG_DOWN;
                if (a->current < a->first) {
                    a->current++;
                }
            }
            break;
        case SKR_ANIM_PINGPONG_UP_RETURNING:
        case SKR_ANIM_PINGPONG_DOWN:
            a->current--;
            if (a->current == a->first - 1) {
                a->current += 2;
                a->mode = a->mode == SKR_ANIM_PINGPONG_UP_RETURNING
                              ? SKR_ANIM_PINGPONG_UP
                              : SKR_ANIM_PINGPONG_DOWN_RETURNING;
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
// Static helpers: chunk readers, each on one chunk's data; SKR_OK or the code of its failure
// ---------------------------------------------------------------------------------------------

static int read_header(Parse *p, const uint8_t *data, uint32_t length) {
    skr_tilemap *m = p->map;
    // Layers and block records are sized by the first header; a second one would outgrow them.
    if (length < 1 || p->header_read) {
        return fail(p, SKR_ERR_FORMAT, "FMP: %s MPHD at byte %llu",
                    p->header_read ? "a second" : "an empty",
                    static_cast<unsigned long long>(p->offset));
    }
    if (data[0] != 0) {
        return fail(
            p, SKR_ERR_HEADER,
            "FMP: the MPHD at byte %llu starts with %u, a kind of header the reader does not know",
            static_cast<unsigned long long>(p->offset), data[0]);
    }
    if (length < HEADER_SIZE) {
        return fail(p, SKR_ERR_FORMAT, "FMP: the MPHD at byte %llu holds %u bytes, fewer than %u",
                    static_cast<unsigned long long>(p->offset), static_cast<unsigned>(length),
                    static_cast<unsigned>(HEADER_SIZE));
    }
    m->little_endian = data[2] == 1 ? 1 : 0;
    m->map_width = static_cast<int>(u16(m, data + 4));
    m->map_height = static_cast<int>(u16(m, data + 6));
    m->block_width = static_cast<int>(u16(m, data + 12));
    m->block_height = static_cast<int>(u16(m, data + 14));
    m->block_depth = static_cast<int>(u16(m, data + 16));
    m->block_record_size = static_cast<int>(u16(m, data + 18));
    m->block_count = static_cast<int>(u16(m, data + 20));
    m->graphic_count = static_cast<int>(u16(m, data + 22));
    p->header_read = true;
    return SKR_OK;
}

static int read_palette(Parse *p, const uint8_t *data, uint32_t length) {
    skr_tilemap *m = p->map;
    free(m->palette);
    m->palette_size = 0;
    m->palette = static_cast<uint8_t *>(alloc_zeroed(length, 1));
    if (m->palette == nullptr) {
        return out_of_memory(p, "a palette", length);
    }
    memcpy(m->palette, data, length);
    m->palette_size = length;
    return SKR_OK;
}

static int before_header(Parse *p, const char *tag) {
    return fail(p, SKR_ERR_FORMAT, "FMP: the %s at byte %llu comes before any MPHD", tag,
                static_cast<unsigned long long>(p->offset));
}

static int no_graphic_bytes(Parse *p, const char *tag) {
    const skr_tilemap *m = p->map;
    return fail(p, SKR_ERR_FORMAT,
                "FMP: %s at byte %llu: graphics of %d x %d pixels at depth %d take 0 bytes", tag,
                static_cast<unsigned long long>(p->offset), m->block_width, m->block_height,
                m->block_depth);
}

static int read_blocks(Parse *p, const uint8_t *data, uint32_t length) {
    skr_tilemap *m = p->map;
    if (!p->header_read) {
        return before_header(p, "BKDT");
    }
    const size_t count = static_cast<size_t>(m->block_count);
    const size_t stride = static_cast<size_t>(m->block_record_size);
    if (count > 0 && (count - 1) * stride + BLOCK_FIELDS_SIZE > length) {
        return fail(p, SKR_ERR_FORMAT,
                    "FMP: BKDT holds %u bytes, too few for %zu records %zu bytes apart",
                    static_cast<unsigned>(length), count, stride);
    }
    const int64_t graphic_bytes =
        static_cast<int64_t>(m->block_width) * m->block_height * bytes_per_pixel(m->block_depth);
    if (graphic_bytes == 0) {
        return no_graphic_bytes(p, "BKDT");
    }

    free(m->blocks);
    m->blocks = static_cast<skr_block *>(alloc_zeroed(count, sizeof(skr_block)));
    if (m->blocks == nullptr) {
        return out_of_memory(p, "block records", count * sizeof(skr_block));
    }
    for (size_t i = 0; i < count; i++) {
        const uint8_t *r = data + i * stride;
        skr_block *b = &m->blocks[i];
        for (int k = 0; k < 4; k++) {
            b->graphic[k] =
                static_cast<int32_t>(static_cast<int32_t>(u32(m, r + 4 * k)) / graphic_bytes);
        }
        b->extra1 = static_cast<int32_t>(u32(m, r + 16));
        b->extra2 = static_cast<int32_t>(u32(m, r + 20));
        b->extra3 = static_cast<uint16_t>(u16(m, r + 24));
        b->extra4 = static_cast<uint16_t>(u16(m, r + 26));
        b->extra5 = r[28];
        b->extra6 = r[29];
        b->extra7 = r[30];
        b->flags = r[31];
    }
    return SKR_OK;
}

static int read_anims(Parse *p, const uint8_t *data, uint32_t length) {
    skr_tilemap *m = p->map;
    // The structures are counted back from the end of the data up to the terminator.
    int64_t terminator = static_cast<int64_t>(length) - ANIM_STRUCT_SIZE;
    int count = 0;
    while (terminator >= 0 && data[terminator] != 255) {
        terminator -= ANIM_STRUCT_SIZE;
        count++;
    }
    if (terminator < 0) {
        return fail(p, SKR_ERR_FORMAT, "FMP: the ANDT at byte %llu has no terminator structure",
                    static_cast<unsigned long long>(p->offset));
    }
    const int frames = static_cast<int>(terminator / 4);

    free(m->anims);
    free(m->frame_list);
    m->frame_list = nullptr;
    m->frame_count = 0;
    m->anim_count = count;
    m->anims = static_cast<skr_anim *>(alloc_zeroed(static_cast<size_t>(count), sizeof(skr_anim)));
    if (m->anims == nullptr) {
        return out_of_memory(p, "animations", static_cast<uint64_t>(count) * sizeof(skr_anim));
    }
    m->frame_list =
        static_cast<int32_t *>(alloc_zeroed(static_cast<size_t>(frames), sizeof(int32_t)));
    if (m->frame_list == nullptr) {
        return out_of_memory(p, "a frame list", static_cast<uint64_t>(frames) * sizeof(int32_t));
    }
    m->frame_count = frames;
    for (int i = 0; i < frames; i++) {
        m->frame_list[i] = static_cast<int32_t>(u32(m, data + 4 * i)) / BLOCK_OFFSET_UNIT;
    }

    for (int k = 0; k < count; k++) {
        const uint8_t *s = data + length - static_cast<size_t>(ANIM_STRUCT_SIZE) * (k + 1);
        const int64_t current = anim_index(m, s + 4, length);
        const int64_t first = anim_index(m, s + 8, length);
        const int64_t end = anim_index(m, s + 12, length);
        if (current < 0 || current >= frames || first < 0 || first >= frames || end < 0 ||
            end > frames) {
            return fail(p, SKR_ERR_FORMAT,
                        "FMP: animation %d of ANDT names frames %lld to %lld, now %lld, past "
                        "its list of %d",
                        k, static_cast<long long>(first), static_cast<long long>(end),
                        static_cast<long long>(current), frames);
        }
        skr_anim *a = &m->anims[k];
        a->mode =
            s[0] == 255 ? static_cast<int32_t>(SKR_ANIM_LIST_END) : static_cast<int32_t>(s[0]);
        a->delay = s[1];
        a->countdown = s[2];
        a->extra = s[3];
        a->current = static_cast<int32_t>(current);
        a->first = static_cast<int32_t>(first);
        a->end = static_cast<int32_t>(end);
    }
    return SKR_OK;
}

static int read_graphics(Parse *p, const uint8_t *data, uint32_t length) {
    skr_tilemap *m = p->map;
    if (!p->header_read) {
        return before_header(p, "BGFX");
    }
    if (m->block_depth == 8 && m->palette == nullptr) {
        return fail(p, SKR_ERR_FORMAT, "FMP: the 8-bit BGFX at byte %llu comes before any CMAP",
                    static_cast<unsigned long long>(p->offset));
    }
    if (m->graphic_count == 0) {
        return SKR_OK;
    }
    // Every graphic must be held by the chunk, also at a depth whose pixels are not converted:
    // a header of a few bytes could otherwise ask for 65535 graphics.
    const size_t pixels =
        static_cast<size_t>(m->block_width) * static_cast<size_t>(m->block_height);
    const size_t graphic_size = pixels * static_cast<size_t>(bytes_per_pixel(m->block_depth));
    const size_t count = static_cast<size_t>(m->graphic_count);
    if (graphic_size == 0) {
        return no_graphic_bytes(p, "BGFX");
    }
    if (graphic_size * count > length) {
        return fail(p, SKR_ERR_FORMAT,
                    "FMP: BGFX holds %u bytes, too few for %zu graphics of %zu bytes",
                    static_cast<unsigned>(length), count, graphic_size);
    }
    // At most four bytes for each pixel byte the chunk holds; transparent black where the depth
    // is not converted.
    free(m->graphics);
    m->graphics = static_cast<uint8_t *>(calloc(pixels * count, 4));
    if (m->graphics == nullptr) {
        return out_of_memory(p, "graphics", static_cast<uint64_t>(pixels) * count * 4);
    }
    if (skr_fmp_depth_converted(m->block_depth)) {
        for (size_t g = 0; g < count; g++) {
            convert_pixels(m, data + graphic_size * g, m->graphics + 4 * pixels * g, pixels);
        }
    }
    return SKR_OK;
}

// ---------------------------------------------------------------------------------------------
// Static helpers: the bytes of a file as the walk reaches them
// ---------------------------------------------------------------------------------------------

static int read_failed(Parse *p, uint64_t at) {
    return fail(
        p, SKR_ERR_READ, "FMP: the file could not be read whole: it ended at byte %llu of %llu",
        static_cast<unsigned long long>(at), static_cast<unsigned long long>(p->file->size));
}

// Reads n bytes of the file from at into to; false, with the parse failed, when it ends early
// or a read fails.
static bool read_at(Parse *p, uint64_t at, uint8_t *to, size_t n) {
    const size_t got = skr_pread_up_to(p->file->fd, to, n, at);
    if (got != n) {
        read_failed(p, at + got);
        return false;
    }
    return true;
}

// Reads the file into the buffer, at the same offsets, up to byte end at least (and READ_AHEAD
// beyond, within the FORM), from at or from where the reads so far have ended, whichever is
// later: what the walk skipped is never read. False with the parse failed.
static bool read_ahead(Parse *p, uint64_t at, uint64_t end) {
    skr_fmp_file *f = p->file;
    const uint64_t from = at > f->filled ? at : f->filled;
    const uint64_t ahead = from + READ_AHEAD;
    const uint64_t to = end > ahead ? end : (ahead < f->size ? ahead : f->size);
    if (!read_at(p, from, f->bytes + from, static_cast<size_t>(to - from))) {
        return false;
    }
    f->filled = to;
    return true;
}

// The n bytes of the FORM from at on, which the caller has checked lie inside it: in the image,
// or in the file's buffer, read now if they were not yet; null with the parse failed. The walk
// asks for them in the order of the file.
static const uint8_t *bytes_at(Parse *p, uint64_t at, size_t n) {
    if (p->image != nullptr) {
        return p->image + at;
    }
    skr_fmp_file *f = p->file;
    if (at + n > f->filled && !read_ahead(p, at, at + n)) {
        return nullptr;
    }
    return f->bytes + at;
}

// Copies the n bytes of the FORM from at on into to: from the image, or from the file, what the
// buffer holds of them already and the rest read straight into to.
static bool copy_bytes(Parse *p, uint64_t at, uint8_t *to, size_t n) {
    if (p->image != nullptr) {
        memcpy(to, p->image + at, n);
        return true;
    }
    skr_fmp_file *f = p->file;
    const size_t held = at >= f->filled ? 0 : (f->filled - at < n ? f->filled - at : n);
    memcpy(to, f->bytes + at, held);
    if (held < n && !read_at(p, at + held, to + held, n - held)) {
        return false;
    }
    if (at + n > f->filled) {
        f->filled = at + n;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Static helpers: the layers and the walk
// ---------------------------------------------------------------------------------------------

// The cells of the chunk whose data starts at byte at go straight into their array: in memory,
// widened from the image; from a file, read into the array's upper half and widened there, so
// the file's bytes are copied once, by the read, and the array is filled in one pass.
static int read_layer(Parse *p, uint64_t at, uint32_t length, int layer) {
    skr_tilemap *m = p->map;
    if (!p->header_read) {
        return before_header(p, LAYER_TAGS[layer]);
    }
    const size_t cells = static_cast<size_t>(m->map_width) * static_cast<size_t>(m->map_height);
    if (cells * 2 > length) {
        return fail(p, SKR_ERR_FORMAT, "FMP: %s holds %u of %zu cells", LAYER_TAGS[layer],
                    static_cast<unsigned>(length / 2), cells);
    }
    free(m->layers[layer]);
    // Every cell is written below: the array needs no zeroing.
    int32_t *out = static_cast<int32_t *>(malloc((cells == 0 ? 1 : cells) * sizeof(int32_t)));
    m->layers[layer] = out;
    if (out == nullptr) {
        return out_of_memory(p, "layer cells", static_cast<uint64_t>(cells) * sizeof(int32_t));
    }
    if (p->image != nullptr) {
        widen_cells(m, p->image + at, out, cells);
        return SKR_OK;
    }
    // A piece at a time, each widened while the read has just left it in the cache.
    uint8_t *upper = reinterpret_cast<uint8_t *>(out) + 2 * cells;
    for (size_t first = 0; first < cells; first += CELLS_PER_READ) {
        const size_t n = cells - first < CELLS_PER_READ ? cells - first : CELLS_PER_READ;
        if (!copy_bytes(p, at + 2 * first, upper + 2 * first, 2 * n)) {
            return p->code;
        }
        widen_cells_in_place(m, out, cells, first, n);
    }
    return SKR_OK;
}

// Runs the reader of the chunk's tag on its data (length bytes from byte at), if it has one;
// SKR_OK for chunks that are skipped, which are never read.
static int read_chunk(Parse *p, const uint8_t *tag, uint64_t at, uint32_t length) {
    if (memcmp(tag, "BODY", 4) == 0) {
        return read_layer(p, at, length, 0);
    }
    if (memcmp(tag, "LYR", 3) == 0 && tag[3] >= '1' && tag[3] <= '7') {
        return read_layer(p, at, length, tag[3] - '0');
    }
    static const struct {
        char tag[5];
        int (*read)(Parse *, const uint8_t *, uint32_t);
    } readers[] = {{"MPHD", read_header},
                   {"CMAP", read_palette},
                   {"BKDT", read_blocks},
                   {"ANDT", read_anims},
                   {"BGFX", read_graphics}};
    for (const auto &r : readers) {
        if (memcmp(tag, r.tag, 4) == 0) {
            const uint8_t *data = bytes_at(p, at, length);
            if (data == nullptr) {
                return p->code;
            }
            return r.read(p, data, length);
        }
    }
    return SKR_OK;
}

// The walk over size bytes (of the image, or the FORM's of the file) from "FORM" on.
static int parse(Parse *p, uint64_t size) {
    skr_succeed(p->error);
    const uint8_t *head = size >= FORM_HEADER_SIZE ? bytes_at(p, 0, FORM_HEADER_SIZE)
                          : size >= 4              ? bytes_at(p, 0, 4)
                                                   : nullptr;
    if (size >= 4 && head == nullptr) {
        return p->code;
    }
    if (size < 4 || memcmp(head, "FORM", 4) != 0) {
        return fail(p, SKR_ERR_FORMAT, "not an FMP file: no FORM at byte 0");
    }
    if (size < FORM_HEADER_SIZE) {
        return fail(p, SKR_ERR_FORMAT, "FMP: the data ends inside the FORM header, at byte %llu",
                    static_cast<unsigned long long>(size));
    }
    const uint32_t form_size = be32(head + 4);
    if (form_size < 4 || memcmp(head + 8, "FMAP", 4) != 0) {
        return fail(p, SKR_ERR_FORMAT, "not an FMP file: no FMAP at byte 8");
    }
    const uint64_t form_end = static_cast<uint64_t>(form_size) + 8;
    if (form_end > size) {
        return fail(p, SKR_ERR_FORMAT, "FMP: the FORM claims %llu bytes, the data holds %llu",
                    static_cast<unsigned long long>(form_end),
                    static_cast<unsigned long long>(size));
    }

    uint64_t at = FORM_HEADER_SIZE;
    int64_t remaining = static_cast<int64_t>(form_size) - 4;
    int result = SKR_OK;
    while (remaining > 0 && result == SKR_OK) {
        p->offset = at;
        if (at + CHUNK_HEADER_SIZE > form_end) {
            result = fail(p, SKR_ERR_FORMAT,
                          "FMP: the chunk header at byte %llu runs past the FORM data",
                          static_cast<unsigned long long>(at));
            break;
        }
        const uint8_t *header = bytes_at(p, at, CHUNK_HEADER_SIZE);
        if (header == nullptr) {
            result = p->code;
            break;
        }
        // The window may move while the chunk is read: the tag is kept apart.
        uint8_t tag[4];
        memcpy(tag, header, sizeof tag);
        const uint32_t length = be32(header + 4);
        if (at + CHUNK_HEADER_SIZE + length > form_end) {
            result = fail(p, SKR_ERR_FORMAT,
                          "FMP: chunk %s at byte %llu holds %u bytes, past the FORM data",
                          printable(tag).text, static_cast<unsigned long long>(at),
                          static_cast<unsigned>(length));
            break;
        }
        // A failure inside a chunk is noticed after that chunk, and nothing after it is read.
        result = read_chunk(p, tag, at + CHUNK_HEADER_SIZE, length);
        remaining -= static_cast<int64_t>(length + CHUNK_HEADER_SIZE);
        at += CHUNK_HEADER_SIZE + static_cast<uint64_t>(length);
    }
    if (result != SKR_OK) {
        skr_tilemap_free_arrays(p->map);
    }
    return result;
}

static bool inside(const skr_tilemap *map, int layer, int x, int y) {
    return map != nullptr && layer >= 0 && layer < SKR_TILEMAP_LAYERS &&
           map->layers[layer] != nullptr && x >= 0 && x < map->map_width && y >= 0 &&
           y < map->map_height;
}

static int32_t *cell_address(const skr_tilemap *map, int layer, int x, int y) {
    return map->layers[layer] + x + static_cast<size_t>(y) * static_cast<size_t>(map->map_width);
}

// ---------------------------------------------------------------------------------------------
// Functions the tile-map module shares
// ---------------------------------------------------------------------------------------------

int skr_fmp_open(const char *path, skr_fmp_file *file, skr_error *error) {
    *file = skr_fmp_file{};
    uint64_t file_size = 0;
    const int fd = skr_open_regular(path, &file_size, error);
    if (fd < 0) {
        return SKR_ERR_OPEN;
    }
    uint8_t peek[FORM_PEEK_SIZE];
    if (skr_pread_up_to(fd, peek, sizeof peek, 0) != sizeof peek || memcmp(peek, "FORM", 4) != 0) {
        close(fd);
        return skr_fail(error, SKR_ERR_FORMAT, "not an FMP file: no FORM at byte 0");
    }
    // The FORM size is only a claim: nothing is allocated for bytes the file does not hold.
    const uint64_t form = static_cast<uint64_t>(be32(peek + 4)) + FORM_PEEK_SIZE;
    if (form > file_size) {
        close(fd);
        return skr_fail(
            error, SKR_ERR_FORMAT, "FMP: the FORM claims %llu bytes, the file holds %llu",
            static_cast<unsigned long long>(form), static_cast<unsigned long long>(file_size));
    }
    // Room for the whole FORM, of which only the chunks that are not cells are ever read into:
    // the pages under the cells are never touched.
    uint8_t *bytes = static_cast<uint8_t *>(malloc(form == 0 ? 1 : form));
    if (bytes == nullptr) {
        close(fd);
        return skr_fail(error, SKR_ERR_MEMORY, "FMP: out of memory for the file's %llu bytes",
                        static_cast<unsigned long long>(form));
    }
    file->fd = fd;
    file->size = form;
    file->bytes = bytes;
    skr_succeed(error);
    return SKR_OK;
}

int skr_fmp_parse_file(skr_tilemap *map, skr_fmp_file *file, skr_error *error) {
    Parse p = {map, error, nullptr, file, 0, false, SKR_OK};
    const int result = parse(&p, file->size);
    skr_fmp_close(file);
    return result;
}

void skr_fmp_close(skr_fmp_file *file) {
    if (file->fd >= 0) {
        close(file->fd);
    }
    free(file->bytes);
    *file = skr_fmp_file{};
}

int skr_fmp_parse(skr_tilemap *map, const uint8_t *bytes, size_t size, skr_error *error) {
    Parse p = {map, error, bytes, nullptr, 0, false, SKR_OK};
    return parse(&p, size);
}

void skr_tilemap_free_arrays(skr_tilemap *map) {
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
    int32_t block = value;
    if (value < 0) {
        // -(value + 1) rather than -value - 1: no overflow for the most negative value.
        const int32_t anim = -(value + 1);
        if (anims == nullptr || anim >= anim_count) {
            return nullptr;
        }
        const int32_t frame = anims[anim].current;
        if (frame_list == nullptr || frame < 0 || frame >= frame_count) {
            return nullptr;
        }
        block = frame_list[frame];
    }
    if (blocks == nullptr || block < 0 || block >= block_count) {
        return nullptr;
    }
    return &blocks[block];
}

void skr_fmp_restart_anims(skr_anim *anims, int count, const int32_t *frame_list) {
    if (anims == nullptr || frame_list == nullptr) {
        return;
    }
    for (int i = 0; i < count; i++) {
        skr_anim *a = &anims[i];
        if (a->mode == SKR_ANIM_PINGPONG_UP_RETURNING) {
            a->mode = SKR_ANIM_PINGPONG_UP;
        } else if (a->mode == SKR_ANIM_PINGPONG_DOWN_RETURNING) {
            a->mode = SKR_ANIM_PINGPONG_DOWN;
        } else if (a->mode == SKR_ANIM_ONCE_DONE) {
            a->mode = SKR_ANIM_ONCE;
        }
        const bool backwards =
            a->mode == SKR_ANIM_LOOP_BACKWARD || a->mode == SKR_ANIM_PINGPONG_DOWN;
        a->current = (backwards && a->first != a->end) ? a->end - 1 : a->first;
        a->countdown = a->delay;
    }
}

void skr_fmp_step_anims(skr_anim *anims, int count) {
    if (anims == nullptr) {
        return;
    }
    for (int i = 0; i < count; i++) {
        skr_anim *a = &anims[i];
        if (a->mode == SKR_ANIM_STILL) {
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

// ---------------------------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------------------------

skr_tilemap *skr_tilemap_load_memory(const void *bytes, size_t size, skr_error *error) {
    assert(bytes != nullptr || size == 0);
    skr_tilemap *map = static_cast<skr_tilemap *>(calloc(1, sizeof(skr_tilemap)));
    if (map == nullptr) {
        skr_fail(error, SKR_ERR_MEMORY, "FMP: out of memory for a map");
        return nullptr;
    }
    if (skr_fmp_parse(map, static_cast<const uint8_t *>(bytes), size, error) != SKR_OK) {
        free(map);
        return nullptr;
    }
    return map;
}

skr_tilemap *skr_tilemap_load(const char *path, skr_error *error) {
    assert(path != nullptr);
    skr_fmp_file file;
    if (skr_fmp_open(path, &file, error) != SKR_OK) {
        return nullptr;
    }
    skr_tilemap *map = static_cast<skr_tilemap *>(calloc(1, sizeof(skr_tilemap)));
    if (map == nullptr) {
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
    assert(map != nullptr);
    return skr_fmp_block_of(map->blocks, map->block_count, map->anims, map->anim_count,
                            map->frame_list, map->frame_count, value);
}

int32_t skr_tilemap_cell(const skr_tilemap *map, int layer, int x, int y) {
    assert(inside(map, layer, x, y));
    return inside(map, layer, x, y) ? *cell_address(map, layer, x, y) : 0;
}

void skr_tilemap_set_cell(skr_tilemap *map, int layer, int x, int y, int32_t value) {
    assert(inside(map, layer, x, y));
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
    assert(map != nullptr);
    if (map->graphics == nullptr || g < 0 || g >= map->graphic_count) {
        return nullptr;
    }
    return map->graphics + static_cast<size_t>(g) * static_cast<size_t>(map->block_width) *
                               static_cast<size_t>(map->block_height) * 4;
}

void skr_tilemap_restart_anims(skr_tilemap *map) {
    assert(map != nullptr);
    skr_fmp_restart_anims(map->anims, map->anim_count, map->frame_list);
}

void skr_tilemap_step_anims(skr_tilemap *map) {
    assert(map != nullptr);
    skr_fmp_step_anims(map->anims, map->anim_count);
}
