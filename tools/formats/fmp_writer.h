// A small FMP writer: builds map images in memory for the sample map, the tile-map tests, seeds
// and benchmarks.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tools/formats/bytes.h"

// A cell value as the file stores it: the byte offset of block record n.
inline uint16_t fmp_block_cell(int n) {
    return static_cast<uint16_t>(n * 32);
}

// A cell value as the file stores it: the negated offset of animation n's structure.
inline uint16_t fmp_anim_cell(int n) {
    return static_cast<uint16_t>(65536 - 16 * (n + 1));
}

// count cells of both kinds, as a real map mixes them: every seventh follows one of anims
// animations, the others show one of blocks blocks; seed shifts the pattern.
inline std::vector<uint16_t> fmp_mixed_cells(size_t count, int blocks, int anims, int seed = 0) {
    std::vector<uint16_t> cells(count);
    for (size_t i = 0; i < count; i++) {
        const size_t k = i + static_cast<size_t>(seed);
        cells[i] = k % 7 == 0
                       ? fmp_anim_cell(static_cast<int>(k / 7 % static_cast<size_t>(anims)))
                       : fmp_block_cell(static_cast<int>(k * 3 % static_cast<size_t>(blocks)));
    }
    return cells;
}

struct FmpHeader {
    int map_width = 1, map_height = 1;
    int block_width = 1, block_height = 1;
    int block_depth = 24;
    int block_record_size = 32;
    int block_count = 0;
    int graphic_count = 0;
    int order_byte = -1; // the byte-order byte; -1 writes 1 for little-endian maps, else 0
    int first_byte = 0;
};

// One block record; graphics are indices, written as byte offsets into BGFX.
struct FmpBlock {
    int32_t graphic[4] = {0, 0, 0, 0};
    uint8_t flags = 0;
    int32_t extra1 = 0, extra2 = 0;
    uint16_t extra3 = 0, extra4 = 0;
    uint8_t extra5 = 0, extra6 = 0, extra7 = 0;
};

// One animation structure; current, first and end are frame list indices.
struct FmpAnim {
    int mode = 1;
    int delay = 0, countdown = 0, extra = 0;
    int current = 0, first = 0, end = 0;
};

struct FmpWriter {
    bool little = false; // byte order of the 16- and 32-bit values inside the chunks
    Bytes chunks;

    void put16(Bytes &b, uint32_t v) const {
        if (little) {
            b.push_back(static_cast<uint8_t>(v));
            b.push_back(static_cast<uint8_t>(v >> 8));
        } else {
            b.push_back(static_cast<uint8_t>(v >> 8));
            b.push_back(static_cast<uint8_t>(v));
        }
    }

    void put32(Bytes &b, uint32_t v) const {
        if (little) {
            put16(b, v & 0xFFFF);
            put16(b, v >> 16);
        } else {
            put16(b, v >> 16);
            put16(b, v & 0xFFFF);
        }
    }

    static void put_be32(Bytes &b, uint32_t v) {
        b.push_back(static_cast<uint8_t>(v >> 24));
        b.push_back(static_cast<uint8_t>(v >> 16));
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
    }

    // Appends a chunk; length overrides the length field (the data written stays as given).
    void chunk(const char *tag, const Bytes &data, int64_t length = -1) {
        chunks.insert(chunks.end(), tag, tag + 4);
        put_be32(chunks,
                 static_cast<uint32_t>(length < 0 ? static_cast<int64_t>(data.size()) : length));
        chunks.insert(chunks.end(), data.begin(), data.end());
    }

    Bytes header(const FmpHeader &h) const {
        Bytes b(4, 0);
        b[0] = static_cast<uint8_t>(h.first_byte);
        b[2] = static_cast<uint8_t>(h.order_byte >= 0 ? h.order_byte : (little ? 1 : 0));
        put16(b, h.map_width);
        put16(b, h.map_height);
        put32(b, 0);
        put16(b, h.block_width);
        put16(b, h.block_height);
        put16(b, h.block_depth);
        put16(b, h.block_record_size);
        put16(b, h.block_count);
        put16(b, h.graphic_count);
        return b;
    }

    // Block records of record_size bytes each (at least 32; the rest is filler).
    Bytes blocks(const std::vector<FmpBlock> &list, int graphic_bytes, int record_size = 32) const {
        Bytes b;
        for (const FmpBlock &r : list) {
            const size_t start = b.size();
            for (int k = 0; k < 4; k++) {
                put32(b, static_cast<uint32_t>(r.graphic[k] * graphic_bytes));
            }
            put32(b, static_cast<uint32_t>(r.extra1));
            put32(b, static_cast<uint32_t>(r.extra2));
            put16(b, r.extra3);
            put16(b, r.extra4);
            b.push_back(r.extra5);
            b.push_back(r.extra6);
            b.push_back(r.extra7);
            b.push_back(r.flags);
            b.resize(start + static_cast<size_t>(record_size < 32 ? 32 : record_size), 0xEE);
        }
        return b;
    }

    // The frame list (block indices), the terminator, then the structures, animation 0 last.
    Bytes anims(const std::vector<int> &frames, const std::vector<FmpAnim> &list) const {
        const int length = static_cast<int>(4 * frames.size() + 16 * (list.size() + 1));
        Bytes b;
        for (int f : frames) {
            put32(b, static_cast<uint32_t>(f * 32));
        }
        b.push_back(255);
        b.resize(b.size() + 15, 0);
        for (size_t i = list.size(); i-- > 0;) {
            const FmpAnim &a = list[i];
            b.push_back(static_cast<uint8_t>(a.mode));
            b.push_back(static_cast<uint8_t>(a.delay));
            b.push_back(static_cast<uint8_t>(a.countdown));
            b.push_back(static_cast<uint8_t>(a.extra));
            put32(b, static_cast<uint32_t>(a.current * 4 - length));
            put32(b, static_cast<uint32_t>(a.first * 4 - length));
            put32(b, static_cast<uint32_t>(a.end * 4 - length));
        }
        return b;
    }

    // Cells as the file stores them, row after row.
    Bytes cells(const std::vector<uint16_t> &values) const {
        Bytes b;
        for (uint16_t v : values) {
            put16(b, v);
        }
        return b;
    }

    // The whole file image; form_size overrides the FORM size field.
    Bytes image(int64_t form_size = -1) const {
        Bytes b = {'F', 'O', 'R', 'M'};
        put_be32(b, static_cast<uint32_t>(form_size < 0 ? static_cast<int64_t>(chunks.size() + 4)
                                                        : form_size));
        b.insert(b.end(), {'F', 'M', 'A', 'P'});
        b.insert(b.end(), chunks.begin(), chunks.end());
        return b;
    }
};

// Hostile maps of a few bytes that claim huge sizes.

// MPHD and an empty BGFX: graphics of side x side pixels at the given depth, none stored.
inline Bytes fmp_claimed_graphics(int depth, int side, int graphics) {
    FmpWriter w;
    FmpHeader h;
    h.block_width = side;
    h.block_height = side;
    h.block_depth = depth;
    h.graphic_count = graphics;
    w.chunk("MPHD", w.header(h));
    if (depth == 8) {
        w.chunk("CMAP", {1, 2, 3});
    }
    w.chunk("BGFX", {});
    return w.image();
}

// A 65535 x 65535 layer of one cell.
inline Bytes fmp_claimed_layer() {
    FmpWriter w;
    FmpHeader h;
    h.map_width = 65535;
    h.map_height = 65535;
    w.chunk("MPHD", w.header(h));
    w.chunk("BODY", w.cells({fmp_block_cell(1)}));
    return w.image();
}

// 65535 block records of 65535 bytes, one stored.
inline Bytes fmp_claimed_blocks() {
    FmpWriter w;
    FmpHeader h;
    h.block_count = 65535;
    h.block_record_size = 65535;
    w.chunk("MPHD", w.header(h));
    w.chunk("BKDT", w.blocks({FmpBlock{}}, 3));
    return w.image();
}

// Twelve bytes whose FORM size claims almost 4 GB.
inline Bytes fmp_claimed_form() {
    return {'F', 'O', 'R', 'M', 0xFF, 0xFF, 0xFF, 0xF7, 'F', 'M', 'A', 'P'};
}
