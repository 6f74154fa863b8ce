// Tests of what the library reads of a 3DS file's scene (skerrow/mesh.h since 1.1): materials,
// each face's material and smoothing groups, the corner normals they give, the objects' kinds
// and frames, the keyframer's tree, the scene walk; files made by the 3DS writer, read value by
// value, and every 1.0 result left as it was by the chunks the scene adds.
#include <gtest/gtest.h>

#include <dirent.h> // Required for: opendir(), readdir(), closedir()

#include <algorithm>  // Required for: std::find()
#include <cmath>      // Required for: std::sqrt(), std::isnan()
#include <cstddef>    // Required for: offsetof
#include <cstdio>     // Required for: std::snprintf()
#include <cstdlib>    // Required for: std::getenv()
#include <cstring>    // Required for: std::memcmp()
#include <fstream>    // Required for: std::ifstream
#include <functional> // Required for: std::hash
#include <string>     // Required for: std::string, std::to_string()
#include <utility>    // Required for: std::pair
#include <vector>     // Required for: std::vector

#include "skerrow/mesh.h"
#include "tests/support/mesh_scenes.h"
#include "tests/support/reader_ptrs.h"

namespace {

// ---- Fixtures ----

const float HALF = std::sqrt(0.5f);

void expect_vec(const skr_vec3 &got, float x, float y, float z) {
    EXPECT_FLOAT_EQ(got.x, x);
    EXPECT_FLOAT_EQ(got.y, y);
    EXPECT_FLOAT_EQ(got.z, z);
}

void expect_rgb(const skr_rgb &got, int r, int g, int b) {
    EXPECT_FLOAT_EQ(got.r, r / 255.0f);
    EXPECT_FLOAT_EQ(got.g, g / 255.0f);
    EXPECT_FLOAT_EQ(got.b, b / 255.0f);
}

MeshPtr load(const Bytes &file) {
    skr_error error;
    MeshPtr mesh(skr_mesh_load_memory(file.data(), file.size(), &error));
    EXPECT_NE(mesh, nullptr) << error.message;
    return mesh;
}

// ---- Materials, face materials, smoothing groups ----

TEST(Scene, CubeOfTwoMaterialsAndTwoGroupsIsReadValueByValue) {
    const MeshPtr mesh = load(scene_cube());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(skr_mesh_material_count(mesh.get()), 2u);
    const skr_material *lid = skr_mesh_material(mesh.get(), 0);
    const skr_material *wall = skr_mesh_material(mesh.get(), 1);
    EXPECT_EQ(skr_mesh_material(mesh.get(), 2), nullptr);
    EXPECT_EQ(lid->size, sizeof(skr_material));
    EXPECT_STREQ(lid->name, "lid");
    expect_rgb(lid->diffuse, 255, 0, 0);
    EXPECT_EQ(lid->two_sided, 0);
    EXPECT_EQ(lid->transparency, 0.0f);
    EXPECT_EQ(lid->texture_map.file_name, nullptr);
    EXPECT_STREQ(wall->name, "wall");
    expect_rgb(wall->diffuse, 0, 0, 255);
    EXPECT_FLOAT_EQ(wall->transparency, 0.3f);
    EXPECT_NE(wall->two_sided, 0);
    EXPECT_STREQ(wall->texture_map.file_name, "WOOD.TGA");

    ASSERT_EQ(mesh->object_count, 1u);
    const skr_mesh_object &o = mesh->objects[0];
    const skr_object_details *d = skr_mesh_object_details(mesh.get(), 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(skr_mesh_object_details(mesh.get(), 1), nullptr);
    EXPECT_EQ(d->size, sizeof(skr_object_details));
    EXPECT_EQ(d->kind, static_cast<unsigned>(SKR_3DS_TRIANGLES));
    EXPECT_EQ(d->has_frame, 0);
    ASSERT_EQ(o.face_count, 12u);
    ASSERT_NE(d->smoothing_groups, nullptr);
    for (size_t f = 0; f < o.face_count; f++) {
        SCOPED_TRACE("face " + std::to_string(f));
        EXPECT_EQ(d->face_materials[f], f < 4 ? 0u : 1u);
        EXPECT_EQ(d->smoothing_groups[f], f < 4 ? 1u : 2u);
        // The edges between lid and wall are hard: the lid's corners keep its own normal, the
        // walls' lie in the walls' plane, leaning the face's way.
        const skr_vec3 &own = o.face_normals[f];
        for (int k = 0; k < 3; k++) {
            const skr_vec3 &n = d->corner_normals[3 * f + k];
            if (f < 4) {
                EXPECT_EQ(std::memcmp(&n, &own, sizeof n), 0) << "corner " << k;
            } else {
                EXPECT_EQ(n.z, 0.0f) << "corner " << k;
                EXPECT_GT(n.x * own.x + n.y * own.y, 0.4f) << "corner " << k;
                EXPECT_NEAR(n.x * n.x + n.y * n.y, 1.0f, 1e-6f) << "corner " << k;
            }
        }
    }
    // At (-1, -1, 1) the front face (0, 5, 4) meets the left's two faces.
    const float fifth = 1.0f / std::sqrt(5.0f);
    expect_vec(d->corner_normals[3 * 5 + 2], -2 * fifth, -fifth, 0);
    // The 1.0 vertex normals still take every face at the vertex.
    EXPECT_GT(o.vertex_normals[4].z, 0.3f);
}

// Two faces at right angles whose shared edge has vertices of its own in each (the same
// positions, other indices): smoothed across it when their groups share one, hard when not.
TEST(Scene, CornersSmoothAcrossPositionsOfFacesThatShareAGroup) {
    const std::vector<Vec3> fold = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},  // in z = 0, normal +z
                                    {0, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // in x = 0, normal +x
    const struct {
        const char *what;
        uint32_t first, second;
        bool smooth;
    } cases[] = {
        {"one group", 1, 1, true},         {"other groups", 1, 2, false},
        {"a shared bit", 3, 2, true},      {"group 32", 0x80000000u, 0x80000001u, true},
        {"no group and one", 0, 1, false}, {"no groups", 0, 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const MeshPtr mesh = load(scene(object_chunk(
            "fold", trimesh_chunk(cat({vertices_chunk(fold),
                                       faces_chunk({{0, 1, 2}, {3, 4, 5}},
                                                   smoothing_chunk({c.first, c.second}))})))));
        ASSERT_NE(mesh, nullptr);
        const skr_vec3 *n = skr_mesh_object_details(mesh.get(), 0)->corner_normals;
        // Corners a and c of the first face lie on the edge; b does not.
        const float x = c.smooth ? HALF : 0.0f, z = c.smooth ? HALF : 1.0f;
        expect_vec(n[0], x, 0, z);
        expect_vec(n[1], 0, 0, 1);
        expect_vec(n[2], x, 0, z);
        expect_vec(n[3], c.smooth ? HALF : 1.0f, 0, c.smooth ? HALF : 0.0f);
        expect_vec(n[5], 1, 0, 0);
    }
}

// Faces without a normal add nothing and keep theirs; opposite faces in one group cancel out and
// take their own; without a smoothing list every corner takes its vertex's 1.0 normal.
TEST(Scene, CornerNormalsOfFacesWithoutAreaOrList) {
    const std::vector<Vec3> vs = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}};
    const MeshPtr mesh = load(scene(cat({
        object_chunk("flat", trimesh_chunk(cat(
                                 {vertices_chunk(vs), faces_chunk({{0, 1, 2}, {0, 1, 3}, {0, 2, 1}},
                                                                  smoothing_chunk({1, 1, 1}))}))),
        mesh_object("plain", vs, {{0, 1, 2}, {0, 1, 9}}, {}),
    })));
    ASSERT_NE(mesh, nullptr);
    const skr_object_details *flat = skr_mesh_object_details(mesh.get(), 0);
    EXPECT_TRUE(std::isnan(flat->corner_normals[3].x)) << "a face on a line";
    // Faces 0 and 2 are back to back: at every shared corner their normals cancel out.
    expect_vec(flat->corner_normals[0], 0, 0, 1);
    expect_vec(flat->corner_normals[6], 0, 0, -1);

    const skr_mesh_object &plain = mesh->objects[1];
    const skr_object_details *d = skr_mesh_object_details(mesh.get(), 1);
    EXPECT_EQ(d->smoothing_groups, nullptr);
    EXPECT_EQ(d->face_materials[0], SKR_NO_MATERIAL);
    EXPECT_EQ(std::memcmp(&d->corner_normals[0], &plain.vertex_normals[0], sizeof(skr_vec3)), 0);
    EXPECT_EQ(std::memcmp(&d->corner_normals[2], &plain.vertex_normals[2], sizeof(skr_vec3)), 0);
    EXPECT_TRUE(std::isnan(d->corner_normals[5].x)) << "a corner past the vertices";
}

TEST(Scene, TexturedQuadWithAFrameIsReadValueByValue) {
    const MeshPtr mesh = load(scene_quad());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(skr_mesh_material_count(mesh.get()), 1u);
    const skr_material &m = *skr_mesh_material(mesh.get(), 0);
    EXPECT_STREQ(m.name, "wood");
    expect_rgb(m.ambient, 10, 20, 30);
    expect_rgb(m.diffuse, 200, 150, 100);
    expect_rgb(m.specular, 255, 255, 255);
    EXPECT_FLOAT_EQ(m.shininess, 0.4f);
    EXPECT_FLOAT_EQ(m.shininess_strength, 0.6f);
    EXPECT_FLOAT_EQ(m.transparency, 0.25f);
    EXPECT_NE(m.two_sided, 0);
    EXPECT_STREQ(m.texture_map.file_name, "WOOD.TGA");
    EXPECT_FLOAT_EQ(m.texture_map.strength, 0.8f);
    EXPECT_EQ(m.texture_map.u_scale, 2.0f);
    EXPECT_EQ(m.texture_map.v_scale, 3.0f);
    EXPECT_EQ(m.texture_map.u_offset, 0.25f);
    EXPECT_EQ(m.texture_map.v_offset, 0.5f);
    EXPECT_STREQ(m.opacity_map.file_name, "MASK.TGA");
    EXPECT_EQ(m.opacity_map.u_scale, 1.0f);
    EXPECT_EQ(m.opacity_map.v_offset, 0.0f);
    EXPECT_STREQ(m.bump_map.file_name, "BUMP.TGA");
    EXPECT_FLOAT_EQ(m.bump_map.strength, 0.3f);
    EXPECT_STREQ(m.specular_map.file_name, "SHINE.TGA");

    const skr_mesh_object &o = mesh->objects[0];
    EXPECT_EQ(o.uv_count, 4u);
    const skr_object_details &d = *skr_mesh_object_details(mesh.get(), 0);
    EXPECT_EQ(d.face_materials[0], 0u);
    EXPECT_EQ(d.face_materials[1], 0u);
    EXPECT_EQ(d.smoothing_groups, nullptr);
    ASSERT_NE(d.has_frame, 0);
    expect_vec(d.frame_axes[0], 0, 1, 0);
    expect_vec(d.frame_axes[1], -1, 0, 0);
    expect_vec(d.frame_axes[2], 0, 0, 1);
    expect_vec(d.frame_origin, 5, 6, 7);
    // The frame is not applied: the vertices stand as stored.
    expect_vec(o.vertices[2], 2, 1, 0);
    for (int k = 0; k < 6; k++) {
        expect_vec(d.corner_normals[k], 0, 0, 1);
    }
}

// Lists name materials by name, wherever in the file the block is: the first block of a name
// counts, a name no block holds gives no material, a face in two lists takes the later one, and
// a later face list drops the earlier one's lists.
TEST(Scene, FaceListsNameMaterialsByName) {
    MaterialSpec a, b, twin;
    a.name = "a";
    b.name = "b";
    twin.name = "a";
    twin.diffuse = {9, 9, 9};
    const std::vector<Vec3> vs = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Bytes lists = cat({face_material_chunk("b", {0, 1}), face_material_chunk("a", {1, 2}),
                             face_material_chunk("none", {3}), face_material_chunk("b", {9})});
    const MeshPtr mesh = load(scene(cat({
        object_chunk("o", trimesh_chunk(cat(
                              {vertices_chunk(vs),
                               faces_chunk({{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}},
                                           lists)}))),
        object_chunk("replaced",
                     trimesh_chunk(cat({vertices_chunk(vs),
                                        faces_chunk({{0, 1, 2}}, face_material_chunk("a", {0})),
                                        faces_chunk({{0, 1, 2}, {0, 2, 1}})}))),
        material_chunk(a),
        material_chunk(b),
        material_chunk(twin),
    })));
    ASSERT_NE(mesh, nullptr);
    const uint32_t *m = skr_mesh_object_details(mesh.get(), 0)->face_materials;
    EXPECT_EQ((std::vector<uint32_t>(m, m + 5)),
              (std::vector<uint32_t>{1, 0, 0, SKR_NO_MATERIAL, SKR_NO_MATERIAL}));
    const uint32_t *r = skr_mesh_object_details(mesh.get(), 1)->face_materials;
    EXPECT_EQ((std::vector<uint32_t>(r, r + 2)),
              (std::vector<uint32_t>{SKR_NO_MATERIAL, SKR_NO_MATERIAL}));
}

// ---- Objects' kinds, the keyframer's tree ----

TEST(Scene, ObjectsSayWhatTheyAre) {
    const MeshPtr mesh = load(scene(cat({
        object_chunk("light", chunk(0x4600, Bytes(12, 0))),
        object_chunk("camera", chunk(0x4700, Bytes(32, 0))),
        mesh_object("mesh", {{0, 0, 0}}, {}, {}),
        object_chunk("empty", {}),
    })));
    ASSERT_NE(mesh, nullptr);
    const unsigned kinds[] = {SKR_3DS_LIGHT, SKR_3DS_CAMERA, SKR_3DS_TRIANGLES, 0};
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(skr_mesh_object_details(mesh.get(), i)->kind, kinds[i]) << mesh->objects[i].name;
    }
    // Lists before any object block make a triangle mesh.
    const Bytes bare = cat({chunk_with_length(0x4D4D, 6 + 20, {}), vertices_chunk({{1, 2, 3}})});
    const MeshPtr unnamed = load(bare);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(skr_mesh_object_details(unnamed.get(), 0)->kind,
              static_cast<unsigned>(SKR_3DS_TRIANGLES));
}

TEST(Scene, TwoNodeTreeIsReadValueByValue) {
    const MeshPtr mesh = load(scene_tree());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(skr_mesh_node_count(mesh.get()), 2u);
    EXPECT_EQ(skr_mesh_node(mesh.get(), 2), nullptr);
    const skr_node &base = *skr_mesh_node(mesh.get(), 0);
    const skr_node &arm = *skr_mesh_node(mesh.get(), 1);
    EXPECT_EQ(base.size, sizeof(skr_node));
    EXPECT_EQ(base.kind, static_cast<unsigned>(SKR_3DS_NODE_OBJECT));
    EXPECT_STREQ(base.name, "base");
    EXPECT_EQ(base.instance, nullptr);
    EXPECT_EQ(base.id, 0u);
    EXPECT_EQ(base.parent_id, SKR_3DS_NO_PARENT);
    EXPECT_EQ(base.parent, SKR_NONE);
    EXPECT_EQ(base.object, 0u);
    expect_vec(base.pivot, 1, 2, 3);
    expect_vec(base.position, 4, 5, 6);
    EXPECT_EQ(base.rotation_angle, 0.5f);
    expect_vec(base.rotation_axis, 0, 1, 0);
    expect_vec(base.scale, 2, 3, 4);
    EXPECT_EQ(base.position_keys, 1u);
    EXPECT_EQ(base.rotation_keys, 1u);
    EXPECT_EQ(base.scale_keys, 1u);
    EXPECT_EQ(base.other_keys, 0u);

    EXPECT_STREQ(arm.name, "arm");
    EXPECT_STREQ(arm.instance, "left");
    EXPECT_EQ(arm.id, 1u);
    EXPECT_EQ(arm.parent_id, 0u);
    EXPECT_EQ(arm.parent, 0u);
    EXPECT_EQ(arm.object, 1u);
    expect_vec(arm.scale, 1, 1, 1);
}

// A node's parent is the last node before it of the number it names, so the nodes always make a
// tree; a node without a number of its own takes its place among the nodes; only object nodes
// place objects.
TEST(Scene, NodesHangOnlyFromNodesBeforeThem) {
    const MeshPtr mesh = load(scene_with_keyframer(
        mesh_object("o", {{0, 0, 0}}, {}, {}),
        keyframer_chunk({
            node_spec(-1, "o"),                // 0: number 0
            node_spec(-1, "$$$DUMMY", 0),      // 1: number 1, under node 0
            node_spec(7, "o", 8),              // 2: its parent comes after it
            node_spec(8, "nothing"),           // 3
            node_spec(9, "o", 9),              // 4: its own parent
            node_spec(3, "o"),                 // 5
            node_spec(3, "o"),                 // 6: the same number again
            node_spec(-1, "o", 3, "", 0xB003), // 7: under node 6; a camera's node
        })));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(skr_mesh_node_count(mesh.get()), 8u);
    const size_t parents[] = {SKR_NONE, 0, SKR_NONE, SKR_NONE, SKR_NONE, SKR_NONE, SKR_NONE, 6};
    const size_t objects[] = {0, SKR_NONE, 0, SKR_NONE, 0, 0, 0, SKR_NONE};
    for (size_t i = 0; i < 8; i++) {
        SCOPED_TRACE("node " + std::to_string(i));
        EXPECT_EQ(skr_mesh_node(mesh.get(), i)->parent, parents[i]);
        EXPECT_EQ(skr_mesh_node(mesh.get(), i)->object, objects[i]);
    }
    EXPECT_EQ(skr_mesh_node(mesh.get(), 1)->id, 1u);
    EXPECT_EQ(skr_mesh_node(mesh.get(), 7)->kind, static_cast<unsigned>(SKR_3DS_NODE_CAMERA));
}

// ---- 1.0 results stay as they were ----

std::vector<std::string> corpus_and_sample() {
    std::vector<std::string> files;
    const char *source = std::getenv("SKERROW_SOURCE_DIR");
    const std::string dir =
        std::string(source != nullptr ? source : ".") + "/tests/fuzz/corpus/3ds";
    if (DIR *d = opendir(dir.c_str())) {
        while (const dirent *e = readdir(d)) {
            if (e->d_name[0] != '.') {
                files.push_back(dir + "/" + e->d_name);
            }
        }
        closedir(d);
    }
    const char *game = std::getenv("SKERROW_GAME_DIR");
    files.push_back(std::string(game != nullptr ? game : ".") + "/samples/planet.3ds");
    EXPECT_GT(files.size(), 3u);
    return files;
}

Bytes read_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A run of entries as text: where it starts, how many, and a digest of their bytes.
std::string run_text(const char *kind, size_t first, const void *p, size_t n, size_t size) {
    const std::string bytes(static_cast<const char *>(p), n * size);
    return std::string(kind) + " " + std::to_string(first) + " " + std::to_string(n) + " " +
           std::to_string(std::hash<std::string>()(bytes));
}

// A walk's calls of the 1.0 kinds, as text: every header, name, list and run of entries.
struct WalkLog {
    std::vector<std::string> calls;
    std::vector<std::pair<size_t, size_t>> inside; // the bodies of the chunks of the scene
};

std::vector<std::string> walk_log(const Bytes &file, bool scene_walk, std::string *result) {
    WalkLog log;
    skr_scene_visitor v = {};
    v.size = sizeof v;
    v.chunk = [](void *user, size_t offset, unsigned id, int has_length, uint32_t length) {
        WalkLog *l = static_cast<WalkLog *>(user);
        for (const auto &body : l->inside) {
            if (offset >= body.first && offset < body.second) {
                return 0; // a header inside one of the scene's chunks, which 1.0 skipped
            }
        }
        if (id == SKR_3DS_FACE_MATERIAL || id == SKR_3DS_SMOOTHING || id == SKR_3DS_FRAME ||
            id == SKR_3DS_MATERIAL || id == SKR_3DS_KEYFRAMER) {
            l->inside.push_back({offset + 6, offset + length});
        }
        l->calls.push_back("chunk " + std::to_string(offset) + " " + std::to_string(id) + " " +
                           std::to_string(has_length) + " " + std::to_string(length));
        return 0;
    };
    v.object = [](void *user, const char *name, size_t length, int terminated) {
        static_cast<WalkLog *>(user)->calls.push_back("object " + std::string(name, length) + " " +
                                                      std::to_string(terminated));
        return 0;
    };
    v.list = [](void *user, unsigned id, unsigned count, size_t entries) {
        if (id != SKR_3DS_FACE_MATERIAL && id != SKR_3DS_SMOOTHING) {
            static_cast<WalkLog *>(user)->calls.push_back("list " + std::to_string(id) + " " +
                                                          std::to_string(count) + " " +
                                                          std::to_string(entries));
        }
        return 0;
    };
    v.vertices = [](void *user, size_t first, const skr_vec3 *p, size_t n) {
        static_cast<WalkLog *>(user)->calls.push_back(run_text("vertices", first, p, n, sizeof *p));
        return 0;
    };
    v.faces = [](void *user, size_t first, const skr_face *p, size_t n) {
        static_cast<WalkLog *>(user)->calls.push_back(run_text("faces", first, p, n, sizeof *p));
        return 0;
    };
    v.uvs = [](void *user, size_t first, const skr_uv *p, size_t n) {
        static_cast<WalkLog *>(user)->calls.push_back(run_text("uvs", first, p, n, sizeof *p));
        return 0;
    };
    skr_error error;
    int code;
    if (scene_walk) {
        code = skr_mesh_walk_scene(file.data(), file.size(), &v, &log, &error);
    } else {
        skr_mesh_visitor old = {v.chunk, v.object, v.list, v.vertices, v.faces, v.uvs};
        code = skr_mesh_walk(file.data(), file.size(), &old, &log, &error);
    }
    *result = std::to_string(code) + " " + error.message;
    return log.calls;
}

// The file with every chunk the scene walk reads besides the lists given an id the readers
// skip, as 1.0 skipped them all: the headers' places come from the 1.0 walk.
Bytes hide_scene(Bytes file) {
    std::vector<size_t> at;
    skr_mesh_visitor v = {};
    v.chunk = [](void *user, size_t offset, unsigned id, int has_length, uint32_t) {
        if (has_length &&
            (id == SKR_3DS_FACE_MATERIAL || id == SKR_3DS_SMOOTHING || id == SKR_3DS_FRAME ||
             id == SKR_3DS_MATERIAL || id == SKR_3DS_KEYFRAMER)) {
            static_cast<std::vector<size_t> *>(user)->push_back(offset);
        }
        return 0;
    };
    skr_mesh_walk(file.data(), file.size(), &v, &at, nullptr);
    for (size_t offset : at) {
        file[offset] = 0xFF;
        file[offset + 1] = 0x7F;
    }
    return file;
}

// A message with the chunk id it names left out.
std::string without_id(std::string message) {
    const size_t at = message.find("chunk 0x");
    return at == std::string::npos ? message : message.erase(at + 6, 6);
}

// Whether two loads hold the same 1.0 results: the same verdict (whatever chunk id it names),
// objects, lists and normals, to the bit.
std::string differences(const Bytes &a, const Bytes &b) {
    skr_error ea, eb;
    MeshPtr ma(skr_mesh_load_memory(a.data(), a.size(), &ea));
    MeshPtr mb(skr_mesh_load_memory(b.data(), b.size(), &eb));
    if ((ma == nullptr) != (mb == nullptr) || ea.code != eb.code ||
        without_id(ea.message) != without_id(eb.message)) {
        return std::string("verdicts: ") + ea.message + " | " + eb.message;
    }
    if (ma == nullptr) {
        return "";
    }
    if (ma->object_count != mb->object_count) {
        return "object counts";
    }
    const auto same = [](const void *x, const void *y, size_t n) {
        return n == 0 || std::memcmp(x, y, n) == 0;
    };
    for (size_t i = 0; i < ma->object_count; i++) {
        const skr_mesh_object &x = ma->objects[i], &y = mb->objects[i];
        if (std::string(x.name) != y.name || x.vertex_count != y.vertex_count ||
            x.face_count != y.face_count || x.uv_count != y.uv_count ||
            !same(x.vertices, y.vertices, x.vertex_count * sizeof(skr_vec3)) ||
            !same(x.vertex_normals, y.vertex_normals, x.vertex_count * sizeof(skr_vec3)) ||
            !same(x.faces, y.faces, x.face_count * sizeof(skr_face)) ||
            !same(x.face_normals, y.face_normals, x.face_count * sizeof(skr_vec3)) ||
            !same(x.uvs, y.uvs, x.uv_count * sizeof(skr_uv))) {
            return "object " + std::to_string(i);
        }
    }
    return "";
}

// Every fixture walks alike both ways, call by call, to the same verdict: the scene walk only
// adds the headers inside the chunks it reads and their lists. Its load holds what it holds with
// those chunks hidden.
TEST(Scene, FixturesWalkAndLoadAsBeforeWithTheSceneBesides) {
    for (const std::string &path : corpus_and_sample()) {
        SCOPED_TRACE(path);
        const Bytes file = read_bytes(path);
        std::string old_result, new_result;
        const std::vector<std::string> old_log = walk_log(file, false, &old_result);
        EXPECT_EQ(walk_log(file, true, &new_result), old_log);
        EXPECT_EQ(new_result, old_result);
        EXPECT_EQ(differences(file, hide_scene(file)), "");
    }
}

// What the scene adds changes no 1.0 result, whole or damaged: a file loads as it loads with
// those chunks hidden, and what they hold is read as far as it makes sense.
TEST(Scene, ChunksOfTheSceneChangeNo10Result) {
    MaterialSpec plain;
    plain.name = "plain";
    const Bytes name_without_end = chunk(0xAFFF, chunk(0xA000, Bytes{'x', 'y'}));
    const Bytes colour_past_block =
        chunk(0xAFFF, cat({chunk(0xA000, name_bytes("cut")), chunk_with_length(0xA020, 60, {})}));
    const Bytes short_subchunk =
        chunk(0xAFFF, cat({chunk(0xA000, name_bytes("short")), chunk_with_length(0xA020, 3, {}),
                           chunk(0xA081, {})}));
    Bytes long_list = face_material_chunk("plain", {0});
    long_list[6 + 6] = 9; // states 9 faces, holds 1
    const Bytes list_without_name = chunk(0x4130, Bytes{'p', 'l'});
    Bytes track(14, 0);
    track[10] = 5; // states 5 keys, holds none
    const Bytes cut_track =
        chunk(0xB000, chunk(0xB002, cat({chunk(0xB010, cat({name_bytes("o"), Bytes(6, 0xFF)})),
                                         chunk(0xB020, track)})));
    const struct {
        const char *what;
        Bytes face_chunks, after_faces, editor_after, keyframer;
        const char *material_name; // of the last material, "" for none
        uint32_t face0_material, face1_material, face1_groups;
        bool has_frame;
        long position_keys = -1; // of the one node, -1 for none
    } cases[] = {
        {"the cube's and quad's chunks",
         cat({face_material_chunk("plain", {1}), smoothing_chunk({4, 8})}),
         frame_chunk({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}), material_chunk(plain),
         keyframer_chunk({NodeSpec{}}), "plain", SKR_NO_MATERIAL, 0, 8, true},
        {"a material name without its end",
         {},
         {},
         name_without_end,
         {},
         "",
         SKR_NO_MATERIAL,
         SKR_NO_MATERIAL,
         0,
         false},
        {"a colour past its block",
         {},
         {},
         colour_past_block,
         {},
         "cut",
         SKR_NO_MATERIAL,
         SKR_NO_MATERIAL,
         0,
         false},
        {"a chunk shorter than its header in a block",
         {},
         {},
         short_subchunk,
         {},
         "short",
         SKR_NO_MATERIAL,
         SKR_NO_MATERIAL,
         0,
         false},
        {"a list stating more faces than it holds",
         long_list,
         {},
         material_chunk(plain),
         {},
         "plain",
         0,
         SKR_NO_MATERIAL,
         0,
         false},
        {"a list without a name",
         list_without_name,
         {},
         material_chunk(plain),
         {},
         "plain",
         SKR_NO_MATERIAL,
         SKR_NO_MATERIAL,
         0,
         false},
        {"a short smoothing list",
         smoothing_chunk({5}),
         {},
         {},
         {},
         "",
         SKR_NO_MATERIAL,
         SKR_NO_MATERIAL,
         0,
         false},
        {"a short frame",
         {},
         chunk(0x4160, Bytes(40, 0)),
         {},
         {},
         "",
         SKR_NO_MATERIAL,
         SKR_NO_MATERIAL,
         0,
         false},
        {"a keyframer past the end",
         {},
         {},
         {},
         chunk_with_length(0xB000, 900, Bytes(20, 0)),
         "",
         SKR_NO_MATERIAL,
         SKR_NO_MATERIAL,
         0,
         false},
        {"a material block past the end",
         {},
         {},
         chunk_with_length(0xAFFF, 900, Bytes(8, 0)),
         {},
         "",
         SKR_NO_MATERIAL,
         SKR_NO_MATERIAL,
         0,
         false},
        {"a track cut short",
         {},
         {},
         {},
         cut_track,
         "",
         SKR_NO_MATERIAL,
         SKR_NO_MATERIAL,
         0,
         false,
         5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes object =
            object_chunk("o", trimesh_chunk(cat({vertices_chunk({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}),
                                                 faces_chunk({{0, 1, 2}, {0, 2, 1}}, c.face_chunks),
                                                 c.after_faces})));
        // Blocks past the end come last, where their length can reach past it.
        const Bytes file = scene_with_keyframer(cat({object, c.editor_after}), c.keyframer);
        EXPECT_EQ(differences(file, hide_scene(file)), "");
        skr_error error;
        MeshPtr mesh(skr_mesh_load_memory(file.data(), file.size(), &error));
        if (mesh == nullptr) {
            continue;
        }
        const size_t materials = skr_mesh_material_count(mesh.get());
        EXPECT_STREQ(materials > 0 ? skr_mesh_material(mesh.get(), materials - 1)->name : "",
                     c.material_name);
        const skr_object_details *d = skr_mesh_object_details(mesh.get(), 0);
        EXPECT_EQ(d->face_materials[0], c.face0_material);
        EXPECT_EQ(d->face_materials[1], c.face1_material);
        EXPECT_EQ(d->smoothing_groups != nullptr ? d->smoothing_groups[1] : 0, c.face1_groups);
        EXPECT_EQ(d->has_frame != 0, c.has_frame);
        if (c.position_keys >= 0) {
            ASSERT_EQ(skr_mesh_node_count(mesh.get()), 1u);
            const skr_node *n = skr_mesh_node(mesh.get(), 0);
            EXPECT_EQ(n->position_keys, static_cast<size_t>(c.position_keys));
            expect_vec(n->position, 0, 0, 0);
            EXPECT_EQ(n->parent_id, 0xFFFFu);
        }
    }
}

// ---- The scene walk ----

struct SceneLog {
    std::vector<std::string> calls;
    int end_at_material = 0;
};

skr_scene_visitor scene_logger() {
    skr_scene_visitor v = {};
    v.size = sizeof v;
    v.chunk = [](void *user, size_t, unsigned id, int, uint32_t) {
        char text[16];
        std::snprintf(text, sizeof text, "%04X", id);
        static_cast<SceneLog *>(user)->calls.push_back(text);
        return 0;
    };
    v.list = [](void *user, unsigned id, unsigned count, size_t entries) {
        static_cast<SceneLog *>(user)->calls.push_back("list " + std::to_string(id) + " " +
                                                       std::to_string(count) + " " +
                                                       std::to_string(entries));
        return 0;
    };
    v.face_material = [](void *user, const char *name) {
        static_cast<SceneLog *>(user)->calls.push_back(std::string("face_material ") + name);
        return 0;
    };
    v.indices = [](void *user, size_t first, const uint32_t *values, size_t n) {
        std::string text = "indices " + std::to_string(first) + ":";
        for (size_t i = 0; i < n; i++) {
            text += " " + std::to_string(values[i]);
        }
        static_cast<SceneLog *>(user)->calls.push_back(text);
        return 0;
    };
    v.frame = [](void *user, const skr_vec3 *f) {
        static_cast<SceneLog *>(user)->calls.push_back("frame " + std::to_string(f[3].z));
        return 0;
    };
    v.material = [](void *user, const skr_material *m) {
        SceneLog *log = static_cast<SceneLog *>(user);
        log->calls.push_back(std::string("material ") + m->name + " " + m->texture_map.file_name);
        return log->end_at_material;
    };
    v.node = [](void *user, const skr_node *n) {
        static_cast<SceneLog *>(user)->calls.push_back(
            std::string("node ") + n->name + " " + std::to_string(n->id) + " " +
            std::to_string(n->parent_id) + (n->parent == SKR_NONE ? " unlinked" : ""));
        return 0;
    };
    return v;
}

// Every header the walk reads, nested ones too, and each of the scene's parts once read whole.
TEST(Scene, TheSceneWalkHandsOutEveryPartInFileOrder) {
    const Bytes file = scene_with_keyframer(
        cat({material_chunk(quad_wood()),
             quad_object(cat({face_material_chunk("wood", {1, 0}), smoothing_chunk({1, 2})}),
                         frame_chunk({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 7}))}),
        keyframer_chunk({node_spec(4, "quad")}));
    SceneLog log;
    const skr_scene_visitor v = scene_logger();
    skr_error error;
    EXPECT_EQ(skr_mesh_walk_scene(file.data(), file.size(), &v, &log, &error), SKR_OK);
    const std::vector<std::string> expected = {"4D4D",
                                               "3D3D",
                                               "AFFF",
                                               "A000",
                                               "A010",
                                               "0011",
                                               "A020",
                                               "0011",
                                               "A030",
                                               "0011",
                                               "A040",
                                               "0030",
                                               "A041",
                                               "0030",
                                               "A050",
                                               "0030",
                                               "A081",
                                               "A200",
                                               "0030",
                                               "A300",
                                               "A354",
                                               "A356",
                                               "A358",
                                               "A35A",
                                               "A204",
                                               "0030",
                                               "A300",
                                               "A210",
                                               "0030",
                                               "A300",
                                               "A230",
                                               "0030",
                                               "A300",
                                               "material wood WOOD.TGA",
                                               "4000",
                                               "4100",
                                               "4110",
                                               "list 16656 4 4",
                                               "4120",
                                               "list 16672 2 2",
                                               "4130",
                                               "face_material wood",
                                               "list 16688 2 2",
                                               "indices 0: 1 0",
                                               "4150",
                                               "list 16720 2 2",
                                               "indices 0: 1 2",
                                               "4140",
                                               "list 16704 4 4",
                                               "4160",
                                               "frame 7.000000",
                                               "B000",
                                               "B00A",
                                               "B002",
                                               "B030",
                                               "B010",
                                               "B013",
                                               "B020",
                                               "B021",
                                               "B022",
                                               "node quad 4 65535 unlinked"};
    EXPECT_EQ(log.calls, expected);
}

// A caller's visitor of an older size has none of the later functions called; a visitor's value
// ends the walk in the part it was handed.
TEST(Scene, TheVisitorsSizeAndValueAreKept) {
    const Bytes file = scene_quad();
    skr_error error;
    // Up to the later functions, or into the first of them.
    for (const size_t size : {offsetof(skr_scene_visitor, face_material),
                              offsetof(skr_scene_visitor, face_material) + 4}) {
        SCOPED_TRACE(size);
        SceneLog log;
        skr_scene_visitor v = scene_logger();
        v.size = size;
        EXPECT_EQ(skr_mesh_walk_scene(file.data(), file.size(), &v, &log, &error), SKR_OK);
        for (const std::string &call : log.calls) {
            EXPECT_EQ(call.find("material"), std::string::npos) << call;
        }
        EXPECT_NE(std::find(log.calls.begin(), log.calls.end(), "A300"), log.calls.end())
            << "the headers inside the material block come through";
    }

    SceneLog log;
    log.end_at_material = 9;
    const skr_scene_visitor v = scene_logger();
    EXPECT_EQ(skr_mesh_walk_scene(file.data(), file.size(), &v, &log, &error), 9);
    EXPECT_EQ(error.code, 9);
    EXPECT_STREQ(error.message, "3DS: the walk was ended in the chunk at byte 12");
    EXPECT_EQ(log.calls.back(), "material wood WOOD.TGA");

    EXPECT_EQ(skr_mesh_walk_scene(file.data(), file.size(), nullptr, nullptr, &error), SKR_OK);
    EXPECT_STREQ(error.message, "");
}

// NULL meshes and indices past the end answer nothing.
TEST(Scene, AccessorsAnswerNothingOutsideTheMesh) {
    EXPECT_EQ(skr_mesh_material_count(nullptr), 0u);
    EXPECT_EQ(skr_mesh_material(nullptr, 0), nullptr);
    EXPECT_EQ(skr_mesh_object_details(nullptr, 0), nullptr);
    EXPECT_EQ(skr_mesh_node_count(nullptr), 0u);
    EXPECT_EQ(skr_mesh_node(nullptr, 0), nullptr);
    const MeshPtr mesh = load(scene({}));
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(skr_mesh_object_details(mesh.get(), 0), nullptr);
    EXPECT_EQ(skr_mesh_material(mesh.get(), SKR_NONE), nullptr);
}

} // namespace
