// The FMP reader's walk: the FORM and its chunks in order, each chunk's reader (the header, the
// palette, block records, animations, graphics and layers), from an image in memory or from a
// file read as the walk goes.
#include "library/fmp.h"

#include <cstdarg> // Required for: va_list, va_start(), va_end()
#include <cstdlib> // Required for: malloc(), calloc(), free()
#include <cstring> // Required for: memcmp(), memcpy()

#include "library/internal.h"

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

static constexpr uint64_t CHUNK_HEADER_SIZE = 8;
static constexpr uint32_t HEADER_SIZE = 24;
static constexpr size_t BLOCK_FIELDS_SIZE = 32;
static constexpr int64_t ANIM_STRUCT_SIZE = 16;
// Frame entries and cells store byte offsets of 32-byte block records, whatever the record size.
// Kept on purpose: stored maps with larger records count their frames in this unit.
static constexpr int32_t BLOCK_OFFSET_UNIT = 32;
// A layer's cells are read this many at a time, and widened before the next read.
static constexpr size_t CELLS_PER_READ = 128u << 10;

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

// A frame_list index stored as a byte offset from the end of the ANDT data.
static int64_t anim_index(const skr_tilemap *m, const uint8_t *p, uint32_t length) {
    return (static_cast<int64_t>(static_cast<int32_t>(skr_fmp_u32(m, p))) + length) / 4;
}

// ---------------------------------------------------------------------------------------------
// Static helpers: the bytes of the FORM as the walk reaches them
// ---------------------------------------------------------------------------------------------

static int read_failed(Parse *p, uint64_t at) {
    return fail(
        p, SKR_ERR_READ, "FMP: the file could not be read whole: it ended at byte %llu of %llu",
        static_cast<unsigned long long>(at), static_cast<unsigned long long>(p->file->size));
}

// The n bytes of the FORM from at on, which the caller has checked lie inside it: in the image,
// or in the file's buffer, read now if they were not yet; null with the parse failed. The walk
// asks for them in the order of the file.
static const uint8_t *bytes_at(Parse *p, uint64_t at, size_t n) {
    if (p->image != nullptr) {
        return p->image + at;
    }
    skr_fmp_file *f = p->file;
    uint64_t ended = 0;
    if (at + n > f->filled && !skr_fmp_read_ahead(f, at, at + n, &ended)) {
        read_failed(p, ended);
        return nullptr;
    }
    return f->bytes + at;
}

// Copies the n bytes of the FORM from at on into to: from the image, or from the file, what the
// buffer holds of them already and the rest read straight into to; false with the parse failed.
static bool copy_bytes(Parse *p, uint64_t at, uint8_t *to, size_t n) {
    if (p->image != nullptr) {
        memcpy(to, p->image + at, n);
        return true;
    }
    uint64_t ended = 0;
    if (!skr_fmp_copy(p->file, at, to, n, &ended)) {
        read_failed(p, ended);
        return false;
    }
    return true;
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
    // Kept on purpose: only 1 means least significant first; stored maps with another value there
    // read most significant first.
    m->little_endian = data[2] == 1 ? 1 : 0;
    m->map_width = static_cast<int>(skr_fmp_u16(m, data + 4));
    m->map_height = static_cast<int>(skr_fmp_u16(m, data + 6));
    m->block_width = static_cast<int>(skr_fmp_u16(m, data + 12));
    m->block_height = static_cast<int>(skr_fmp_u16(m, data + 14));
    m->block_depth = static_cast<int>(skr_fmp_u16(m, data + 16));
    m->block_record_size = static_cast<int>(skr_fmp_u16(m, data + 18));
    m->block_count = static_cast<int>(skr_fmp_u16(m, data + 20));
    m->graphic_count = static_cast<int>(skr_fmp_u16(m, data + 22));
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
    const int64_t graphic_bytes = static_cast<int64_t>(m->block_width) * m->block_height *
                                  skr_fmp_bytes_per_pixel(m->block_depth);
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
            b->graphic[k] = static_cast<int32_t>(static_cast<int32_t>(skr_fmp_u32(m, r + 4 * k)) /
                                                 graphic_bytes);
        }
        b->extra1 = static_cast<int32_t>(skr_fmp_u32(m, r + 16));
        b->extra2 = static_cast<int32_t>(skr_fmp_u32(m, r + 20));
        b->extra3 = static_cast<uint16_t>(skr_fmp_u16(m, r + 24));
        b->extra4 = static_cast<uint16_t>(skr_fmp_u16(m, r + 26));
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
        m->frame_list[i] = static_cast<int32_t>(skr_fmp_u32(m, data + 4 * i)) / BLOCK_OFFSET_UNIT;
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
    const size_t graphic_size =
        pixels * static_cast<size_t>(skr_fmp_bytes_per_pixel(m->block_depth));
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
            skr_fmp_convert_pixels(m, data + graphic_size * g, m->graphics + 4 * pixels * g,
                                   pixels);
        }
    }
    return SKR_OK;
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
        skr_fmp_widen_cells(m, p->image + at, out, cells);
        return SKR_OK;
    }
    // A piece at a time, each widened while the read has just left it in the cache.
    uint8_t *upper = reinterpret_cast<uint8_t *>(out) + 2 * cells;
    for (size_t first = 0; first < cells; first += CELLS_PER_READ) {
        const size_t n = cells - first < CELLS_PER_READ ? cells - first : CELLS_PER_READ;
        if (!copy_bytes(p, at + 2 * first, upper + 2 * first, 2 * n)) {
            return p->code;
        }
        skr_fmp_widen_cells_in_place(m, out, cells, first, n);
    }
    return SKR_OK;
}

// Runs the reader of the chunk's tag on its data (length bytes from byte at), if it has one;
// SKR_OK for chunks that are skipped, which are never asked for.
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

// The walk over the FORM of the image, or of the file, from "FORM" on: available bytes in all,
// the first of them at head.
static int parse(Parse *p, const uint8_t *head, uint64_t available) {
    skr_succeed(p->error);
    uint64_t form_end = 0;
    bool unread = false;
    if (skr_fmp_check_form(head, available, &form_end, &unread, p->error) != SKR_OK) {
        p->code = SKR_ERR_FORMAT;
        return p->code;
    }
    const uint32_t form_size = static_cast<uint32_t>(form_end - 8);

    uint64_t at = SKR_FMP_FORM_HEADER_SIZE;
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
        const uint32_t length = skr_fmp_be32(header + 4);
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

// ---------------------------------------------------------------------------------------------
// Functions the tile-map module shares
// ---------------------------------------------------------------------------------------------

int skr_fmp_check_form(const uint8_t *head, uint64_t available, uint64_t *form_end, bool *unread,
                       skr_error *error) {
    *form_end = 0;
    *unread = true;
    if (available < 4 || memcmp(head, "FORM", 4) != 0) {
        return skr_fail(error, SKR_ERR_FORMAT, "not an FMP file: no FORM at byte 0");
    }
    if (available < 8) {
        return skr_fail(error, SKR_ERR_FORMAT,
                        "FMP: the data ends inside the FORM header, at byte %llu",
                        static_cast<unsigned long long>(available));
    }
    const uint32_t form_size = skr_fmp_be32(head + 4);
    const uint64_t end = static_cast<uint64_t>(form_size) + 8;
    if (end > available) {
        return skr_fail(
            error, SKR_ERR_FORMAT, "FMP: the FORM claims %llu bytes, the file holds %llu",
            static_cast<unsigned long long>(end), static_cast<unsigned long long>(available));
    }
    *unread = false;
    // A FORM of fewer than 4 bytes holds no "FMAP", whatever follows it.
    if (form_size < 4 || memcmp(head + 8, "FMAP", 4) != 0) {
        return skr_fail(error, SKR_ERR_FORMAT, "not an FMP file: no FMAP at byte 8");
    }
    *form_end = end;
    return SKR_OK;
}

int skr_fmp_parse_file(skr_tilemap *map, skr_fmp_file *file, skr_error *error) {
    Parse p = {map, error, nullptr, file, 0, false, SKR_OK};
    const int result = parse(&p, file->head, file->file_size);
    skr_fmp_close(file);
    return result;
}

int skr_fmp_parse(skr_tilemap *map, const uint8_t *bytes, size_t size, skr_error *error) {
    Parse p = {map, error, bytes, nullptr, 0, false, SKR_OK};
    return parse(&p, bytes, size);
}
