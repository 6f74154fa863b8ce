// Benchmarks of the tile map: parsing a large map image against memcpy of the same bytes, and
// stepping many block animations.

#include "tilemap/tilemap.h"

#include "tools/formats/fmp_writer.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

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

} // namespace

BENCHMARK_MAIN();
