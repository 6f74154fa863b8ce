// Tests of the installed library's readers (skerrow/mesh.h, skerrow/tilemap.h): the same records
// as the game's readers on every fixture, whole meshes past the game's record, the code and
// message of every refusal, the walk, and silence on standard output and error.
#include <gtest/gtest.h>

#include <dirent.h> // Required for: opendir(), readdir(), closedir()
#include <unistd.h> // Required for: getpid(), truncate()

#include <cmath>      // Required for: std::isnan()
#include <cstdio>     // Required for: std::remove()
#include <cstdlib>    // Required for: std::getenv()
#include <cstring>    // Required for: std::memcmp(), std::memset()
#include <fstream>    // Required for: std::ifstream
#include <functional> // Required for: std::function
#include <memory>     // Required for: std::unique_ptr
#include <string>     // Required for: std::string
#include <vector>     // Required for: std::vector

#include "mesh/mesh3ds.h"
#include "skerrow/mesh.h"
#include "skerrow/tilemap.h"
#include "tests/support/child.h"
#include "tests/support/reader_ptrs.h"
#include "library/tilemap_internal.h"
#include "tilemap/tilemap.h"
#include "tools/formats/fmp_writer.h"
#include "tools/formats/writer_3ds.h"

namespace {

// ---- Fixtures: the fuzz corpora and the viewers' samples ----

std::vector<std::string> files_in(const std::string &dir) {
    std::vector<std::string> files;
    DIR *d = opendir(dir.c_str());
    EXPECT_NE(d, nullptr) << dir;
    while (d != nullptr) {
        const dirent *e = readdir(d);
        if (e == nullptr) {
            break;
        }
        if (e->d_name[0] != '.') {
            files.push_back(dir + "/" + e->d_name);
        }
    }
    if (d != nullptr) {
        closedir(d);
    }
    return files;
}

std::string source_dir() {
    const char *dir = std::getenv("SKERROW_SOURCE_DIR");
    return dir != nullptr ? dir : ".";
}

std::string sample(const char *name) {
    const char *dir = std::getenv("SKERROW_GAME_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/samples/" + name;
}

std::vector<std::string> fixtures(const char *kind, const char *sample_name) {
    std::vector<std::string> files = files_in(source_dir() + "/tests/fuzz/corpus/" + kind);
    files.push_back(sample(sample_name));
    EXPECT_GT(files.size(), 3u);
    return files;
}

Bytes read_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string temp_path(const std::string &name) {
    return testing::TempDir() + "skerrow_cores_" + std::to_string(getpid()) + "_" + name;
}

bool same_bits(const void *a, const void *b, size_t n) {
    return n == 0 || std::memcmp(a, b, n) == 0;
}

// Floats equal to the bit, or both not a number (normals of degenerate faces).
bool same_vec(const skr_vec3 &a, const Vec3 &b) {
    auto same = [](float x, float y) {
        return (std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, sizeof x) == 0;
    };
    return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z);
}

// ---- Meshes against the game's record ----

// The order of a file's lists, as the walk meets them: which object each belongs to.
struct ListSeen {
    size_t object; // objects met before it; 0 for lists before any object block
    unsigned id;
};

std::vector<ListSeen> lists_of(const Bytes &file) {
    struct Seen {
        size_t objects = 0;
        std::vector<ListSeen> lists;
    } seen;
    skr_mesh_visitor v = {};
    v.object = [](void *user, const char *, size_t, int) {
        static_cast<Seen *>(user)->objects++;
        return 0;
    };
    v.list = [](void *user, unsigned id, unsigned, size_t) {
        Seen *s = static_cast<Seen *>(user);
        s->lists.push_back({s->objects == 0 ? 0 : s->objects - 1, id});
        return 0;
    };
    skr_mesh_walk(file.data(), file.size(), &v, &seen, nullptr);
    return seen.lists;
}

// The object that holds a file's last list of this id: the list the game's record ends with.
const skr_mesh_object *last_holder(const skr_mesh *mesh, const std::vector<ListSeen> &lists,
                                   unsigned id) {
    const skr_mesh_object *holder = nullptr;
    for (const ListSeen &l : lists) {
        if (l.id == id) {
            holder = &mesh->objects[l.object];
        }
    }
    return holder;
}

size_t kept(size_t n) {
    return n < static_cast<size_t>(MESH_CAPACITY) ? n : static_cast<size_t>(MESH_CAPACITY);
}

TEST(CoresAgainstGameReaders, MeshesHoldTheGameRecordsLists) {
    int compared = 0;
    for (const std::string &path : fixtures("3ds", "planet.3ds")) {
        SCOPED_TRACE(path);
        MeshPtr mesh(skr_mesh_load(path.c_str(), nullptr));
        if (mesh == nullptr) {
            continue; // refused: the messages are checked below
        }
        std::unique_ptr<Mesh> record(new Mesh);
        std::memset(record.get(), 0, sizeof(Mesh));
        testing::internal::CaptureStdout();
        ASSERT_EQ(load_3ds(record.get(), path.c_str(), 1), 1);
        testing::internal::GetCapturedStdout();

        const std::vector<ListSeen> lists = lists_of(read_bytes(path));
        const skr_mesh_object *v = last_holder(mesh.get(), lists, SKR_3DS_VERTICES);
        const skr_mesh_object *f = last_holder(mesh.get(), lists, SKR_3DS_FACES);
        const skr_mesh_object *t = last_holder(mesh.get(), lists, SKR_3DS_UVS);
        if (v != nullptr) {
            ASSERT_EQ(static_cast<size_t>(record->vertex_count), kept(v->vertex_count));
            for (int i = 0; i < record->vertex_count; i++) {
                ASSERT_TRUE(same_bits(&v->vertices[i], &record->vertices[i], sizeof(Vec3))) << i;
            }
        }
        if (f != nullptr) {
            ASSERT_EQ(static_cast<size_t>(record->face_count), kept(f->face_count));
            for (int i = 0; i < record->face_count; i++) {
                const skr_face &c = f->faces[i];
                const MeshFace &g = record->faces[i];
                ASSERT_TRUE(c.a == static_cast<uint32_t>(g.a) &&
                            c.b == static_cast<uint32_t>(g.b) && c.c == static_cast<uint32_t>(g.c))
                    << i;
            }
        }
        for (size_t i = 0; t != nullptr && i < kept(t->uv_count); i++) {
            ASSERT_TRUE(t->uvs[i].u == record->uvs[i][0] && t->uvs[i].v == record->uvs[i][1]) << i;
        }
        // The game computes normals against the vertices its record holds when a face list is
        // read: the same as the library's where the last faces follow their own object's last
        // vertices.
        size_t last_vertices = 0, last_faces = 0; // 1 + the place of each kind's last list
        for (size_t i = 0; i < lists.size(); i++) {
            if (lists[i].id == SKR_3DS_VERTICES) {
                last_vertices = i + 1;
            } else if (lists[i].id == SKR_3DS_FACES) {
                last_faces = i + 1;
            }
        }
        const bool same_vertices = v != nullptr && v == f && last_vertices < last_faces &&
                                   v->vertex_count <= static_cast<size_t>(MESH_CAPACITY);
        if (same_vertices) {
            for (int i = 0; i < record->face_count; i++) {
                ASSERT_TRUE(same_vec(f->face_normals[i], record->face_normals[i])) << i;
            }
            for (int i = 0; i < record->vertex_count; i++) {
                ASSERT_TRUE(same_vec(v->vertex_normals[i], record->vertex_normals[i])) << i;
            }
            compared++;
        }
    }
    EXPECT_GE(compared, 5) << "fixtures whose normals were compared";
}

// A mesh of a million faces: sixteen flat grids, each its own object of 62,500 faces.
constexpr int OBJECTS = 16, COLUMNS = 126, ROWS = 251;
constexpr int FACES = 2 * (COLUMNS - 1) * (ROWS - 1);
static_assert(OBJECTS * FACES == 1000000, "a million faces");

Bytes million_faces() {
    Bytes all;
    for (int o = 0; o < OBJECTS; o++) {
        std::vector<Vec3> vs;
        for (int y = 0; y < ROWS; y++) {
            for (int x = 0; x < COLUMNS; x++) {
                vs.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(o)});
            }
        }
        std::vector<MeshFace> fs;
        for (int y = 0; y + 1 < ROWS; y++) {
            for (int x = 0; x + 1 < COLUMNS; x++) {
                const int i = y * COLUMNS + x;
                fs.push_back({i, i + 1, i + COLUMNS});
                fs.push_back({i + 1, i + COLUMNS + 1, i + COLUMNS});
            }
        }
        const Bytes object = mesh_object("part" + std::to_string(o), vs, fs, {});
        all.insert(all.end(), object.begin(), object.end());
    }
    return scene(all);
}

// The library keeps them all.
TEST(CoreMesh, MillionFacesAreReadWhole) {
    const Bytes file = million_faces();
    skr_error error;
    MeshPtr mesh(skr_mesh_load_memory(file.data(), file.size(), &error));
    ASSERT_NE(mesh, nullptr) << error.message;
    ASSERT_EQ(mesh->object_count, static_cast<size_t>(OBJECTS));
    size_t faces = 0;
    for (int o = 0; o < OBJECTS; o++) {
        const skr_mesh_object &m = mesh->objects[o];
        SCOPED_TRACE(m.name);
        EXPECT_STREQ(m.name, ("part" + std::to_string(o)).c_str());
        ASSERT_EQ(m.vertex_count, static_cast<size_t>(COLUMNS * ROWS));
        ASSERT_EQ(m.face_count, static_cast<size_t>(FACES));
        EXPECT_EQ(m.uv_count, 0u);
        EXPECT_EQ(m.uvs, nullptr);
        EXPECT_EQ(m.vertices[COLUMNS * ROWS - 1].x, COLUMNS - 1);
        EXPECT_EQ(m.vertices[COLUMNS * ROWS - 1].z, o);
        EXPECT_EQ(m.faces[FACES - 1].a, static_cast<uint32_t>(COLUMNS * ROWS - 1 - COLUMNS));
        // A flat grid wound counter-clockwise seen from +z: every normal is (0, 0, 1).
        int wrong = 0;
        for (size_t i = 0; i < m.face_count; i++) {
            wrong +=
                m.face_normals[i].x != 0 || m.face_normals[i].y != 0 || m.face_normals[i].z != 1;
        }
        for (size_t i = 0; i < m.vertex_count; i++) {
            wrong += m.vertex_normals[i].x != 0 || m.vertex_normals[i].y != 0 ||
                     m.vertex_normals[i].z != 1;
        }
        EXPECT_EQ(wrong, 0);
        faces += m.face_count;
    }
    EXPECT_EQ(faces, 1000000u);
}

// Out of memory, each reader fails with SKR_ERR_MEMORY and says what it could not hold; nothing
// is left half made. The loads run in a child under a limit of a few megabytes.
TEST(Cores, AllocationsThatFailAreReportedAsMemory) {
    if (!child_memory_limit_supported()) {
        GTEST_SKIP() << "no memory limit under AddressSanitizer or valgrind";
    }
    const Bytes mesh = million_faces();
    FmpWriter w;
    FmpHeader h;
    h.map_width = 1024;
    h.map_height = 1024;
    w.chunk("MPHD", w.header(h));
    // Eight layers of 4 MiB cells each: more than any memory the test's own building left free.
    const Bytes cells = w.cells(std::vector<uint16_t>(1024 * 1024, fmp_block_cell(1)));
    for (const char *tag : {"BODY", "LYR1", "LYR2", "LYR3", "LYR4", "LYR5", "LYR6", "LYR7"}) {
        w.chunk(tag, cells);
    }
    const Bytes map = w.image();
    // Each in a child of its own, so that what one frees cannot make room for the other.
    auto under_limit = [](const std::function<skr_error()> &load) {
        const ChildOutcome out = run_in_child(
            [&] {
                if (!child_limit_memory(2u << 20)) {
                    return std::string("no memory limit");
                }
                const skr_error error = load();
                return std::to_string(error.code) + " " + error.message;
            },
            60.0);
        EXPECT_TRUE(out.finished);
        return out.report;
    };
    const std::string mesh_report = under_limit([&] {
        skr_error error = {};
        EXPECT_EQ(skr_mesh_load_memory(mesh.data(), mesh.size(), &error), nullptr);
        return error;
    });
    EXPECT_EQ(mesh_report.rfind("1 3DS: out of memory for ", 0), 0u) << mesh_report;
    const std::string map_report = under_limit([&] {
        skr_error error = {};
        EXPECT_EQ(skr_tilemap_load_memory(map.data(), map.size(), &error), nullptr);
        return error;
    });
    EXPECT_EQ(map_report, "1 FMP: out of memory for layer cells of 4194304 bytes");
}

TEST(CoreMesh, ObjectsKeepTheirOwnListsAndWholeNames) {
    const std::vector<Vec3> tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::string long_name(40, 'n');
    const Bytes file = scene(cat({
        mesh_object(long_name, tri, {{0, 1, 2}}, {{0, 0}, {1, 0}, {0, 1}}),
        object_chunk("light", chunk(0x4600, Bytes(12, 0))),
        // A second vertex list replaces the first; faces name a vertex past the list.
        object_chunk("twice", trimesh_chunk(cat({vertices_chunk({{5, 5, 5}}), vertices_chunk(tri),
                                                 faces_chunk({{0, 2, 1}, {0, 1, 3}})}))),
    }));
    skr_error error;
    MeshPtr mesh(skr_mesh_load_memory(file.data(), file.size(), &error));
    ASSERT_NE(mesh, nullptr) << error.message;
    EXPECT_EQ(error.code, SKR_OK);
    EXPECT_STREQ(error.message, "");
    ASSERT_EQ(mesh->object_count, 3u);
    EXPECT_EQ(mesh->objects[0].name, long_name);
    EXPECT_EQ(mesh->objects[0].uv_count, 3u);
    EXPECT_EQ(mesh->objects[0].face_normals[0].z, 1.0f);
    EXPECT_STREQ(mesh->objects[1].name, "light");
    EXPECT_EQ(mesh->objects[1].vertex_count, 0u);
    EXPECT_EQ(mesh->objects[1].vertices, nullptr);
    const skr_mesh_object &twice = mesh->objects[2];
    ASSERT_EQ(twice.vertex_count, 3u);
    EXPECT_EQ(twice.vertices[0].x, 0.0f);
    ASSERT_EQ(twice.face_count, 2u);
    EXPECT_EQ(twice.face_normals[0].z, -1.0f);
    EXPECT_TRUE(std::isnan(twice.face_normals[1].x)) << "a corner past the vertices";
    EXPECT_EQ(twice.faces[0].flags, 7u);
    // Lists before any object block make an object without a name.
    const Bytes bare = cat({chunk_with_length(0x4D4D, 6 + 44, {}), vertices_chunk(tri)});
    MeshPtr unnamed(skr_mesh_load_memory(bare.data(), bare.size(), &error));
    ASSERT_NE(unnamed, nullptr) << error.message;
    ASSERT_EQ(unnamed->object_count, 1u);
    EXPECT_STREQ(unnamed->objects[0].name, "");
    EXPECT_EQ(unnamed->objects[0].vertex_count, 3u);
}

// ---- Refusals: codes and messages ----

struct Refusal {
    const char *what;
    Bytes file;
    const char *message;
};

Bytes minimal_mesh() {
    return scene(mesh_object("box", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}},
                             {{0, 0}, {1, 0}, {0, 1}}));
}

Bytes cut(const Bytes &b, size_t n) {
    return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

TEST(CoreMesh, RefusalsNameWhatAndWhere) {
    const Bytes good = minimal_mesh();
    const std::vector<Vec3> two = {{1, 2, 3}, {4, 5, 6}};
    const Refusal cases[] = {
        {"empty file", {}, "not a 3DS file: no main chunk at byte 0"},
        {"lists without a main chunk", vertices_chunk(two),
         "not a 3DS file: no main chunk at byte 0"},
        {"text", Bytes{'r', 'o', 'o', 't', ':', 'x', ':', '0', '\n'},
         "not a 3DS file: no main chunk at byte 0"},
        {"cut in the first header", cut(good, 4),
         "3DS: the chunk header at byte 0 is cut short by the end of the file"},
        {"cut in the name", cut(good, 20),
         "3DS: the name of the object at byte 12 runs past the end of the file"},
        {"cut before the vertex count", cut(good, 35),
         "3DS: the vertex list at byte 28 ends before its count"},
        {"cut in the vertices", cut(good, 50),
         "3DS: the vertex list at byte 28 holds 1 of 3 vertices"},
        {"cut in the faces", cut(good, 85), "3DS: the face list at byte 72 holds 0 of 1 faces"},
        {"cut in the mapping pairs", cut(good, 100),
         "3DS: the mapping list at byte 88 holds 0 of 3 pairs"},
        {"chunk shorter than its header",
         scene(cat({chunk_with_length(0xAFFF, 5, {}), vertices_chunk(two)})),
         "3DS: chunk 0xAFFF at byte 12 has length 5, less than its header"},
        {"skipped chunk past the end", scene(chunk_with_length(0xAFFF, 1000, Bytes(10, 0))),
         "3DS: chunk 0xAFFF at byte 12 has length 1000, past the end of the file"},
        {"list longer than its chunk", scene(chunk_with_length(0x4110, 10, vertices_body(2, two))),
         "3DS: the vertex list at byte 12 states 2 vertices, more than its 10 bytes hold"},
        {"main chunk past the end", chunk_with_length(0x4D4D, 5000, vertices_chunk(two)),
         "3DS: chunk 0x4D4D at byte 0 has length 5000, past the end of the file"},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.what);
        skr_error error = {};
        EXPECT_EQ(skr_mesh_load_memory(c.file.data(), c.file.size(), &error), nullptr);
        EXPECT_EQ(error.code, SKR_ERR_FORMAT);
        EXPECT_STREQ(error.message, c.message);
        EXPECT_EQ(skr_mesh_walk(c.file.data(), c.file.size(), nullptr, nullptr, &error),
                  SKR_ERR_FORMAT);
        EXPECT_STREQ(error.message, c.message) << "the walk names the same fault";
    }
    // The fixtures the library refuses, each for its own fault.
    const std::pair<const char *, const char *> refused[] = {
        {"bad_lengths.3ds", "not a 3DS file: no main chunk at byte 0"},
        {"cut_in_vertices.3ds", "3DS: the vertex list at byte 28 holds 1 of 3 vertices"},
        {"faces_only.3ds", "not a 3DS file: no main chunk at byte 0"},
        {"long_count.3ds",
         "3DS: the face list at byte 71 states 65535 faces, more than its 24 bytes hold"},
    };
    for (const auto &r : refused) {
        SCOPED_TRACE(r.first);
        skr_error error = {};
        const std::string path = source_dir() + "/tests/fuzz/corpus/3ds/" + r.first;
        EXPECT_EQ(skr_mesh_load(path.c_str(), &error), nullptr);
        EXPECT_EQ(error.code, SKR_ERR_FORMAT);
        EXPECT_STREQ(error.message, r.second);
    }
}

// What both readers answer for paths that are no file to read; the loads run in a child, so a
// reader that waits on the FIFO fails the test instead of hanging it.
TEST(Cores, PathsThatAreNoRegularFileAreRefusedAtOnce) {
    const std::string fifo = temp_path("fifo");
    ASSERT_TRUE(make_fifo(fifo));
    const struct {
        std::string path;
        const char *message;
    } cases[] = {
        {temp_path("missing"), "cannot open the file: No such file or directory"},
        {testing::TempDir(), "not a regular file but a folder"},
        {fifo, "not a regular file but a FIFO"},
        {"/dev/null", "not a regular file but a device"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const ChildOutcome out = run_in_child(
            [&] {
                skr_error mesh_error = {}, map_error = {};
                const bool none = skr_mesh_load(c.path.c_str(), &mesh_error) == nullptr &&
                                  skr_tilemap_load(c.path.c_str(), &map_error) == nullptr;
                return std::string(none ? "refused" : "loaded") + " " +
                       std::to_string(mesh_error.code) + " " + mesh_error.message + " | " +
                       std::to_string(map_error.code) + " " + map_error.message;
            },
            20.0);
        EXPECT_TRUE(out.finished) << "a load waited on the path";
        const std::string expected = std::to_string(SKR_ERR_OPEN) + " " + c.message;
        EXPECT_EQ(out.report, "refused " + expected + " | " + expected);
    }
    std::remove(fifo.c_str());
}

TEST(CoreMesh, AVisitorEndsTheWalkWithItsValue) {
    const Bytes file = minimal_mesh();
    struct Log {
        std::vector<size_t> offsets;
        std::vector<unsigned> ids;
    } log;
    skr_mesh_visitor v = {};
    v.chunk = [](void *user, size_t offset, unsigned id, int has_length, uint32_t) {
        Log *l = static_cast<Log *>(user);
        EXPECT_TRUE(has_length);
        l->offsets.push_back(offset);
        l->ids.push_back(id);
        return id == SKR_3DS_FACES ? 42 : 0;
    };
    skr_error error;
    EXPECT_EQ(skr_mesh_walk(file.data(), file.size(), &v, &log, &error), 42);
    EXPECT_EQ(error.code, 42);
    EXPECT_STREQ(error.message, "3DS: the walk was ended in the chunk at byte 72");
    EXPECT_EQ(log.offsets, (std::vector<size_t>{0, 6, 12, 22, 28, 72}));
    EXPECT_EQ(log.ids.back(), static_cast<unsigned>(SKR_3DS_FACES));
}

// ---- Maps against the game's state ----

// Which block a cell shows in each reader: an index into its blocks, or -1 for none.
long shown(const skr_block *b, const skr_block *blocks) {
    return b == nullptr ? -1 : static_cast<long>(b - blocks);
}

long shown_by_game(const BlockRecord *b) {
    const bool loaded = tile_map.blocks != nullptr && b >= tile_map.blocks &&
                        b < tile_map.blocks + tile_map.block_count;
    return loaded ? static_cast<long>(b - tile_map.blocks) : -1;
}

TEST(CoresAgainstGameReaders, MapsHoldTheGameStateAndStepAlike) {
    int compared = 0;
    for (const std::string &path : fixtures("fmp", "islands.fmp")) {
        SCOPED_TRACE(path);
        skr_error error;
        MapPtr map(skr_tilemap_load(path.c_str(), &error));
        const int game = tilemap_load_file(path.c_str(), 100);
        ASSERT_EQ(game == 0, map != nullptr) << error.message;
        if (map == nullptr) {
            EXPECT_EQ(error.code, tile_map.error);
            continue;
        }
        EXPECT_EQ(map->little_endian, tile_map.little_endian);
        EXPECT_EQ(map->map_width, tile_map.map_width);
        EXPECT_EQ(map->map_height, tile_map.map_height);
        EXPECT_EQ(map->block_width, tile_map.block_width);
        EXPECT_EQ(map->block_height, tile_map.block_height);
        EXPECT_EQ(map->block_depth, tile_map.block_depth);
        EXPECT_EQ(map->block_record_size, tile_map.block_record_size);
        EXPECT_EQ(map->block_count, tile_map.block_count);
        EXPECT_EQ(map->graphic_count, tile_map.graphic_count);
        ASSERT_EQ(map->frame_count, tile_map.frame_count);
        ASSERT_EQ(map->palette_size, static_cast<size_t>(tile_map.palette_bytes));
        EXPECT_TRUE(same_bits(map->palette, tile_map.palette, map->palette_size));
        ASSERT_EQ(map->blocks != nullptr, tile_map.blocks != nullptr);
        if (map->blocks != nullptr) {
            EXPECT_TRUE(
                same_bits(map->blocks, tile_map.blocks, map->block_count * sizeof(skr_block)));
        }
        ASSERT_EQ(map->anims != nullptr, tile_map.anims != nullptr);
        // Without ANDT the game's count is the map's before, as its state keeps it.
        if (map->anims != nullptr) {
            ASSERT_EQ(map->anim_count, tile_map.anim_count);
            EXPECT_TRUE(same_bits(map->frame_list, tile_map.frame_list,
                                  map->frame_count * sizeof(int32_t)));
        }
        const size_t cells = static_cast<size_t>(map->map_width) * map->map_height;
        for (int n = 0; n < SKR_TILEMAP_LAYERS; n++) {
            ASSERT_EQ(map->layers[n] != nullptr, tile_map.layers[n] != nullptr) << n;
            if (map->layers[n] != nullptr) {
                EXPECT_TRUE(same_bits(map->layers[n], tile_map.layers[n], cells * 4)) << n;
            }
        }
        // Both step from the file's state, then from a restart: the same frames, cell by cell.
        for (int tick = 0; tick < 60; tick++) {
            if (tick == 30) {
                skr_tilemap_restart_anims(map.get());
                tilemap_restart_anims();
            }
            if (map->anims != nullptr) {
                ASSERT_TRUE(
                    same_bits(map->anims, tile_map.anims, map->anim_count * sizeof(skr_anim)))
                    << "tick " << tick;
            }
            for (int n = 0; n < SKR_TILEMAP_LAYERS; n++) {
                if (map->layers[n] == nullptr || tilemap_select_layer(n) != n) {
                    continue;
                }
                int wrong = 0;
                for (int y = 0; y < map->map_height && y < 64; y++) {
                    for (int x = 0; x < map->map_width && x < 64; x++) {
                        wrong += shown(skr_tilemap_block_at(map.get(), n, x, y), map->blocks) !=
                                 shown_by_game(tilemap_block_at(x, y));
                    }
                }
                ASSERT_EQ(wrong, 0) << "layer " << n << " tick " << tick;
            }
            skr_tilemap_step_anims(map.get());
            tilemap_step_anims();
        }
        compared++;
        tilemap_clear();
    }
    EXPECT_GE(compared, 10);
}

TEST(CoreMap, CellsAndGraphicsOfTheCallersMap) {
    FmpWriter w;
    FmpHeader h;
    h.map_width = 3;
    h.map_height = 2;
    h.block_width = 2;
    h.block_height = 1;
    h.block_count = 4;
    h.graphic_count = 2;
    w.chunk("MPHD", w.header(h));
    std::vector<FmpBlock> blocks(4);
    for (int i = 0; i < 4; i++) {
        blocks[i].graphic[0] = i % 2;
    }
    w.chunk("BKDT", w.blocks(blocks, 2 * 3));
    w.chunk("ANDT", w.anims({3, 1}, {{ANIM_LOOP_FORWARD, 0, 0, 0, 0, 0, 2}}));
    w.chunk("BGFX", {255, 0, 255, 1, 2, 3, 4, 5, 6, 255, 0, 255});
    w.chunk("LYR3", w.cells({fmp_block_cell(0), fmp_block_cell(1), fmp_block_cell(2),
                             fmp_block_cell(3), fmp_anim_cell(0), fmp_block_cell(9)}));
    const Bytes image = w.image();
    skr_error error;
    MapPtr map(skr_tilemap_load_memory(image.data(), image.size(), &error));
    ASSERT_NE(map, nullptr) << error.message;
    EXPECT_EQ(map->layers[0], nullptr);
    EXPECT_EQ(skr_tilemap_cell(map.get(), 3, 2, 1), 9);
    EXPECT_EQ(skr_tilemap_block_at(map.get(), 3, 2, 1), nullptr) << "block 9 is not in the map";
    EXPECT_EQ(skr_tilemap_block_at(map.get(), 3, 1, 1), &map->blocks[3]);
    EXPECT_EQ(skr_tilemap_block_at(map.get(), 0, 0, 0), nullptr) << "no layer 0";
    EXPECT_EQ(skr_tilemap_block_at(map.get(), 3, 3, 0), nullptr) << "past the row";
    skr_tilemap_set_cell(map.get(), 3, 0, 0, -1);
    EXPECT_EQ(skr_tilemap_block_at(map.get(), 3, 0, 0), &map->blocks[3]);
    skr_tilemap_step_anims(map.get());
    EXPECT_EQ(skr_tilemap_block_at(map.get(), 3, 0, 0), &map->blocks[1]);
    EXPECT_EQ(skr_tilemap_block_of(map.get(), -2), nullptr) << "no animation 1";
    // Graphics are RGBA, magenta transparent, one after the other.
    const uint8_t *g0 = skr_tilemap_graphic(map.get(), 0);
    const uint8_t *g1 = skr_tilemap_graphic(map.get(), 1);
    ASSERT_NE(g0, nullptr);
    ASSERT_EQ(g1, g0 + 2 * 1 * 4);
    EXPECT_EQ(std::vector<uint8_t>(g0, g0 + 8),
              (std::vector<uint8_t>{255, 0, 255, 0, 1, 2, 3, 255}));
    EXPECT_EQ(std::vector<uint8_t>(g1, g1 + 8),
              (std::vector<uint8_t>{4, 5, 6, 255, 255, 0, 255, 0}));
    EXPECT_EQ(skr_tilemap_graphic(map.get(), 2), nullptr);
    EXPECT_EQ(skr_tilemap_graphic(map.get(), -1), nullptr);
}

// ---- Files read in place ----

// A layer of width x height cells of both kinds, in the writer's byte order.
Bytes cells_of(const FmpWriter &w, int width, int height, int seed) {
    return w.cells(fmp_mixed_cells(static_cast<size_t>(width) * height, 900, 5, seed));
}

// A header for width x height cells and 16-bit graphics of 8 x 8 pixels.
void header_of(FmpWriter &w, int width, int height, int graphics = 0) {
    FmpHeader h;
    h.map_width = width;
    h.map_height = height;
    h.block_width = 8;
    h.block_height = 8;
    h.block_depth = 16;
    h.block_count = 3;
    h.graphic_count = graphics;
    w.chunk("MPHD", w.header(h));
}

// Whether two maps hold the same values and arrays, byte for byte.
void expect_same_map(const skr_tilemap *a, const skr_tilemap *b) {
    EXPECT_EQ(a->little_endian, b->little_endian);
    EXPECT_EQ(a->map_width, b->map_width);
    EXPECT_EQ(a->map_height, b->map_height);
    EXPECT_EQ(a->block_count, b->block_count);
    EXPECT_EQ(a->graphic_count, b->graphic_count);
    ASSERT_EQ(a->anim_count, b->anim_count);
    ASSERT_EQ(a->frame_count, b->frame_count);
    ASSERT_EQ(a->palette_size, b->palette_size);
    EXPECT_TRUE(same_bits(a->palette, b->palette, a->palette_size));
    ASSERT_EQ(a->blocks != nullptr, b->blocks != nullptr);
    if (a->blocks != nullptr) {
        EXPECT_TRUE(same_bits(a->blocks, b->blocks, a->block_count * sizeof(skr_block)));
    }
    EXPECT_TRUE(same_bits(a->anims, b->anims, a->anim_count * sizeof(skr_anim)));
    EXPECT_TRUE(same_bits(a->frame_list, b->frame_list, a->frame_count * sizeof(int32_t)));
    ASSERT_EQ(a->graphics != nullptr, b->graphics != nullptr);
    if (a->graphics != nullptr) {
        EXPECT_TRUE(same_bits(a->graphics, b->graphics, 8 * 8 * 4 * a->graphic_count));
    }
    const size_t cells = static_cast<size_t>(a->map_width) * a->map_height;
    for (int n = 0; n < SKR_TILEMAP_LAYERS; n++) {
        ASSERT_EQ(a->layers[n] != nullptr, b->layers[n] != nullptr) << n;
        if (a->layers[n] != nullptr) {
            EXPECT_TRUE(same_bits(a->layers[n], b->layers[n], cells * 4)) << "layer " << n;
        }
    }
}

// A file's layers are read straight into their arrays, a piece at a time, and widened there;
// its other chunks through reads ahead of the walk. Whatever the sizes and the order, the map is
// the one its image in memory gives, and so are the game's; a refusal is the same refusal.
TEST(CoreMap, FilesReadInPlaceHoldWhatTheirImagesHold) {
    using Build = std::function<void(FmpWriter &)>;
    const struct {
        const char *what;
        bool little;
        Build build;
    } cases[] = {
        // 280,000 cells: pieces of the read, blocks of the widening and runs of the conversion
        // all end part-way.
        {"large layers, big-endian", false,
         [](FmpWriter &w) {
             header_of(w, 700, 400);
             w.chunk("BODY", cells_of(w, 700, 400, 0));
             w.chunk("LYR1", cells_of(w, 700, 400, 1));
         }},
        {"large layers, little-endian", true,
         [](FmpWriter &w) {
             header_of(w, 700, 400);
             w.chunk("LYR7", cells_of(w, 700, 400, 2));
             w.chunk("BODY", cells_of(w, 700, 400, 3));
         }},
        // The first read takes the small layer whole and the large one's start.
        {"a small layer, then a large one from inside the first read", false,
         [](FmpWriter &w) {
             header_of(w, 150, 100);
             w.chunk("ANDT", w.anims({1, 2, 0}, {{SKR_ANIM_LOOP_FORWARD, 0, 0, 0, 0, 0, 3}}));
             w.chunk("LYR2", cells_of(w, 150, 100, 4));
             w.chunk("LYR3", cells_of(w, 150, 100, 5));
             w.chunk("BODY", Bytes());
         }},
        {"a chunk seen twice, skipped and odd chunks between, graphics past a read", true,
         [](FmpWriter &w) {
             header_of(w, 300, 300, 600);
             w.chunk("BODY", cells_of(w, 300, 300, 6));
             w.chunk("JUNK", Bytes(100001, 0x55));
             w.chunk("BKDT", w.blocks(std::vector<FmpBlock>(3), 8 * 8 * 2));
             w.chunk("BGFX", Bytes(600 * 8 * 8 * 2, 0xA7));
             w.chunk("BODY", cells_of(w, 300, 300, 7));
         }},
        {"cells past their chunk after a large layer", false,
         [](FmpWriter &w) {
             header_of(w, 700, 400);
             w.chunk("BODY", cells_of(w, 700, 400, 8));
             w.chunk("LYR1", Bytes(700 * 399 * 2, 0));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FmpWriter w;
        w.little = c.little;
        c.build(w);
        const Bytes image = w.image();
        const std::string path = temp_path("in_place.fmp");
        ASSERT_TRUE(write_file(path, image));

        skr_error from_memory = {}, from_file = {};
        MapPtr expected(skr_tilemap_load_memory(image.data(), image.size(), &from_memory));
        MapPtr read(skr_tilemap_load(path.c_str(), &from_file));
        EXPECT_EQ(from_file.code, from_memory.code);
        EXPECT_STREQ(from_file.message, from_memory.message);
        ASSERT_EQ(read != nullptr, expected != nullptr);
        const int game = tilemap_load_file(path.c_str(), 100);
        std::remove(path.c_str());
        EXPECT_EQ(game == 0, expected != nullptr);
        if (expected == nullptr) {
            EXPECT_EQ(tile_map.error, from_memory.code);
            continue;
        }
        expect_same_map(read.get(), expected.get());
        const size_t cells = static_cast<size_t>(expected->map_width) * expected->map_height;
        for (int n = 0; n < SKR_TILEMAP_LAYERS; n++) {
            ASSERT_EQ(tile_map.layers[n] != nullptr, expected->layers[n] != nullptr) << n;
            if (expected->layers[n] != nullptr) {
                EXPECT_TRUE(same_bits(tile_map.layers[n], expected->layers[n], cells * 4)) << n;
            }
        }
        tilemap_clear();
    }
}

// A file that shrinks after it was opened ends the read where it ends, and says so: the walk
// never reads past what the file holds.
TEST(CoreMap, FileThatShrinksWhileReadIsRefused) {
    FmpWriter w;
    header_of(w, 700, 400);
    w.chunk("BODY", cells_of(w, 700, 400, 0));
    const Bytes image = w.image();
    const std::string path = temp_path("shrinking.fmp");
    ASSERT_TRUE(write_file(path, image));
    skr_fmp_file file;
    skr_error error = {};
    ASSERT_EQ(skr_fmp_open(path.c_str(), &file, &error), SKR_OK) << error.message;
    ASSERT_EQ(truncate(path.c_str(), 300000), 0);
    skr_tilemap map = {};
    EXPECT_EQ(skr_fmp_parse_file(&map, &file, &error), SKR_ERR_READ);
    EXPECT_EQ(error.message, "FMP: the file could not be read whole: it ended at byte 300000 of " +
                                 std::to_string(image.size()));
    EXPECT_EQ(map.layers[0], nullptr);
    EXPECT_EQ(file.bytes, nullptr) << "the file is closed";
    std::remove(path.c_str());
}

TEST(CoreMap, RefusalsNameWhatAndWhere) {
    auto map = [](const std::function<void(FmpWriter &, FmpHeader &)> &build) {
        FmpWriter w;
        FmpHeader h;
        h.map_width = 64;
        h.map_height = 64;
        h.block_count = 2;
        h.graphic_count = 2;
        build(w, h);
        return w.image();
    };
    auto header = [](FmpWriter &w, const FmpHeader &h) { w.chunk("MPHD", w.header(h)); };
    Bytes not_fmap = map([&](FmpWriter &w, FmpHeader &h) { header(w, h); });
    not_fmap[10] = 'X';
    const struct {
        const char *what;
        Bytes image;
        int code;
        const char *message;
    } cases[] = {
        {"empty", {}, SKR_ERR_FORMAT, "not an FMP file: no FORM at byte 0"},
        {"not FMAP", not_fmap, SKR_ERR_FORMAT, "not an FMP file: no FMAP at byte 8"},
        {"FORM past the data", map([&](FmpWriter &w, FmpHeader &h) { header(w, h); }),
         SKR_ERR_FORMAT, nullptr},
        {"unknown header", map([&](FmpWriter &w, FmpHeader &h) {
             h.first_byte = 3;
             header(w, h);
         }),
         SKR_ERR_HEADER,
         "FMP: the MPHD at byte 12 starts with 3, a kind of header the reader does not know"},
        {"second header", map([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             header(w, h);
         }),
         SKR_ERR_FORMAT, "FMP: a second MPHD at byte 44"},
        {"short header", map([&](FmpWriter &w, FmpHeader &) { w.chunk("MPHD", Bytes(20, 0)); }),
         SKR_ERR_FORMAT, "FMP: the MPHD at byte 12 holds 20 bytes, fewer than 24"},
        {"cells before the header", map([&](FmpWriter &w, FmpHeader &h) {
             w.chunk("LYR4", Bytes(8, 0));
             header(w, h);
         }),
         SKR_ERR_FORMAT, "FMP: the LYR4 at byte 12 comes before any MPHD"},
        {"cells past their chunk", map([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             w.chunk("BODY", Bytes(20, 0));
         }),
         SKR_ERR_FORMAT, "FMP: BODY holds 10 of 4096 cells"},
        {"records past their chunk", map([&](FmpWriter &w, FmpHeader &h) {
             h.block_record_size = 40;
             header(w, h);
             w.chunk("BKDT", Bytes(71, 0));
         }),
         SKR_ERR_FORMAT, "FMP: BKDT holds 71 bytes, too few for 2 records 40 bytes apart"},
        {"graphics past their chunk", map([&](FmpWriter &w, FmpHeader &h) {
             h.block_width = 2;
             header(w, h);
             w.chunk("BGFX", Bytes(11, 0));
         }),
         SKR_ERR_FORMAT, "FMP: BGFX holds 11 bytes, too few for 2 graphics of 6 bytes"},
        {"graphics of no bytes", map([&](FmpWriter &w, FmpHeader &h) {
             h.block_depth = 6;
             header(w, h);
             w.chunk("BKDT", Bytes(64, 0));
         }),
         SKR_ERR_FORMAT, "FMP: BKDT at byte 44: graphics of 1 x 1 pixels at depth 6 take 0 bytes"},
        {"8-bit graphics before the palette", map([&](FmpWriter &w, FmpHeader &h) {
             h.block_depth = 8;
             header(w, h);
             w.chunk("BGFX", {1, 2});
         }),
         SKR_ERR_FORMAT, "FMP: the 8-bit BGFX at byte 44 comes before any CMAP"},
        {"animations without a terminator", map([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             w.chunk("ANDT", Bytes(32, 0));
         }),
         SKR_ERR_FORMAT, "FMP: the ANDT at byte 44 has no terminator structure"},
        {"animation past its frames", map([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             w.chunk("ANDT", w.anims({1, 2}, {{ANIM_ONCE, 0, 0, 0, 1, 0, 3}}));
         }),
         SKR_ERR_FORMAT, "FMP: animation 0 of ANDT names frames 0 to 3, now 1, past its list of 2"},
        {"chunk past the FORM data", map([&](FmpWriter &w, FmpHeader &h) {
             header(w, h);
             w.chunk("AB\x01"
                     "D",
                     Bytes(4, 0), 400);
         }),
         SKR_ERR_FORMAT, "FMP: chunk AB?D at byte 44 holds 400 bytes, past the FORM data"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes image = c.image;
        if (c.message == nullptr) {
            image.resize(image.size() - 1); // the FORM now claims one byte more than there is
        }
        skr_error error = {};
        EXPECT_EQ(skr_tilemap_load_memory(image.data(), image.size(), &error), nullptr);
        EXPECT_EQ(error.code, c.code);
        const std::string expected =
            c.message != nullptr ? c.message
                                 : "FMP: the FORM claims " + std::to_string(image.size() + 1) +
                                       " bytes, the data holds " + std::to_string(image.size());
        EXPECT_EQ(error.message, expected);
    }
    // From a file: the FORM is checked against the file before anything is allocated.
    Bytes claimed = fmp_claimed_form();
    const std::string path = temp_path("claimed.fmp");
    ASSERT_TRUE(write_file(path, claimed));
    skr_error error;
    EXPECT_EQ(skr_tilemap_load(path.c_str(), &error), nullptr);
    EXPECT_EQ(error.code, SKR_ERR_FORMAT);
    EXPECT_STREQ(error.message, "FMP: the FORM claims 4294967295 bytes, the file holds 12");
    std::remove(path.c_str());
}

// ---- Silence ----

TEST(Cores, NothingIsWrittenToStandardOutputOrError) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const std::string &path : fixtures("3ds", "planet.3ds")) {
        skr_mesh_free(skr_mesh_load(path.c_str(), nullptr));
        const Bytes b = read_bytes(path);
        skr_mesh_walk(b.data(), b.size(), nullptr, nullptr, nullptr);
    }
    for (const std::string &path : fixtures("fmp", "islands.fmp")) {
        skr_tilemap *map = skr_tilemap_load(path.c_str(), nullptr);
        if (map != nullptr) {
            skr_tilemap_step_anims(map);
        }
        skr_tilemap_free(map);
    }
    for (const char *path : {"/nonexistent", "/", "/dev/null"}) {
        skr_mesh_free(skr_mesh_load(path, nullptr));
        skr_tilemap_free(skr_tilemap_load(path, nullptr));
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST(Cores, VersionOfTheHeadersAndOfTheLibrary) {
    EXPECT_EQ(skr_version(),
              SKR_VERSION_NUMBER(SKR_VERSION_MAJOR, SKR_VERSION_MINOR, SKR_VERSION_PATCH));
    EXPECT_EQ(std::string(SKR_VERSION_STRING), std::to_string(SKR_VERSION_MAJOR) + "." +
                                                   std::to_string(SKR_VERSION_MINOR) + "." +
                                                   std::to_string(SKR_VERSION_PATCH));
    // The project's version, as its build names it.
    EXPECT_EQ(std::string(SKR_VERSION_STRING).rfind(SKERROW_PROJECT_VERSION, 0), 0u);
}

} // namespace
