// Benchmark of the 3DS mesh reader against a general importer reading the same file, and of the
// library's load of a scene (materials, smoothing groups) against the same lists without one.
#include <benchmark/benchmark.h>

#include <fcntl.h>  // Required for: open(), O_WRONLY
#include <unistd.h> // Required for: dup(), dup2(), close()

#include <chrono> // Required for: std::chrono::steady_clock
#include <cmath>  // Required for: sinf(), cosf()
#include <cstdio> // Required for: printf(), fflush()
#include <vector> // Required for: std::vector

#if SKERROW_HAVE_ASSIMP
#include <assimp/Importer.hpp> // Required for: Assimp::Importer
#include <assimp/postprocess.h> // Required for: aiProcess_GenSmoothNormals, aiProcess_ForceGenNormals
#include <assimp/scene.h>       // Required for: aiScene
#endif

#include "mesh/mesh3ds.h"
#include "skerrow/mesh.h"
#include "tools/bench/side_by_side.h"
#include "tools/formats/writer_3ds.h"

// The reader must beat the general importer by at least this factor.
static const double REQUIRED_SPEEDUP = 35.0;
// Rounds of the side-by-side comparison, and reads in each round of each reader.
static const int SIDE_BY_SIDE_RUNS = 9;
static const int OUR_READS_PER_RUN = 50;
static const int ASSIMP_READS_PER_RUN = 5;

static const char *const MESH_PATH = "/tmp/skerrow_bench_mesh.3ds";
static const int GRID_W = 100;
static const int GRID_H = 80;

static const char *const LISTS_PATH = "/tmp/skerrow_bench_lists.3ds";
// Ten times the lists may take at most this many times as long: linear, with room for noise.
static const int FEW_LISTS = 50000;
static const int MANY_LISTS = 500000;
static const double MAX_GROWTH = 20.0;

// A scene's load may take at most this many times a load of the same lists without it: the
// face materials, the smoothing groups and the corners' normals by them.
static const double MAX_SCENE_COST = 8.0;
// The most faces one object holds (a 16-bit count), on a grid of this many vertices a row.
static const int SCENE_COLUMNS = 182;
static const int SCENE_FACES = 65534;
static const int SCENE_RUNS = 9;
static const int SCENE_READS_PER_RUN = 5;

static Mesh mesh;

// Mean seconds per read of the last measured run of each benchmark; 0 until it has run.
static double ours_seconds;
static double assimp_seconds;
static double few_lists_seconds;
static double many_lists_seconds;

// A rippled 100 x 80 height grid: 8,000 vertices and the first 8,000 of its triangles.
static bool write_bench_mesh(const char *path) {
    std::vector<Vec3> vertices;
    std::vector<Uv> uvs;
    for (int y = 0; y < GRID_H; y++) {
        for (int x = 0; x < GRID_W; x++) {
            vertices.push_back({(float)x, (float)y, sinf((float)x * 0.3f) * cosf((float)y * 0.2f)});
            uvs.push_back({(float)x / (GRID_W - 1), (float)y / (GRID_H - 1)});
        }
    }
    std::vector<MeshFace> faces;
    for (int n = 0; n < MESH_CAPACITY; n++) {
        int cell = n / 2;
        int i = cell / (GRID_W - 1) * GRID_W + cell % (GRID_W - 1);
        faces.push_back(n % 2 == 0 ? MeshFace{i, i + 1, i + GRID_W}
                                   : MeshFace{i + 1, i + GRID_W + 1, i + GRID_W});
    }
    return write_file(path, scene(mesh_object("grid", vertices, faces, uvs)));
}

// The reader prints a line per chunk; to the terminal that would time the terminal, so standard
// output goes to /dev/null while the reads run. Returns the seconds per read.
static double time_reads(benchmark::State &state, const char *path, int *result) {
    fflush(stdout);
    int saved_stdout = dup(1);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        *result = load_3ds(&mesh, path, 1);
        benchmark::DoNotOptimize(mesh.vertex_normals[0]);
    }
    double elapsed = seconds_since(start);
    fflush(stdout);
    dup2(saved_stdout, 1);
    close(saved_stdout);
    close(devnull);
    return elapsed / static_cast<double>(state.iterations());
}

static void BM_load_3ds(benchmark::State &state) {
    int result = 0;
    double seconds = time_reads(state, MESH_PATH, &result);
    if (result != 1 || mesh.vertex_count != GRID_W * GRID_H || mesh.face_count != MESH_CAPACITY) {
        state.SkipWithError("the bench mesh did not read back whole");
        return;
    }
    ours_seconds = seconds;
}
BENCHMARK(BM_load_3ds)->Unit(benchmark::kMicrosecond);

// A full vertex list followed by state.range(0) empty face lists, 8 bytes each: every face list
// owes the vertex normals of all 8,000 vertices, yet only the last of the run is computed, so
// the time must grow with the file's size, not with lists times vertices.
static void BM_many_face_lists(benchmark::State &state) {
    const int lists = static_cast<int>(state.range(0));
    std::vector<Vec3> vertices;
    for (int i = 0; i < MESH_CAPACITY; i++) {
        vertices.push_back({static_cast<float>(i), static_cast<float>(i % 7), 1.0f});
    }
    Bytes body = vertices_chunk(vertices);
    const Bytes empty = faces_chunk({});
    for (int i = 0; i < lists; i++) {
        body.insert(body.end(), empty.begin(), empty.end());
    }
    if (!write_file(LISTS_PATH, body)) {
        state.SkipWithError("cannot write the file of face lists");
        return;
    }
    int result = 0;
    double seconds = time_reads(state, LISTS_PATH, &result);
    remove(LISTS_PATH);
    if (result != 1 || mesh.vertex_count != MESH_CAPACITY || mesh.face_count != 0) {
        state.SkipWithError("the face lists did not read back");
        return;
    }
    state.counters["bytes"] = static_cast<double>(body.size());
    (lists == FEW_LISTS ? few_lists_seconds : many_lists_seconds) = seconds;
}
BENCHMARK(BM_many_face_lists)->Arg(FEW_LISTS)->Arg(MANY_LISTS)->Unit(benchmark::kMillisecond);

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

#if SKERROW_HAVE_ASSIMP
// Seconds per read of the bench mesh over reads reads by load_3ds, its lines to /dev/null.
static double our_reads(int reads) {
    fflush(stdout);
    int saved_stdout = dup(1);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    auto start = std::chrono::steady_clock::now();
    bool whole = true;
    for (int i = 0; i < reads; i++) {
        whole = load_3ds(&mesh, MESH_PATH, 1) == 1 && mesh.face_count == MESH_CAPACITY && whole;
    }
    double seconds = seconds_since(start) / reads;
    fflush(stdout);
    dup2(saved_stdout, 1);
    close(saved_stdout);
    close(devnull);
    return whole ? seconds : 0;
}

// Seconds per read of the bench mesh by assimp, with the normals it makes as ours does.
static double assimp_reads(int reads) {
    Assimp::Importer importer;
    bool whole = true;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reads; i++) {
        const aiScene *scene =
            importer.ReadFile(MESH_PATH, aiProcess_GenSmoothNormals | aiProcess_ForceGenNormals);
        whole = scene != nullptr && scene->mNumMeshes > 0 && whole;
    }
    double seconds = seconds_since(start) / reads;
    return whole ? seconds : 0;
}
#endif

// A grid of SCENE_FACES faces of two materials in bands of smoothing groups, or the same lists
// with neither; with crowded, a fan instead whose faces all meet at its middle, each of groups of
// its own: the most one position can cost.
static Bytes scene_file(bool with_scene, bool crowded) {
    std::vector<Vec3> vertices;
    std::vector<MeshFace> faces;
    const int rows = SCENE_FACES / (2 * (SCENE_COLUMNS - 1)) + 2;
    const int rim = SCENE_COLUMNS * rows - 1;
    for (int y = 0; y < rows; y++) {
        for (int x = 0; x < SCENE_COLUMNS; x++) {
            const float angle = 6.2831853f * static_cast<float>(y * SCENE_COLUMNS + x) / rim;
            vertices.push_back(
                crowded ? (x == 0 && y == 0 ? Vec3{0, 0, 0} : Vec3{cosf(angle), sinf(angle), 0})
                        : Vec3{(float)x, (float)y, sinf((float)x * 0.3f)});
        }
    }
    std::vector<int> first_half, second_half;
    std::vector<uint32_t> groups;
    for (int n = 0; n < SCENE_FACES; n++) {
        const int cell = n / 2;
        const int i = cell / (SCENE_COLUMNS - 1) * SCENE_COLUMNS + cell % (SCENE_COLUMNS - 1);
        const int spoke = 1 + n % (rim - 1);
        faces.push_back(crowded      ? MeshFace{0, spoke, spoke + 1}
                        : n % 2 == 0 ? MeshFace{i, i + 1, i + SCENE_COLUMNS}
                                     : MeshFace{i + 1, i + SCENE_COLUMNS + 1, i + SCENE_COLUMNS});
        (n < SCENE_FACES / 2 ? first_half : second_half).push_back(n);
        groups.push_back(crowded ? static_cast<uint32_t>(n + 1) : 1u << (n / 4096 % 3));
    }
    MaterialSpec a, b;
    a.name = "a";
    b.name = "b";
    const Bytes lists = with_scene
                            ? cat({face_material_chunk("a", first_half),
                                   face_material_chunk("b", second_half), smoothing_chunk(groups)})
                            : Bytes{};
    return scene(cat({with_scene ? cat({material_chunk(a), material_chunk(b)}) : Bytes{},
                      object_chunk("grid", trimesh_chunk(cat({vertices_chunk(vertices),
                                                              faces_chunk(faces, lists)})))}));
}

// Seconds per load of the bytes by the library, over reads loads.
static double library_loads(const Bytes &file, int reads) {
    bool whole = true;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < reads; i++) {
        skr_mesh *m = skr_mesh_load_memory(file.data(), file.size(), nullptr);
        whole = m != nullptr && m->objects[0].face_count == SCENE_FACES && whole;
        skr_mesh_free(m);
    }
    const double seconds = seconds_since(start) / reads;
    return whole ? seconds : 0;
}

// The scene's loads against the same lists' without it, round after round; false when a scene
// costs more than MAX_SCENE_COST times as much.
static bool compare_scenes() {
    side_by_side_heading("3DS reader, the library's load of a scene");
    bool met = true;
    for (bool crowded : {false, true}) {
        SideBySide row = side_by_side_row(
            crowded ? "65,534 faces meeting at one point" : "65,534 faces, 2 materials, groups",
            "the same lists without them", MAX_SCENE_COST, TARGET_AT_MOST);
        const Bytes with = scene_file(true, crowded), without = scene_file(false, crowded);
        for (int run = 0; run < SCENE_RUNS; run++) {
            row.ours.push_back(library_loads(with, SCENE_READS_PER_RUN));
            row.others.push_back(library_loads(without, SCENE_READS_PER_RUN));
        }
        met = side_by_side_report(row) && met;
    }
    return met;
}

// The two readers in turn, round after round; false when load_3ds is less than
// REQUIRED_SPEEDUP times as fast, or assimp is missing.
static bool compare_with_assimp() {
    side_by_side_heading("3DS reader, the game's load_3ds");
#if SKERROW_HAVE_ASSIMP
    SideBySide row = side_by_side_row("load_3ds, 8,000 faces", "assimp's ReadFile",
                                      REQUIRED_SPEEDUP, TARGET_AT_LEAST);
    row.speedup = true;
    for (int run = 0; run < SIDE_BY_SIDE_RUNS; run++) {
        row.ours.push_back(our_reads(OUR_READS_PER_RUN));
        row.others.push_back(assimp_reads(ASSIMP_READS_PER_RUN));
    }
    return side_by_side_report(row);
#else
    side_by_side_note("assimp is not installed (make deps-extra): no comparison");
    return false;
#endif
}

int main(int argc, char **argv) {
    if (!write_bench_mesh(MESH_PATH)) {
        fprintf(stderr, "cannot write %s\n", MESH_PATH);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    const bool met = compare_with_assimp() && compare_scenes();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    remove(MESH_PATH);
    int status = met ? 0 : 1;
    if (few_lists_seconds > 0.0 && many_lists_seconds > 0.0) {
        double growth = many_lists_seconds / few_lists_seconds;
        printf("ten times the face lists take %.1f times as long (at most %.0f)\n", growth,
               MAX_GROWTH);
        if (growth > MAX_GROWTH) {
            status = 1;
        }
    }
    if (ours_seconds > 0.0 && assimp_seconds > 0.0) {
        double ratio = assimp_seconds / ours_seconds;
        printf("load_3ds is %.1f times as fast as assimp on the same file (needs %.0f)\n", ratio,
               REQUIRED_SPEEDUP);
        if (ratio < REQUIRED_SPEEDUP) {
            status = 1;
        }
    }
    return status;
}
