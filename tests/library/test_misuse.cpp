// Every public function of the readers given what a careless caller gives it (NULL maps, paths
// and bytes, cells outside the layer, animations holding any values), against the readers' own
// sources built as the packages build them, asserts on: each answers as its header says, and
// none aborts the caller or, under the sanitizers, reads outside the map or overflows.
#include <gtest/gtest.h>

#include <climits>    // Required for: INT_MAX, INT_MIN
#include <cstdint>    // Required for: INT32_MAX, INT32_MIN
#include <functional> // Required for: std::function
#include <vector>     // Required for: std::vector

#include "skerrow/mesh.h"
#include "skerrow/tilemap.h"
#include "skerrow/tilemap_gl.h"
#include "tests/support/reader_ptrs.h"
#include "tools/formats/fmp_writer.h"

namespace {

#ifdef NDEBUG
#error "the misuse cases are built with asserts on, as the packages build the library"
#endif

// A map of 3 x 2 cells in layers 0 and 2, one graphic, two blocks and one animation.
MapPtr small_map() {
    FmpWriter w;
    FmpHeader h;
    h.map_width = 3;
    h.map_height = 2;
    h.block_count = 2;
    h.graphic_count = 1;
    w.chunk("MPHD", w.header(h));
    w.chunk("BKDT", w.blocks({FmpBlock{}, FmpBlock{}}, 3));
    w.chunk("ANDT", w.anims({0, 1}, {FmpAnim{1, 0, 0, 0, 0, 0, 2}}));
    w.chunk("BGFX", {1, 2, 3});
    const std::vector<uint16_t> cells = {fmp_block_cell(1), 0, 0, 0, 0, fmp_anim_cell(0)};
    w.chunk("BODY", w.cells(cells));
    w.chunk("LYR2", w.cells(cells));
    const Bytes image = w.image();
    skr_error error;
    MapPtr map(skr_tilemap_load_memory(image.data(), image.size(), &error));
    EXPECT_NE(map, nullptr) << error.message;
    return map;
}

TEST(LibraryMisuse, CellsOutsideALayerTheMapHoldsReadAsZeroAndAreNotStored) {
    MapPtr map = small_map();
    ASSERT_NE(map, nullptr);
    const struct {
        const char *what;
        int layer, x, y;
    } outside[] = {
        {"x below 0", 0, -1, 0},
        {"x at the width", 0, 3, 0},
        {"y below 0", 0, 0, -1},
        {"y at the height", 0, 0, 2},
        {"far outside", 2, INT_MAX, INT_MIN},
        {"a layer below 0", -1, 0, 0},
        {"a layer past the last", SKR_TILEMAP_LAYERS, 0, 0},
        {"a layer the map does not hold", 1, 0, 0},
    };
    const std::vector<int32_t> before(map->layers[0], map->layers[0] + 6);
    for (const auto &c : outside) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(skr_tilemap_cell(map.get(), c.layer, c.x, c.y), 0);
        EXPECT_EQ(skr_tilemap_block_at(map.get(), c.layer, c.x, c.y), nullptr);
        skr_tilemap_set_cell(map.get(), c.layer, c.x, c.y, 77);
        EXPECT_EQ(std::vector<int32_t>(map->layers[0], map->layers[0] + 6), before);
        EXPECT_EQ(std::vector<int32_t>(map->layers[2], map->layers[2] + 6), before);
    }
    // Inside, they do what they say.
    EXPECT_EQ(skr_tilemap_cell(map.get(), 2, 0, 0), 1);
    skr_tilemap_set_cell(map.get(), 2, 2, 1, 0);
    EXPECT_EQ(skr_tilemap_cell(map.get(), 2, 2, 1), 0);
}

TEST(LibraryMisuse, NullMapsAnswerAsTheHeadersSay) {
    EXPECT_EQ(skr_tilemap_cell(nullptr, 0, 0, 0), 0);
    skr_tilemap_set_cell(nullptr, 0, 0, 0, 1);
    EXPECT_EQ(skr_tilemap_block_at(nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(skr_tilemap_block_of(nullptr, 0), nullptr);
    EXPECT_EQ(skr_tilemap_block_of(nullptr, -1), nullptr);
    EXPECT_EQ(skr_tilemap_graphic(nullptr, 0), nullptr);
    skr_tilemap_restart_anims(nullptr);
    skr_tilemap_step_anims(nullptr);
    skr_tilemap_free(nullptr);
    skr_mesh_free(nullptr);
    unsigned int names[1] = {0};
    skr_error error = {SKR_ERR_GL, "stale"};
    EXPECT_EQ(skr_tilemap_gl_upload(nullptr, names, &error), 0);
    EXPECT_EQ(error.code, SKR_OK);

    // A map with graphics and no room for their names is refused before any GL call.
    MapPtr map = small_map();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(skr_tilemap_gl_upload(map.get(), nullptr, &error), -1);
    EXPECT_EQ(error.code, SKR_ERR_GL);
    EXPECT_STREQ(error.message, "GL: no room given for the names of 1 textures");
}

// NULL paths and NULL bytes are refused with a code and a message, as a missing file and bytes
// that are no file of the format are; no bytes at all are bytes of no format.
TEST(LibraryMisuse, NullPathsAndBytesAreRefused) {
    const struct {
        const char *what;
        std::function<bool(skr_error *)> refused;
        int code;
        const char *message;
    } cases[] = {
        {"skr_tilemap_load(NULL)", [](skr_error *e) { return !skr_tilemap_load(nullptr, e); },
         SKR_ERR_OPEN, "cannot open the file: the path is NULL"},
        {"skr_mesh_load(NULL)", [](skr_error *e) { return !skr_mesh_load(nullptr, e); },
         SKR_ERR_OPEN, "cannot open the file: the path is NULL"},
        {"skr_tilemap_load_memory(NULL, 5)",
         [](skr_error *e) { return !skr_tilemap_load_memory(nullptr, 5, e); }, SKR_ERR_FORMAT,
         "FMP: 5 bytes at NULL"},
        {"skr_tilemap_load_memory(NULL, 0)",
         [](skr_error *e) { return !skr_tilemap_load_memory(nullptr, 0, e); }, SKR_ERR_FORMAT,
         "not an FMP file: no FORM at byte 0"},
        {"skr_mesh_load_memory(NULL, 5)",
         [](skr_error *e) { return !skr_mesh_load_memory(nullptr, 5, e); }, SKR_ERR_FORMAT,
         "3DS: 5 bytes at NULL"},
        {"skr_mesh_load_memory(NULL, 0)",
         [](skr_error *e) { return !skr_mesh_load_memory(nullptr, 0, e); }, SKR_ERR_FORMAT,
         "not a 3DS file: no main chunk at byte 0"},
        {"skr_mesh_walk(NULL, 5)",
         [](skr_error *e) {
             return skr_mesh_walk(nullptr, 5, nullptr, nullptr, e) == SKR_ERR_FORMAT;
         },
         SKR_ERR_FORMAT, "3DS: 5 bytes at NULL"},
        {"skr_mesh_walk_scene(NULL, 5)",
         [](skr_error *e) {
             return skr_mesh_walk_scene(nullptr, 5, nullptr, nullptr, e) == SKR_ERR_FORMAT;
         },
         SKR_ERR_FORMAT, "3DS: 5 bytes at NULL"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        skr_error error = {};
        EXPECT_TRUE(c.refused(&error));
        EXPECT_EQ(error.code, c.code);
        EXPECT_STREQ(error.message, c.message);
        EXPECT_TRUE(c.refused(nullptr)) << "without an skr_error";
    }
}

// The caller may store any values in an animation: stepping and restarting never overflow (the
// sanitizer build fails on one), frames step in 32-bit two's complement, and a countdown at 0
// or below changes frame at once.
TEST(LibraryMisuse, AnimationsHoldingAnyValuesStepWithoutOverflow) {
    const struct {
        const char *what;
        skr_anim start;
        int32_t current_after_one_step;
    } cases[] = {
        {"forward from INT32_MAX", {SKR_ANIM_LOOP_FORWARD, 0, 0, 0, INT32_MAX, 0, 2}, INT32_MIN},
        {"backward from INT32_MIN", {SKR_ANIM_LOOP_BACKWARD, 0, 0, 0, INT32_MIN, 0, 2}, INT32_MAX},
        {"backward from a first of INT32_MIN",
         {SKR_ANIM_LOOP_BACKWARD, 0, 0, 0, INT32_MIN, INT32_MIN, 3},
         2},
        {"once from INT32_MAX", {SKR_ANIM_ONCE, 0, 0, 0, INT32_MAX, 0, 2}, INT32_MIN},
        {"once and hold from INT32_MAX", {SKR_ANIM_ONCE_HOLD, 0, 0, 0, INT32_MAX, 0, 2}, INT32_MIN},
        {"holding at INT32_MIN - 1 wrapped",
         {SKR_ANIM_ONCE_HOLD, 0, 0, 0, INT32_MAX, 0, INT32_MIN},
         INT32_MAX},
        {"bounce up to an end of INT32_MIN",
         {SKR_ANIM_PINGPONG_UP, 0, 0, 0, INT32_MAX, INT32_MAX, INT32_MIN},
         INT32_MAX},
        {"bounce down past a first of INT32_MIN",
         {SKR_ANIM_PINGPONG_DOWN, 0, 0, 0, INT32_MIN, INT32_MIN, INT32_MAX},
         INT32_MIN + 1},
        {"a countdown of INT32_MIN steps at once",
         {SKR_ANIM_LOOP_FORWARD, 5, INT32_MIN, 0, 0, 0, 2},
         1},
        {"a delay of INT32_MIN steps every tick",
         {SKR_ANIM_LOOP_FORWARD, INT32_MIN, 0, 0, 0, 0, 3},
         1},
        {"backward to an end of INT32_MIN",
         {SKR_ANIM_LOOP_BACKWARD, 0, 0, 0, 0, 0, INT32_MIN},
         INT32_MAX},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        MapPtr map = small_map();
        ASSERT_NE(map, nullptr);
        map->anims[0] = c.start;
        skr_tilemap_step_anims(map.get());
        EXPECT_EQ(map->anims[0].current, c.current_after_one_step);
        for (int tick = 0; tick < 1000; tick++) {
            skr_tilemap_step_anims(map.get());
            // The block shown is found safely, whatever the frame.
            skr_tilemap_block_at(map.get(), 0, 2, 1);
        }
        skr_tilemap_restart_anims(map.get());
        skr_tilemap_step_anims(map.get());
    }
}

} // namespace
