// Benchmark of the 3DS mesh reader against a general importer reading the same file.
#include <benchmark/benchmark.h>

#include <fcntl.h>  // Required for: open(), O_WRONLY
#include <unistd.h> // Required for: dup(), dup2(), close()

#include <chrono>  // Required for: std::chrono::steady_clock
#include <cmath>   // Required for: sinf(), cosf()
#include <cstdint> // Required for: uint8_t, uint32_t
#include <cstdio>  // Required for: FILE, fopen(), fwrite(), fclose(), printf(), fflush()
#include <cstring> // Required for: memcpy()
#include <vector>  // Required for: std::vector

#if SKERROW_HAVE_ASSIMP
#include <assimp/Importer.hpp> // Required for: Assimp::Importer
#include <assimp/postprocess.h> // Required for: aiProcess_GenSmoothNormals, aiProcess_ForceGenNormals
#include <assimp/scene.h>       // Required for: aiScene
#endif

#include "mesh/mesh3ds.h"

// The reader must beat the general importer by at least this factor.
#define REQUIRED_SPEEDUP 5.0

static const char *const MESH_PATH = "/tmp/skerrow_bench_mesh.3ds";
static const int GRID_W = 100;
static const int GRID_H = 80;

static Mesh mesh;

// Mean seconds per read of the last measured run of each benchmark; 0 until it has run.
static double ours_seconds;
static double assimp_seconds;

using Bytes = std::vector<uint8_t>;

static void put_u16(Bytes &b, unsigned v) {
    b.push_back((uint8_t)(v & 0xFF));
    b.push_back((uint8_t)(v >> 8 & 0xFF));
}

static void put_u32(Bytes &b, uint32_t v) {
    put_u16(b, v & 0xFFFF);
    put_u16(b, v >> 16);
}

static void put_f32(Bytes &b, float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    put_u32(b, bits);
}

static Bytes chunk(unsigned id, const Bytes &body) {
    Bytes out;
    put_u16(out, id);
    put_u32(out, (uint32_t)(6 + body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

static void append(Bytes &b, const Bytes &more) {
    b.insert(b.end(), more.begin(), more.end());
}

// A rippled 100 x 80 height grid: 8,000 vertices and the first 8,000 of its triangles.
static bool write_bench_mesh(const char *path) {
    Bytes vertices, faces, uvs;
    put_u16(vertices, GRID_W * GRID_H);
    put_u16(uvs, GRID_W * GRID_H);
    for (int y = 0; y < GRID_H; y++) {
        for (int x = 0; x < GRID_W; x++) {
            put_f32(vertices, (float)x);
            put_f32(vertices, (float)y);
            put_f32(vertices, sinf((float)x * 0.3f) * cosf((float)y * 0.2f));
            put_f32(uvs, (float)x / (GRID_W - 1));
            put_f32(uvs, (float)y / (GRID_H - 1));
        }
    }
    put_u16(faces, MESH_CAPACITY);
    for (int n = 0; n < MESH_CAPACITY; n++) {
        int cell = n / 2;
        int i = cell / (GRID_W - 1) * GRID_W + cell % (GRID_W - 1);
        const int corners[2][3] = {{i, i + 1, i + GRID_W}, {i + 1, i + GRID_W + 1, i + GRID_W}};
        for (int k = 0; k < 3; k++) {
            put_u16(faces, (unsigned)corners[n % 2][k]);
        }
        put_u16(faces, 0);
    }
    Bytes trimesh = chunk(0x4110, vertices);
    append(trimesh, chunk(0x4120, faces));
    append(trimesh, chunk(0x4140, uvs));
    Bytes object = {'g', 'r', 'i', 'd', 0};
    append(object, chunk(0x4100, trimesh));
    Bytes file = chunk(0x4D4D, chunk(0x3D3D, chunk(0x4000, object)));

    FILE *f = fopen(path, "wb");
    if (!f) {
        return false;
    }
    size_t written = fwrite(file.data(), 1, file.size(), f);
    return fclose(f) == 0 && written == file.size();
}

static double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

static void BM_load_3ds(benchmark::State &state) {
    // The reader prints a line per chunk; to the terminal that would time the terminal, so
    // standard output goes to /dev/null while the reads run.
    fflush(stdout);
    int saved_stdout = dup(1);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    int result = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        result = load_3ds(&mesh, MESH_PATH, 1);
        benchmark::DoNotOptimize(mesh.vertex_normals[0]);
    }
    double elapsed = seconds_since(start);
    fflush(stdout);
    dup2(saved_stdout, 1);
    close(saved_stdout);
    close(devnull);
    if (result != 1 || mesh.vertex_count != GRID_W * GRID_H || mesh.face_count != MESH_CAPACITY) {
        state.SkipWithError("the bench mesh did not read back whole");
        return;
    }
    ours_seconds = elapsed / (double)state.iterations();
}
BENCHMARK(BM_load_3ds)->Unit(benchmark::kMicrosecond);

#if SKERROW_HAVE_ASSIMP
static void BM_assimp_read(benchmark::State &state) {
    Assimp::Importer importer;
    const aiScene *scene = nullptr;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene =
            importer.ReadFile(MESH_PATH, aiProcess_GenSmoothNormals | aiProcess_ForceGenNormals);
        benchmark::DoNotOptimize(scene);
    }
    double elapsed = seconds_since(start);
    if (!scene || scene->mNumMeshes < 1 || !scene->mMeshes[0]->HasNormals()) {
        state.SkipWithError(importer.GetErrorString());
        return;
    }
    state.counters["vertices"] = scene->mMeshes[0]->mNumVertices;
    assimp_seconds = elapsed / (double)state.iterations();
}
BENCHMARK(BM_assimp_read)->Unit(benchmark::kMicrosecond);
#endif

int main(int argc, char **argv) {
    if (!write_bench_mesh(MESH_PATH)) {
        fprintf(stderr, "cannot write %s\n", MESH_PATH);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    remove(MESH_PATH);
    if (ours_seconds > 0.0 && assimp_seconds > 0.0) {
        double ratio = assimp_seconds / ours_seconds;
        printf("load_3ds is %.1f times as fast as assimp on the same file (needs %.0f)\n", ratio,
               REQUIRED_SPEEDUP);
        if (ratio < REQUIRED_SPEEDUP) {
            return 1;
        }
    }
    return 0;
}
