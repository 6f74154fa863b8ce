// FMP tile-map reading into the one TileMap state, block graphics into GL textures.

#include "tilemap/tilemap.h"
#include "tilemap/tilemap_internal.h"

#include <fcntl.h>    // Required for: open(), O_RDONLY, O_NONBLOCK, O_CLOEXEC
#include <sys/stat.h> // Required for: fstat(), S_ISREG
#include <unistd.h>   // Required for: read(), close()

#include <cassert> // Required for: assert()
#include <cerrno>  // Required for: errno, EINTR
#include <cstdlib> // Required for: malloc(), calloc(), free()
#include <cstring> // Required for: memcmp(), memcpy()

#include <GL/gl.h> // Required for: glBindTexture(), glTexParameteri(), glTexImage2D()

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

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

TileMap tile_map;

// Set once this parse has read MPHD: the chunks sized by the header need it first.
static bool header_read = false;

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

// calloc that never answers null for an empty array, so a present chunk always leaves one.
static void *alloc_zeroed(size_t count, size_t size) {
    return calloc(count == 0 ? 1 : count, size);
}

static int fail(int code) {
    tile_map.error = code;
    return -1;
}

// Opens path for reading only if it is a regular file; -1 otherwise. O_NONBLOCK keeps the open
// of a FIFO without a writer from waiting for one; a regular file reads the same with it.
static int open_regular(const char *path, off_t *size) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    *size = st.st_size;
    return fd;
}

// Reads n bytes unless the file ends or fails first; the count read.
static size_t read_all(int fd, uint8_t *to, size_t n) {
    size_t got = 0;
    while (got < n) {
        const ssize_t k = read(fd, to + got, n - got);
        if (k < 0 && errno == EINTR) {
            continue;
        }
        if (k <= 0) {
            break;
        }
        got += static_cast<size_t>(k);
    }
    return got;
}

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

static bool depth_supported(int depth) {
    return depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

// Bytes a pixel takes in BGFX, at every depth: the unit that BKDT's graphic offsets count in.
static int bytes_per_pixel(int depth) {
    return (depth + 1) / 8;
}

// Converts one graphic of n pixels of a supported depth into RGBA.
static void convert_pixels(const uint8_t *src, uint8_t *rgba, size_t n) {
    const int depth = tile_map.block_depth;
    for (size_t i = 0; i < n; i++, rgba += 4) {
        switch (depth) {
            case 8: {
                const size_t at = static_cast<size_t>(src[0]) * 3;
                if (at + 3 <= static_cast<size_t>(tile_map.palette_bytes)) {
                    memcpy(rgba, tile_map.palette + at, 3);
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
// division by 16 truncates towards zero.
static inline int32_t cell_value(int32_t v) {
    return v <= 32767 ? v / BLOCK_OFFSET_UNIT : -((65536 - v) / 16);
}

// One loop per byte order (hi and lo are constants at each call), so the compiler can
// vectorise it.
static inline void convert_cells(const uint8_t *data, int32_t *out, size_t cells, int hi, int lo) {
    for (size_t i = 0; i < cells; i++) {
        out[i] = cell_value(data[2 * i + hi] << 8 | data[2 * i + lo]);
    }
}

// A frame_list index stored as a byte offset from the end of the ANDT data.
static int64_t anim_index(const uint8_t *p, uint32_t length) {
    return (static_cast<int64_t>(static_cast<int32_t>(tilemap_u32(p))) + length) / 4;
}

// ---------------------------------------------------------------------------------------------
// Value readers
// ---------------------------------------------------------------------------------------------

uint32_t tilemap_be32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint32_t tilemap_u16(const uint8_t *p) {
    if (tile_map.little_endian) {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
    }
    return static_cast<uint32_t>(p[0]) << 8 | p[1];
}

uint32_t tilemap_u32(const uint8_t *p) {
    if (tile_map.little_endian) {
        return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    return tilemap_be32(p);
}

// ---------------------------------------------------------------------------------------------
// Chunk readers
// ---------------------------------------------------------------------------------------------

int tilemap_read_header(const uint8_t *data, uint32_t length) {
    // Layers and block records are sized by the first header; a second one would outgrow them.
    if (length < 1 || header_read) {
        return fail(MAP_ERR_FORMAT);
    }
    if (data[0] != 0) {
        return fail(MAP_ERR_HEADER);
    }
    if (length < HEADER_SIZE) {
        return fail(MAP_ERR_FORMAT);
    }
    tile_map.little_endian = data[2] == 1 ? 1 : 0;
    tile_map.map_width = static_cast<int>(tilemap_u16(data + 4));
    tile_map.map_height = static_cast<int>(tilemap_u16(data + 6));
    tile_map.block_width = static_cast<int>(tilemap_u16(data + 12));
    tile_map.block_height = static_cast<int>(tilemap_u16(data + 14));
    tile_map.block_depth = static_cast<int>(tilemap_u16(data + 16));
    tile_map.block_record_size = static_cast<int>(tilemap_u16(data + 18));
    tile_map.block_count = static_cast<int>(tilemap_u16(data + 20));
    tile_map.graphic_count = static_cast<int>(tilemap_u16(data + 22));
    header_read = true;
    return 0;
}

int tilemap_read_palette(const uint8_t *data, uint32_t length) {
    free(tile_map.palette);
    tile_map.palette_bytes = 0;
    tile_map.palette = static_cast<uint8_t *>(alloc_zeroed(length, 1));
    if (tile_map.palette == nullptr) {
        return fail(MAP_ERR_MEMORY);
    }
    memcpy(tile_map.palette, data, length);
    tile_map.palette_bytes = static_cast<int>(length);
    return 0;
}

int tilemap_read_blocks(const uint8_t *data, uint32_t length) {
    if (!header_read) {
        return fail(MAP_ERR_FORMAT);
    }
    const size_t count = static_cast<size_t>(tile_map.block_count);
    const size_t stride = static_cast<size_t>(tile_map.block_record_size);
    if (count > 0 && (count - 1) * stride + BLOCK_FIELDS_SIZE > length) {
        return fail(MAP_ERR_FORMAT);
    }
    const int64_t graphic_bytes = static_cast<int64_t>(tile_map.block_width) *
                                  tile_map.block_height * bytes_per_pixel(tile_map.block_depth);
    if (graphic_bytes == 0) {
        return fail(MAP_ERR_FORMAT);
    }

    free(tile_map.blocks);
    tile_map.blocks = static_cast<BlockRecord *>(alloc_zeroed(count, sizeof(BlockRecord)));
    if (tile_map.blocks == nullptr) {
        return fail(MAP_ERR_MEMORY);
    }
    for (size_t i = 0; i < count; i++) {
        const uint8_t *r = data + i * stride;
        BlockRecord *b = &tile_map.blocks[i];
        for (int k = 0; k < 4; k++) {
            b->graphic[k] =
                static_cast<int32_t>(static_cast<int32_t>(tilemap_u32(r + 4 * k)) / graphic_bytes);
        }
        b->extra1 = static_cast<int32_t>(tilemap_u32(r + 16));
        b->extra2 = static_cast<int32_t>(tilemap_u32(r + 20));
        b->extra3 = static_cast<uint16_t>(tilemap_u16(r + 24));
        b->extra4 = static_cast<uint16_t>(tilemap_u16(r + 26));
        b->extra5 = r[28];
        b->extra6 = r[29];
        b->extra7 = r[30];
        b->flags = r[31];
    }
    return 0;
}

int tilemap_read_anims(const uint8_t *data, uint32_t length) {
    // The structures are counted back from the end of the data up to the terminator.
    int64_t terminator = static_cast<int64_t>(length) - ANIM_STRUCT_SIZE;
    int count = 0;
    while (terminator >= 0 && data[terminator] != 255) {
        terminator -= ANIM_STRUCT_SIZE;
        count++;
    }
    if (terminator < 0) {
        return fail(MAP_ERR_FORMAT);
    }
    const int frames = static_cast<int>(terminator / 4);

    free(tile_map.anims);
    free(tile_map.frame_list);
    tile_map.frame_list = nullptr;
    tile_map.frame_count = 0;
    tile_map.anim_count = count;
    tile_map.anims =
        static_cast<AnimRecord *>(alloc_zeroed(static_cast<size_t>(count), sizeof(AnimRecord)));
    if (tile_map.anims == nullptr) {
        return fail(MAP_ERR_MEMORY);
    }
    tile_map.frame_list =
        static_cast<int32_t *>(alloc_zeroed(static_cast<size_t>(frames), sizeof(int32_t)));
    if (tile_map.frame_list == nullptr) {
        return fail(MAP_ERR_MEMORY);
    }
    tile_map.frame_count = frames;
    for (int i = 0; i < frames; i++) {
        tile_map.frame_list[i] =
            static_cast<int32_t>(tilemap_u32(data + 4 * i)) / BLOCK_OFFSET_UNIT;
    }

    for (int k = 0; k < count; k++) {
        const uint8_t *s = data + length - static_cast<size_t>(ANIM_STRUCT_SIZE) * (k + 1);
        const int64_t current = anim_index(s + 4, length);
        const int64_t first = anim_index(s + 8, length);
        const int64_t end = anim_index(s + 12, length);
        if (current < 0 || current >= frames || first < 0 || first >= frames || end < 0 ||
            end > frames) {
            return fail(MAP_ERR_FORMAT);
        }
        AnimRecord *a = &tile_map.anims[k];
        a->mode = s[0] == 255 ? static_cast<int32_t>(ANIM_LIST_END) : static_cast<int32_t>(s[0]);
        a->delay = s[1];
        a->countdown = s[2];
        a->extra = s[3];
        a->current = static_cast<int32_t>(current);
        a->first = static_cast<int32_t>(first);
        a->end = static_cast<int32_t>(end);
    }
    return 0;
}

int tilemap_read_graphics(const uint8_t *data, uint32_t length) {
    if (!header_read) {
        return fail(MAP_ERR_FORMAT);
    }
    if (tile_map.block_depth == 8 && tile_map.palette == nullptr) {
        return fail(MAP_ERR_FORMAT);
    }
    if (tile_map.graphic_count == 0) {
        return 0;
    }
    // Every graphic must be held by the chunk, also at a depth whose pixels are not converted:
    // a header of a few bytes could otherwise ask for 65535 textures, each a GL object.
    const int pixel_bytes = bytes_per_pixel(tile_map.block_depth);
    const size_t pixels =
        static_cast<size_t>(tile_map.block_width) * static_cast<size_t>(tile_map.block_height);
    const size_t graphic_size = pixels * static_cast<size_t>(pixel_bytes);
    if (graphic_size == 0 || graphic_size * static_cast<size_t>(tile_map.graphic_count) > length) {
        return fail(MAP_ERR_FORMAT);
    }

    // Graphics of an unsupported depth are transparent black: one such pixel samples the same
    // as a whole graphic of them, at a fraction of the memory.
    const bool converted = depth_supported(tile_map.block_depth);
    uint8_t transparent[4] = {0, 0, 0, 0};
    uint8_t *staging = transparent;
    int width = 1;
    int height = 1;
    if (converted) {
        // At most four bytes for each pixel byte the chunk holds.
        staging = static_cast<uint8_t *>(alloc_zeroed(pixels, 4));
        if (staging == nullptr) {
            return fail(MAP_ERR_MEMORY);
        }
        width = tile_map.block_width;
        height = tile_map.block_height;
    }
    for (int g = 0; g < tile_map.graphic_count; g++) {
        if (converted) {
            convert_pixels(data + graphic_size * static_cast<size_t>(g), staging, pixels);
        }
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(tile_map.texture_base + g));
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     staging);
    }
    if (converted) {
        free(staging);
    }
    return 0;
}

int tilemap_read_layer(const uint8_t *data, uint32_t length, int layer) {
    if (!header_read || layer < 0 || layer >= TILEMAP_LAYERS) {
        return fail(MAP_ERR_FORMAT);
    }
    const size_t cells =
        static_cast<size_t>(tile_map.map_width) * static_cast<size_t>(tile_map.map_height);
    if (cells * 2 > length) {
        return fail(MAP_ERR_FORMAT);
    }

    if (tile_map.current_cells == tile_map.layers[layer]) {
        tile_map.current_cells = nullptr;
    }
    free(tile_map.layers[layer]);
    int32_t *out = static_cast<int32_t *>(alloc_zeroed(cells, sizeof(int32_t)));
    tile_map.layers[layer] = out;
    if (out == nullptr) {
        return fail(MAP_ERR_MEMORY);
    }
    if (tile_map.little_endian) {
        convert_cells(data, out, cells, 1, 0);
    } else {
        convert_cells(data, out, cells, 0, 1);
    }
    if (layer == 0) {
        tile_map.current_cells = out;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Loading
// ---------------------------------------------------------------------------------------------

void tilemap_clear() {
    free(tile_map.palette);
    free(tile_map.blocks);
    free(tile_map.anims);
    free(tile_map.frame_list);
    tile_map.palette = nullptr;
    tile_map.palette_bytes = 0;
    tile_map.blocks = nullptr;
    tile_map.anims = nullptr;
    tile_map.frame_list = nullptr;
    tile_map.frame_count = 0;
    for (int n = 0; n < TILEMAP_LAYERS; n++) {
        free(tile_map.layers[n]);
        free(tile_map.row_index[n]);
        tile_map.layers[n] = nullptr;
        tile_map.row_index[n] = nullptr;
    }
    tile_map.current_cells = nullptr;
    tile_map.current_rows = nullptr;
}

int tilemap_parse(const uint8_t *image, int texture_base) {
    tilemap_clear();
    tile_map.texture_base = texture_base;
    tile_map.error = MAP_OK;
    header_read = false;

    if (memcmp(image, "FORM", 4) != 0) {
        return fail(MAP_ERR_FORMAT);
    }
    const uint32_t form_size = tilemap_be32(image + 4);
    if (form_size < 4 || memcmp(image + 8, "FMAP", 4) != 0) {
        return fail(MAP_ERR_FORMAT);
    }

    const uint64_t form_end = static_cast<uint64_t>(form_size) + 8;
    uint64_t at = 12;
    int64_t remaining = static_cast<int64_t>(form_size) - 4;
    while (remaining > 0) {
        if (at + CHUNK_HEADER_SIZE > form_end) {
            return fail(MAP_ERR_FORMAT);
        }
        const uint8_t *tag = image + at;
        const uint32_t length = tilemap_be32(image + at + 4);
        if (at + CHUNK_HEADER_SIZE + length > form_end) {
            return fail(MAP_ERR_FORMAT);
        }
        const uint8_t *data = tag + CHUNK_HEADER_SIZE;

        if (memcmp(tag, "MPHD", 4) == 0) {
            tilemap_read_header(data, length);
        } else if (memcmp(tag, "CMAP", 4) == 0) {
            tilemap_read_palette(data, length);
        } else if (memcmp(tag, "BKDT", 4) == 0) {
            tilemap_read_blocks(data, length);
        } else if (memcmp(tag, "ANDT", 4) == 0) {
            tilemap_read_anims(data, length);
        } else if (memcmp(tag, "BGFX", 4) == 0) {
            tilemap_read_graphics(data, length);
        } else if (memcmp(tag, "BODY", 4) == 0) {
            tilemap_read_layer(data, length, 0);
        } else if (memcmp(tag, "LYR", 3) == 0 && tag[3] >= '1' && tag[3] <= '7') {
            tilemap_read_layer(data, length, tag[3] - '0');
        }

        remaining -= static_cast<int64_t>(length + CHUNK_HEADER_SIZE);
        at += CHUNK_HEADER_SIZE + static_cast<uint64_t>(length);
        if (tile_map.error != MAP_OK) {
            tilemap_clear();
            return -1;
        }
    }
    return 0;
}

int tilemap_load_file(const char *path, int texture_base) {
    assert(path != nullptr);
    tile_map.error = MAP_OK;
    off_t file_size = 0;
    const int fd = open_regular(path, &file_size);
    if (fd < 0) {
        return fail(MAP_ERR_OPEN);
    }

    uint8_t peek[FORM_PEEK_SIZE];
    if (read_all(fd, peek, sizeof peek) != sizeof peek || memcmp(peek, "FORM", 4) != 0) {
        close(fd);
        return fail(MAP_ERR_FORMAT);
    }
    // The FORM size is only a claim: nothing is allocated for bytes the file does not hold.
    const uint64_t size = static_cast<uint64_t>(tilemap_be32(peek + 4)) + FORM_PEEK_SIZE;
    if (size > static_cast<uint64_t>(file_size)) {
        close(fd);
        return fail(MAP_ERR_FORMAT);
    }
    uint8_t *image = static_cast<uint8_t *>(malloc(size));
    if (image == nullptr) {
        close(fd);
        return fail(MAP_ERR_MEMORY);
    }
    memcpy(image, peek, sizeof peek);
    const size_t rest = size - sizeof peek;
    if (read_all(fd, image + sizeof peek, rest) != rest) {
        close(fd);
        free(image);
        return fail(MAP_ERR_FORMAT);
    }
    close(fd);

    const int result = tilemap_parse(image, texture_base);
    free(image);
    return result;
}
