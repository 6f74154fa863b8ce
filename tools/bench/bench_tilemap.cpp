// Benchmarks of the tile map: tilemap_load_file, the game's way in, side by side with read() of
// the same file into a fresh buffer and with memcpy of its bytes, at 1 to 128 MiB, and its growth
// from 16 to 128 MiB; then parsing a large map image and stepping many block animations.

#include "tilemap/tilemap.h"

#include "tools/bench/side_by_side.h"
#include "tools/formats/fmp_writer.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>    // Required for: open(), O_RDONLY
#include <sys/mman.h> // Required for: mmap(), munmap()
#include <unistd.h>   // Required for: read(), close(), getpid()

#include <cstdio>  // Required for: std::remove
#include <cstring> // Required for: std::memcpy
#include <string>  // Required for: std::string
#include <vector>  // Required for: std::vector

namespace {

constexpr int MAP_SIDE = 1024;
constexpr int BLOCK_COUNT = 1000;
constexpr int FRAME_COUNT = 1000;
constexpr int STEPPED_ANIMS = 10000;

// Animations over runs of the frame list, in every mode that changes frames, delays 0 to 3.
std::vector<FmpAnim> some_anims(int count) {
    std::vector<FmpAnim> anims;
    for (int i = 0; i < count; i++) {
        const int first = (i * 7) % (FRAME_COUNT - 8);
        const int end = first + 1 + i % 8;
        anims.push_back({1 + i % 9, i % 4, 0, 0, first, first, end});
    }
    return anims;
}

std::vector<int> some_frames() {
    std::vector<int> frames;
    for (int i = 0; i < FRAME_COUNT; i++) {
        frames.push_back((i * 13) % BLOCK_COUNT);
    }
    return frames;
}

// 1024 x 1024 cells in all 8 layers, 1,000 blocks, 256 animations, no graphics (no GL needed).
const Bytes &large_map() {
    static Bytes image;
    if (!image.empty()) {
        return image;
    }
    FmpWriter w;
    FmpHeader h;
    h.map_width = MAP_SIDE;
    h.map_height = MAP_SIDE;
    h.block_width = 16;
    h.block_height = 16;
    h.block_depth = 16;
    h.block_count = BLOCK_COUNT;
    w.chunk("MPHD", w.header(h));
    std::vector<FmpBlock> blocks(BLOCK_COUNT);
    for (int i = 0; i < BLOCK_COUNT; i++) {
        blocks[i].graphic[0] = i % 64;
        blocks[i].graphic[1] = (i * 3) % 64;
        blocks[i].flags = static_cast<uint8_t>(i & 0xE0);
    }
    w.chunk("BKDT", w.blocks(blocks, 16 * 16 * 2));
    w.chunk("ANDT", w.anims(some_frames(), some_anims(256)));
    const char *tags[TILEMAP_LAYERS] = {"BODY", "LYR1", "LYR2", "LYR3",
                                        "LYR4", "LYR5", "LYR6", "LYR7"};
    std::vector<uint16_t> cells(static_cast<size_t>(MAP_SIDE) * MAP_SIDE);
    for (int n = 0; n < TILEMAP_LAYERS; n++) {
        for (size_t i = 0; i < cells.size(); i++) {
            cells[i] = i % 17 == 0 ? fmp_anim_cell(static_cast<int>(i % 256))
                                   : fmp_block_cell(static_cast<int>((i + n) % BLOCK_COUNT));
        }
        w.chunk(tags[n], w.cells(cells));
    }
    image = w.image();
    return image;
}

void BM_ParseLargeMap(benchmark::State &state) {
    const Bytes &image = large_map();
    for (auto _ : state) {
        const int result = tilemap_parse(image.data(), 100);
        benchmark::DoNotOptimize(result);
        if (result != 0) {
            state.SkipWithError("the map did not parse");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(image.size()));
    tilemap_clear();
}
BENCHMARK(BM_ParseLargeMap)->Unit(benchmark::kMillisecond);

// The floor for any reader of the same image: one copy of its bytes.
void BM_MemcpyLargeMap(benchmark::State &state) {
    const Bytes &image = large_map();
    std::vector<uint8_t> copy(image.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), image.data(), image.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_MemcpyLargeMap)->Unit(benchmark::kMillisecond);

void BM_StepAnims(benchmark::State &state) {
    FmpWriter w;
    FmpHeader h;
    h.block_count = BLOCK_COUNT;
    w.chunk("MPHD", w.header(h));
    w.chunk("ANDT", w.anims(some_frames(), some_anims(STEPPED_ANIMS)));
    const Bytes image = w.image();
    if (tilemap_parse(image.data(), 100) != 0 || tile_map.anim_count != STEPPED_ANIMS) {
        state.SkipWithError("the animations did not parse");
        return;
    }
    tilemap_restart_anims();
    for (auto _ : state) {
        tilemap_step_anims();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * STEPPED_ANIMS);
    tilemap_clear();
}
BENCHMARK(BM_StepAnims)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------------------------------------
// tilemap_load_file against read() and memcpy
// ---------------------------------------------------------------------------------------------

constexpr int SIDE_BY_SIDE_RUNS = 9;
// Each doubling of the file from 16 MiB on may take at most this many times as long.
constexpr double MAX_DOUBLING = 2.2;
// tilemap_load_file may take at most this many times as long as read() of the same file.
constexpr double MAX_TIMES_READ = 2.5;

// A map of about mib MiB: eight layers of cells, which make nearly all of its bytes, with the
// blocks and animations of the large map above.
Bytes map_of_mib(int mib) {
    // Eight layers of width x height 16-bit cells: 16 x width x height bytes.
    int width = 256, height = 256;
    while (16LL * width * height < (static_cast<long long>(mib) << 20)) {
        (width <= height ? width : height) *= 2;
    }
    FmpWriter w;
    FmpHeader h;
    h.map_width = width;
    h.map_height = height;
    h.block_count = BLOCK_COUNT;
    w.chunk("MPHD", w.header(h));
    w.chunk("BKDT", w.blocks(std::vector<FmpBlock>(BLOCK_COUNT), 16 * 16 * 2));
    w.chunk("ANDT", w.anims(some_frames(), some_anims(256)));
    const char *tags[TILEMAP_LAYERS] = {"BODY", "LYR1", "LYR2", "LYR3",
                                        "LYR4", "LYR5", "LYR6", "LYR7"};
    const Bytes cells =
        w.cells(fmp_mixed_cells(static_cast<size_t>(width) * height, BLOCK_COUNT, 256));
    for (const char *tag : tags) {
        w.chunk(tag, cells);
    }
    return w.image();
}

// read() of the whole file into memory never touched before, as a reader that owns its bytes
// must do at least; seconds.
double time_read(const std::string &path, size_t size) {
    const auto start = std::chrono::steady_clock::now();
    void *buffer = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const int fd = open(path.c_str(), O_RDONLY);
    size_t got = 0;
    while (buffer != MAP_FAILED && fd >= 0 && got < size) {
        const ssize_t n = read(fd, static_cast<uint8_t *>(buffer) + got, size - got);
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    const double seconds = seconds_since(start);
    if (fd >= 0) {
        close(fd);
    }
    if (buffer != MAP_FAILED) {
        munmap(buffer, size);
    }
    return got == size ? seconds : 0;
}

// One map of the comparison: its file, its bytes and a warm buffer to copy them into, and the
// rows it fills.
struct MapCase {
    int mib;
    std::string path;
    Bytes image;
    std::vector<uint8_t> copy;
    SideBySide by_read, by_memcpy, clearing;
};

// Loads and clears each map in rounds, each round every size in turn with read() and memcpy of
// the same bytes, so that a machine whose speed drifts meets every size alike. Prints the rows
// and checks each doubling from 16 MiB on; false when a target is missed.
bool compare_tilemap_loads() {
    side_by_side_heading("tile map, the game's load");
    std::vector<MapCase> maps;
    for (int mib : {1, 16, 32, 64, 128}) {
        MapCase c;
        c.mib = mib;
        c.path = "/tmp/skerrow_bench_map_" + std::to_string(getpid()) + "_" + std::to_string(mib) +
                 ".fmp";
        c.image = map_of_mib(mib);
        c.copy.assign(c.image.size(), 1);
        const std::string size = std::to_string(mib) + " MiB";
        c.by_read = side_by_side_row("tilemap_load_file " + size, "read() of the file",
                                     mib >= 16 ? MAX_TIMES_READ : 0);
        c.by_memcpy = side_by_side_row("tilemap_load_file " + size, "memcpy of its bytes");
        c.clearing = side_by_side_row("tilemap_clear of the " + size + " map", "its load");
        if (!write_file(c.path, c.image)) {
            side_by_side_note("cannot write " + c.path);
            return false;
        }
        maps.push_back(std::move(c));
    }
    bool loaded = true;
    for (int run = 0; run < SIDE_BY_SIDE_RUNS && loaded; run++) {
        for (MapCase &c : maps) {
            c.by_read.others.push_back(time_read(c.path, c.image.size()));

            auto start = std::chrono::steady_clock::now();
            std::memcpy(c.copy.data(), c.image.data(), c.image.size());
            benchmark::DoNotOptimize(c.copy.data());
            benchmark::ClobberMemory();
            c.by_memcpy.others.push_back(seconds_since(start));

            start = std::chrono::steady_clock::now();
            loaded = tilemap_load_file(c.path.c_str(), 100) == 0 && loaded;
            const double load = seconds_since(start);
            start = std::chrono::steady_clock::now();
            tilemap_clear();
            c.clearing.ours.push_back(seconds_since(start));
            c.clearing.others.push_back(load);
            c.by_read.ours.push_back(load);
            c.by_memcpy.ours.push_back(load);
        }
    }
    for (const MapCase &c : maps) {
        std::remove(c.path.c_str());
    }
    if (!loaded) {
        side_by_side_note("tilemap_load_file refused a map");
        return false;
    }
    bool met = true;
    for (size_t i = 0; i < maps.size(); i++) {
        met = side_by_side_report(maps[i].by_read) && met;
        side_by_side_report(maps[i].by_memcpy);
        side_by_side_report(maps[i].clearing);
        if (i > 0 && maps[i - 1].mib >= 16) {
            SideBySide growth = side_by_side_row(
                "tilemap_load_file " + std::to_string(maps[i].mib) + " MiB",
                "its load at " + std::to_string(maps[i - 1].mib) + " MiB", MAX_DOUBLING);
            growth.ours = maps[i].by_read.ours;
            growth.others = maps[i - 1].by_read.ours;
            met = side_by_side_report(growth) && met;
        }
    }
    return met;
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const bool met = compare_tilemap_loads();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return met ? 0 : 1;
}
