// Tests of cell access, layer selection, row indexes and block animations (no GL needed).

#include "tilemap/tilemap.h"

#include "tools/formats/fmp_writer.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Builds map images in memory, loads them with tilemap_parse and checks what the tile map answers.
// Everything goes through the global tile_map: a test parses an image, may select a layer, build
// the row index, put cells or step animations, and then reads records back with tilemap_block_at.
// Records are compared by address, which block_index and letter turn into block numbers and frame
// letters. A parse replaces the map loaded before it, so loops over cases start each case with a
// new one. There are more blocks than the 12 cells of a layer, so no two cells of a freshly loaded
// layer share a block.
constexpr int BLOCKS = 16;
constexpr int WIDTH = 4;
constexpr int HEIGHT = 3;

// tile_map outlives a single test, so it is cleared after each one, also when an ASSERT ended the
// test early; no layer, row index or animation carries over.
class TileMapCells : public ::testing::Test {
  protected:
    void TearDown() override {
        tilemap_clear();
    }
};

// A 4 x 3 map of 16 blocks (block i has base graphic 100 + i), layers 0, 2 and 5 with distinct
// cells, and the given animations over the frame list; no graphics, so no GL is touched.
Bytes cell_map(const std::vector<int> &frames, const std::vector<FmpAnim> &anims,
               bool little = false) {
    FmpWriter w;
    w.little = little;
    FmpHeader h;
    h.map_width = WIDTH;
    h.map_height = HEIGHT;
    h.block_count = BLOCKS;
    w.chunk("MPHD", w.header(h));
    std::vector<FmpBlock> blocks(BLOCKS);
    for (int i = 0; i < BLOCKS; i++) {
        blocks[i].graphic[0] = 100 + i;
    }
    w.chunk("BKDT", w.blocks(blocks, 3));
    // With both lists empty no ANDT chunk is written at all, which is how a test gets a map
    // without animations.
    if (!frames.empty() || !anims.empty()) {
        w.chunk("ANDT", w.anims(frames, anims));
    }
    const char *tags[] = {"BODY", "LYR2", "LYR5"};
    for (int l = 0; l < 3; l++) {
        std::vector<uint16_t> cells;
        for (int i = 0; i < WIDTH * HEIGHT; i++) {
            // Each layer is shifted by 5 blocks, so the same position differs between layers: cell
            // 0 holds block 0 in BODY, 5 in LYR2 and 10 in LYR5. LYR5 wraps at cell 6, (6 + 10) %
            // 16 = 0.
            cells.push_back(fmp_block_cell((i + 5 * l) % BLOCKS));
        }
        w.chunk(tags[l], w.cells(cells));
    }
    return w.image();
}

// Only meaningful for a record inside tile_map.blocks, since it subtracts addresses; check for the
// empty record with is_empty_record instead.
int block_index(const BlockRecord *b) {
    return static_cast<int>(b - tile_map.blocks);
}

// Zero bytes alone are not enough: a loaded block could be all zero too, so the record must also
// lie outside the loaded array. A map without BKDT has no array, and there the bytes alone decide.
bool is_empty_record(const BlockRecord *b) {
    static const BlockRecord zero = {};
    const bool outside = b < tile_map.blocks || b >= tile_map.blocks + tile_map.block_count;
    return (tile_map.blocks == nullptr || outside) && std::memcmp(b, &zero, sizeof zero) == 0;
}

TEST_F(TileMapCells, LayerSelection) {
    // The image is a temporary, gone at the end of this statement, so nothing read from tile_map
    // later may point into it.
    ASSERT_EQ(tilemap_parse(cell_map({}, {}).data(), 100), 0);
    ASSERT_EQ(tile_map.current_cells, tile_map.layers[0]);
    // The steps run in order on one map, each starting from the layer the last one left. A refused
    // number, out of range or not loaded, returns -1 and must keep the current layer: 7 and 1
    // leave layer 5 in place.
    struct Step {
        int n;
        int result;
        int current_after;
    } steps[] = {
        {8, -1, 0}, {-1, -1, 0}, {3, -1, 0}, {2, 2, 2},        {5, 5, 5},
        {7, -1, 5}, {1, -1, 5},  {0, 0, 0},  {INT_MIN, -1, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.n);
        EXPECT_EQ(tilemap_select_layer(s.n), s.result);
        EXPECT_EQ(tile_map.current_cells, tile_map.layers[s.current_after]);
        // No row index was built, so selecting a layer must not produce one.
        EXPECT_EQ(tile_map.current_rows, nullptr);
    }
}

TEST_F(TileMapCells, CellsAreReadRowAfterRow) {
    ASSERT_EQ(tilemap_parse(cell_map({}, {}).data(), 100), 0);
    for (int layer : {0, 2, 5}) {
        ASSERT_EQ(tilemap_select_layer(layer), layer);
        // Turns the layer number into the l that cell_map used. In layer 5, cell (2, 1) is
        // expected to hold (2 + 4 + 10) % 16 = block 0.
        const int l = layer == 0 ? 0 : (layer == 2 ? 1 : 2);
        for (int y = 0; y < HEIGHT; y++) {
            for (int x = 0; x < WIDTH; x++) {
                EXPECT_EQ(block_index(tilemap_block_at(x, y)), (x + WIDTH * y + 5 * l) % BLOCKS)
                    << layer << " " << x << "," << y;
            }
        }
    }
}

// Put then read, directly and through the row index, on a block and on animations.
TEST_F(TileMapCells, PutThenRead) {
    const std::vector<int> frames = {9, 11, 12, 13};
    // A negative cell value v names animation -v - 1. Value -1 is animation 0, which only has
    // frame 0 (block 9); -2 is animation 1, which starts on frame 2 (block 12).
    const std::vector<FmpAnim> anims = {{ANIM_LOOP_FORWARD, 0, 0, 0, 0, 0, 1},
                                        {ANIM_LOOP_FORWARD, 0, 0, 0, 2, 1, 4}};
    for (bool rows : {false, true}) {
        SCOPED_TRACE(rows ? "row index" : "no row index");
        ASSERT_EQ(tilemap_parse(cell_map(frames, anims).data(), 100), 0);
        if (rows) {
            ASSERT_EQ(tilemap_build_row_index(), 0);
            ASSERT_NE(tile_map.current_rows, nullptr);
        }
        tilemap_put_cell(3, 1, 5);
        EXPECT_EQ(tile_map.layers[0][3 + 1 * WIDTH], 5);
        EXPECT_EQ(tilemap_block_at(3, 1), &tile_map.blocks[5]);
        // This is the number cell_map stored, 100 + 5. The texture base, also 100 here, is not
        // added to the record.
        EXPECT_EQ(tilemap_block_at(3, 1)->graphic[0], 105);

        tilemap_put_cell(2, 2, -2);
        EXPECT_EQ(tile_map.layers[0][2 + 2 * WIDTH], -2);
        EXPECT_EQ(tilemap_block_at(2, 2), &tile_map.blocks[12]);
        tilemap_put_cell(0, 2, -1);
        EXPECT_EQ(tilemap_block_at(0, 2), &tile_map.blocks[9]);
        // The frame is read at the time of the call.
        tilemap_step_anims();
        // One step moves animation 1 from frame 2 to frame 3, block 13. The one-frame animation
        // wraps onto itself, and the plain block cell does not change.
        EXPECT_EQ(tilemap_block_at(2, 2), &tile_map.blocks[13]);
        EXPECT_EQ(tilemap_block_at(0, 2), &tile_map.blocks[9]);
        EXPECT_EQ(tilemap_block_at(3, 1), &tile_map.blocks[5]);
    }
}

TEST_F(TileMapCells, RowIndexChangesNoResult) {
    ASSERT_EQ(tilemap_parse(cell_map({1, 2}, {{ANIM_LOOP_FORWARD, 0, 0, 0, 0, 0, 2}}).data(), 100),
              0);
    // Collects 36 record addresses, 12 for each loaded layer, as the answers to expect once the
    // index exists. No animation is stepped in between, so they stay comparable.
    std::vector<const BlockRecord *> before;
    for (int layer : {0, 2, 5}) {
        tilemap_select_layer(layer);
        for (int i = 0; i < WIDTH * HEIGHT; i++) {
            before.push_back(tilemap_block_at(i % WIDTH, i / WIDTH));
        }
    }
    // A layer other than 0 is current during the build, so the build has to set current_rows for
    // the selected layer and not just for the first.
    tilemap_select_layer(2);
    ASSERT_EQ(tilemap_build_row_index(), 0);
    EXPECT_EQ(tile_map.current_rows, tile_map.row_index[2]);
    // Built twice: the old indexes are replaced, not leaked or left current.
    ASSERT_EQ(tilemap_build_row_index(), 0);
    EXPECT_EQ(tile_map.current_rows, tile_map.row_index[2]);
    // These are the layers the file does not hold; together with 0, 2 and 5 they make up all
    // eight.
    for (int n : {1, 3, 4, 6, 7}) {
        EXPECT_EQ(tile_map.row_index[n], nullptr) << n;
    }
    size_t at = 0;
    for (int layer : {0, 2, 5}) {
        ASSERT_EQ(tilemap_select_layer(layer), layer);
        EXPECT_EQ(tile_map.current_rows, tile_map.row_index[layer]);
        ASSERT_NE(tile_map.current_rows, nullptr);
        for (int i = 0; i < WIDTH * HEIGHT; i++) {
            EXPECT_EQ(tilemap_block_at(i % WIDTH, i / WIDTH), before[at++]) << layer << " " << i;
        }
    }
    tilemap_select_layer(5);
    // A cell put after the index was built must show through it: -1 names animation 0, whose frame
    // 0 is block 1.
    tilemap_put_cell(1, 2, -1);
    EXPECT_EQ(tile_map.layers[5][1 + 2 * WIDTH], -1);
    EXPECT_EQ(tilemap_block_at(1, 2), &tile_map.blocks[1]);
}

// Values that name nothing loaded show an all-zero record of the tile map's own.
TEST_F(TileMapCells, ValuesNamingNothingShowAnEmptyRecord) {
    // Frame 1 names block 99, frame 2 names block -1 (offset -32).
    const std::vector<int> frames = {3, 99, -1};
    // Each animation stands still on its own frame: the first shows block 3, the second block 99
    // and the third block -1.
    const std::vector<FmpAnim> anims = {{ANIM_STILL, 0, 0, 0, 0, 0, 3},
                                        {ANIM_STILL, 0, 0, 0, 1, 0, 3},
                                        {ANIM_STILL, 0, 0, 0, 2, 0, 3}};
    ASSERT_EQ(tilemap_parse(cell_map(frames, anims).data(), 100), 0);
    // Blocks 0 to 15 exist, so 16 is the first value past them. Of the negative values only -1
    // reaches a record; -2 and -3 name animations whose frames name no block, and -4 and below
    // name no animation. tilemap_put_cell takes 32-bit values, so the extremes can be tried
    // although a file cell has 16 bits.
    struct Case {
        int32_t value;
        bool empty;
    } cases[] = {
        {0, false}, {15, false}, {16, true}, {1023, true},  {INT32_MAX, true}, {-1, false},
        {-2, true}, {-3, true},  {-4, true}, {-2048, true}, {INT32_MIN, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        tilemap_put_cell(1, 1, c.value);
        EXPECT_EQ(is_empty_record(tilemap_block_at(1, 1)), c.empty);
    }

    // A map of only MPHD and BODY: every cell names something never loaded.
    FmpWriter bare;
    FmpHeader h;
    h.map_width = 2;
    // The header claims 4 blocks but no BKDT follows, so block 1 is within the count and still has
    // no record.
    h.block_count = 4;
    bare.chunk("MPHD", bare.header(h));
    bare.chunk("BODY", bare.cells({fmp_block_cell(1), fmp_anim_cell(0)}));
    ASSERT_EQ(tilemap_parse(bare.image().data(), 100), 0);
    EXPECT_TRUE(is_empty_record(tilemap_block_at(0, 0)));
    EXPECT_TRUE(is_empty_record(tilemap_block_at(1, 0)));
}

// --- Animations -------------------------------------------------------------------------------

// Frames X A B C Y: the animations run over A, B, C (first 1, end 4) unless a case says else.
const std::vector<int> FRAMES = {7, 1, 2, 3, 8};

// X and Y are the frames just before and just after the usual range, so either letter in a result
// shows an animation that left its range. The record must be a loaded one, as block_index
// requires.
char letter(const BlockRecord *b) {
    switch (block_index(b)) {
        case 1:
            return 'A';
        case 2:
            return 'B';
        case 3:
            return 'C';
        case 7:
            return 'X';
        case 8:
            return 'Y';
        default:
            return '?';
    }
}

// The frame shown before each tick, ticks + 1 letters in all.
std::string run(int ticks) {
    std::string shown;
    for (int t = 0; t <= ticks; t++) {
        shown += letter(tilemap_block_at(0, 0));
        // No step follows the last letter, so run(5) gives 6 letters and steps 5 times. The map is
        // left on the frame last shown.
        if (t < ticks) {
            tilemap_step_anims();
        }
    }
    return shown;
}

// The length of each string also sets how many ticks are run. With delay n a frame shows for n + 1
// ticks, so ABC becomes AAABBBCCC at delay 2.
struct AnimCase {
    const char *name;
    int mode;
    int first, end;
    const char *delay0; // frames shown tick by tick after a restart, delay 0
    const char *delay2; // the same with delay 2
    int mode_after;     // after the delay-0 run
};

// end is exclusive: 1, 4 covers frames 1 to 3. Bounces do not repeat the end frames (ABCBA), and
// the phase changes on the tick that leaves an end frame, so a bounce up that has just come back
// to A is still in its returning mode. An empty range stays on its first frame.
const AnimCase ANIM_CASES[] = {
    {"loop forward", ANIM_LOOP_FORWARD, 1, 4, "ABCABCA", "AAABBBCCCAAAB", ANIM_LOOP_FORWARD},
    {"loop backward", ANIM_LOOP_BACKWARD, 1, 4, "CBACBAC", "CCCBBBAAACCCB", ANIM_LOOP_BACKWARD},
    {"once", ANIM_ONCE, 1, 4, "ABCAAAA", "AAABBBCCCAAAAAA", ANIM_ONCE_DONE},
    {"once and hold", ANIM_ONCE_HOLD, 1, 4, "ABCCCCC", "AAABBBCCCCCC", ANIM_ONCE_HOLD},
    {"bounce up", ANIM_PINGPONG_UP, 1, 4, "ABCBABCBA", "AAABBBCCCBBBAAABBBC",
     ANIM_PINGPONG_UP_RETURNING},
    {"bounce down", ANIM_PINGPONG_DOWN, 1, 4, "CBABCBAB", "CCCBBBAAABBBCCCB",
     ANIM_PINGPONG_DOWN_RETURNING},
    {"bounce up over one frame", ANIM_PINGPONG_UP, 2, 3, "BBBBB", "BBBBBBBB", ANIM_PINGPONG_UP},
    {"bounce down over one frame", ANIM_PINGPONG_DOWN, 2, 3, "BBBBB", "BBBBBBBB",
     ANIM_PINGPONG_DOWN},
    {"bounce over two frames", ANIM_PINGPONG_UP, 1, 3, "ABABA", "AAABBBAAAB",
     ANIM_PINGPONG_UP_RETURNING},
    {"first equal to end", ANIM_LOOP_FORWARD, 2, 2, "BBBBB", "BBBBBBB", ANIM_LOOP_FORWARD},
    {"first equal to end backwards", ANIM_LOOP_BACKWARD, 2, 2, "BBBBB", "BBBBBBB",
     ANIM_LOOP_BACKWARD},
    {"still", ANIM_STILL, 1, 4, "AAAAA", "AAAAAAA", ANIM_STILL},
    {"unknown mode", 42, 1, 4, "AAAAA", "AAAAAAA", 42},
};

TEST_F(TileMapCells, EveryModeTickByTickAfterARestart) {
    for (const AnimCase &c : ANIM_CASES) {
        for (int delay : {0, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << ", delay " << delay);
            // The file starts it elsewhere, so only the restart puts it on its first frame.
            const FmpAnim a = {c.mode, delay, 1, 0, 4, c.first, c.end};
            ASSERT_EQ(tilemap_parse(cell_map(FRAMES, {a}).data(), 100), 0);
            // run reads cell (0, 0), so that cell must show animation 0.
            tilemap_put_cell(0, 0, -1);
            tilemap_restart_anims();
            const std::string expected = delay == 0 ? c.delay0 : c.delay2;
            EXPECT_EQ(run(static_cast<int>(expected.size()) - 1), expected);
            if (delay == 0) {
                EXPECT_EQ(tile_map.anims[0].mode, c.mode_after);
            }
        }
    }
}

TEST_F(TileMapCells, RestartPutsEachModeOnItsStart) {
    // A restart takes a finished or returning mode back to its starting mode. Backward loops and
    // downward bounces start on end - 1, so 1..4 gives 3; with an empty range they start on first,
    // so 2..2 gives 2 and not 1.
    struct Case {
        int mode, first, end;
        int mode_after, current_after;
    } cases[] = {
        {ANIM_LOOP_FORWARD, 1, 4, ANIM_LOOP_FORWARD, 1},
        {ANIM_LOOP_BACKWARD, 1, 4, ANIM_LOOP_BACKWARD, 3},
        {ANIM_LOOP_BACKWARD, 2, 2, ANIM_LOOP_BACKWARD, 2},
        {ANIM_ONCE, 1, 4, ANIM_ONCE, 1},
        {ANIM_ONCE_DONE, 1, 4, ANIM_ONCE, 1},
        {ANIM_ONCE_HOLD, 1, 4, ANIM_ONCE_HOLD, 1},
        {ANIM_PINGPONG_UP, 1, 4, ANIM_PINGPONG_UP, 1},
        {ANIM_PINGPONG_UP_RETURNING, 1, 4, ANIM_PINGPONG_UP, 1},
        {ANIM_PINGPONG_DOWN, 1, 4, ANIM_PINGPONG_DOWN, 3},
        {ANIM_PINGPONG_DOWN, 3, 3, ANIM_PINGPONG_DOWN, 3},
        {ANIM_PINGPONG_DOWN_RETURNING, 1, 4, ANIM_PINGPONG_DOWN, 3},
        {ANIM_STILL, 1, 4, ANIM_STILL, 1},
        {42, 1, 4, 42, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " " << c.first << ".." << c.end);
        ASSERT_EQ(
            tilemap_parse(cell_map(FRAMES, {{c.mode, 6, 0, 0, 2, c.first, c.end}}).data(), 100), 0);
        tilemap_restart_anims();
        EXPECT_EQ(tile_map.anims[0].mode, c.mode_after);
        EXPECT_EQ(tile_map.anims[0].current, c.current_after);
        // The file stores countdown 0, so the 6 can only come from the restart copying the delay.
        EXPECT_EQ(tile_map.anims[0].countdown, 6);
    }
}

TEST_F(TileMapCells, OnceRestartsAfterItIsDone) {
    ASSERT_EQ(tilemap_parse(cell_map(FRAMES, {{ANIM_ONCE, 0, 0, 0, 1, 1, 4}}).data(), 100), 0);
    tilemap_put_cell(0, 0, -1);
    EXPECT_EQ(run(5), "ABCAAA");
    EXPECT_EQ(tile_map.anims[0].mode, ANIM_ONCE_DONE);
    tilemap_restart_anims();
    EXPECT_EQ(tile_map.anims[0].mode, ANIM_ONCE);
    // The finished mode would stay on A; only the restart lets the sequence play again.
    EXPECT_EQ(run(4), "ABCAA");
}

// A loaded map keeps the frames, countdowns and phases its file stores until a restart.
TEST_F(TileMapCells, FileStateRunsUntilARestart) {
    // In each anim the third number is the countdown and the fifth the current frame. Forward from
    // B with delay 1 and countdown 0 gives BCCAABB: the first tick moves at once, and each later
    // frame lasts two ticks.
    struct Case {
        const char *name;
        FmpAnim anim;
        const char *shown;
        int mode_after;
    } cases[] = {
        {"forward from B, countdown 1",
         {ANIM_LOOP_FORWARD, 0, 1, 0, 2, 1, 4},
         "BBCAB",
         ANIM_LOOP_FORWARD},
        {"forward from B, delay 1",
         {ANIM_LOOP_FORWARD, 1, 0, 0, 2, 1, 4},
         "BCCAABB",
         ANIM_LOOP_FORWARD},
        {"bounce up returning from B",
         {ANIM_PINGPONG_UP_RETURNING, 0, 0, 0, 2, 1, 4},
         "BABCB",
         ANIM_PINGPONG_UP_RETURNING},
        {"bounce down returning from B",
         {ANIM_PINGPONG_DOWN_RETURNING, 0, 0, 0, 2, 1, 4},
         "BCBAB",
         ANIM_PINGPONG_DOWN_RETURNING},
        {"once done from C", {ANIM_ONCE_DONE, 0, 0, 0, 3, 1, 4}, "CCC", ANIM_ONCE_DONE},
        {"bounce down from A", {ANIM_PINGPONG_DOWN, 0, 0, 0, 1, 1, 4}, "ABCB", ANIM_PINGPONG_DOWN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(tilemap_parse(cell_map(FRAMES, {c.anim}).data(), 100), 0);
        tilemap_put_cell(0, 0, -1);
        EXPECT_EQ(run(static_cast<int>(std::strlen(c.shown)) - 1), c.shown);
        EXPECT_EQ(tile_map.anims[0].mode, c.mode_after);
    }
}

TEST_F(TileMapCells, CountdownRunsForEveryModeButStill) {
    // The file countdown of 4 is used up first (3, 2, 1, 0); the next tick finds 0 and reloads the
    // delay, 2. That reload happens even where the frame cannot move. ANIM_STILL leaves the
    // countdown alone.
    struct Case {
        const char *name;
        int mode;
        int first, end;
        std::vector<int> countdowns; // after each tick, from a file countdown of 4 and delay 2
    } cases[] = {
        {"still", ANIM_STILL, 1, 4, {4, 4, 4, 4, 4, 4, 4}},
        {"first equal to end", ANIM_LOOP_FORWARD, 2, 2, {3, 2, 1, 0, 2, 1, 0}},
        {"unknown mode", 42, 1, 4, {3, 2, 1, 0, 2, 1, 0}},
        {"list end", ANIM_LIST_END, 1, 4, {3, 2, 1, 0, 2, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // ANIM_LIST_END is not written to the image: the map is loaded with ANIM_STILL, and the
        // mode is then set directly in tile_map so that stepping meets it.
        const int file_mode = c.mode == ANIM_LIST_END ? ANIM_STILL : c.mode;
        ASSERT_EQ(
            tilemap_parse(cell_map(FRAMES, {{file_mode, 2, 4, 0, 2, c.first, c.end}}).data(), 100),
            0);
        tile_map.anims[0].mode = c.mode;
        for (size_t t = 0; t < c.countdowns.size(); t++) {
            tilemap_step_anims();
            EXPECT_EQ(tile_map.anims[0].countdown, c.countdowns[t]) << "tick " << t + 1;
            // None of these cases may change the frame, so it stays on the 2 the file gave it,
            // also on the tick that reloads the countdown.
            EXPECT_EQ(tile_map.anims[0].current, 2) << "tick " << t + 1;
        }
    }
}

// Every animation of a map takes its own step on each tick.
TEST_F(TileMapCells, EachAnimationStepsOnItsOwn) {
    // Three records in one ANDT, read in both byte orders, also check that each animation gets its
    // own fields and not its neighbour's.
    for (bool little : {false, true}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        const std::vector<FmpAnim> anims = {{ANIM_LOOP_FORWARD, 0, 0, 0, 1, 1, 4},
                                            {ANIM_LOOP_BACKWARD, 1, 0, 0, 1, 1, 4},
                                            {ANIM_ONCE_HOLD, 0, 0, 0, 1, 1, 4}};
        ASSERT_EQ(tilemap_parse(cell_map(FRAMES, anims, little).data(), 100), 0);
        // The file puts all three on frame 1; the restart moves the backward loop to frame 3 and
        // sets its countdown to its delay of 1, hence CCBBAA.
        tilemap_restart_anims();
        tilemap_put_cell(0, 0, -1);
        tilemap_put_cell(1, 0, -2);
        tilemap_put_cell(2, 0, -3);
        std::string shown[3];
        for (int t = 0; t < 6; t++) {
            for (int i = 0; i < 3; i++) {
                shown[i] += letter(tilemap_block_at(i, 0));
            }
            tilemap_step_anims();
        }
        EXPECT_EQ(shown[0], "ABCABC");
        EXPECT_EQ(shown[1], "CCBBAA");
        EXPECT_EQ(shown[2], "ABCCCC");
    }
}

TEST_F(TileMapCells, NoAnimationsLoadedMeansNothingToStep) {
    ASSERT_EQ(tilemap_parse(cell_map(FRAMES, {{ANIM_LOOP_FORWARD, 0, 0, 0, 1, 1, 4}}).data(), 100),
              0);
    ASSERT_EQ(tile_map.anim_count, 1);
    // The next map has no ANDT; anim_count keeps the old value but there is nothing to step.
    ASSERT_EQ(tilemap_parse(cell_map({}, {}).data(), 100), 0);
    EXPECT_EQ(tile_map.anims, nullptr);
    // With no animations loaded both calls must do nothing, although anim_count still says 1. The
    // cell put next names animation 0, which that old count would allow, and must still show the
    // empty record.
    tilemap_restart_anims();
    tilemap_step_anims();
    tilemap_put_cell(0, 0, -1);
    EXPECT_TRUE(is_empty_record(tilemap_block_at(0, 0)));
}

} // namespace
