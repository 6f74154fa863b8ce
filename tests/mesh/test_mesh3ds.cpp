// Tests of the 3DS mesh reader on files built in code.
#include <gtest/gtest.h>

#include <unistd.h> // Required for: getpid()

#include <cmath>   // Required for: sqrtf(), std::isnan()
#include <cstdio>  // Required for: remove()
#include <cstring> // Required for: memcmp(), memset(), memcpy()
#include <memory>  // Required for: std::unique_ptr
#include <random>  // Required for: std::mt19937
#include <string>  // Required for: std::string, std::to_string()
#include <vector>  // Required for: std::vector

#include "mesh/mesh3ds.h"
#include "tests/support/child.h"
#include "tools/formats/writer_3ds.h"

namespace {

// Every byte of a fresh record: counts read as negative, floats as a small negative number.
constexpr unsigned char FILL = 0xA5;

// The process id keeps test processes running side by side apart, and the static counter keeps
// calls within one process apart. The file is not created here, so an unused result also serves as
// the path of a missing file.
std::string temp_path() {
    static int serial = 0;
    return testing::TempDir() + "skerrow_mesh3ds_" + std::to_string(getpid()) + "_" +
           std::to_string(serial++) + ".3ds";
}

// Pairs the reader's return value with the text it printed during that one load, so a test can
// check both.
struct Loaded {
    int result;
    std::string out;
};

// The capture encloses only the load, so the text in out comes from the reader and from nothing
// the test prints itself. GoogleTest allows one stdout capture at a time, so calls to this helper
// must not be nested inside another capture.
Loaded load_bytes_at(Mesh *mesh, const std::string &path, int compute_normals) {
    testing::internal::CaptureStdout();
    int result = load_3ds(mesh, path.c_str(), compute_normals);
    return {result, testing::internal::GetCapturedStdout()};
}

// Sends the bytes through a real temporary file, because the reader takes a path, and removes the
// file once the load has returned. A failed write is recorded as a test failure but does not stop
// the load.
Loaded load_bytes(Mesh *mesh, const Bytes &file, int compute_normals) {
    std::string path = temp_path();
    EXPECT_TRUE(write_file(path, file));
    Loaded r = load_bytes_at(mesh, path, compute_normals);
    remove(path.c_str());
    return r;
}

// Fills the record with a known pattern before each load, so any field the reader writes can be
// told from one it left alone. It lives on the heap because its arrays are too large to put on the
// stack lightly.
std::unique_ptr<Mesh> filled_mesh() {
    std::unique_ptr<Mesh> mesh(new Mesh);
    memset(mesh.get(), FILL, sizeof(Mesh));
    return mesh;
}

// Compares bytes, not values, so it works for names, counts and floats alike. With n of 0 it
// returns true, which the name tests rely on when the whole field has been used.
bool untouched(const void *p, size_t n) {
    const unsigned char *b = (const unsigned char *)p;
    for (size_t i = 0; i < n; i++) {
        if (b[i] != FILL) {
            return false;
        }
    }
    return true;
}

// Gives the value a count field shows when the reader never set it: four bytes of 0xA5 read as the
// signed number -1515870811.
int32_t fill_int() {
    int32_t v;
    memset(&v, FILL, sizeof v);
    return v;
}

// Holds only the first half of a chunk's printout, for checks that care which chunk comes next but
// not how long it is.
std::string id_line(unsigned id) {
    char buf[32];
    snprintf(buf, sizeof buf, "ChunkID: %x\n", id);
    return buf;
}

// The text is compared byte for byte with what the reader prints, spelling included, and both
// numbers are lower-case hex without a prefix. The length counts the 6 header bytes, so an empty
// chunk prints 6.
std::string chunk_lines(unsigned id, unsigned length) {
    char buf[64];
    snprintf(buf, sizeof buf, "ChunkID: %x\nChunkLenght: %x\n", id, length);
    return buf;
}

// Two NaNs count as equal whatever their sign or payload, which == would refuse. Everything else
// must agree in its bits, so 0.0 and -0.0 differ here although == would call them equal.
bool same_float(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || memcmp(&a, &b, sizeof a) == 0;
}

bool same_vec(const Vec3 &a, const Vec3 &b) {
    return same_float(a.x, b.x) && same_float(a.y, b.y) && same_float(a.z, b.z);
}

// Asks for NaN in all three parts, since dividing a zero vector by its zero length gives 0/0 in
// each of them.
bool is_nan_vec(const Vec3 &v) {
    return std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z);
}

// The do-while wrapper makes the three checks one statement that needs its own semicolon. The
// argument v is evaluated three times, so it must have no side effects. EXPECT_FLOAT_EQ allows 4
// units in the last place, takes -0.0 for 0.0 and fails on NaN.
#define EXPECT_VEC(v, ex, ey, ez)                                                                  \
    do {                                                                                           \
        EXPECT_FLOAT_EQ((v).x, ex);                                                                \
        EXPECT_FLOAT_EQ((v).y, ey);                                                                \
        EXPECT_FLOAT_EQ((v).z, ez);                                                                \
    } while (0)

// Counter-clockwise seen from +z: for the face 0, 1, 2 the edges (1,0,0) and (0,1,0) have the
// cross product (0,0,1). The expected normals in many tests rest on this order.
const std::vector<Vec3> UNIT_TRIANGLE = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// The file is 120 bytes: three nested 6-byte headers, the name at offset 18 with its NUL, the mesh
// header at 22, then the vertex, face and mapping lists at 28, 72 and 88. Each list has a 6-byte
// header and a 2-byte count before its entries. The tests that cut the file short use these
// offsets, so a change here moves them.
Bytes minimal_file() {
    return scene(mesh_object("box", UNIT_TRIANGLE, {{0, 1, 2}}, {{0, 0}, {1, 0}, {0, 1}}));
}

} // namespace

TEST(Mesh3ds, MinimalFileWalksEveryChunkInOrder) {
    auto mesh = filled_mesh();
    Loaded r = load_bytes(mesh.get(), minimal_file(), 0);
    EXPECT_EQ(r.result, 1);
    // The lengths nest: 0x78 is the whole file of 120 bytes, and each container inside is shorter
    // by the header, and for the object also the name, around it. The vertex list is 6 + 2 + 3 *
    // 12 = 44, or 0x2c, the face list 6 + 2 + 8 = 16, and the mapping list 6 + 2 + 3 * 8 = 32.
    EXPECT_EQ(r.out, "ChunkID: 4d4d\nChunkLenght: 78\n"
                     "ChunkID: 3d3d\nChunkLenght: 72\n"
                     "ChunkID: 4000\nChunkLenght: 6c\n"
                     "ChunkID: 4100\nChunkLenght: 62\n"
                     "ChunkID: 4110\nChunkLenght: 2c\n"
                     "Number of vertices: 3\n"
                     "ChunkID: 4120\nChunkLenght: 10\n"
                     "Number of polygons: 1\n"
                     "ChunkID: 4140\nChunkLenght: 20\n");
    EXPECT_EQ(memcmp(mesh->name, "box", 4), 0);
    EXPECT_TRUE(untouched(mesh->name + 4, 16)) << "the name field is not cleared past its NUL";
    EXPECT_EQ(mesh->vertex_count, 3);
    EXPECT_EQ(mesh->face_count, 1);
    for (int i = 0; i < 3; i++) {
        EXPECT_VEC(mesh->vertices[i], UNIT_TRIANGLE[i].x, UNIT_TRIANGLE[i].y, UNIT_TRIANGLE[i].z);
    }
    EXPECT_EQ(mesh->faces[0].a, 0);
    EXPECT_EQ(mesh->faces[0].b, 1);
    EXPECT_EQ(mesh->faces[0].c, 2);
    EXPECT_FLOAT_EQ(mesh->uvs[1][0], 1.0f);
    EXPECT_FLOAT_EQ(mesh->uvs[2][1], 1.0f);
    // The slot after the last vertex still holds the fill pattern, so the reader stored exactly as
    // many entries as the list counts.
    EXPECT_TRUE(untouched(&mesh->vertices[3], sizeof(Vec3)));
}

// Both 65535 and 32768 have the top bit of a 16-bit number set; a reader that went through a
// signed short would store -1 and -32768. Normals are off, as only the stored indices matter here.
TEST(Mesh3ds, FaceIndicesAreZeroExtended) {
    auto mesh = filled_mesh();
    load_bytes(mesh.get(), scene(mesh_object("big", UNIT_TRIANGLE, {{65535, 32768, 7}}, {})), 0);
    EXPECT_EQ(mesh->faces[0].a, 65535);
    EXPECT_EQ(mesh->faces[0].b, 32768);
    EXPECT_EQ(mesh->faces[0].c, 7);
}

// A chunk of length 100 holding a decoy vertex list, then the real one.
struct SkipCase {
    // Names the case in the trace when a check fails.
    const char *what;
    Bytes file;
    // The id and full length, header included, that must be printed for the chunk to skip,
    // followed by the id of the chunk that must be printed straight after it.
    unsigned skipped_id;
    unsigned skipped_length;
    unsigned next_id;
};

// One vertex makes a list of 6 + 2 + 12 = 20 bytes, which is then padded with zeros to size. The
// callers ask for 94, which gives 100 with the outer header. A size below 20 would cut the decoy
// itself.
Bytes decoy_body(size_t size) {
    Bytes b = vertices_chunk({{9, 9, 9}});
    b.resize(size, 0);
    return b;
}

const std::vector<Vec3> TWO_VERTICES = {{1, 2, 3}, {4, 5, 6}};

// The chunk to skip sits at a different depth in each case: beside an object, inside a mesh,
// inside a face list behind its entries, and at the top level without any container. The empty
// chunk has length 6, so its skip has nothing to pass over and the next header follows directly.
std::vector<SkipCase> skip_cases() {
    return {
        {"material block beside the object",
         scene(cat({chunk(0xAFFF, decoy_body(94)),
                    object_chunk("obj", trimesh_chunk(vertices_chunk(TWO_VERTICES)))})),
         0xAFFF, 100, 0x4000},
        {"local axes inside the triangular mesh",
         scene(object_chunk("obj", trimesh_chunk(cat({chunk(0x4160, decoy_body(94)),
                                                      vertices_chunk(TWO_VERTICES)})))),
         0x4160, 100, 0x4110},
        {"material group after the faces",
         scene(object_chunk(
             "obj", trimesh_chunk(cat({faces_chunk({{0, 1, 1}}, chunk(0x4130, decoy_body(94))),
                                       vertices_chunk(TWO_VERTICES)})))),
         0x4130, 100, 0x4110},
        {"empty chunk", cat({chunk(0x0002, {}), vertices_chunk(TWO_VERTICES)}), 0x0002, 6, 0x4110},
    };
}

TEST(Mesh3ds, UnhandledChunksAreSkippedByTheirLength) {
    for (const SkipCase &c : skip_cases()) {
        SCOPED_TRACE(c.what);
        auto mesh = filled_mesh();
        Loaded r = load_bytes(mesh.get(), c.file, 0);
        EXPECT_EQ(r.result, 1);
        // The next id must follow the skipped chunk's header with no line between. A reader that
        // stepped into the body would print the decoy's header there, and one that landed a byte
        // off would print another id.
        std::string expected = chunk_lines(c.skipped_id, c.skipped_length) + id_line(c.next_id);
        EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
        // The real list has two vertices and the decoy one, so this line can only come from the
        // decoy. The newline in the pattern keeps it from matching a longer count that begins with
        // 1.
        EXPECT_EQ(r.out.find("Number of vertices: 1\n"), std::string::npos) << "decoy list read";
        EXPECT_EQ(mesh->vertex_count, 2);
        EXPECT_VEC(mesh->vertices[1], 4.0f, 5.0f, 6.0f);
    }
}

TEST(Mesh3ds, UnitTriangleNormalsPointUp) {
    auto mesh = filled_mesh();
    load_bytes(mesh.get(), minimal_file(), 1);
    EXPECT_VEC(mesh->face_normals[0], 0.0f, 0.0f, 1.0f);
    // Each vertex belongs to the single face, so its averaged normal is that face's normal.
    for (int v = 0; v < 3; v++) {
        SCOPED_TRACE(v);
        EXPECT_VEC(mesh->vertex_normals[v], 0.0f, 0.0f, 1.0f);
    }
    // Normals are written for the three vertices and the one face that were read, and the slots
    // after them keep the pattern.
    EXPECT_TRUE(untouched(&mesh->vertex_normals[3], sizeof(Vec3)));
    EXPECT_TRUE(untouched(&mesh->face_normals[1], sizeof(Vec3)));
}

TEST(Mesh3ds, ClockwiseWindingFlipsTheNormal) {
    auto mesh = filled_mesh();
    // Swapping the last two corners makes the edges (0,1,0) and (1,0,0), whose cross product is
    // (0,0,-1).
    load_bytes(mesh.get(), scene(mesh_object("cw", UNIT_TRIANGLE, {{0, 2, 1}}, {})), 1);
    EXPECT_VEC(mesh->face_normals[0], 0.0f, 0.0f, -1.0f);
}

TEST(Mesh3ds, SharedEdgeAveragesFaceNormals) {
    // Face 0 lies in the xy plane, face 1 in the yz plane; they share the edge v0-v1.
    std::vector<Vec3> vs = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}};
    auto mesh = filled_mesh();
    load_bytes(mesh.get(), scene(mesh_object("hinge", vs, {{0, 2, 1}, {0, 1, 3}}, {})), 1);
    EXPECT_VEC(mesh->face_normals[0], 0.0f, 0.0f, 1.0f);
    EXPECT_VEC(mesh->face_normals[1], 1.0f, 0.0f, 0.0f);
    // Vertices 0 and 1 touch both faces, so their sum is (1,0,1), with length sqrt(2); scaled to
    // length 1 it has 0.7071 in x and z. Vertices 2 and 3 touch one face each and take over its
    // normal.
    const float h = (float)(1.0 / sqrt(2.0));
    EXPECT_VEC(mesh->vertex_normals[0], h, 0.0f, h);
    EXPECT_VEC(mesh->vertex_normals[1], h, 0.0f, h);
    EXPECT_VEC(mesh->vertex_normals[2], 0.0f, 0.0f, 1.0f);
    EXPECT_VEC(mesh->vertex_normals[3], 1.0f, 0.0f, 0.0f);
}

TEST(Mesh3ds, DegenerateFacesAndUnusedVerticesGetNotANumber) {
    // Face 0 is a line, face 1 names vertex 0 twice; vertex 4 belongs to no face.
    std::vector<Vec3> vs = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 1, 0}, {5, 5, 5}};
    auto mesh = filled_mesh();
    load_bytes(mesh.get(), scene(mesh_object("flat", vs, {{0, 1, 2}, {0, 0, 3}}, {})), 1);
    EXPECT_TRUE(is_nan_vec(mesh->face_normals[0]));
    EXPECT_TRUE(is_nan_vec(mesh->face_normals[1]));
    // Vertices 0 to 3 each touch a face whose normal is NaN, and a sum with NaN in it stays NaN.
    // Vertex 4 gets there by another way: its sum is empty, so it divides zero by zero.
    for (int v = 0; v < 5; v++) {
        EXPECT_TRUE(is_nan_vec(mesh->vertex_normals[v])) << v;
    }
}

TEST(Mesh3ds, WithoutNormalsTheNormalArraysAreUntouched) {
    auto mesh = filled_mesh();
    Loaded r = load_bytes(mesh.get(), minimal_file(), 0);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(mesh->face_count, 1);
    // Checks the arrays at full length, not just the slots of the one face and three vertices, so
    // a stray write anywhere in them shows.
    EXPECT_TRUE(untouched(mesh->face_normals, sizeof mesh->face_normals));
    EXPECT_TRUE(untouched(mesh->vertex_normals, sizeof mesh->vertex_normals));
}

// Each list is stored from index 0 and sets its count, without clearing what an earlier list left
// behind. The counts therefore decide what is valid: of five x values the first three are
// replaced, and 4 and 5 remain past the new count of 3.
TEST(Mesh3ds, LastObjectsListsWinOverEarlierLongerOnes) {
    std::vector<Vec3> first = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}};
    std::vector<Vec3> second = {{-1, 0, 0}, {-2, 0, 0}, {-3, 0, 0}};
    Bytes file = scene(cat({
        mesh_object("first", first, {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}},
                    {{0.1f, 0}, {0.2f, 0}, {0.3f, 0}, {0.4f, 0}, {0.5f, 0}}),
        mesh_object("two", second, {{2, 1, 0}}, {{-0.1f, 0}, {-0.2f, 0}, {-0.3f, 0}}),
    }));
    auto mesh = filled_mesh();
    Loaded r = load_bytes(mesh.get(), file, 0);
    EXPECT_EQ(r.result, 1);
    EXPECT_STREQ(mesh->name, "two");
    // "two" and its NUL cover bytes 0 to 3, so byte 4 still holds the last letter of "first".
    EXPECT_EQ(mesh->name[4], 't') << "the first name's tail stays behind the NUL";
    EXPECT_EQ(mesh->vertex_count, 3);
    EXPECT_EQ(mesh->face_count, 1);
    EXPECT_FLOAT_EQ(mesh->vertices[0].x, -1.0f);
    EXPECT_FLOAT_EQ(mesh->vertices[2].x, -3.0f);
    EXPECT_FLOAT_EQ(mesh->vertices[3].x, 4.0f);
    EXPECT_FLOAT_EQ(mesh->vertices[4].x, 5.0f);
    EXPECT_EQ(mesh->faces[0].a, 2);
    EXPECT_EQ(mesh->faces[1].a, 1);
    EXPECT_EQ(mesh->faces[2].c, 4);
    EXPECT_FLOAT_EQ(mesh->uvs[0][0], -0.1f);
    EXPECT_FLOAT_EQ(mesh->uvs[4][0], 0.5f);
}

// A file that opens but holds no chunk counts as a load that worked, with result 1, unlike a
// missing file. Normals are asked for, yet nothing is written, because only a face list sets them
// off.
TEST(Mesh3ds, EmptyFileReadsNothing) {
    auto mesh = filled_mesh();
    Loaded r = load_bytes(mesh.get(), {}, 1);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(untouched(mesh.get(), sizeof(Mesh)));
}

TEST(Mesh3ds, MissingFileLeavesEverythingAlone) {
    auto mesh = filled_mesh();
    // The path is fresh and nothing is written to it, so the open must fail.
    std::string path = temp_path();
    testing::internal::CaptureStdout();
    int result = load_3ds(mesh.get(), path.c_str(), 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, -1);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(untouched(mesh.get(), sizeof(Mesh)));
}

// A FIFO without a writer would hold the open for ever; devices and folders are no meshes either.
// Each is refused at once, as a missing file is. The loads run in a child, so a reader that
// waits fails the test instead of hanging it.
TEST(Mesh3ds, PathsThatAreNotRegularFilesAreRefusedAsMissingOnes) {
    const std::string fifo = temp_path();
    ASSERT_TRUE(make_fifo(fifo));
    auto load_in_child = [](const std::string &path) {
        // Result, printed text and state of the record are put into one string, so a single
        // comparison with the missing file's report covers all three.
        return run_in_child(
            [&] {
                auto mesh = filled_mesh();
                Loaded r = load_bytes_at(mesh.get(), path, 1);
                return "result " + std::to_string(r.result) + " printed '" + r.out + "'" +
                       (untouched(mesh.get(), sizeof(Mesh)) ? " untouched" : " written");
            },
            20.0);
    };
    const ChildOutcome missing = load_in_child(temp_path());
    // The missing file's report is pinned down first, because every other path below is measured
    // against it.
    ASSERT_EQ(missing.report, "result -1 printed '' untouched");
    for (const std::string &path : {fifo, testing::TempDir(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        const ChildOutcome out = load_in_child(path);
        EXPECT_TRUE(out.finished) << "the load waited on the file";
        EXPECT_EQ(out.report, missing.report);
    }
    remove(fifo.c_str());
}

// ---- Files that break the format ----

// A list of count entries, each entry i recognisable by its value i.
Bytes long_list(unsigned id, unsigned count) {
    // The count goes into a 16-bit field, so 65535 is the largest list that can be built.
    Bytes body;
    put_u16(body, count);
    for (unsigned i = 0; i < count; i++) {
        if (id == 0x4110) {
            put_f32(body, (float)i);
            put_f32(body, 0.0f);
            put_f32(body, 0.0f);
        } else if (id == 0x4120) {
            // The corners rotate through (0,1,2), (1,2,0) and (2,0,1). All three run the same way
            // round, so over the unit triangle every face has the normal (0,0,1), whichever faces
            // are kept.
            put_u16(body, i % 3);
            put_u16(body, (i + 1) % 3);
            put_u16(body, (i + 2) % 3);
            // Each face entry ends in a fourth 16-bit word, which makes it 8 bytes long although
            // only three of its numbers are corners.
            put_u16(body, 0);
        } else {
            put_f32(body, (float)i);
            put_f32(body, 0.0f);
        }
    }
    return chunk(id, body);
}

TEST(Mesh3ds, ListsLongerThanTheRecordKeepTheirHead) {
    // The smallest count that no longer fits the record, and the largest the 16-bit field can
    // state.
    const unsigned counts[] = {MESH_CAPACITY + 1, 65535};
    const unsigned ids[] = {0x4110, 0x4120, 0x4140};
    for (unsigned id : ids) {
        for (unsigned count : counts) {
            SCOPED_TRACE(std::to_string(id) + " x " + std::to_string(count));
            // The chunk after the long list shows that its tail was skipped to the byte.
            Bytes after = id == 0x4110 ? mapping_chunk({{42, 43}}) : vertices_chunk(UNIT_TRIANGLE);
            // The unit triangle in front gives the long face list vertices to work on, so its
            // normals can be checked too.
            Bytes file = cat({vertices_chunk(UNIT_TRIANGLE), long_list(id, count), after});
            auto mesh = filled_mesh();
            Loaded r = load_bytes(mesh.get(), file, 1);
            EXPECT_EQ(r.result, 1);
            EXPECT_EQ(mesh->vertex_count, id == 0x4110 ? MESH_CAPACITY : 3);
            if (id == 0x4110) {
                // The printed number is the one in the file, while vertex_count holds what was
                // kept.
                EXPECT_NE(r.out.find("Number of vertices: " + std::to_string(count) + "\n"),
                          std::string::npos);
                int wrong = 0;
                for (int i = 0; i < MESH_CAPACITY; i++) {
                    wrong += mesh->vertices[i].x != (float)i;
                }
                EXPECT_EQ(wrong, 0) << "entries across the read buffer's refills";
                EXPECT_FLOAT_EQ(mesh->uvs[0][0], 42.0f);
            } else if (id == 0x4120) {
                EXPECT_EQ(mesh->face_count, MESH_CAPACITY);
                int wrong = 0;
                for (int i = 0; i < MESH_CAPACITY; i++) {
                    wrong += mesh->faces[i].a != i % 3 || mesh->faces[i].c != (i + 2) % 3;
                }
                EXPECT_EQ(wrong, 0) << "entries across the read buffer's refills";
                // The last face that fits has its normal, so the calculation runs up to the end of
                // the array. Vertex 2 sums thousands of equal normals and must still come out with
                // length 1.
                EXPECT_VEC(mesh->face_normals[MESH_CAPACITY - 1], 0.0f, 0.0f, 1.0f);
                EXPECT_VEC(mesh->vertex_normals[2], 0.0f, 0.0f, 1.0f);
            } else {
                int wrong = 0;
                for (int i = 0; i < MESH_CAPACITY; i++) {
                    wrong += mesh->uvs[i][0] != (float)i;
                }
                EXPECT_EQ(wrong, 0) << "entries across the read buffer's refills";
            }
            // The follower's id is put together from its first two bytes, low byte first, so one
            // expression serves both the mapping list and the vertex list.
            EXPECT_NE(r.out.find(chunk_lines(after[0] | after[1] << 8, (unsigned)after.size())),
                      std::string::npos);
        }
    }
}

// Full-size lists behind lead-ins of every length modulo an entry's size: whatever the reader's
// buffer size, some entries straddle its refills, and every entry must still come out whole.
TEST(Mesh3ds, EntriesAcrossBufferRefillsReadWhole) {
    std::vector<Vec3> vs;
    std::vector<MeshFace> fs;
    std::vector<Uv> uvs;
    // Every part of an entry gets its own formula, so swapped parts, or halves taken from two
    // neighbouring entries, do not pass as the right value.
    for (int i = 0; i < MESH_CAPACITY; i++) {
        vs.push_back({(float)i, (float)-i, (float)i * 0.5f});
        fs.push_back({i, (i * 7) % MESH_CAPACITY, MESH_CAPACITY - 1 - i});
        uvs.push_back({(float)i * 0.25f, (float)i + 0.5f});
    }
    const Bytes lists = cat({vertices_chunk(vs), faces_chunk(fs), mapping_chunk(uvs)});
    // A vertex takes 12 bytes, a face or a mapping entry 8, so lead-ins of 0 to 11 bytes cover
    // every remainder of both sizes.
    for (size_t pad = 0; pad < 12; pad++) {
        SCOPED_TRACE(pad);
        auto mesh = filled_mesh();
        // Two filler bytes of 0x4D read as the id of the main chunk, so a reader that went into
        // the lead-in instead of skipping it would find what looks like a header. Normals are off,
        // as only the lists are compared.
        load_bytes(mesh.get(), cat({chunk(0xAFFF, Bytes(pad, 0x4D)), lists}), 0);
        ASSERT_EQ(mesh->vertex_count, MESH_CAPACITY);
        ASSERT_EQ(mesh->face_count, MESH_CAPACITY);
        int wrong = 0;
        for (int i = 0; i < MESH_CAPACITY; i++) {
            wrong += memcmp(&mesh->vertices[i], &vs[i], sizeof(Vec3)) != 0;
            wrong += memcmp(&mesh->faces[i], &fs[i], sizeof(MeshFace)) != 0;
            wrong += mesh->uvs[i][0] != uvs[i].u || mesh->uvs[i][1] != uvs[i].v;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Mesh3ds, FaceIndicesPastTheVerticesMakeDegenerateFaces) {
    auto mesh = filled_mesh();
    // Vertex 3 holds a real position in the array, but the list read has only three.
    mesh->vertices[3] = {0, 0, 1};
    // Face 0 is whole, faces 1 and 2 have one corner outside the three vertices, and face 3 has
    // all of its corners outside.
    std::vector<MeshFace> fs = {{0, 1, 2}, {0, 1, 3}, {2, 65535, 0}, {3, 4, 5}};
    load_bytes(mesh.get(), cat({vertices_chunk(UNIT_TRIANGLE), faces_chunk(fs)}), 1);
    ASSERT_EQ(mesh->face_count, 4);
    // The index is stored as the file gives it; being out of range affects only the normal.
    EXPECT_EQ(mesh->faces[2].b, 65535);
    EXPECT_VEC(mesh->face_normals[0], 0.0f, 0.0f, 1.0f);
    for (int i = 1; i < 4; i++) {
        EXPECT_TRUE(is_nan_vec(mesh->face_normals[i])) << i;
    }
    // Vertices 0 to 2 all touch a degenerate face; the rest of the array is no vertex of this list.
    for (int v = 0; v < 3; v++) {
        EXPECT_TRUE(is_nan_vec(mesh->vertex_normals[v])) << v;
    }
    // Faces 1 and 3 name vertices 3, 4 and 5, but a sum must not be kept or written for them,
    // since the list ends at vertex 2.
    EXPECT_TRUE(untouched(&mesh->vertex_normals[3], sizeof(Vec3) * 3));
}

TEST(Mesh3ds, StaleVertexCountIsBoundedByTheArray) {
    struct Case {
        int32_t stale_count;
        bool first_face_ok;
    };
    // Counts above the array are cut down to its size, so index 7999 still names a vertex and 8000
    // does not. With a count of -5 or 0 no index is below it, and even the first face has no
    // vertices.
    const Case cases[] = {{INT32_MAX, true}, {MESH_CAPACITY + 1, true}, {-5, false}, {0, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stale_count);
        auto mesh = filled_mesh();
        mesh->vertex_count = c.stale_count;
        mesh->vertices[0] = {0, 0, 0};
        mesh->vertices[1] = {1, 0, 0};
        mesh->vertices[7999] = {0, 1, 0};
        // A face list with no vertex list before it works on what the record already holds.
        load_bytes(mesh.get(), faces_chunk({{0, 1, 7999}, {0, 1, 8000}, {0, 7999, 65535}}), 1);
        // The stale count limits the calculation but is not corrected in the record.
        EXPECT_EQ(mesh->vertex_count, c.stale_count);
        EXPECT_EQ(mesh->face_count, 3);
        if (c.first_face_ok) {
            EXPECT_VEC(mesh->face_normals[0], 0.0f, 0.0f, 1.0f);
        } else {
            EXPECT_TRUE(is_nan_vec(mesh->face_normals[0]));
        }
        EXPECT_TRUE(is_nan_vec(mesh->face_normals[1]));
        EXPECT_TRUE(is_nan_vec(mesh->face_normals[2]));
    }
}

TEST(Mesh3ds, BadChunkLengthsEndTheWalk) {
    struct Case {
        const char *what;
        unsigned id;
        uint32_t length;
        Bytes body;
    };
    // Lengths 0, 2 and 5 are shorter than the 6-byte header they include, so skipping by them
    // would go back to bytes already read, and with 0 to the same chunk again. Lengths 1000 and
    // 0xffffffff lead past the end of the file; the second would be -1 as a signed number. The
    // vertex list of length 2 shows that a known id is no exception.
    const Case cases[] = {
        {"unhandled chunk of length 0", 0xAFFF, 0, {}},
        {"unhandled chunk of length 5", 0xAFFF, 5, {}},
        {"main chunk of length 0", 0x4D4D, 0, {}},
        {"vertex list of length 2", 0x4110, 2, vertices_body(1, {{7, 7, 7}})},
        {"unhandled chunk past the end", 0xAFFF, 1000, vertices_chunk({{7, 7, 7}})},
        {"unhandled chunk of length 0xffffffff", 0xAFFF, 0xFFFFFFFF, vertices_chunk({{7, 7, 7}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The list after the bad chunk must not be reached.
        Bytes file = cat({vertices_chunk(TWO_VERTICES), chunk_with_length(c.id, c.length, c.body),
                          vertices_chunk({{7, 7, 7}})});
        auto mesh = filled_mesh();
        Loaded r = load_bytes(mesh.get(), file, 0);
        EXPECT_EQ(r.result, 1);
        std::string tail = chunk_lines(c.id, c.length);
        // Without this check a shorter output would make the unsigned subtraction below wrap
        // round.
        ASSERT_GE(r.out.size(), tail.size());
        // The bad chunk's header must be the last thing printed, so neither its body nor the list
        // behind it was visited.
        EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
        // Two vertices are left from the list in front; any of the lists with (7,7,7) would have
        // set the count to 1.
        EXPECT_EQ(mesh->vertex_count, 2);
        EXPECT_VEC(mesh->vertices[0], 1.0f, 2.0f, 3.0f);
    }
}

TEST(Mesh3ds, ContainerCutShortIsReadToTheEndOfTheFile) {
    // The main chunk claims far more than the file holds; what is there is still read.
    Bytes file = chunk_with_length(0x4D4D, 5000,
                                   chunk_with_length(0x3D3D, 4994, vertices_chunk(TWO_VERTICES)));
    // The inner length of 4994 is the outer 5000 less one header, so the two containers agree with
    // each other and only the file is too short.
    auto mesh = filled_mesh();
    Loaded r = load_bytes(mesh.get(), file, 0);
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(mesh->vertex_count, 2);
}

TEST(Mesh3ds, LongNamesKeepTwentyBytes) {
    // The sizes lie around the 20-byte field: 19 letters and the NUL fill it exactly, 20 letters
    // fill it with no room for the NUL, and 21 and 300 are cut.
    const std::string names[] = {"",
                                 "abc",
                                 std::string(19, 'n'),
                                 std::string(20, 'n'),
                                 std::string(21, 'n'),
                                 std::string(300, 'n')};
    for (const std::string &name : names) {
        SCOPED_TRACE(name.size());
        auto mesh = filled_mesh();
        // Two vertices with empty face and mapping lists make a mesh chunk of 6 + 32 + 8 + 8 = 54
        // bytes, the length looked for in the output below.
        Loaded r = load_bytes(mesh.get(), scene(mesh_object(name, TWO_VERTICES, {}, {})), 0);
        EXPECT_EQ(r.result, 1);
        // A name of up to 19 letters is stored with its NUL, so the empty name takes 1 byte and
        // "abc" 4. From 20 letters on, all 20 bytes are letters and the field has no terminator,
        // so it must not be read as a C string.
        size_t stored = name.size() < 20 ? name.size() + 1 : 20;
        EXPECT_EQ(memcmp(mesh->name, name_bytes(name).data(), stored), 0);
        EXPECT_TRUE(untouched(mesh->name + stored, 20 - stored));
        // The chunk after the name is found where the name's NUL ends.
        EXPECT_NE(r.out.find(chunk_lines(0x4100, 6 + 32 + 8 + 8)), std::string::npos) << r.out;
        EXPECT_EQ(mesh->vertex_count, 2);
    }
}

// Every prefix of a whole file: the record holds exactly the whole entries the prefix contains,
// also right after the full file has been read, so nothing left in a buffer is taken for data.
TEST(Mesh3ds, FileCutShortKeepsWhatWasRead) {
    const Bytes full = minimal_file();
    // Offsets of the list entries in the minimal file.
    const size_t first_vertex = 36, first_face = 80, first_uv = 96;
    // Gives the number of whole entries in the first cut bytes, or -1 if the cut falls before the
    // entries, when the count has not been read in full either. For the vertices a cut of 36 gives
    // 0, and one of 59 gives (59 - 36) / 12 = 1. The test against start also keeps the unsigned
    // subtraction from wrapping.
    auto whole = [](size_t cut, size_t start, size_t size, int n) {
        return cut < start ? -1 : std::min<int>(n, (int)((cut - start) / size));
    };
    for (size_t cut = 0; cut <= full.size(); cut++) {
        SCOPED_TRACE(cut);
        auto mesh = filled_mesh();
        load_bytes(mesh.get(), full, 1);
        // Wipes out what the full load stored, so whatever the record holds afterwards comes from
        // the cut file.
        memset(mesh.get(), FILL, sizeof(Mesh));
        Loaded r = load_bytes(mesh.get(), Bytes(full.begin(), full.begin() + cut), 1);
        EXPECT_EQ(r.result, 1);
        int vertices = whole(cut, first_vertex, 12, 3);
        int faces = whole(cut, first_face, 8, 1);
        int uvs = whole(cut, first_uv, 8, 3);
        // Once its two bytes are there the count becomes the number of entries actually read, not
        // the number the file states; before that it keeps the fill value.
        EXPECT_EQ(mesh->vertex_count, vertices < 0 ? fill_int() : vertices);
        EXPECT_EQ(mesh->face_count, faces < 0 ? fill_int() : faces);
        for (int i = 0; i < 3; i++) {
            // A count of -1 makes i >= vertices true for every slot, so the same check covers a
            // list that was never reached.
            EXPECT_EQ(untouched(&mesh->vertices[i], sizeof(Vec3)), i >= vertices);
            EXPECT_EQ(untouched(&mesh->uvs[i], sizeof mesh->uvs[i]), i >= uvs);
        }
        EXPECT_EQ(untouched(&mesh->faces[0], sizeof(MeshFace)), faces < 1);
        // A face list cut short still leaves vertex normals for the faces it holds: here none.
        EXPECT_EQ(untouched(&mesh->vertex_normals[0], sizeof(Vec3)), faces < 0);
        // Name bytes are kept as they come, up to the cut.
        size_t name_bytes_read = cut <= 18 ? 0 : std::min<size_t>(4, cut - 18);
        // The name begins at offset 18, behind three headers. A cut at 20 thus leaves the two
        // letters "bo" and 18 untouched bytes, and no NUL is added.
        EXPECT_TRUE(untouched(mesh->name + name_bytes_read, 20 - name_bytes_read));
        EXPECT_EQ(memcmp(mesh->name, "box", name_bytes_read), 0);
    }
}

TEST(Mesh3ds, HeaderCutShortPrintsOnlyWhatItHolds) {
    struct Case {
        size_t cut;
        const char *out;
    };
    // A field is printed only when all its bytes are there. One byte is half an id, two print the
    // id, and the length needs four more, so 5 prints no more than 2 does. At 35 one byte of the
    // vertex count is missing; at 36 it is whole and is printed, although no vertex follows.
    const Case cases[] = {
        {1, ""},
        {2, "ChunkID: 4d4d\n"},
        {5, "ChunkID: 4d4d\n"},
        {6, "ChunkID: 4d4d\nChunkLenght: 78\n"},
        {35, "ChunkID: 4d4d\nChunkLenght: 78\nChunkID: 3d3d\nChunkLenght: 72\n"
             "ChunkID: 4000\nChunkLenght: 6c\nChunkID: 4100\nChunkLenght: 62\n"
             "ChunkID: 4110\nChunkLenght: 2c\n"},
        {36, "ChunkID: 4d4d\nChunkLenght: 78\nChunkID: 3d3d\nChunkLenght: 72\n"
             "ChunkID: 4000\nChunkLenght: 6c\nChunkID: 4100\nChunkLenght: 62\n"
             "ChunkID: 4110\nChunkLenght: 2c\nNumber of vertices: 3\n"},
    };
    const Bytes full = minimal_file();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cut);
        auto mesh = filled_mesh();
        Loaded r = load_bytes(mesh.get(), Bytes(full.begin(), full.begin() + c.cut), 0);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.out, c.out);
    }
}

// ---- Vertex normals against the definition: every vertex scans every face ----

struct Reference {
    std::vector<Vec3> face_normals;
    std::vector<Vec3> vertex_normals;
};

// Works out both kinds of normal straight from the definition, at the cost of vertices times
// faces. The results are compared bit for bit, so the order of the float operations matters here:
// rearranging a sum can change the last bit.
Reference quadratic_normals(const Mesh &m) {
    Reference ref;
    for (int i = 0; i < m.face_count; i++) {
        const MeshFace &f = m.faces[i];
        Vec3 n = {0, 0, 0};
        // Only the upper bound is tested, as indices widened from 16 bits are not negative. A face
        // that fails keeps the zero vector and becomes NaN through the division below, just like a
        // face without area.
        if (f.a < m.vertex_count && f.b < m.vertex_count && f.c < m.vertex_count) {
            const Vec3 &p = m.vertices[f.a], &q = m.vertices[f.b], &r = m.vertices[f.c];
            Vec3 e1 = {q.x - p.x, q.y - p.y, q.z - p.z};
            Vec3 e2 = {r.x - p.x, r.y - p.y, r.z - p.z};
            n = {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
        }
        float len = sqrtf(n.x * n.x + n.y * n.y + n.z * n.z);
        ref.face_normals.push_back({n.x / len, n.y / len, n.z / len});
    }
    for (int v = 0; v < m.vertex_count; v++) {
        Vec3 s = {0, 0, 0};
        for (int j = 0; j < m.face_count; j++) {
            const Vec3 &n = ref.face_normals[j];
            const int corners[3] = {m.faces[j].a, m.faces[j].b, m.faces[j].c};
            // Normals are added in face order, once for each corner that names the vertex. Float
            // addition depends on its order, so a faster method has to add them in the same order
            // to get the same bits.
            for (int corner : corners) {
                if (corner == v) {
                    s = {s.x + n.x, s.y + n.y, s.z + n.z};
                }
            }
        }
        // A vertex that no face names has a sum of zero and ends as NaN here.
        float len = sqrtf(s.x * s.x + s.y * s.y + s.z * s.z);
        ref.vertex_normals.push_back({s.x / len, s.y / len, s.z / len});
    }
    return ref;
}

// Describes one random mesh. The ranges index_range and grid are used as divisors, so they must be
// above zero whenever there are faces or vertices to draw.
struct MeshShape {
    const char *what;
    int vertices;
    int faces;
    // Faces pick corners among this many vertices; above `vertices` some fall outside the list.
    int index_range;
    // Positions are drawn from this many distinct values per axis; few values make lines.
    int grid;
};

// The same shape and seed give the same file: the standard fixes the numbers of mt19937, and
// values in braces are drawn from left to right. A grid of 3 leaves only about -1.3, -0.93 and
// -0.56 per axis, so many corners fall together or on a line.
Bytes random_mesh(const MeshShape &shape, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Vec3> vs;
    for (int i = 0; i < shape.vertices; i++) {
        auto coord = [&] { return (float)(rng() % (unsigned)shape.grid) * 0.37f - 1.3f; };
        vs.push_back({coord(), coord(), coord()});
    }
    std::vector<MeshFace> fs;
    for (int i = 0; i < shape.faces; i++) {
        auto corner = [&] { return (int32_t)(rng() % (unsigned)shape.index_range); };
        fs.push_back({corner(), corner(), corner()});
    }
    return scene(mesh_object("rnd", vs, fs, {}));
}

// Splits each cell of a wavy height field into two triangles, both counter-clockwise from above. A
// side of 60 gives 3600 vertices and 59 * 59 * 2 = 6962 faces, and a vertex inside the grid is
// shared by six of them.
Bytes grid_mesh(int side) {
    std::vector<Vec3> vs;
    std::vector<MeshFace> fs;
    for (int y = 0; y < side; y++) {
        for (int x = 0; x < side; x++) {
            vs.push_back({(float)x, (float)y, sinf((float)x * 0.7f) * cosf((float)y * 0.3f)});
        }
    }
    for (int y = 0; y + 1 < side; y++) {
        for (int x = 0; x + 1 < side; x++) {
            int i = y * side + x;
            fs.push_back({i, i + 1, i + side});
            fs.push_back({i + 1, i + side + 1, i + side});
        }
    }
    return scene(mesh_object("grid", vs, fs, {}));
}

TEST(Mesh3ds, OnePassVertexNormalsMatchTheQuadraticDefinitionBitForBit) {
    const MeshShape shapes[] = {
        {"small, corners repeat often", 12, 40, 12, 1000},
        {"medium, scattered", 700, 1500, 700, 100000},
        {"few positions, many lines and repeats", 300, 900, 300, 3},
        {"indices past the list", 200, 600, 260, 1000},
        {"faces without vertices", 0, 50, 10, 10},
        {"vertices without faces", 50, 0, 50, 10},
        {"full record", MESH_CAPACITY, MESH_CAPACITY, MESH_CAPACITY, 100000},
    };
    std::vector<std::pair<std::string, Bytes>> files;
    for (const MeshShape &s : shapes) {
        // The seed depends only on the shape, so a failing mesh comes out the same on the next
        // run.
        files.push_back({s.what, random_mesh(s, 1234u + (unsigned)s.vertices)});
    }
    files.push_back({"smooth grid", grid_mesh(60)});
    for (const auto &file : files) {
        SCOPED_TRACE(file.first);
        auto mesh = filled_mesh();
        load_bytes(mesh.get(), file.second, 1);
        // The reference starts from the vertices and faces the reader has just stored, so this
        // test judges the normals alone; whether the lists were read properly is left to the tests
        // above.
        Reference ref = quadratic_normals(*mesh);
        // Mismatches are counted and checked once per mesh, so a fault gives one line instead of
        // thousands.
        int face_mismatch = 0, vertex_mismatch = 0;
        for (int i = 0; i < mesh->face_count; i++) {
            face_mismatch += !same_vec(mesh->face_normals[i], ref.face_normals[i]);
        }
        for (int v = 0; v < mesh->vertex_count; v++) {
            vertex_mismatch += !same_vec(mesh->vertex_normals[v], ref.vertex_normals[v]);
        }
        EXPECT_EQ(face_mismatch, 0);
        EXPECT_EQ(vertex_mismatch, 0);
    }
}

// ---- Many lists in one file: the record of the definition, where every face list computes
// its face normals and then every vertex normal at once ----

// One list of a file as the test builds it; the record a reader must leave is played back from
// these, list by list, by the definition.
struct ListChunk {
    // The kind decides which of the two vectors counts; OTHER uses neither and stands for a chunk
    // the reader skips.
    enum Kind { VERTICES, FACES, OTHER } kind;
    std::vector<Vec3> vertices;
    std::vector<MeshFace> faces;
};

// Replays the lists in file order. A vertex list replaces positions and count but leaves the
// normals alone; only a face list recalculates them, from the vertices held at that moment. Slots
// past the new counts keep what earlier lists put there. The lists must fit the record, since
// std::copy does not check.
void play_definition(Mesh *m, const std::vector<ListChunk> &lists) {
    for (const ListChunk &l : lists) {
        if (l.kind == ListChunk::VERTICES) {
            std::copy(l.vertices.begin(), l.vertices.end(), m->vertices);
            m->vertex_count = static_cast<int32_t>(l.vertices.size());
        } else if (l.kind == ListChunk::FACES) {
            std::copy(l.faces.begin(), l.faces.end(), m->faces);
            m->face_count = static_cast<int32_t>(l.faces.size());
            const Reference ref = quadratic_normals(*m);
            std::copy(ref.face_normals.begin(), ref.face_normals.end(), m->face_normals);
            std::copy(ref.vertex_normals.begin(), ref.vertex_normals.end(), m->vertex_normals);
        }
    }
}

Bytes list_file(const std::vector<ListChunk> &lists) {
    Bytes body;
    for (const ListChunk &l : lists) {
        if (l.kind == ListChunk::VERTICES) {
            body = cat({body, vertices_chunk(l.vertices)});
        } else if (l.kind == ListChunk::FACES) {
            body = cat({body, faces_chunk(l.faces)});
        } else {
            // A skipped chunk of 16 bytes, header included, between the lists; it must not disturb
            // what the reader keeps from one list to the next.
            body = cat({body, chunk(0x4130, Bytes(10, 0x33))});
        }
    }
    return scene(object_chunk("many", trimesh_chunk(body)));
}

// The generator is passed by reference and moves on with each call, so the lists of one file
// differ. Coordinates run from -6.5 to about 6.49.
std::vector<Vec3> random_vertices(std::mt19937 &rng, int n) {
    std::vector<Vec3> vs;
    for (int i = 0; i < n; i++) {
        auto coord = [&] { return static_cast<float>(rng() % 1000u) * 0.013f - 6.5f; };
        vs.push_back({coord(), coord(), coord()});
    }
    return vs;
}

// Corners among range vertices: above the vertex count some lie outside the list.
std::vector<MeshFace> random_faces(std::mt19937 &rng, int n, int range) {
    std::vector<MeshFace> fs;
    for (int i = 0; i < n; i++) {
        auto corner = [&] { return static_cast<int32_t>(rng() % static_cast<unsigned>(range)); };
        fs.push_back({corner(), corner(), corner()});
    }
    return fs;
}

TEST(Mesh3ds, ManyFaceListsLeaveTheRecordOfTheDefinitionBitForBit) {
    std::mt19937 rng(17);
    const ListChunk other = {ListChunk::OTHER, {}, {}};
    const ListChunk no_faces = {ListChunk::FACES, {}, {}};
    auto vertices = [&](int n) {
        return ListChunk{ListChunk::VERTICES, random_vertices(rng, n), {}};
    };
    auto faces = [&](int n, int range) {
        return ListChunk{ListChunk::FACES, {}, random_faces(rng, n, range)};
    };
    struct Case {
        const char *what;
        std::vector<ListChunk> lists;
    };
    // In the second case the face lists hold 400, 150, 300, 20, 100 and 50 entries besides the
    // empty ones. At the end, face normals 0 to 49 come from the last, 50 to 99 from the list of
    // 100, 100 to 299 from that of 300, and 300 to 399 still from the first. A reader that only
    // worked on the last list would miss the older ones.
    std::vector<Case> cases = {
        {"a full vertex list, then many empty face lists", {vertices(MESH_CAPACITY)}},
        {"longer and shorter lists in turn, ending on face lists",
         {vertices(600), faces(400, 600), no_faces, faces(150, 600), other, no_faces, vertices(200),
          faces(300, 650), other, faces(20, 200), no_faces, vertices(800), faces(100, 800),
          no_faces, faces(50, 900)}},
        {"ending on a vertex list", {vertices(300), faces(200, 300), no_faces, vertices(100)}},
        {"face lists before any vertex list", {faces(30, 50), no_faces, vertices(50), no_faces}},
    };
    // By the definition an empty face list sets the face count to 0 and turns every vertex normal
    // into NaN, so 2000 of them leave the same record as one.
    for (int i = 0; i < 2000; i++) {
        cases[0].lists.push_back(no_faces);
    }
    // The empty lists go in behind the first vertex list and the first 400 faces, so the face
    // normals of those 400 have to outlast them.
    for (int i = 0; i < 40; i++) {
        cases[1].lists.insert(cases[1].lists.begin() + 2, no_faces);
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto expected = filled_mesh();
        // Both records start with the same count, for the case whose face list comes before any
        // vertex list. Those 50 vertices all hold the fill pattern and so lie on one point, which
        // makes the normals NaN. The plain fill value is negative and would leave no vertices at
        // all.
        expected->vertex_count = 50;
        play_definition(expected.get(), c.lists);
        auto mesh = filled_mesh();
        mesh->vertex_count = 50;
        load_bytes(mesh.get(), list_file(c.lists), 1);
        // The replay does not deal with names, so the loaded one is copied over before the whole
        // records are compared.
        memcpy(expected->name, mesh->name, sizeof mesh->name);
        // Compares every byte, including the bits of each NaN and all the slots past the counts.
        // The two counts below tell which array differs if it fails.
        EXPECT_EQ(memcmp(mesh.get(), expected.get(), sizeof(Mesh)), 0);
        int face_mismatch = 0, vertex_mismatch = 0;
        for (int i = 0; i < MESH_CAPACITY; i++) {
            face_mismatch += !same_vec(mesh->face_normals[i], expected->face_normals[i]);
            vertex_mismatch += !same_vec(mesh->vertex_normals[i], expected->vertex_normals[i]);
        }
        EXPECT_EQ(face_mismatch, 0);
        EXPECT_EQ(vertex_mismatch, 0);
    }
}
