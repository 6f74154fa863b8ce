// Tests of the FMP reader: chunks, cells, blocks, animations, textures, and refusals (every one,
// with the library's message, through the library's loads as well), with a real GL context so
// the block graphics can be read back from their textures.

#include "tilemap/tilemap.h"

#include "tests/support/gl_context.h"
#include "tools/formats/fmp_writer.h"

#include <GL/gl.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#ifndef GL_CLAMP_TO_EDGE
// OpenGL 1.1 headers lack this constant, which came with version 1.2. The value is GL's own, so
// the wrap mode read back from a texture can be compared with it.
#define GL_CLAMP_TO_EDGE 0x812F
#endif

// The entry point a libFuzzer target defines. It is declared by hand because the corpus test calls
// it as a plain function, and it needs C linkage to match the definition's symbol.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

// Every test loads into the one global tile_map. GoogleTest runs TearDown after a failed ASSERT as
// well, so a test that stops halfway does not leave its layers, blocks or palette for the next
// one.
class TileMapRead : public GlTest {
  protected:
    void TearDown() override {
        tilemap_clear();
    }
};

// tilemap_parse takes no length. It trusts the FORM size inside the image, so a caller must pass
// bytes that really hold the FORM they claim; parse_may_read checks this for the refused images.
// Returns 0 for a loaded map and -1 for a refusal.
int parse(const Bytes &image, int texture_base = 100) {
    return tilemap_parse(image.data(), texture_base);
}

// The process id keeps test processes running side by side from overwriting each other's files.
// Within one process the same name is written anew, and the file stays until the caller removes
// it. The check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
std::string write_temp(const std::string &name, const Bytes &bytes) {
    const std::string path =
        testing::TempDir() + "tilemap_" + std::to_string(getpid()) + "_" + name;
    EXPECT_TRUE(write_file(path, bytes)) << path;
    return path;
}

// Reads level 0 of a texture back as tightly packed RGBA bytes, sized by what GL reports. A name
// without an image reports 0 x 0 and gives an empty vector, so callers check the size before they
// index. The texture stays bound on return, and callers rely on that to query its size and
// parameters.
std::vector<uint8_t> texture_rgba(GLuint name) {
    glBindTexture(GL_TEXTURE_2D, name);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4));
    // Without this an alignment set earlier could pad the rows: at 8, a row of 3 pixels takes 16
    // bytes instead of 12 and glGetTexImage would write past the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!pixels.empty()) {
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    return pixels;
}

// A 3 x 2 map of block cells 0..5 with only MPHD and BODY.
Bytes header_and_body(bool little) {
    // The image is 64 bytes: 12 for FORM, its size and FMAP, 8 + 24 for MPHD, and 8 + 12 for BODY.
    // Its FORM size is therefore 56. Tests that change single bytes of this image depend on that
    // layout.
    FmpWriter w;
    w.little = little;
    FmpHeader h;
    h.map_width = 3;
    h.map_height = 2;
    w.chunk("MPHD", w.header(h));
    w.chunk("BODY", w.cells({fmp_block_cell(0), fmp_block_cell(1), fmp_block_cell(2),
                             fmp_block_cell(3), fmp_block_cell(4), fmp_block_cell(5)}));
    return w.image();
}

// Checks the pointers alone, not the counts or the error: a refused parse clears the map but
// leaves its error code for the caller to read.
void expect_cleared() {
    EXPECT_EQ(tile_map.palette, nullptr);
    EXPECT_EQ(tile_map.blocks, nullptr);
    EXPECT_EQ(tile_map.anims, nullptr);
    EXPECT_EQ(tile_map.frame_list, nullptr);
    for (int n = 0; n < TILEMAP_LAYERS; n++) {
        EXPECT_EQ(tile_map.layers[n], nullptr) << "layer " << n;
        EXPECT_EQ(tile_map.row_index[n], nullptr) << "layer " << n;
    }
    EXPECT_EQ(tile_map.current_cells, nullptr);
    EXPECT_EQ(tile_map.current_rows, nullptr);
}

// Compares a loaded record with the structure the writer was given. current, first and end are
// indexes into frame_list, not byte offsets, and end lies one past the last frame.
void expect_anim(const AnimRecord &got, const FmpAnim &want) {
    EXPECT_EQ(got.mode, want.mode);
    EXPECT_EQ(got.delay, want.delay);
    EXPECT_EQ(got.countdown, want.countdown);
    EXPECT_EQ(got.extra, want.extra);
    EXPECT_EQ(got.current, want.current);
    EXPECT_EQ(got.first, want.first);
    EXPECT_EQ(got.end, want.end);
}

// MPHD and BODY are enough for a map. Whatever comes from an optional chunk stays null, and so
// does the row index, which a parse does not build. The second round loads over the first, so
// nothing may carry over from it.
TEST_F(TileMapRead, HeaderAndBodyAloneLoad) {
    for (bool little : {false, true}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        ASSERT_EQ(parse(header_and_body(little), 7000), 0);
        EXPECT_EQ(tile_map.error, MAP_OK);
        EXPECT_EQ(tile_map.little_endian, little ? 1 : 0);
        EXPECT_EQ(tile_map.map_width, 3);
        EXPECT_EQ(tile_map.map_height, 2);
        EXPECT_EQ(tile_map.texture_base, 7000);
        ASSERT_NE(tile_map.layers[0], nullptr);
        // current_cells points at the array of layer 0 itself, not at a copy of it.
        EXPECT_EQ(tile_map.current_cells, tile_map.layers[0]);
        for (int i = 0; i < 6; i++) {
            EXPECT_EQ(tile_map.layers[0][i], i);
        }
        EXPECT_EQ(tile_map.palette, nullptr);
        EXPECT_EQ(tile_map.blocks, nullptr);
        EXPECT_EQ(tile_map.anims, nullptr);
        EXPECT_EQ(tile_map.frame_list, nullptr);
        for (int n = 1; n < TILEMAP_LAYERS; n++) {
            EXPECT_EQ(tile_map.layers[n], nullptr);
        }
        for (int n = 0; n < TILEMAP_LAYERS; n++) {
            EXPECT_EQ(tile_map.row_index[n], nullptr);
        }
        EXPECT_EQ(tile_map.current_rows, nullptr);
        // GL counts a name as a texture once it has been bound, so this shows that a map without
        // BGFX does not touch the names from texture_base on.
        EXPECT_FALSE(glIsTexture(7000));
    }
}

TEST_F(TileMapRead, HeaderFieldsInEitherByteOrder) {
    for (bool little : {false, true}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        FmpWriter w;
        w.little = little;
        FmpHeader h;
        // The two bytes of each field differ, so a field read in the wrong order shows: 0x0102
        // would come back as 0x0201. There is no BODY, so these large sizes ask for no cells.
        h.map_width = 0x0102;
        h.map_height = 0x0304;
        h.block_width = 0x0506;
        h.block_height = 0x0708;
        h.block_depth = 0x0910;
        h.block_record_size = 0x1112;
        h.block_count = 0x1314;
        h.graphic_count = 0x1516;
        Bytes mphd = w.header(h);
        // Bytes 1, 3, 8..11 and anything past 24 are not read.
        mphd[1] = 0x77;
        mphd[3] = 0x77;
        mphd[8] = mphd[9] = mphd[10] = mphd[11] = 0x77;
        // Makes the header 29 bytes long. More than 24 is accepted, while 23 is refused in the
        // refusal test below.
        mphd.insert(mphd.end(), {1, 2, 3, 4, 5});
        w.chunk("MPHD", mphd);
        ASSERT_EQ(parse(w.image()), 0);
        EXPECT_EQ(tile_map.map_width, 0x0102);
        EXPECT_EQ(tile_map.map_height, 0x0304);
        EXPECT_EQ(tile_map.block_width, 0x0506);
        EXPECT_EQ(tile_map.block_height, 0x0708);
        EXPECT_EQ(tile_map.block_depth, 0x0910);
        EXPECT_EQ(tile_map.block_record_size, 0x1112);
        EXPECT_EQ(tile_map.block_count, 0x1314);
        EXPECT_EQ(tile_map.graphic_count, 0x1516);
    }
}

TEST_F(TileMapRead, ByteOrderComesFromTheThirdHeaderByte) {
    // Just the value 1 selects little-endian; 0, 2 and 255 all mean big-endian. The stored bytes
    // 40 00 are 0x0040 = 64 in little-endian, and 64 / 32 gives block 2; in big-endian they are
    // 0x4000 = 16384, and 16384 / 32 gives block 512.
    struct Case {
        int order_byte;
        bool little;
        int32_t cell; // of the stored bytes 40 00
    } cases[] = {{1, true, 2}, {0, false, 512}, {2, false, 512}, {255, false, 512}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order_byte);
        FmpWriter w;
        // The writer's order has to agree with the order byte set below, or the sizes in the
        // header would be read back swapped.
        w.little = c.little;
        FmpHeader h;
        h.order_byte = c.order_byte;
        w.chunk("MPHD", w.header(h));
        // Raw bytes instead of w.cells, so that the writer does not swap them and each case stores
        // the same two bytes.
        w.chunk("BODY", {0x40, 0x00});
        ASSERT_EQ(parse(w.image()), 0);
        EXPECT_EQ(tile_map.little_endian, c.little ? 1 : 0);
        EXPECT_EQ(tile_map.layers[0][0], c.cell);
    }
}

TEST_F(TileMapRead, UnknownAndOddLengthChunksAreSkipped) {
    FmpWriter w;
    FmpHeader h;
    h.map_width = 2;
    // A header whose first byte is 1 is refused. If the reader matched "mphd" as MPHD, this copy
    // would make the whole load fail.
    Bytes bad_header = w.header(h);
    bad_header[0] = 1;
    w.chunk("MPHD", w.header(h));
    w.chunk("ATHR", {'a', 'b', 'c', 'd', 'e'});
    w.chunk("mphd", bad_header); // tags are case-sensitive
    // The layer tags run from LYR1 to LYR7. LYR8 and LYR0 hold 3 bytes and 1 byte, fewer than the
    // 4 that two cells need, so treating either as a layer would refuse the map.
    w.chunk("LYR8", {9, 9, 9});
    w.chunk("LYR0", {9});
    w.chunk("EDHD", {});
    // Seven bytes are two colours and a part of a third. The palette keeps them all, and
    // palette_bytes counts bytes, not colours.
    w.chunk("CMAP", {1, 2, 3, 4, 5, 6, 7});
    w.chunk("BODY", w.cells({fmp_block_cell(4), fmp_block_cell(5)}));
    w.chunk("XYZ!", {1});
    ASSERT_EQ(parse(w.image()), 0);
    ASSERT_NE(tile_map.layers[0], nullptr);
    EXPECT_EQ(tile_map.layers[0][0], 4);
    EXPECT_EQ(tile_map.layers[0][1], 5);
    EXPECT_EQ(tile_map.palette_bytes, 7);
    EXPECT_EQ(tile_map.palette[6], 7);
    for (int n = 1; n < TILEMAP_LAYERS; n++) {
        EXPECT_EQ(tile_map.layers[n], nullptr);
    }
}

TEST_F(TileMapRead, CellValuesBecomeBlocksOrAnimations) {
    // The stored value is read as signed 16-bit. From 0 up it is divided by 32 to give a block:
    // 0x7FFF = 32767 gives 1023. Below 0 it is divided by 16 to give an animation: 0xFFE0 = -32
    // gives -2. Both divisions drop the remainder towards zero, so 0xFFEF = -17 gives -1, not -2,
    // and 0xFFF8 = -8 becomes block 0 and not an animation.
    struct Case {
        uint16_t stored;
        int32_t cell;
    } cases[] = {
        {0x0040, 2}, {0xFFF0, -1},   {0xFFE0, -2},    {0xFFF8, 0},  {0x0000, 0},
        {0x001F, 0}, {0x7FFF, 1023}, {0x8000, -2048}, {0xFFEF, -1}, {0xFFDF, -2},
    };
    // One map row with a column for each case, so that cell i of layer 0 belongs to cases[i].
    const int n = static_cast<int>(sizeof cases / sizeof cases[0]);
    for (bool little : {false, true}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        FmpWriter w;
        w.little = little;
        FmpHeader h;
        h.map_width = n;
        w.chunk("MPHD", w.header(h));
        std::vector<uint16_t> stored;
        for (const Case &c : cases) {
            stored.push_back(c.stored);
        }
        w.chunk("BODY", w.cells(stored));
        ASSERT_EQ(parse(w.image()), 0);
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(tile_map.layers[0][i], cases[i].cell) << std::hex << cases[i].stored;
        }
    }
}

TEST_F(TileMapRead, EachLayerChunkFillsItsLayer) {
    const char *tags[TILEMAP_LAYERS] = {"BODY", "LYR1", "LYR2", "LYR3",
                                        "LYR4", "LYR5", "LYR6", "LYR7"};
    FmpWriter w;
    FmpHeader h;
    h.map_width = 2;
    h.map_height = 2;
    w.chunk("MPHD", w.header(h));
    // Written in reverse, so each layer's place comes from its tag, not from the chunk order.
    for (int n = TILEMAP_LAYERS - 1; n >= 0; n--) {
        // Each value depends on the layer, so swapped layers show. The last cell is an animation:
        // animation n is kept as -1 - n, so animation 0 is -1 and does not clash with block 0.
        w.chunk(tags[n], w.cells({fmp_block_cell(n), fmp_block_cell(10 + n), fmp_block_cell(20 + n),
                                  fmp_anim_cell(n)}));
    }
    ASSERT_EQ(parse(w.image()), 0);
    EXPECT_EQ(tile_map.current_cells, tile_map.layers[0]);
    for (int n = 0; n < TILEMAP_LAYERS; n++) {
        ASSERT_NE(tile_map.layers[n], nullptr) << n;
        EXPECT_EQ(tile_map.layers[n][0], n);
        EXPECT_EQ(tile_map.layers[n][1], 10 + n);
        EXPECT_EQ(tile_map.layers[n][2], 20 + n);
        EXPECT_EQ(tile_map.layers[n][3], -1 - n);
    }
}

// The 44-byte ANDT of three frame entries, the terminator and one structure, built by hand.
TEST_F(TileMapRead, AnimationChunkExample) {
    for (bool little : {false, true}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        FmpWriter w;
        w.little = little;
        Bytes andt;
        // Frame entries are byte offsets that become record numbers by division by 32: 0x20 gives
        // 1, 0x5F = 95 gives 2, and 0x60 = 96 gives 3.
        w.put32(andt, 0x20);
        w.put32(andt, 0x5F); // a frame offset that is not a whole record still truncates
        w.put32(andt, 0x60);
        // The terminator is a 16-byte structure whose first byte is 255. It parts the frame
        // entries before it from the animations after it, so it settles where the frame list ends:
        // here at byte 12, after three entries.
        andt.insert(andt.end(), {255, 0, 0, 0});
        w.put32(andt, 0);
        w.put32(andt, 0);
        w.put32(andt, 0);
        // The four single bytes of a structure: mode, delay, countdown and extra. Three 32-bit
        // offsets follow and bring it to 16 bytes.
        andt.insert(andt.end(), {ANIM_LOOP_FORWARD, 3, 2, 9});
        // The offsets count back from the end of the chunk. In these 44 bytes, -44 is byte 0 and
        // so entry 0, and -32 is byte 12 and so entry 3, one past the last frame. The cast to
        // unsigned keeps the two's complement bits, which put32 then stores.
        w.put32(andt, static_cast<uint32_t>(-44));
        w.put32(andt, static_cast<uint32_t>(-44));
        w.put32(andt, static_cast<uint32_t>(-32));
        ASSERT_EQ(andt.size(), 44u);
        w.chunk("MPHD", w.header(FmpHeader{}));
        w.chunk("ANDT", andt);
        ASSERT_EQ(parse(w.image()), 0);
        EXPECT_EQ(tile_map.anim_count, 1);
        ASSERT_EQ(tile_map.frame_count, 3);
        EXPECT_EQ(tile_map.frame_list[0], 1);
        EXPECT_EQ(tile_map.frame_list[1], 2);
        EXPECT_EQ(tile_map.frame_list[2], 3);
        expect_anim(tile_map.anims[0], {ANIM_LOOP_FORWARD, 3, 2, 9, 0, 0, 3});
    }
}

TEST_F(TileMapRead, AnimationStructuresAreReadFromTheEnd) {
    // The three records differ in every field that could tell them apart, so a reader that walks
    // back from the end of the chunk must still number them in the writer's order. They also touch
    // the limits: delay 255, an end equal to the list's length of 5, and a still animation whose
    // span from 2 to 2 is empty.
    const std::vector<FmpAnim> anims = {
        {ANIM_PINGPONG_UP, 1, 0, 200, 1, 0, 4},
        {ANIM_ONCE, 0, 5, 0, 4, 4, 5},
        {ANIM_STILL, 255, 254, 7, 2, 2, 2},
    };
    for (bool little : {false, true}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        FmpWriter w;
        w.little = little;
        w.chunk("MPHD", w.header(FmpHeader{}));
        w.chunk("ANDT", w.anims({3, 1, 4, 1, 5}, anims));
        ASSERT_EQ(parse(w.image()), 0);
        ASSERT_EQ(tile_map.anim_count, 3);
        ASSERT_EQ(tile_map.frame_count, 5);
        EXPECT_EQ(tile_map.frame_list[4], 5);
        for (int i = 0; i < 3; i++) {
            SCOPED_TRACE(i);
            expect_anim(tile_map.anims[i], anims[i]);
        }
    }
}

// An ANDT with frames but no animations is valid. anims is then not null although anim_count is 0,
// so the pointer says that the chunk was present, and anim_count has to be checked before a record
// is read.
TEST_F(TileMapRead, AnimationChunkWithNoStructures) {
    FmpWriter w;
    w.chunk("MPHD", w.header(FmpHeader{}));
    w.chunk("ANDT", w.anims({1, 2}, {}));
    ASSERT_EQ(parse(w.image()), 0);
    EXPECT_EQ(tile_map.anim_count, 0);
    EXPECT_NE(tile_map.anims, nullptr);
    EXPECT_EQ(tile_map.frame_count, 2);
}

TEST_F(TileMapRead, BlockRecordsAtEveryDepth) {
    // The bytes per pixel follow from (depth + 1) / 8 in whole numbers: 15 gives 16 / 8 = 2, 16
    // gives 17 / 8 = 2 and 24 gives 25 / 8 = 3. The record size of 40 checks that the reader steps
    // by the size in the header and skips the 8 bytes it does not know.
    struct Case {
        int depth;
        int bytes_per_pixel;
    } cases[] = {{8, 1}, {15, 2}, {16, 2}, {24, 3}, {32, 4}};
    for (const Case &c : cases) {
        for (int record_size : {32, 40}) {
            for (bool little : {false, true}) {
                SCOPED_TRACE(testing::Message() << "depth " << c.depth << " record " << record_size
                                                << (little ? " LE" : " BE"));
                FmpWriter w;
                w.little = little;
                FmpHeader h;
                h.block_width = 2;
                h.block_height = 3;
                h.block_depth = c.depth;
                h.block_record_size = record_size;
                h.block_count = 3;
                // A graphic has 2 x 3 = 6 pixels. BKDT stores graphics as byte offsets into the
                // pixel data and the loaded record holds their index, so this is the divisor the
                // reader has to arrive at: 18 at depth 24.
                const int graphic_bytes = 6 * c.bytes_per_pixel;
                // Every field gets its own value, so that two fields read from each other's place
                // are noticed. -5 checks that extra1 is signed, and 0xBEEF and 255 that extra3 and
                // extra7 do not turn negative. The image has no BGFX, and the records still load
                // with the graphics they name.
                FmpBlock a;
                a.graphic[0] = 1;
                a.graphic[1] = 2;
                a.graphic[2] = 3;
                a.graphic[3] = 4;
                a.flags = BLOCK_RAISED | BLOCK_FLIP_V | 0x1F;
                a.extra1 = -5;
                a.extra2 = 0x12345678;
                a.extra3 = 0xBEEF;
                a.extra4 = 7;
                a.extra5 = 1;
                a.extra6 = 2;
                a.extra7 = 255;
                FmpBlock b;
                b.graphic[0] = 9;
                b.flags = BLOCK_FLIP_H;
                FmpBlock z;
                Bytes bkdt = w.blocks({a, b, z}, graphic_bytes, record_size);
                // An offset inside a graphic truncates to that graphic.
                Bytes off;
                // At depth 24 this is 9 * 18 + 17 = 179, the last byte of graphic 9, and 179 / 18
                // is still 9.
                w.put32(off, static_cast<uint32_t>(9 * graphic_bytes + graphic_bytes - 1));
                // graphic[0] is the first field of a record, so these four bytes replace that
                // offset in the second record, b.
                std::copy(off.begin(), off.end(), bkdt.begin() + record_size);
                // The last record needs only its 32 bytes.
                bkdt.resize(static_cast<size_t>(2 * record_size + 32));
                w.chunk("MPHD", w.header(h));
                w.chunk("BKDT", bkdt);
                ASSERT_EQ(parse(w.image()), 0);
                ASSERT_NE(tile_map.blocks, nullptr);
                const BlockRecord &ra = tile_map.blocks[0];
                EXPECT_EQ(ra.graphic[0], 1);
                EXPECT_EQ(ra.graphic[1], 2);
                EXPECT_EQ(ra.graphic[2], 3);
                EXPECT_EQ(ra.graphic[3], 4);
                EXPECT_EQ(ra.extra1, -5);
                EXPECT_EQ(ra.extra2, 0x12345678);
                EXPECT_EQ(ra.extra3, 0xBEEF);
                EXPECT_EQ(ra.extra4, 7);
                EXPECT_EQ(ra.extra5, 1);
                EXPECT_EQ(ra.extra6, 2);
                EXPECT_EQ(ra.extra7, 255);
                EXPECT_EQ(ra.flags, BLOCK_RAISED | BLOCK_FLIP_V | 0x1F);
                EXPECT_EQ(tile_map.blocks[1].graphic[0], 9);
                EXPECT_EQ(tile_map.blocks[1].flags, BLOCK_FLIP_H);
                EXPECT_EQ(tile_map.blocks[2].graphic[0], 0);
            }
        }
    }
}

// One pixel per graphic, read back from its texture.
TEST_F(TileMapRead, PixelsOfEveryDepth) {
    // The 15-bit and 16-bit pixels are stored high byte first whatever the byte order of the map,
    // so each case expects the same colour in both rounds. Channels are widened to 8 bits: 0x8410
    // holds 16, 32 and 16, which become 132, 130 and 132. Exact magenta turns transparent at
    // depths 15, 16 and 24 but keeps its own alpha at 32. At depth 8, index 0 is transparent and
    // an index without a whole palette entry is opaque black.
    struct Case {
        const char *name;
        int depth;
        Bytes pixel;
        uint8_t rgba[4];
        int palette_bytes;
    } cases[] = {
        {"16-bit magenta", 16, {0xF8, 0x1F}, {255, 0, 255, 0}, 0},
        {"16-bit red", 16, {0xF8, 0x00}, {255, 0, 0, 255}, 0},
        {"16-bit green", 16, {0x07, 0xE0}, {0, 255, 0, 255}, 0},
        {"16-bit blue", 16, {0x00, 0x1F}, {0, 0, 255, 255}, 0},
        {"16-bit grey", 16, {0x84, 0x10}, {132, 130, 132, 255}, 0},
        {"16-bit magenta with some green", 16, {0xF8, 0x3F}, {255, 4, 255, 255}, 0},
        {"15-bit magenta", 15, {0x7C, 0x1F}, {255, 0, 255, 0}, 0},
        {"15-bit red", 15, {0x7C, 0x00}, {255, 0, 0, 255}, 0},
        {"15-bit green", 15, {0x03, 0xE0}, {0, 255, 0, 255}, 0},
        {"15-bit top bit ignored", 15, {0xFC, 0x1F}, {255, 0, 255, 0}, 0},
        {"15-bit grey", 15, {0x42, 0x10}, {132, 132, 132, 255}, 0},
        {"24-bit near magenta", 24, {255, 0, 254}, {255, 0, 254, 255}, 0},
        {"24-bit magenta", 24, {255, 0, 255}, {255, 0, 255, 0}, 0},
        {"24-bit colour", 24, {10, 20, 30}, {10, 20, 30, 255}, 0},
        {"24-bit magenta with some green", 24, {255, 1, 255}, {255, 1, 255, 255}, 0},
        {"32-bit alpha first", 32, {0x80, 1, 2, 3}, {1, 2, 3, 128}, 0},
        {"32-bit magenta keeps its alpha", 32, {255, 255, 0, 255}, {255, 0, 255, 255}, 0},
        {"8-bit index 0", 8, {0}, {9, 8, 7, 0}, 9},
        {"8-bit index 2", 8, {2}, {200, 100, 50, 255}, 9},
        {"8-bit index past the palette", 8, {3}, {0, 0, 0, 255}, 9},
        {"8-bit index in a partial entry", 8, {2}, {0, 0, 0, 255}, 8},
        {"8-bit index 255", 8, {255}, {0, 0, 0, 255}, 9},
    };
    // Three colours. Index 2 takes bytes 6 to 8, so with 8 palette bytes its entry is cut short
    // and the pixel comes out black.
    const Bytes palette = {9, 8, 7, 10, 20, 30, 200, 100, 50};
    int base = 200;
    for (const Case &c : cases) {
        for (bool little : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (little ? " LE" : " BE"));
            // A new name for each load, so that a case cannot pass on the texture that an earlier
            // one made.
            base += 2;
            // Stale contents that the load must replace.
            const uint8_t stale[4] = {1, 2, 3, 4};
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(base));
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, stale);

            FmpWriter w;
            w.little = little;
            FmpHeader h;
            h.block_depth = c.depth;
            h.graphic_count = 1;
            w.chunk("MPHD", w.header(h));
            if (c.palette_bytes > 0) {
                w.chunk("CMAP", Bytes(palette.begin(), palette.begin() + c.palette_bytes));
            }
            // The pixel goes in as raw bytes: the writer's byte order applies to the header, not
            // to these.
            w.chunk("BGFX", c.pixel);
            ASSERT_EQ(parse(w.image(), base), 0);
            const std::vector<uint8_t> got = texture_rgba(static_cast<GLuint>(base));
            ASSERT_EQ(got.size(), 4u);
            EXPECT_EQ(got, std::vector<uint8_t>(c.rgba, c.rgba + 4));
        }
    }
}

TEST_F(TileMapRead, GraphicsBecomeOneTextureEachTopRowFirst) {
    FmpWriter w;
    FmpHeader h;
    // Graphics that are not square, with an odd width, so that a swapped width and height or a
    // wrong row length shifts the pixels.
    h.block_width = 3;
    h.block_height = 2;
    h.block_depth = 24;
    h.graphic_count = 2;
    w.chunk("MPHD", w.header(h));
    Bytes bgfx;
    for (int i = 0; i < 12; i++) {
        // Red and green of pixel i are 10 * i and i, so every pixel of both graphics is different
        // and a misplaced one shows where it came from.
        bgfx.insert(bgfx.end(), {static_cast<uint8_t>(10 * i), static_cast<uint8_t>(i), 7});
    }
    w.chunk("BGFX", bgfx);
    ASSERT_EQ(parse(w.image(), 400), 0);
    EXPECT_EQ(tile_map.graphic_count, 2);
    for (int g = 0; g < 2; g++) {
        SCOPED_TRACE(g);
        // Graphic g belongs in texture texture_base + g. The size and parameter queries below read
        // this texture because texture_rgba leaves it bound.
        const std::vector<uint8_t> got = texture_rgba(static_cast<GLuint>(400 + g));
        GLint w_px = 0, h_px = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w_px);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h_px);
        EXPECT_EQ(w_px, 3);
        EXPECT_EQ(h_px, 2);
        ASSERT_EQ(got.size(), 24u);
        for (int p = 0; p < 6; p++) {
            // The 12 pixels are numbered through the chunk, 6 to a graphic: pixel 2 of graphic 1
            // is number 8, with red 80 and green 8. glGetTexImage returns rows in the order they
            // were uploaded, so equal numbers mean that the chunk's first row is the texture's
            // first row.
            const int i = 6 * g + p;
            EXPECT_EQ(got[4 * p + 0], 10 * i) << "pixel " << p;
            EXPECT_EQ(got[4 * p + 1], i) << "pixel " << p;
            EXPECT_EQ(got[4 * p + 3], 255) << "pixel " << p;
        }
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
        EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
        EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
        EXPECT_EQ(value, GL_LINEAR);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
        EXPECT_EQ(value, GL_LINEAR);
    }
    // State the load leaves behind in the context. GL starts with an unpack alignment of 4, so the
    // 1 here was set by the load; GL_MODULATE is also GL's initial mode.
    GLint value = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 1);
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(value, GL_MODULATE);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Graphics of an unsupported depth take (depth + 1) / 8 bytes a pixel in BGFX, as BKDT's offsets
// count them, and are not converted: each becomes a transparent black texture, stale contents
// replaced. Without graphics nothing is made, whatever the chunk holds.
TEST_F(TileMapRead, UnsupportedDepthMakesTransparentBlackTextures) {
    struct Case {
        const char *name;
        int depth;
        int graphics;
        size_t bgfx_bytes; // of graphics of 2 x 2 pixels
    };
    // The chunk sizes are graphics times 4 pixels times (depth + 1) / 8 bytes: 13 / 8 = 1 for
    // depth 12, 10 / 8 = 1 for depth 9 and 41 / 8 = 5 for depth 40. Spare bytes at the end are
    // accepted. Depth 0 gives 0 bytes a pixel, which is refused when there are graphics but does
    // not matter without them.
    const Case cases[] = {
        {"12-bit, one byte a pixel", 12, 3, 3 * 4 * 1},
        {"9-bit, with bytes to spare", 9, 2, 2 * 4 * 1 + 5},
        {"40-bit, five bytes a pixel", 40, 1, 1 * 4 * 5},
        {"12-bit without graphics", 12, 0, 0},
        {"0-bit without graphics", 0, 0, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const uint8_t stale[4] = {1, 2, 3, 4};
        // Four names against at most three graphics, so that each case leaves at least one name
        // that has to keep its stale pixel. That shows the load stops at graphic_count.
        for (GLuint name = 500; name < 504; name++) {
            glBindTexture(GL_TEXTURE_2D, name);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, stale);
        }
        FmpWriter w;
        FmpHeader h;
        h.block_width = 2;
        h.block_height = 2;
        h.block_depth = c.depth;
        h.graphic_count = c.graphics;
        w.chunk("MPHD", w.header(h));
        // Filled with a value other than 0, so that any of these bytes copied into a texture would
        // be seen.
        w.chunk("BGFX", Bytes(c.bgfx_bytes, 0x5A));
        // BODY follows BGFX, so its cells show that the reader goes on with the next chunk after
        // graphics it does not convert.
        w.chunk("BODY", w.cells({fmp_block_cell(0)}));
        ASSERT_EQ(parse(w.image(), 500), 0);
        EXPECT_NE(tile_map.current_cells, nullptr);
        for (int g = 0; g < 4; g++) {
            SCOPED_TRACE(g);
            const std::vector<uint8_t> got = texture_rgba(static_cast<GLuint>(500 + g));
            if (g < c.graphics) {
                // The size of the blank texture is left open: it must have pixels, and each of
                // their bytes must be 0. Without this check an empty vector would pass the
                // comparison below.
                ASSERT_FALSE(got.empty());
                EXPECT_EQ(got, std::vector<uint8_t>(got.size(), 0));
            } else {
                EXPECT_EQ(got, std::vector<uint8_t>(stale, stale + 4));
            }
        }
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(TileMapRead, UnsupportedDepthStillDividesBlockOffsets) {
    FmpWriter w;
    FmpHeader h;
    h.block_width = 2;
    h.block_height = 2;
    h.block_depth = 12;
    h.block_count = 1;
    w.chunk("MPHD", w.header(h));
    FmpBlock b;
    // A graphic takes 2 x 2 pixels of 1 byte, so the stored offset is 2 * 4 = 8 and 8 / 4 gives
    // back 2. A reader that counted 12 bits a pixel, 6 bytes a graphic, would get 8 / 6 = 1.
    b.graphic[0] = 2;
    w.chunk("BKDT", w.blocks({b}, 4)); // (12 + 1) / 8 = 1 byte per pixel
    ASSERT_EQ(parse(w.image(), 500), 0);
    EXPECT_EQ(tile_map.blocks[0].graphic[0], 2);
}

TEST_F(TileMapRead, ParseStartsFromAClearError) {
    // The error lives in the global tile_map and outlasts a load, so a parse has to reset it, or a
    // good map would still report the failure before it.
    tile_map.error = MAP_ERR_OPEN;
    ASSERT_EQ(parse(header_and_body(false)), 0);
    EXPECT_EQ(tile_map.error, MAP_OK);
}

// Holds for data chunks; a second MPHD is refused instead. Each second chunk here differs from the
// first in its values or its length, so a mix of the two would be noticed.
TEST_F(TileMapRead, ChunkSeenTwiceReplacesTheFirst) {
    FmpWriter w;
    FmpHeader h;
    h.map_width = 1;
    h.block_count = 1;
    w.chunk("MPHD", w.header(h));
    FmpBlock a, b;
    a.graphic[0] = 1;
    b.graphic[0] = 2;
    w.chunk("BODY", w.cells({fmp_block_cell(3)}));
    w.chunk("BKDT", w.blocks({a}, 3));
    w.chunk("CMAP", {1, 2, 3});
    w.chunk("ANDT", w.anims({1}, {}));
    w.chunk("BODY", w.cells({fmp_block_cell(4)}));
    w.chunk("BKDT", w.blocks({b}, 3));
    w.chunk("CMAP", {4, 5, 6, 7});
    w.chunk("ANDT", w.anims({5, 6}, {{ANIM_ONCE, 0, 0, 0, 1, 0, 2}}));
    ASSERT_EQ(parse(w.image()), 0);
    // layers[0] has been replaced, so current_cells has to move with it. Otherwise it would still
    // point at the array of the first BODY.
    EXPECT_EQ(tile_map.current_cells, tile_map.layers[0]);
    EXPECT_EQ(tile_map.layers[0][0], 4);
    EXPECT_EQ(tile_map.blocks[0].graphic[0], 2);
    EXPECT_EQ(tile_map.palette_bytes, 4);
    EXPECT_EQ(tile_map.frame_count, 2);
    EXPECT_EQ(tile_map.anim_count, 1);
    EXPECT_EQ(tile_map.anims[0].current, 1);
}

// Whether tilemap_parse may be given the image: it reads four bytes of any image, and the whole
// FORM of one that starts with "FORM".
bool parse_may_read(const Bytes &image) {
    // Without "FORM" at the start the parse stops after four bytes, so four are enough. Shorter
    // images, the empty one included, are kept from it.
    if (image.size() < 4 || std::memcmp(image.data(), "FORM", 4) != 0) {
        return image.size() >= 4;
    }
    if (image.size() < 8) {
        return false;
    }
    // The first byte is widened before its shift: as an int, a value of 128 or more would run into
    // the sign bit at 24 places. The other shifts fit in an int.
    const uint64_t form =
        static_cast<uint64_t>(image[4]) << 24 | image[5] << 16 | image[6] << 8 | image[7];
    // The sum needs 64 bits. In 32 bits, a FORM size of 0xFFFFFFFF plus 8 would wrap to 7 and a
    // 12-byte image would seem to hold it all.
    return form + 8 <= image.size();
}

// Every file the FMP reader refuses, with its code and the library's message, through the
// library's loads from memory and from a file, and through the tile map's load of a file and its
// parse of an image (which clears the map loaded before).
TEST_F(TileMapRead, RefusalsAreTheSameThroughTheLibraryAndTheTileMap) {
    // Starts each case from a header that is valid for a 2 x 2 map with one block and one graphic,
    // so a case states just what it breaks. build has to change h before it writes the header,
    // since w.header takes the values h has at that moment.
    auto with = [](const std::function<void(FmpWriter &, FmpHeader &)> &build) {
        FmpWriter w;
        FmpHeader h;
        h.map_width = 2;
        h.map_height = 2;
        h.block_count = 1;
        h.graphic_count = 1;
        build(w, h);
        return w.image();
    };
    auto header = [](FmpWriter &w, const FmpHeader &h) { w.chunk("MPHD", w.header(h)); };
    auto body = [](FmpWriter &w, int cells) {
        w.chunk("BODY", w.cells(std::vector<uint16_t>(static_cast<size_t>(cells), 0)));
    };
    // A list of three frames and one animation, so valid frame indexes are 0 to 2 and the end may
    // be 3.
    auto andt = [](FmpWriter &w, FmpAnim a) { w.chunk("ANDT", w.anims({1, 2, 3}, {a})); };
    auto frames = [](const char *span) {
        return std::string("FMP: animation 0 of ANDT names frames ") + span +
               ", past its list of 3";
    };
    // The message is checked for the library's two loads. The tile map's loads report no text, so
    // they are checked by code alone.
    struct Case {
        const char *name;
        Bytes image;
        int code;
        std::string message; // skr_tilemap_load_memory's and skr_tilemap_load's
    };
    // An image with just a header is 44 bytes and its FORM size 36. Adding 3 to the low byte gives
    // 39 without a carry, so the three extra bytes count as FORM data but are too few for the 8
    // bytes of a chunk header.
    Bytes trailing = with([&](FmpWriter &w, FmpHeader &h) { header(w, h); });
    trailing.insert(trailing.end(), {'B', 'O', 'D'});
    trailing[7] += 3;
    // The bytes of FMAP are present, but a FORM size of 3 does not cover all four, so the reader
    // may not count them.
    const Bytes short_form = {'F', 'O', 'R', 'M', 0, 0, 0, 3, 'F', 'M', 'A', 'P'};
    Bytes not_fmap = header_and_body(false);
    not_fmap[11] = 'Q';
    Bytes not_form = header_and_body(false);
    not_form[0] = 'f';
    Bytes cut_form = header_and_body(false);
    // One byte less than the FORM claims: 63 of 64. The claim in the message includes the 8 bytes
    // of the FORM header.
    cut_form.pop_back();
    const std::string cut_claim = "FMP: the FORM claims " + std::to_string(cut_form.size() + 1) +
                                  " bytes, the file holds " + std::to_string(cut_form.size());
    const Bytes form_of_0 = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'F', 'M', 'A', 'P'};
    const Case cases[] = {
        {"empty", {}, MAP_ERR_FORMAT, "not an FMP file: no FORM at byte 0"},
        {"not FORM", not_form, MAP_ERR_FORMAT, "not an FMP file: no FORM at byte 0"},
        {"not FMAP", not_fmap, MAP_ERR_FORMAT, "not an FMP file: no FMAP at byte 8"},
        {"FORM size below 4", short_form, MAP_ERR_FORMAT, "not an FMP file: no FMAP at byte 8"},
        {"FORM size 0", form_of_0, MAP_ERR_FORMAT, "not an FMP file: no FMAP at byte 8"},
        {"FORM size cut short",
         {'F', 'O', 'R', 'M', 0, 0},
         MAP_ERR_FORMAT,
         "FMP: the data ends inside the FORM header, at byte 6"},
        {"FORM past the data", cut_form, MAP_ERR_FORMAT, cut_claim},
        {"FORM of almost 4 GB", fmp_claimed_form(), MAP_ERR_FORMAT,
         "FMP: the FORM claims 4294967295 bytes, the file holds 12"},
        {"header first byte 1", with([&](FmpWriter &w, FmpHeader &h) {
             h.first_byte = 1;
             header(w, h);
         }),
         MAP_ERR_HEADER,
         "FMP: the MPHD at byte 12 starts with 1, a kind of header the reader does not know"},
        {"one-byte header with first byte 255",
         with([&](FmpWriter &w, FmpHeader &) { w.chunk("MPHD", {255}); }), MAP_ERR_HEADER,
         "FMP: the MPHD at byte 12 starts with 255, a kind of header the reader does not know"},
        {"empty header", with([&](FmpWriter &w, FmpHeader &) { w.chunk("MPHD", {}); }),
         MAP_ERR_FORMAT, "FMP: an empty MPHD at byte 12"},
        {"header of 23 bytes", with([&](FmpWriter &w, FmpHeader &h) {
             Bytes b = w.header(h);
             b.pop_back();
             w.chunk("MPHD", b);
         }),
         MAP_ERR_FORMAT, "FMP: the MPHD at byte 12 holds 23 bytes, fewer than 24"},
        {"second header", with([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             body(w, 4);
             // The cells loaded above belong to a map of 2 x 2. Accepting this header would set
             // the width to 100 while layer 0 still held 4 cells.
             h.map_width = 100;
             header(w, h);
         }),
         MAP_ERR_FORMAT, "FMP: a second MPHD at byte 60"},
        {"chunk past the FORM data", with([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             // The third argument replaces the size the chunk claims: 9, with 8 bytes written.
             w.chunk("BODY", Bytes(8, 0), 9);
         }),
         MAP_ERR_FORMAT, "FMP: chunk BODY at byte 44 holds 9 bytes, past the FORM data"},
        {"unknown chunk past the FORM data, its tag not printable",
         with([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             // The literal is split because D is a hex digit: in one piece, \x01D would be read as
             // a single escape. The message shows the unprintable byte as a question mark. The
             // claimed size also tests the sum: the data starts at byte 52, and 52 + 0xFFFFFFF0
             // wraps to 36 in 32 bits, which would look like a chunk that fits.
             w.chunk("AB\x01"
                     "D",
                     Bytes(8, 0), 0xFFFFFFF0);
         }),
         MAP_ERR_FORMAT, "FMP: chunk AB?D at byte 44 holds 4294967280 bytes, past the FORM data"},
        {"chunk header past the FORM data", trailing, MAP_ERR_FORMAT,
         "FMP: the chunk header at byte 44 runs past the FORM data"},
        {"FORM size ends inside a chunk",
         [&] {
             FmpWriter w;
             header(w, FmpHeader{});
             // Claims two bytes less than were written: 32 + 4 - 2 = 34, so the FORM data ends at
             // byte 42 while the MPHD runs to byte 44. The case builds its own writer because the
             // helper above leaves the FORM size correct.
             return w.image(static_cast<int64_t>(w.chunks.size() + 4 - 2));
         }(),
         MAP_ERR_FORMAT, "FMP: chunk MPHD at byte 12 holds 24 bytes, past the FORM data"},
        {"block records before the header", with([&](FmpWriter &w, FmpHeader &h) {
             // A chunk is read as soon as it is met, and its records, graphics or cells are
             // measured with the header's fields. A header that follows later in the file is
             // therefore too late.
             w.chunk("BKDT", w.blocks({FmpBlock{}}, 3));
             header(w, h);
         }),
         MAP_ERR_FORMAT, "FMP: the BKDT at byte 12 comes before any MPHD"},
        {"graphics before the header", with([&](FmpWriter &w, FmpHeader &h) {
             w.chunk("BGFX", {1, 2, 3});
             header(w, h);
         }),
         MAP_ERR_FORMAT, "FMP: the BGFX at byte 12 comes before any MPHD"},
        {"BODY before the header", with([&](FmpWriter &w, FmpHeader &h) {
             body(w, 4);
             header(w, h);
         }),
         MAP_ERR_FORMAT, "FMP: the BODY at byte 12 comes before any MPHD"},
        {"LYR2 before the header", with([&](FmpWriter &w, FmpHeader &h) {
             w.chunk("LYR2", Bytes(8, 0));
             header(w, h);
         }),
         MAP_ERR_FORMAT, "FMP: the LYR2 at byte 12 comes before any MPHD"},
        {"block records past their chunk", with([&](FmpWriter &w, FmpHeader &h) {
             h.block_count = 2;
             h.block_record_size = 40;
             header(w, h);
             // One byte short: the second record starts at byte 40 and needs 32, so the chunk must
             // hold 72. The last record need not fill the 40-byte spacing.
             w.chunk("BKDT", Bytes(40 + 31, 0));
         }),
         MAP_ERR_FORMAT, "FMP: BKDT holds 71 bytes, too few for 2 records 40 bytes apart"},
        {"graphic size 0 from the width", with([&](FmpWriter &w, FmpHeader &h) {
             h.block_width = 0;
             header(w, h);
             w.chunk("BKDT", Bytes(32, 0));
         }),
         MAP_ERR_FORMAT, "FMP: BKDT at byte 44: graphics of 0 x 1 pixels at depth 24 take 0 bytes"},
        {"graphic size 0 from the depth", with([&](FmpWriter &w, FmpHeader &h) {
             // (6 + 1) / 8 is 0 bytes a pixel. Block offsets are divided by the size of a graphic,
             // so a size of 0 has to be refused first.
             h.block_depth = 6;
             header(w, h);
             w.chunk("BKDT", Bytes(32, 0));
         }),
         MAP_ERR_FORMAT, "FMP: BKDT at byte 44: graphics of 1 x 1 pixels at depth 6 take 0 bytes"},
        {"pixels past their chunk", with([&](FmpWriter &w, FmpHeader &h) {
             h.block_width = 2;
             h.graphic_count = 2;
             header(w, h);
             w.chunk("BGFX", Bytes(2 * 2 * 3 - 1, 0));
         }),
         MAP_ERR_FORMAT, "FMP: BGFX holds 11 bytes, too few for 2 graphics of 6 bytes"},
        {"unconverted pixels past their chunk", with([&](FmpWriter &w, FmpHeader &h) {
             h.block_width = 2;
             h.block_depth = 12;
             h.graphic_count = 2;
             header(w, h);
             w.chunk("BGFX", Bytes(2 * 2 * 1 - 1, 0));
         }),
         MAP_ERR_FORMAT, "FMP: BGFX holds 3 bytes, too few for 2 graphics of 2 bytes"},
        {"graphics of width 0", with([&](FmpWriter &w, FmpHeader &h) {
             h.block_width = 0;
             h.graphic_count = 3;
             header(w, h);
             // Three graphics of 0 bytes would fit even in an empty chunk, so a check of the
             // length alone would let this through.
             w.chunk("BGFX", {});
         }),
         MAP_ERR_FORMAT, "FMP: BGFX at byte 44: graphics of 0 x 1 pixels at depth 24 take 0 bytes"},
        {"graphics of a depth without bytes", with([&](FmpWriter &w, FmpHeader &h) {
             h.block_depth = 6;
             h.graphic_count = 3;
             header(w, h);
             w.chunk("BGFX", Bytes(12, 0));
         }),
         MAP_ERR_FORMAT, "FMP: BGFX at byte 44: graphics of 1 x 1 pixels at depth 6 take 0 bytes"},
        {"8-bit graphics without a palette", with([&](FmpWriter &w, FmpHeader &h) {
             h.block_depth = 8;
             header(w, h);
             w.chunk("BGFX", {1});
         }),
         MAP_ERR_FORMAT, "FMP: the 8-bit BGFX at byte 44 comes before any CMAP"},
        {"8-bit graphics before the palette", with([&](FmpWriter &w, FmpHeader &h) {
             h.block_depth = 8;
             header(w, h);
             w.chunk("BGFX", {1});
             // The colours are looked up while BGFX is read, so a palette later in the file does
             // not help.
             w.chunk("CMAP", {1, 2, 3, 4, 5, 6});
         }),
         MAP_ERR_FORMAT, "FMP: the 8-bit BGFX at byte 44 comes before any CMAP"},
        {"cells past their chunk", with([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             body(w, 3);
         }),
         MAP_ERR_FORMAT, "FMP: BODY holds 3 of 4 cells"},
        {"LYR5 cells past their chunk", with([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             body(w, 4);
             // Seven bytes hold three whole cells, and the odd byte is not counted, so the message
             // says 3 of 4.
             w.chunk("LYR5", Bytes(7, 0));
         }),
         MAP_ERR_FORMAT, "FMP: LYR5 holds 3 of 4 cells"},
        {"animations without a terminator", with([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             Bytes b = w.anims({1, 2}, {FmpAnim{ANIM_LOOP_FORWARD, 0, 0, 0, 0, 0, 2}});
             // Two frame entries take 8 bytes, so byte 8 is the 255 that marks the terminator.
             // With 0 there, nothing tells where the frame list ends.
             b[8] = 0;
             w.chunk("ANDT", b);
         }),
         MAP_ERR_FORMAT, "FMP: the ANDT at byte 44 has no terminator structure"},
        {"animations shorter than a structure", with([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             w.chunk("ANDT", {255, 0, 0, 0, 0, 0, 0, 0});
         }),
         MAP_ERR_FORMAT, "FMP: the ANDT at byte 44 has no terminator structure"},
        {"current frame past the list", with([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             // The last three values are current, first and end, while the message prints first,
             // end and then current. In a list of three, an end of 3 is allowed because it is one
             // past the last frame, but a current of 3 is not.
             andt(w, {ANIM_LOOP_FORWARD, 0, 0, 0, 3, 0, 3});
         }),
         MAP_ERR_FORMAT, frames("0 to 3, now 3")},
        {"current frame before the list", with([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             andt(w, {ANIM_LOOP_FORWARD, 0, 0, 0, -1, 0, 3});
         }),
         MAP_ERR_FORMAT, frames("0 to 3, now -1")},
        {"first frame past the list", with([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             // An empty span is not refused as such, but its first frame must still lie inside the
             // list. Here first is 3 in a list of three.
             andt(w, {ANIM_LOOP_FORWARD, 0, 0, 0, 0, 3, 3});
         }),
         MAP_ERR_FORMAT, frames("3 to 3, now 0")},
        {"first frame before the list", with([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             andt(w, {ANIM_LOOP_FORWARD, 0, 0, 0, 0, -1, 3});
         }),
         MAP_ERR_FORMAT, frames("-1 to 3, now 0")},
        {"end past the list", with([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             andt(w, {ANIM_LOOP_FORWARD, 0, 0, 0, 0, 0, 4});
         }),
         MAP_ERR_FORMAT, frames("0 to 4, now 0")},
        {"end before the list", with([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             andt(w, {ANIM_LOOP_FORWARD, 0, 0, 0, 0, 0, -2});
         }),
         MAP_ERR_FORMAT, frames("0 to -2, now 0")},
    };
    const std::string path = write_temp("refused.fmp", {});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_file(path, c.image));
        // Cleared before each load, so that a code or message left by the load before cannot
        // satisfy the checks.
        skr_error error = {};
        skr_tilemap *map = skr_tilemap_load_memory(c.image.data(), c.image.size(), &error);
        EXPECT_EQ(map, nullptr);
        skr_tilemap_free(map);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.message, c.message);
        error = {};
        map = skr_tilemap_load(path.c_str(), &error);
        EXPECT_EQ(map, nullptr);
        skr_tilemap_free(map);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.message, c.message);

        EXPECT_EQ(tilemap_load_file(path.c_str(), 100), -1);
        EXPECT_EQ(tile_map.error, c.code);
        // Images that claim more than they hold go through the loads above, which know the length,
        // but not into the parse, which would read past the vector.
        if (parse_may_read(c.image)) {
            // Loads a good map with a row index first, so that expect_cleared finds pointers the
            // refused parse had to reset, rather than ones that were null already.
            ASSERT_EQ(parse(header_and_body(false)), 0);
            tilemap_build_row_index();
            EXPECT_EQ(parse(c.image), -1);
            EXPECT_EQ(tile_map.error, c.code);
            expect_cleared();
        }
    }
    std::remove(path.c_str());
}

// Failures before the parse keep the map that was loaded.
TEST_F(TileMapRead, FilesThatCannotBeReadKeepThePreviousMap) {
    const Bytes good = header_and_body(true);
    Bytes not_form = good;
    not_form[3] = 'X';
    Bytes too_long = good;
    // Byte 7 is the low byte of the FORM size, which is big-endian even in this little-endian map.
    // It goes from 56 to 57, so the FORM ends one byte past the file.
    too_long[7] += 1;
    struct Case {
        const char *name;
        // Cases with a path name something that no file has to be written for.
        const char *path; // or null to write bytes
        Bytes bytes;
        int error;
    } cases[] = {
        {"missing file", "/nonexistent/map.fmp", {}, MAP_ERR_OPEN},
        {"directory", "/", {}, MAP_ERR_OPEN},
        {"empty file", nullptr, {}, MAP_ERR_FORMAT},
        {"seven bytes", nullptr, {'F', 'O', 'R', 'M', 0, 0, 0}, MAP_ERR_FORMAT},
        {"not FORM", nullptr, not_form, MAP_ERR_FORMAT},
        {"FORM size past the end of the file", nullptr, too_long, MAP_ERR_FORMAT},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FmpWriter w;
        FmpHeader h;
        h.map_width = 1;
        w.chunk("MPHD", w.header(h));
        w.chunk("BODY", w.cells({fmp_block_cell(42)}));
        ASSERT_EQ(tilemap_load_file(write_temp("previous.fmp", w.image()).c_str(), 100), 0);
        // The address is kept as well as the value: an equal address shows that the old map was
        // left alone, not cleared and loaded again.
        int32_t *kept = tile_map.layers[0];
        const std::string path =
            c.path != nullptr ? c.path : write_temp("bad" + std::to_string(i++), c.bytes);
        // Another base than the 100 of the map before, so that a failed load which stored its base
        // too early is caught by the last check.
        EXPECT_EQ(tilemap_load_file(path.c_str(), 300), -1);
        EXPECT_EQ(tile_map.error, c.error);
        EXPECT_EQ(tile_map.layers[0], kept);
        EXPECT_EQ(tile_map.current_cells, kept);
        EXPECT_EQ(tile_map.layers[0][0], 42);
        EXPECT_EQ(tile_map.map_width, 1);
        EXPECT_EQ(tile_map.texture_base, 100);
    }
}

TEST_F(TileMapRead, LoadFileReadsTheFormAndNothingAfterIt) {
    Bytes bytes = header_and_body(true);
    // Shaped like a chunk header with an enormous size. A reader that went on past the FORM would
    // refuse the map.
    bytes.insert(bytes.end(), {'J', 'U', 'N', 'K', 0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_EQ(tilemap_load_file(write_temp("trailing.fmp", bytes).c_str(), 900), 0);
    EXPECT_EQ(tile_map.error, MAP_OK);
    EXPECT_EQ(tile_map.texture_base, 900);
    EXPECT_EQ(tile_map.layers[0][5], 5);

    Bytes bad = header_and_body(false);
    // Byte 20 comes after the 12 bytes of the FORM header and the 8 of the chunk's tag and size.
    // This file can be read in full, so the load gets as far as the parse, and unlike the failures
    // before it the refusal clears the previous map.
    bad[20] = 1; // MPHD's first byte
    EXPECT_EQ(tilemap_load_file(write_temp("badheader.fmp", bad).c_str(), 900), -1);
    EXPECT_EQ(tile_map.error, MAP_ERR_HEADER);
    expect_cleared();
}

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. The second test is
// nested because a preprocessor without __has_feature could not parse it in the same condition.
#define SKERROW_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKERROW_ASAN 1
#endif
#endif

// A file of almost 4 GB cannot be read into memory under a tight address-space limit.
TEST_F(TileMapRead, FileBufferThatCannotBeAllocatedKeepsThePreviousMap) {
#ifdef SKERROW_ASAN
    GTEST_SKIP() << "AddressSanitizer needs the address space an allocation limit takes away";
#else
    ASSERT_EQ(parse(header_and_body(false)), 0);
    int32_t *kept = tile_map.layers[0];
    // A sparse file really holds the bytes its FORM size claims, on no disk space.
    const std::string path =
        write_temp("huge.fmp", {'F', 'O', 'R', 'M', 0xFF, 0xFF, 0xFF, 0xF0, 'F', 'M', 'A', 'P'});
    // Without the real length the load would be refused as a FORM past the end of the file, and
    // the allocation this test is about would not be reached.
    ASSERT_EQ(truncate(path.c_str(), 0xFFFFFFF0ll + 8), 0);

    long vm_kb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) {
            // The number follows the 7 characters of "VmSize:"; strtol skips the blanks before it
            // and stops at the unit, which is kB.
            vm_kb = std::strtol(line.c_str() + 7, nullptr, 10);
        }
    }
    ASSERT_GT(vm_kb, 0);
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &old_limit), 0);
    rlimit limit = old_limit;
    // 512 MB above what the process has mapped now: enough for the load's small allocations, far
    // too little for a buffer of almost 4 GB. The sum is in kB and the limit in bytes, hence the
    // factor of 1024. The hard limit stays as it was, so the old soft limit can be set again
    // without privileges.
    limit.rlim_cur = static_cast<rlim_t>(vm_kb + 512 * 1024) * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
    const int result = tilemap_load_file(path.c_str(), 100);
    // Restored before anything is checked, so that the test framework does not run under the limit
    // when it reports a failure.
    setrlimit(RLIMIT_AS, &old_limit);

    std::remove(path.c_str());

    EXPECT_EQ(result, -1);
    EXPECT_EQ(tile_map.error, MAP_ERR_MEMORY);
    EXPECT_EQ(tile_map.layers[0], kept);
#endif
}

// Every seed and every input the fuzzer once found, through the fuzz target's own entry.
TEST_F(TileMapRead, FuzzCorpusLoadsOrIsRefusedCleanly) {
    // The variable has to be set by whoever runs the tests. Without it the test fails instead of
    // being skipped, so a corpus that is not found cannot go unnoticed.
    const char *source = std::getenv("SKERROW_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string dir = std::string(source) + "/tests/fuzz/corpus/fmp";
    DIR *d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr) << dir;
    int files = 0;
    while (dirent *e = readdir(d)) {
        // Leaves out the entries "." and "..", which readdir also returns, and hidden files.
        if (e->d_name[0] == '.') {
            continue;
        }
        SCOPED_TRACE(e->d_name);
        std::ifstream in(dir + "/" + e->d_name, std::ios::binary);
        // The extra parentheses keep this from being parsed as the declaration of a function.
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The target's return value says nothing about the map, so the outcome is read from the
        // global tile_map.error. A map that loads and the two kinds of refusal for bad data are
        // accepted; an open or memory error is not.
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        EXPECT_TRUE(tile_map.error == MAP_OK || tile_map.error == MAP_ERR_FORMAT ||
                    tile_map.error == MAP_ERR_HEADER)
            << tile_map.error;
        files++;
    }
    closedir(d);
    // An empty folder would otherwise pass without a single input tried.
    EXPECT_GT(files, 0);
    // GL keeps an error until it is read, so one check after the loop also catches errors raised
    // by earlier inputs.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
