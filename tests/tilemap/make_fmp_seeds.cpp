// Writes the seed corpus of the FMP fuzz target: small maps of every depth, both byte orders,
// animations of every mode, raised columns and skipped chunks.
//   make_fmp_seeds DIR

#include "tools/formats/fmp_writer.h"

#include "tilemap/tilemap.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds tile maps in memory and writes each one as a seed file into the directory named on the
// command line. Each map builder fills a header, hands chunks to its own writer in file order and
// returns the finished bytes, so builders share no state. The main program gathers those maps with
// deliberately oversized or malformed ones under distinct names, then writes them in one pass. The
// helper below sizes the pixel data, and gives 0 for a depth it does not list.
int bytes_per_pixel(int depth) {
    return depth == 8 ? 1 : depth == 15 || depth == 16 ? 2 : depth == 24 ? 3 : depth == 32 ? 4 : 0;
}

// A 4 x 3 map with every kind of chunk, at the given depth and byte order.
Bytes full_map(int depth, bool little) {
    FmpWriter w;
    w.little = little;
    FmpHeader h;
    h.map_width = 4;
    h.map_height = 3;
    h.block_width = 2;
    h.block_height = 2;
    h.block_depth = depth;
    h.block_record_size = 32;
    h.block_count = 6;
    h.graphic_count = 4;
    w.chunk("MPHD", w.header(h));
    w.chunk("CMAP", {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    std::vector<FmpBlock> blocks(6);
    for (int i = 0; i < 6; i++) {
        blocks[i].graphic[0] = i % 4;
        blocks[i].graphic[1] = (i + 1) % 4;
    }
    blocks[1].flags = BLOCK_FLIP_H;
    blocks[2].flags = BLOCK_FLIP_V | BLOCK_FLIP_H;
    // Block 3 is raised with an ordinary record after it to cap the column, while block 5 is the
    // last record, so its raised run ends with no cap.
    blocks[3].flags = BLOCK_RAISED;
    blocks[3].graphic[2] = 2;
    blocks[3].graphic[3] = 3;
    blocks[5].flags = BLOCK_RAISED;
    const int bpp = bytes_per_pixel(depth);
    // The second argument is the size of one graphic in bytes: 2 x 2 pixels times the bytes per
    // pixel, so 12 at depth 24. It must agree with the BGFX data below, which holds four such
    // graphics, 48 bytes.
    w.chunk("BKDT", w.blocks(blocks, 4 * (bpp == 0 ? (depth + 1) / 8 : bpp)));
    w.chunk("ANDT", w.anims({1, 2, 3, 4}, {{ANIM_LOOP_FORWARD, 1, 0, 0, 0, 0, 4},
                                           {ANIM_PINGPONG_UP, 0, 0, 0, 1, 1, 3}}));
    Bytes bgfx;
    for (int i = 0; i < 4 * 4 * bpp; i++) {
        bgfx.push_back(static_cast<uint8_t>(i * 37));
    }
    w.chunk("BGFX", bgfx);
    std::vector<uint16_t> cells;
    // Cells 4 and 9 are animated and use animations 0 and 1; the other ten name blocks, and
    // between them reach all six.
    for (int i = 0; i < 12; i++) {
        cells.push_back(i % 5 == 4 ? fmp_anim_cell(i % 2) : fmp_block_cell(i % 6));
    }
    w.chunk("BODY", w.cells(cells));
    w.chunk("LYR1", w.cells(std::vector<uint16_t>(12, fmp_block_cell(3))));
    return w.image();
}

Bytes bare_map(bool little) {
    FmpWriter w;
    w.little = little;
    FmpHeader h;
    h.map_width = 3;
    h.map_height = 2;
    w.chunk("MPHD", w.header(h));
    // Raw values, with no block or animation chunk behind them; the last two are the largest and
    // smallest a signed 16-bit cell can hold.
    w.chunk("BODY", w.cells({0x0040, 0xFFF0, 0xFFE0, 0xFFF8, 0x7FFF, 0x8000}));
    return w.image();
}

Bytes every_mode() {
    FmpWriter w;
    FmpHeader h;
    // Must equal the number of cells pushed below: eleven from the loop, modes 0 to 10, and one
    // more after it.
    h.map_width = 12;
    h.block_count = 4;
    w.chunk("MPHD", w.header(h));
    w.chunk("BKDT", w.blocks(std::vector<FmpBlock>(4), 3));
    std::vector<FmpAnim> anims;
    std::vector<uint16_t> cells;
    for (int mode = 0; mode <= 10; mode++) {
        anims.push_back({mode, mode % 3, 1, 0, 1, 1, 4});
        cells.push_back(fmp_anim_cell(mode));
    }
    anims.push_back({ANIM_PINGPONG_DOWN, 0, 0, 0, 2, 2, 2});
    // 11 is the index of the animation just added, so the two pushes must stay in step.
    cells.push_back(fmp_anim_cell(11));
    w.chunk("ANDT", w.anims({0, 1, 2, 3, 0}, anims));
    w.chunk("BODY", w.cells(cells));
    return w.image();
}

Bytes odd_chunks() {
    FmpWriter w;
    FmpHeader h;
    h.map_width = 2;
    w.chunk("ATHR", {'s', 'k', 'e'});
    w.chunk("MPHD", w.header(h));
    w.chunk("EDHD", {});
    // One byte is less than a single 16-bit cell, let alone the two this map's width calls for.
    w.chunk("LYR8", {1});
    w.chunk("BODY", w.cells({fmp_block_cell(0), fmp_block_cell(1)}));
    // The first cell names animation 0 although this map has no ANDT chunk.
    w.chunk("LYR7", w.cells({fmp_anim_cell(0), fmp_block_cell(1)}));
    return w.image();
}

Bytes unsupported_depth() {
    FmpWriter w;
    FmpHeader h;
    h.block_depth = 12;
    h.graphic_count = 2;
    h.block_count = 1;
    w.chunk("MPHD", w.header(h));
    // The graphics come before the block records here, the reverse of the order in full_map.
    w.chunk("BGFX", {0x11, 0x22}); // one byte a pixel, not converted
    w.chunk("BKDT", w.blocks({FmpBlock{}}, 1, 36));
    w.chunk("BODY", w.cells({0}));
    return w.image();
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fmp_seeds DIR\n");
        return 2;
    }
    struct Seed {
        std::string name;
        Bytes bytes;
    };
    std::vector<Seed> seeds = {
        {"bare-be.fmp", bare_map(false)},
        {"bare-le.fmp", bare_map(true)},
        {"every-mode.fmp", every_mode()},
        {"odd-chunks.fmp", odd_chunks()},
        {"depth12.fmp", unsupported_depth()},
        // Hostile maps: a load of any of them must stay small and quick.
        {"claimed-graphics-depth9.fmp", fmp_claimed_graphics(9, 4096, 65535)},
        {"claimed-graphics-depth24.fmp", fmp_claimed_graphics(24, 4096, 65535)},
        {"claimed-graphics-width0.fmp", fmp_claimed_graphics(24, 0, 65535)},
        {"claimed-staging-depth8.fmp", fmp_claimed_graphics(8, 65535, 0)},
        {"claimed-layer.fmp", fmp_claimed_layer()},
        {"claimed-blocks.fmp", fmp_claimed_blocks()},
        {"claimed-form.fmp", fmp_claimed_form()},
        // A FORM of size 0, holding no FMAP: loads from a file and from memory refuse it alike.
        {"form-size-0.fmp", {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'F', 'M', 'A', 'P'}},
    };
    // Depths 15 and 16 get identical pixel bytes, so only the depth in the header tells those maps
    // apart.
    for (int depth : {8, 15, 16, 24, 32}) {
        for (bool little : {false, true}) {
            seeds.push_back({"full-" + std::to_string(depth) + (little ? "-le" : "-be") + ".fmp",
                             full_map(depth, little)});
        }
    }
    // The first failed write ends the run with status 1, and seeds already written stay in the
    // directory.
    for (const Seed &s : seeds) {
        const std::string path = std::string(argv[1]) + "/" + s.name;
        if (!write_file(path, s.bytes)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
