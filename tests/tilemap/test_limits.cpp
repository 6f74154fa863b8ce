// The FMP reader against hostile files: maps of a few bytes that claim huge sizes, loaded in a
// child process under a memory limit, and paths that are not regular files. No GL context is
// opened in this process: each child opens its own.

#include "tilemap/tilemap.h"

#include "tests/support/child.h"
#include "tests/support/gl_context.h"
#include "tools/formats/fmp_writer.h"

#include <GL/gl.h>  // Required for: glGetError()
#include <cstdio>   // Required for: std::remove()
#include <string>   // Required for: std::string, std::to_string()
#include <unistd.h> // Required for: getpid()

namespace {

// Room for a load beyond what the child maps once its GL context is open: a few small maps
// fit many times over; a single graphic of 4096 x 4096 RGBA pixels does not.
constexpr size_t LOAD_MEMORY = 48u << 20;
// Far beyond any load here; only a reader that blocks or loops on a claimed count reaches it.
constexpr double DEADLINE_SECONDS = 20.0;

std::string temp_path(const std::string &name) {
    return testing::TempDir() + "tilemap_limits_" + std::to_string(getpid()) + "_" + name;
}

std::string load_report(int result, int error) {
    return "result " + std::to_string(result) + " error " + std::to_string(error);
}

// A real map with graphics, to show the limit leaves room for an honest load.
Bytes small_map_with_graphics() {
    FmpWriter w;
    FmpHeader h;
    h.map_width = 2;
    h.block_width = 4;
    h.block_height = 4;
    h.block_count = 1;
    h.graphic_count = 3;
    w.chunk("MPHD", w.header(h));
    w.chunk("BKDT", w.blocks({FmpBlock{}}, 4 * 4 * 3));
    w.chunk("BGFX", Bytes(3 * 4 * 4 * 3, 0x40));
    w.chunk("BODY", w.cells({fmp_block_cell(0), fmp_block_cell(0)}));
    return w.image();
}

TEST(TileMapLimits, HostileMapsLoadWithinAFewMegabytes) {
    if (!child_memory_limit_supported()) {
        GTEST_SKIP() << "AddressSanitizer needs the address space a memory limit takes away";
    }
    struct Case {
        const char *name;
        Bytes image;
        int result;
        int error;
    };
    const Case cases[] = {
        {"unsupported depth, 65535 graphics of 4096 x 4096", fmp_claimed_graphics(9, 4096, 65535),
         -1, MAP_ERR_FORMAT},
        {"unsupported depth, 400 graphics of 1024 x 1024", fmp_claimed_graphics(12, 1024, 400), -1,
         MAP_ERR_FORMAT},
        {"8-bit, no graphics of 65535 x 65535", fmp_claimed_graphics(8, 65535, 0), 0, MAP_OK},
        {"24-bit, 65535 graphics of 4096 x 4096", fmp_claimed_graphics(24, 4096, 65535), -1,
         MAP_ERR_FORMAT},
        {"24-bit, 65535 graphics of 0 x 0", fmp_claimed_graphics(24, 0, 65535), -1, MAP_ERR_FORMAT},
        {"FORM size of almost 4 GB", fmp_claimed_form(), -1, MAP_ERR_FORMAT},
        {"layer of 65535 x 65535 cells", fmp_claimed_layer(), -1, MAP_ERR_FORMAT},
        {"65535 block records of 65535 bytes", fmp_claimed_blocks(), -1, MAP_ERR_FORMAT},
        {"small map with graphics", small_map_with_graphics(), 0, MAP_OK},
    };
    int i = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp_path("hostile" + std::to_string(i++) + ".fmp");
        ASSERT_TRUE(write_file(path, c.image)) << path;
        const ChildOutcome out = run_in_child(
            [&] {
                if (!gl_context_open()) {
                    return std::string("no GL context");
                }
                if (!child_limit_memory(LOAD_MEMORY)) {
                    return std::string("no memory limit");
                }
                const int result = tilemap_load_file(path.c_str(), 100);
                return load_report(result, tile_map.error) + " gl " + std::to_string(glGetError());
            },
            DEADLINE_SECONDS);
        std::remove(path.c_str());
        EXPECT_TRUE(out.finished) << "the load did not end";
        EXPECT_EQ(out.report, load_report(c.result, c.error) + " gl 0");
    }
}

// A FIFO without a writer would hold an open for ever; devices and folders are no maps either.
// Each is refused at once, as a missing file is, and the map loaded before stays.
TEST(TileMapLimits, PathsThatAreNotRegularFilesAreRefusedAsMissingOnes) {
    const std::string fifo = temp_path("fifo.fmp");
    ASSERT_TRUE(make_fifo(fifo));
    const std::string paths[] = {fifo, testing::TempDir(), "/dev/zero", "/dev/null"};
    auto load_after_a_map = [](const std::string &path) {
        return run_in_child(
            [&] {
                FmpWriter w;
                FmpHeader h;
                w.chunk("MPHD", w.header(h));
                w.chunk("BODY", w.cells({fmp_block_cell(42)}));
                if (tilemap_parse(w.image().data(), 100) != 0) {
                    return std::string("no previous map");
                }
                const int result = tilemap_load_file(path.c_str(), 300);
                const bool kept = tile_map.layers[0] != nullptr && tile_map.layers[0][0] == 42 &&
                                  tile_map.texture_base == 100;
                return load_report(result, tile_map.error) + (kept ? " kept" : " lost");
            },
            DEADLINE_SECONDS);
    };
    const ChildOutcome missing = load_after_a_map(temp_path("missing.fmp"));
    ASSERT_EQ(missing.report, load_report(-1, MAP_ERR_OPEN) + " kept");
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        const ChildOutcome out = load_after_a_map(path);
        EXPECT_TRUE(out.finished) << "the load waited on the file";
        EXPECT_EQ(out.report, missing.report);
    }
    std::remove(fifo.c_str());
}

} // namespace
