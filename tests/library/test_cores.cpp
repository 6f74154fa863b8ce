// Tests of the installed library's readers (skerrow/mesh.h, skerrow/tilemap.h): hand-made files
// and the format writers' read value by value, animations stepped by hand, whole meshes past the
// mesh module's record, the code and message of every mesh refusal (the maps' are in
// tests/tilemap/test_reader.cpp, with the tile-map module's), the walk, and silence on standard
// output and error.
#include <gtest/gtest.h>

#include <dirent.h> // Required for: opendir(), readdir(), closedir()
#include <unistd.h> // Required for: getpid(), truncate()

#include <cmath>      // Required for: std::isnan(), std::sqrt()
#include <cstdio>     // Required for: std::remove()
#include <cstdlib>    // Required for: std::getenv()
#include <cstring>    // Required for: std::memcmp()
#include <fstream>    // Required for: std::ifstream
#include <functional> // Required for: std::function
#include <string>     // Required for: std::string
#include <vector>     // Required for: std::vector

#include "library/tilemap_internal.h"
#include "skerrow/mesh.h"
#include "skerrow/tilemap.h"
#include "tests/support/child.h"
#include "tests/support/reader_ptrs.h"
#include "tilemap/tilemap.h"
#include "tools/formats/fmp_writer.h"
#include "tools/formats/writer_3ds.h"

namespace {

// ---- Fixtures: the fuzz corpora and the viewers' samples ----

std::vector<std::string> files_in(const std::string &dir) {
    // EXPECT is used because ASSERT needs a void function. A folder that does not open is recorded
    // as a failure, the loop is skipped and the list comes back empty. readdir() promises no
    // order, so no caller may depend on which file comes first.
    std::vector<std::string> files;
    DIR *d = opendir(dir.c_str());
    EXPECT_NE(d, nullptr) << dir;
    while (d != nullptr) {
        const dirent *e = readdir(d);
        if (e == nullptr) {
            break;
        }
        // Leaves out "." and "..", which readdir() also returns, along with hidden files.
        if (e->d_name[0] != '.') {
            files.push_back(dir + "/" + e->d_name);
        }
    }
    if (d != nullptr) {
        closedir(d);
    }
    return files;
}

// Falls back to the working directory when the variable is unset, so a run without it has to start
// at the top of the source tree.
std::string source_dir() {
    const char *dir = std::getenv("SKERROW_SOURCE_DIR");
    return dir != nullptr ? dir : ".";
}

std::string sample(const char *name) {
    const char *dir = std::getenv("SKERROW_GAME_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/samples/" + name;
}

// The corpus folder of this kind plus one sample. More than three files are demanded because the
// tests loop over the list, and an empty or nearly empty one would let them pass without comparing
// much.
std::vector<std::string> fixtures(const char *kind, const char *sample_name) {
    std::vector<std::string> files = files_in(source_dir() + "/tests/fuzz/corpus/" + kind);
    files.push_back(sample(sample_name));
    EXPECT_GT(files.size(), 3u);
    return files;
}

// A file that does not open gives no bytes and reports nothing here.
Bytes read_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The process id keeps two runs at the same time from writing over each other's files. Callers
// remove what they create.
std::string temp_path(const std::string &name) {
    return testing::TempDir() + "skerrow_cores_" + std::to_string(getpid()) + "_" + name;
}

// The length is tested first because memcmp() must not be given null pointers even for zero bytes,
// and an array of no elements, such as an absent palette, may be null.
bool same_bits(const void *a, const void *b, size_t n) {
    return n == 0 || std::memcmp(a, b, n) == 0;
}

// ---- Meshes value by value ----

void expect_vec(const skr_vec3 &got, float x, float y, float z) {
    EXPECT_FLOAT_EQ(got.x, x);
    EXPECT_FLOAT_EQ(got.y, y);
    EXPECT_FLOAT_EQ(got.z, z);
}

// A 3DS file written out byte by byte: main, editor, object "ab", triangles, then 3 vertices
// (0, 0, 0), (2, 0, 0), (-0.5, 1, 0), one face (0, 1, 2) with flags 7 and 3 mapping pairs, all
// little-endian.
const Bytes HAND_MADE_MESH = {
    0x4D, 0x4D, 0x77, 0,    0, 0,                         // main, 119 bytes
    0x3D, 0x3D, 0x71, 0,    0, 0,                         // editor, 113 bytes
    0x00, 0x40, 0x6B, 0,    0, 0, 'a',  'b',  0,          // object, 107 bytes
    0x00, 0x41, 0x62, 0,    0, 0,                         // triangles, 98 bytes
    0x10, 0x41, 0x2C, 0,    0, 0, 3,    0,                // vertices, 44 bytes
    0,    0,    0,    0,    0, 0, 0,    0,    0, 0, 0, 0, // (0, 0, 0)
    0,    0,    0,    0x40, 0, 0, 0,    0,    0, 0, 0, 0, // (2, 0, 0)
    0,    0,    0,    0xBF, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, // (-0.5, 1, 0)
    0x20, 0x41, 0x10, 0,    0, 0, 1,    0,                // faces, 16 bytes
    0,    0,    1,    0,    2, 0, 7,    0,                // (0, 1, 2), flags 7
    0x40, 0x41, 0x20, 0,    0, 0, 3,    0,                // mapping, 32 bytes
    0,    0,    0,    0,    0, 0, 0,    0,                // (0, 0)
    0,    0,    0x80, 0x3F, 0, 0, 0,    0,                // (1, 0)
    0,    0,    0x80, 0x3E, 0, 0, 0x80, 0x3F,             // (0.25, 1)
};

TEST(CoreMesh, HandMadeFileIsReadValueByValue) {
    const std::string path = temp_path("hand_made.3ds");
    ASSERT_TRUE(write_file(path, HAND_MADE_MESH));
    skr_error error;
    MeshPtr from_memory(skr_mesh_load_memory(HAND_MADE_MESH.data(), HAND_MADE_MESH.size(), &error));
    MeshPtr from_file(skr_mesh_load(path.c_str(), &error));
    std::remove(path.c_str());
    for (const skr_mesh *mesh : {from_memory.get(), from_file.get()}) {
        ASSERT_NE(mesh, nullptr) << error.message;
        ASSERT_EQ(mesh->object_count, 1u);
        const skr_mesh_object &o = mesh->objects[0];
        EXPECT_STREQ(o.name, "ab");
        ASSERT_EQ(o.vertex_count, 3u);
        expect_vec(o.vertices[0], 0, 0, 0);
        expect_vec(o.vertices[1], 2, 0, 0);
        expect_vec(o.vertices[2], -0.5f, 1, 0);
        ASSERT_EQ(o.face_count, 1u);
        EXPECT_EQ(o.faces[0].a, 0u);
        EXPECT_EQ(o.faces[0].b, 1u);
        EXPECT_EQ(o.faces[0].c, 2u);
        EXPECT_EQ(o.faces[0].flags, 7u);
        ASSERT_EQ(o.uv_count, 3u);
        EXPECT_EQ(o.uvs[1].u, 1.0f);
        EXPECT_EQ(o.uvs[2].u, 0.25f);
        EXPECT_EQ(o.uvs[2].v, 1.0f);
        // Counter-clockwise seen from +z, in the plane z = 0.
        expect_vec(o.face_normals[0], 0, 0, 1);
        for (int v = 0; v < 3; v++) {
            expect_vec(o.vertex_normals[v], 0, 0, 1);
        }
    }
}

// Two objects from the 3DS writer, each with its own lists: a fold of two faces at right angles,
// whose shared edge's vertices take the mean of the two face normals, and a triangle with a face
// naming a vertex past its list.
TEST(CoreMesh, WrittenObjectsHoldTheirListsValueByValue) {
    const std::vector<Vec3> fold = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const std::vector<Vec3> tri = {{0, 0, 5}, {0, 3, 5}, {4, 0, 5}};
    const Bytes file = scene(cat({
        mesh_object("fold", fold, {{0, 1, 2}, {0, 2, 3}}, {{0, 0}, {1, 0}, {0, 1}, {0.5f, 0.25f}}),
        mesh_object("tri", tri, {{0, 1, 2}, {0, 1, 7}}, {}),
    }));
    skr_error error;
    MeshPtr mesh(skr_mesh_load_memory(file.data(), file.size(), &error));
    ASSERT_NE(mesh, nullptr) << error.message;
    ASSERT_EQ(mesh->object_count, 2u);

    const skr_mesh_object &f = mesh->objects[0];
    EXPECT_STREQ(f.name, "fold");
    ASSERT_EQ(f.vertex_count, 4u);
    for (size_t i = 0; i < fold.size(); i++) {
        expect_vec(f.vertices[i], fold[i].x, fold[i].y, fold[i].z);
    }
    ASSERT_EQ(f.face_count, 2u);
    EXPECT_EQ(f.faces[1].a, 0u);
    EXPECT_EQ(f.faces[1].b, 2u);
    EXPECT_EQ(f.faces[1].c, 3u);
    ASSERT_EQ(f.uv_count, 4u);
    EXPECT_EQ(f.uvs[3].u, 0.5f);
    EXPECT_EQ(f.uvs[3].v, 0.25f);
    expect_vec(f.face_normals[0], 0, 0, 1);
    expect_vec(f.face_normals[1], 1, 0, 0);
    const float half = std::sqrt(0.5f);
    expect_vec(f.vertex_normals[0], half, 0, half);
    expect_vec(f.vertex_normals[1], 0, 0, 1);
    expect_vec(f.vertex_normals[2], half, 0, half);
    expect_vec(f.vertex_normals[3], 1, 0, 0);

    const skr_mesh_object &t = mesh->objects[1];
    EXPECT_STREQ(t.name, "tri");
    ASSERT_EQ(t.vertex_count, 3u);
    expect_vec(t.vertices[2], 4, 0, 5);
    ASSERT_EQ(t.face_count, 2u);
    EXPECT_EQ(t.faces[1].c, 7u);
    EXPECT_EQ(t.uv_count, 0u);
    // Clockwise seen from +z.
    expect_vec(t.face_normals[0], 0, 0, -1);
    EXPECT_TRUE(std::isnan(t.face_normals[1].x)) << "a corner past the vertices";
    expect_vec(t.vertex_normals[2], 0, 0, -1);
    expect_vec(t.vertex_normals[0], 0, 0, -1);
}

// A vertex's normal is not a number only where the header says: no face with a normal uses it,
// or the normals of the faces at it cancel out. A face without a normal beside good ones leaves
// the vertices they share theirs.
TEST(CoreMesh, VertexNormalsAreNotNumbersOnlyWhereNoFaceGivesOne) {
    const std::vector<Vec3> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}};
    const struct {
        const char *what;
        std::vector<MeshFace> faces;
        std::vector<bool> has_normal; // per vertex
    } cases[] = {
        {"a line beside a good face", {{0, 1, 2}, {0, 2, 2}}, {true, true, true, false, false}},
        {"a corner past the list beside a good face",
         {{0, 1, 3}, {3, 1, 9}},
         {true, true, false, true, false}},
        {"only faces without a normal",
         {{0, 0, 1}, {2, 3, 40}},
         {false, false, false, false, false}},
        {"two faces back to back",
         {{0, 1, 2}, {0, 2, 1}, {0, 2, 3}},
         {true, false, true, true, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = scene(mesh_object("o", square, c.faces, {}));
        skr_error error;
        MeshPtr mesh(skr_mesh_load_memory(file.data(), file.size(), &error));
        ASSERT_NE(mesh, nullptr) << error.message;
        const skr_mesh_object &o = mesh->objects[0];
        for (size_t v = 0; v < square.size(); v++) {
            EXPECT_EQ(!std::isnan(o.vertex_normals[v].x), c.has_normal[v]) << "vertex " << v;
        }
    }
}

// A mesh of a million faces: sixteen flat grids, each its own object of 62,500 faces.
constexpr int OBJECTS = 16, COLUMNS = 126, ROWS = 251;
// Two triangles for each grid square: 2 * 125 * 250 = 62,500. A 3DS list states its count in 16
// bits, so the faces are spread over objects whose 62,500 faces and 126 * 251 = 31,626 vertices
// both stay below 65,536.
constexpr int FACES = 2 * (COLUMNS - 1) * (ROWS - 1);
static_assert(OBJECTS * FACES == 1000000, "a million faces");

// Builds the file image in memory: one object per grid, lying flat at a height equal to its
// number, all joined inside a single scene. The grids have no mapping pairs.
Bytes million_faces() {
    Bytes all;
    for (int o = 0; o < OBJECTS; o++) {
        std::vector<Vec3> vs;
        for (int y = 0; y < ROWS; y++) {
            for (int x = 0; x < COLUMNS; x++) {
                // Vertices go row by row, so the vertex at (x, y) has index y * COLUMNS + x. The
                // face indices below rely on this order.
                vs.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(o)});
            }
        }
        std::vector<MeshFace> fs;
        for (int y = 0; y + 1 < ROWS; y++) {
            for (int x = 0; x + 1 < COLUMNS; x++) {
                // The index of the square's corner with the smallest x and y. The first square
                // gives the faces (0, 1, 126) and (1, 127, 126). Both turn counter-clockwise seen
                // from +z, which the test of the normals needs.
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
    // The error starts out without a value and is read only after the reader has been given it to
    // fill.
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
        // An object without mapping pairs has a zero count and also a null array, not an empty
        // allocation.
        EXPECT_EQ(m.uv_count, 0u);
        EXPECT_EQ(m.uvs, nullptr);
        // The end of each array is checked, where a short read or a wrong offset would show. The
        // last vertex is at x = 125, with z equal to the object's number.
        EXPECT_EQ(m.vertices[COLUMNS * ROWS - 1].x, COLUMNS - 1);
        EXPECT_EQ(m.vertices[COLUMNS * ROWS - 1].z, o);
        // The last square starts at vertex 249 * 126 + 124 = 31,498, and its second face starts
        // one further, at 31,499. That is 31,626 - 1 - 126, as written here.
        EXPECT_EQ(m.faces[FACES - 1].a, static_cast<uint32_t>(COLUMNS * ROWS - 1 - COLUMNS));
        // A flat grid wound counter-clockwise seen from +z: every normal is (0, 0, 1).
        int wrong = 0;
        for (size_t i = 0; i < m.face_count; i++) {
            // Adds 1 for each normal that differs and checks the sum once per object, so a fault
            // reports one number instead of tens of thousands of failures. The comparison is
            // exact, with no tolerance.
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
    // Both images are built here, before any child exists, so their memory is not charged against
    // the room that the limit leaves for a load.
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
                // If the limit cannot be set, this text becomes the report. It matches neither
                // expected message, so the test fails rather than passing without a limit.
                if (!child_limit_memory(2u << 20)) {
                    return std::string("no memory limit");
                }
                const skr_error error = load();
                // The report string is what comes back from the child: the code as a number, a
                // space and the message. This is why the expected texts below begin with "1 ".
                return std::to_string(error.code) + " " + error.message;
            },
            60.0);
        // False when the child did not come to a normal end within the time allowed, which covers
        // a reader that crashes or hangs when an allocation fails.
        EXPECT_TRUE(out.finished);
        return out.report;
    };
    const std::string mesh_report = under_limit([&] {
        skr_error error = {};
        EXPECT_EQ(skr_mesh_load_memory(mesh.data(), mesh.size(), &error), nullptr);
        return error;
    });
    // rfind() from position 0 tests for a prefix. Which of the mesh's many arrays is the first not
    // to fit depends on the memory left, so the rest of the message is left open.
    EXPECT_EQ(mesh_report.rfind("1 3DS: out of memory for ", 0), 0u) << mesh_report;
    const std::string map_report = under_limit([&] {
        skr_error error = {};
        EXPECT_EQ(skr_tilemap_load_memory(map.data(), map.size(), &error), nullptr);
        return error;
    });
    // The whole text can be expected here because all eight layers need the same size, 1024 * 1024
    // cells of 4 bytes = 4,194,304, and the message does not name the layer.
    EXPECT_EQ(map_report, "1 FMP: out of memory for layer cells of 4194304 bytes");
}

TEST(CoreMesh, ObjectsKeepTheirOwnListsAndWholeNames) {
    // The triangle lies in the plane z = 0 and turns counter-clockwise seen from +z. Its corners
    // in the order 0, 1, 2 give a normal of +1 in z, and in the order 0, 2, 1 a normal of -1.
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
    // The error was not initialised, so these two lines show that a successful load also writes to
    // it: SKR_OK and an empty message.
    EXPECT_EQ(error.code, SKR_OK);
    EXPECT_STREQ(error.message, "");
    ASSERT_EQ(mesh->object_count, 3u);
    EXPECT_EQ(mesh->objects[0].name, long_name);
    EXPECT_EQ(mesh->objects[0].uv_count, 3u);
    EXPECT_EQ(mesh->objects[0].face_normals[0].z, 1.0f);
    // An object block with no mesh inside still counts as an object. It keeps its name and its
    // place in the order, with zero counts and null arrays.
    EXPECT_STREQ(mesh->objects[1].name, "light");
    EXPECT_EQ(mesh->objects[1].vertex_count, 0u);
    EXPECT_EQ(mesh->objects[1].vertices, nullptr);
    const skr_mesh_object &twice = mesh->objects[2];
    ASSERT_EQ(twice.vertex_count, 3u);
    // The first vertex is (0, 0, 0) and not (5, 5, 5), so the second list has taken the place of
    // the first and was not added to it.
    EXPECT_EQ(twice.vertices[0].x, 0.0f);
    ASSERT_EQ(twice.face_count, 2u);
    EXPECT_EQ(twice.face_normals[0].z, -1.0f);
    // Face (0, 1, 3) names index 3 in a list of three vertices. The face is kept in the list and
    // only its normal becomes NaN, so a caller has to check indices before using them on the
    // vertices.
    EXPECT_TRUE(std::isnan(twice.face_normals[1].x)) << "a corner past the vertices";
    EXPECT_EQ(twice.faces[0].flags, 7u);
    // Lists before any object block make an object without a name.
    const Bytes bare = cat({chunk_with_length(0x4D4D, 6 + 44, {}), vertices_chunk(tri)});
    // The main chunk's stated length is its own 6-byte header plus the 44 bytes of the list:
    // header 6, count 2 and three vertices of 12 bytes each.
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
    // The complete expected text. The load and the walk must both give exactly this.
    const char *message;
};

// The cuts and offsets in the tests below depend on this layout. The nested headers start at bytes
// 0, 6 and 12, the name "box" with its terminator fills 18 to 21, the next header is at 22, the
// vertex list at 28, the face list at 28 + 44 = 72 and the mapping list at 72 + 16 = 88. The image
// ends at 120. Changing the name or a list moves them.
Bytes minimal_mesh() {
    return scene(mesh_object("box", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}},
                             {{0, 0}, {1, 0}, {0, 1}}));
}

// The first n bytes of b. n must not exceed its size, since the iterator would otherwise run past
// the end.
Bytes cut(const Bytes &b, size_t n) {
    return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
}

TEST(CoreMesh, RefusalsNameWhatAndWhere) {
    const Bytes good = minimal_mesh();
    const std::vector<Vec3> two = {{1, 2, 3}, {4, 5, 6}};
    // Each cut falls inside one element. At 50, 14 bytes follow the count that ends at 36: one
    // vertex of 12 bytes and a rest, hence 1 of 3. At 85, 5 of a face's 8 bytes remain, hence 0 of
    // 1. A cut also leaves the enclosing chunks too long, yet the expected message names the
    // innermost fault. The enclosing chunk is named when its contents are whole, as in the last
    // case.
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
        // data() of an empty vector may be null, so the first case also passes what may be a null
        // pointer with size 0.
        EXPECT_EQ(skr_mesh_load_memory(c.file.data(), c.file.size(), &error), nullptr);
        EXPECT_EQ(error.code, SKR_ERR_FORMAT);
        EXPECT_STREQ(error.message, c.message);
        // With no visitor the walk only checks the file, and it has to reach the same verdict as
        // the load.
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
    // These go through the path-taking load, so the same messages are expected for bytes that come
    // from a file. In long_count.3ds the 24 bytes are a header of 6, a count of 2 and room for
    // just two faces of 8 bytes.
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
    // Opening a FIFO for reading normally blocks until some process opens it for writing, and here
    // none ever does. A reader therefore has to find out what the path is without waiting on it.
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
                // The && stops at the first reader that succeeds, in which case map_error stays
                // zeroed and the report begins with "loaded". For a pass, both readers must have
                // run and refused.
                const bool none = skr_mesh_load(c.path.c_str(), &mesh_error) == nullptr &&
                                  skr_tilemap_load(c.path.c_str(), &map_error) == nullptr;
                return std::string(none ? "refused" : "loaded") + " " +
                       std::to_string(mesh_error.code) + " " + mesh_error.message + " | " +
                       std::to_string(map_error.code) + " " + map_error.message;
            },
            20.0);
        EXPECT_TRUE(out.finished) << "a load waited on the path";
        // One text serves both readers: a failure to open carries no "3DS:" or "FMP:" prefix.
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
        // Chunks are logged before this value is returned, so the face list that ends the walk is
        // still the last entry in the log.
        return id == SKR_3DS_FACES ? 42 : 0;
    };
    skr_error error;
    // The visitor's own value comes back as the result and also as the error code, so a caller
    // that picks a number equal to one of the library's codes could not tell the two apart.
    EXPECT_EQ(skr_mesh_walk(file.data(), file.size(), &v, &log, &error), 42);
    EXPECT_EQ(error.code, 42);
    EXPECT_STREQ(error.message, "3DS: the walk was ended in the chunk at byte 72");
    // Each header takes 6 bytes: 0, 6, 12, then 12 + 6 + 4 for the name = 22, 28, and 28 + 44 =
    // 72. The mapping list at 88 is absent because the walk had already ended.
    EXPECT_EQ(log.offsets, (std::vector<size_t>{0, 6, 12, 22, 28, 72}));
    EXPECT_EQ(log.ids.back(), static_cast<unsigned>(SKR_3DS_FACES));
}

// ---- Maps value by value ----

// An FMP file written out byte by byte, big-endian: a 2 x 1 map of 24-bit 1 x 1 blocks, two
// block records, one animation over one frame, two graphics and a layer 0 of a block and an
// animation cell.
const Bytes HAND_MADE_MAP = {
    'F', 'O', 'R', 'M', 0, 0, 0, 0xB2, 'F', 'M', 'A', 'P', // 178 bytes from FMAP on
    'M', 'P', 'H', 'D', 0, 0, 0, 24,                       // the header, 24 bytes
    0, 0, 0, 0, 0, 2, 0, 1, 0, 0, 0, 0,                    // kind 0, big-endian; 2 x 1 cells
    0, 1, 0, 1, 0, 24, 0, 32, 0, 2, 0, 2,                  // 1 x 1 pixels of 24 bits, records
                                                           // of 32 bytes, 2 blocks, 2 graphics
    'B', 'K', 'D', 'T', 0, 0, 0, 64,                       // block records, 64 bytes
    0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 0,                    // graphics at bytes 3, 4 and 0
    0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 1, 0,        // and 0; extra1 -2, extra2 256
    0x12, 0x34, 0, 5, 6, 7, 8, 0xA0,                       // extra3 to 7, raised, V-flipped
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                    // the second record: graphics 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                    // extras 0,
    0, 0, 0, 0, 0, 0, 0, 0x40,                             // H-flipped
    'A', 'N', 'D', 'T', 0, 0, 0, 36,                       // animations, 36 bytes
    0, 0, 0, 0x20,                                         // frame 0: block 1
    0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                 // the terminator
    0, 0, 0, 0,                                            //
    1, 0, 0, 9,                                            // forward, no delay, extra 9
    0xFF, 0xFF, 0xFF, 0xDC, 0xFF, 0xFF, 0xFF, 0xDC,        // current and first: frame 0
    0xFF, 0xFF, 0xFF, 0xE0,                                // end: frame 1
    'B', 'G', 'F', 'X', 0, 0, 0, 6,                        // graphics, 6 bytes
    0xFF, 0, 0xFF, 0x10, 0x20, 0x30,                       // magenta, then a grey-blue
    'B', 'O', 'D', 'Y', 0, 0, 0, 4,                        // layer 0, 4 bytes
    0, 0x20, 0xFF, 0xF0,                                   // block 1, animation 0
};

TEST(CoreMap, HandMadeFileIsReadValueByValue) {
    const std::string path = temp_path("hand_made.fmp");
    ASSERT_TRUE(write_file(path, HAND_MADE_MAP));
    skr_error error;
    MapPtr from_memory(skr_tilemap_load_memory(HAND_MADE_MAP.data(), HAND_MADE_MAP.size(), &error));
    MapPtr from_file(skr_tilemap_load(path.c_str(), &error));
    std::remove(path.c_str());
    for (const skr_tilemap *map : {from_memory.get(), from_file.get()}) {
        ASSERT_NE(map, nullptr) << error.message;
        EXPECT_EQ(map->little_endian, 0);
        EXPECT_EQ(map->map_width, 2);
        EXPECT_EQ(map->map_height, 1);
        EXPECT_EQ(map->block_width, 1);
        EXPECT_EQ(map->block_height, 1);
        EXPECT_EQ(map->block_depth, 24);
        EXPECT_EQ(map->block_record_size, 32);
        EXPECT_EQ(map->graphic_count, 2);
        EXPECT_EQ(map->palette, nullptr);
        EXPECT_EQ(map->palette_size, 0u);

        ASSERT_EQ(map->block_count, 2);
        const skr_block &b = map->blocks[0];
        EXPECT_EQ(b.graphic[0], 1);
        EXPECT_EQ(b.graphic[1], 1) << "an offset inside a graphic is that graphic";
        EXPECT_EQ(b.graphic[2], 0);
        EXPECT_EQ(b.extra1, -2);
        EXPECT_EQ(b.extra2, 256);
        EXPECT_EQ(b.extra3, 0x1234);
        EXPECT_EQ(b.extra4, 5);
        EXPECT_EQ(b.extra5, 6);
        EXPECT_EQ(b.extra6, 7);
        EXPECT_EQ(b.extra7, 8);
        EXPECT_EQ(b.flags, SKR_BLOCK_RAISED | SKR_BLOCK_FLIP_V);
        EXPECT_EQ(map->blocks[1].flags, SKR_BLOCK_FLIP_H);

        ASSERT_EQ(map->frame_count, 1);
        EXPECT_EQ(map->frame_list[0], 1);
        ASSERT_EQ(map->anim_count, 1);
        const skr_anim &a = map->anims[0];
        EXPECT_EQ(a.mode, SKR_ANIM_LOOP_FORWARD);
        EXPECT_EQ(a.delay, 0);
        EXPECT_EQ(a.countdown, 0);
        EXPECT_EQ(a.extra, 9);
        EXPECT_EQ(a.current, 0);
        EXPECT_EQ(a.first, 0);
        EXPECT_EQ(a.end, 1);

        EXPECT_EQ(std::vector<uint8_t>(map->graphics, map->graphics + 8),
                  (std::vector<uint8_t>{255, 0, 255, 0, 0x10, 0x20, 0x30, 255}));
        ASSERT_NE(map->layers[0], nullptr);
        EXPECT_EQ(map->layers[0][0], 1);
        EXPECT_EQ(map->layers[0][1], -1);
        EXPECT_EQ(skr_tilemap_block_at(map, 0, 1, 0), &map->blocks[1]) << "through frame 0";
        for (int n = 1; n < SKR_TILEMAP_LAYERS; n++) {
            EXPECT_EQ(map->layers[n], nullptr) << n;
        }
    }
}

// Four animations over the frames A, B, C, each followed by one cell: stepped from where the file
// leaves them, then from a restart, the blocks shown tick by tick as their modes say.
TEST(CoreMap, AnimationsStepFromTheFileStateThenFromARestart) {
    FmpWriter w;
    w.little = true;
    FmpHeader h;
    h.map_width = 4;
    h.block_count = 4; // X, A, B, C
    w.chunk("MPHD", w.header(h));
    w.chunk("BKDT", w.blocks(std::vector<FmpBlock>(4), 3));
    w.chunk("ANDT", w.anims({1, 2, 3}, {
                                           {SKR_ANIM_LOOP_FORWARD, 0, 0, 0, 2, 0, 3},
                                           {SKR_ANIM_PINGPONG_DOWN, 1, 0, 0, 1, 0, 3},
                                           {SKR_ANIM_ONCE, 0, 0, 0, 1, 0, 3},
                                           {SKR_ANIM_PINGPONG_UP, 0, 0, 0, 1, 0, 3},
                                       }));
    w.chunk("BODY",
            w.cells({fmp_anim_cell(0), fmp_anim_cell(1), fmp_anim_cell(2), fmp_anim_cell(3)}));
    const Bytes image = w.image();
    skr_error error;
    MapPtr map(skr_tilemap_load_memory(image.data(), image.size(), &error));
    ASSERT_NE(map, nullptr) << error.message;
    // Each cell's block before each of ten ticks.
    auto run = [&] {
        std::vector<std::string> shown(4);
        for (int tick = 0; tick < 10; tick++) {
            for (int x = 0; x < 4; x++) {
                const skr_block *b = skr_tilemap_block_at(map.get(), 0, x, 0);
                shown[x] += b == nullptr ? '-' : "XABC"[b - map->blocks];
            }
            skr_tilemap_step_anims(map.get());
        }
        return shown;
    };
    EXPECT_EQ(run(),
              (std::vector<std::string>{"CABCABCABC", "BAABBCCBBA", "BCAAAAAAAA", "BCBABCBABC"}));
    EXPECT_EQ(map->anims[2].mode, SKR_ANIM_ONCE_DONE);
    EXPECT_EQ(map->anims[3].mode, SKR_ANIM_PINGPONG_UP_RETURNING);
    skr_tilemap_restart_anims(map.get());
    EXPECT_EQ(map->anims[2].mode, SKR_ANIM_ONCE);
    EXPECT_EQ(map->anims[3].mode, SKR_ANIM_PINGPONG_UP);
    EXPECT_EQ(run(),
              (std::vector<std::string>{"ABCABCABCA", "CCBBAABBCC", "ABCAAAAAAA", "ABCBABCBAB"}));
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
        // The blocks alternate between the two graphics: 0, 1, 0, 1.
        blocks[i].graphic[0] = i % 2;
    }
    // The second argument is the size of one graphic: 2 pixels in 1 row at 3 bytes each, 6 in all.
    // The 12 bytes of BGFX are therefore two graphics.
    w.chunk("BKDT", w.blocks(blocks, 2 * 3));
    // One animation over a list of two frames, block 3 and then block 1. It starts on the first,
    // so its cell shows block 3 until a step moves it to block 1.
    w.chunk("ANDT", w.anims({3, 1}, {{ANIM_LOOP_FORWARD, 0, 0, 0, 0, 0, 2}}));
    w.chunk("BGFX", {255, 0, 255, 1, 2, 3, 4, 5, 6, 255, 0, 255});
    w.chunk("LYR3", w.cells({fmp_block_cell(0), fmp_block_cell(1), fmp_block_cell(2),
                             fmp_block_cell(3), fmp_anim_cell(0), fmp_block_cell(9)}));
    const Bytes image = w.image();
    skr_error error;
    MapPtr map(skr_tilemap_load_memory(image.data(), image.size(), &error));
    ASSERT_NE(map, nullptr) << error.message;
    EXPECT_EQ(map->layers[0], nullptr);
    // Cells are stored row by row: column 2 of row 1 is cell 1 * 3 + 2 = 5, the last one written.
    // The raw cell keeps the 9 although the map has only blocks 0 to 3, and it is the block lookup
    // that answers null.
    EXPECT_EQ(skr_tilemap_cell(map.get(), 3, 2, 1), 9);
    EXPECT_EQ(skr_tilemap_block_at(map.get(), 3, 2, 1), nullptr) << "block 9 is not in the map";
    // This cell holds animation 0 and not a block, so the lookup goes through the animation's
    // current frame to block 3.
    EXPECT_EQ(skr_tilemap_block_at(map.get(), 3, 1, 1), &map->blocks[3]);
    EXPECT_EQ(skr_tilemap_block_at(map.get(), 0, 0, 0), nullptr) << "no layer 0";
    EXPECT_EQ(skr_tilemap_block_at(map.get(), 3, 3, 0), nullptr) << "past the row";
    // Negative cell values name animations: -1 is animation 0 and -2 is animation 1. The cell that
    // showed block 0 now follows the animation, before and after the step.
    skr_tilemap_set_cell(map.get(), 3, 0, 0, -1);
    EXPECT_EQ(skr_tilemap_block_at(map.get(), 3, 0, 0), &map->blocks[3]);
    skr_tilemap_step_anims(map.get());
    EXPECT_EQ(skr_tilemap_block_at(map.get(), 3, 0, 0), &map->blocks[1]);
    EXPECT_EQ(skr_tilemap_block_of(map.get(), -2), nullptr) << "no animation 1";
    // Graphics are RGBA, magenta transparent, one after the other.
    const uint8_t *g0 = skr_tilemap_graphic(map.get(), 0);
    const uint8_t *g1 = skr_tilemap_graphic(map.get(), 1);
    ASSERT_NE(g0, nullptr);
    // One graphic takes 2 x 1 pixels of 4 bytes, so the second starts 8 bytes after the first with
    // no gap between them.
    ASSERT_EQ(g1, g0 + 2 * 1 * 4);
    EXPECT_EQ(std::vector<uint8_t>(g0, g0 + 8),
              (std::vector<uint8_t>{255, 0, 255, 0, 1, 2, 3, 255}));
    EXPECT_EQ(std::vector<uint8_t>(g1, g1 + 8),
              (std::vector<uint8_t>{4, 5, 6, 255, 255, 0, 255, 0}));
    // The first index past the end and a negative one both give null, so a caller can test the
    // result instead of the index.
    EXPECT_EQ(skr_tilemap_graphic(map.get(), 2), nullptr);
    EXPECT_EQ(skr_tilemap_graphic(map.get(), -1), nullptr);
}

// ---- Files read in place ----

// A layer of width x height cells of both kinds, in the writer's byte order.
Bytes cells_of(const FmpWriter &w, int width, int height, int seed) {
    // Each layer in the cases below has its own seed, so cells read into the wrong layer's array
    // would not compare equal.
    return w.cells(fmp_mixed_cells(static_cast<size_t>(width) * height, 900, 5, seed));
}

// A header for width x height cells and 16-bit graphics of 8 x 8 pixels.
void header_of(FmpWriter &w, int width, int height, int graphics = 0) {
    // Has to be called before any other chunk is added, because the readers refuse cells that come
    // before the MPHD. With these values one graphic takes 8 * 8 * 2 = 128 bytes in the file and
    // 256 once it is RGBA.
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
    // Counts are asserted before the arrays they measure, so no comparison reads past the shorter
    // one. A failed ASSERT leaves only this function, and the calling test goes on.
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
        // The size of a graphic is written out for 8 x 8 RGBA pixels, so this function fits only
        // maps whose header came from header_of().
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
// the one its image in memory gives, and so are the tile map's; a refusal is the same refusal.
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
        const int module = tilemap_load_file(path.c_str(), 100);
        std::remove(path.c_str());
        EXPECT_EQ(module == 0, expected != nullptr);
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
    // The internal open and parse are called separately because the file has to shrink between
    // them, after its size was taken and before its cells are read. The public load does both in
    // one call and leaves no such moment.
    skr_fmp_file file;
    skr_error error = {};
    ASSERT_EQ(skr_fmp_open(path.c_str(), &file, &error), SKR_OK) << error.message;
    // The image is more than 560,000 bytes long, so this cut falls in the middle of the cells of
    // BODY.
    ASSERT_EQ(truncate(path.c_str(), 300000), 0);
    skr_tilemap map = {};
    EXPECT_EQ(skr_fmp_parse_file(&map, &file, &error), SKR_ERR_READ);
    EXPECT_EQ(error.message, "FMP: the file could not be read whole: it ended at byte 300000 of " +
                                 std::to_string(image.size()));
    // A layer that was only partly read must not stay in the map. The map was zeroed before the
    // parse, so null here means that nothing was left behind.
    EXPECT_EQ(map.layers[0], nullptr);
    EXPECT_EQ(file.bytes, nullptr) << "the file is closed";
    std::remove(path.c_str());
}

// Bytes this process has read through read() and pread() so far, as the kernel counts them; -1
// where it does not say.
long long bytes_read_so_far() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") {
            return value;
        }
    }
    return -1;
}

// A file of 8 GiB that is no file of the reader's format is refused from its first bytes: a
// sparse file, so the disk holds none of it, and the kernel's count of the bytes the load read.
TEST(Cores, LargeFilesOfAnotherFormatAreRefusedUnread) {
    if (bytes_read_so_far() < 0) {
        GTEST_SKIP() << "the kernel counts no bytes read here";
    }
    constexpr long long SIZE = 8LL << 30;
    const struct {
        const char *name;
        std::function<int(const char *, skr_error *)> load;
        const char *message;
    } cases[] = {
        {"large.3ds",
         [](const char *path, skr_error *e) {
             MeshPtr mesh(skr_mesh_load(path, e));
             return mesh == nullptr ? e->code : SKR_OK;
         },
         "not a 3DS file: no main chunk at byte 0"},
        {"large.fmp",
         [](const char *path, skr_error *e) {
             MapPtr map(skr_tilemap_load(path, e));
             return map == nullptr ? e->code : SKR_OK;
         },
         "not an FMP file: no FORM at byte 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = temp_path(c.name);
        ASSERT_TRUE(write_file(path, {'N', 'O', 'T', '3', 'D', 'S'}));
        ASSERT_EQ(truncate(path.c_str(), SIZE), 0);
        skr_error error;
        const long long before = bytes_read_so_far();
        EXPECT_EQ(c.load(path.c_str(), &error), SKR_ERR_FORMAT);
        const long long read = bytes_read_so_far() - before;
        std::remove(path.c_str());
        EXPECT_STREQ(error.message, c.message);
        EXPECT_LT(read, 4096) << "bytes read of the file's " << SIZE;
    }
}

// ---- Silence ----

TEST(Cores, NothingIsWrittenToStandardOutputOrError) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const std::string &path : fixtures("3ds", "planet.3ds")) {
        // Some fixtures are refused, so skr_mesh_free() is given null here, as skr_tilemap_free()
        // is below. The error argument is null too: the readers must stay silent even when the
        // caller has given them no place for a message.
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
    // Paths that cannot be loaded: one that does not exist, a folder and a device.
    for (const char *path : {"/nonexistent", "/", "/dev/null"}) {
        skr_mesh_free(skr_mesh_load(path, nullptr));
        skr_tilemap_free(skr_tilemap_load(path, nullptr));
    }
    // Both captures end before anything is checked, since the text of a failed expectation would
    // otherwise be captured as well.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
}

TEST(Cores, VersionOfTheHeadersAndOfTheLibrary) {
    // The number compiled into the library is compared with the one in the headers that this test
    // was built with, which catches headers and a library from different versions. The string
    // macro is then rebuilt from its three parts.
    EXPECT_EQ(skr_version(),
              SKR_VERSION_NUMBER(SKR_VERSION_MAJOR, SKR_VERSION_MINOR, SKR_VERSION_PATCH));
    EXPECT_EQ(std::string(SKR_VERSION_STRING), std::to_string(SKR_VERSION_MAJOR) + "." +
                                                   std::to_string(SKR_VERSION_MINOR) + "." +
                                                   std::to_string(SKR_VERSION_PATCH));
    // The project's version, as its build names it.
    EXPECT_EQ(std::string(SKR_VERSION_STRING).rfind(SKERROW_PROJECT_VERSION, 0), 0u);
}

} // namespace
