// Test support: 3DS files with a scene, made by the 3DS writer, that the library's, the
// converter's and the viewer's tests read: a cube of two materials and two smoothing groups, a
// textured quad with a frame, and a two-node tree; and TGA files for their textures.
#pragma once

#include <vector> // Required for: std::vector

#include "tools/formats/writer_3ds.h"

// A cube of side 2 about the origin, its 8 corners shared by its 12 faces, wound outwards, with
// a mapping pair per corner: the bottom and top (faces 0 to 3) of material "lid", red, in
// smoothing group 1; the four sides (faces 4 to 11) of material "wall", blue, 30% transparent,
// two-sided, with the texture WOOD.TGA at 80% tiled twice across and three times up, moved by
// (0.25, 0.5), in group 2.
inline const std::vector<Vec3> &cube_vertices() {
    static const std::vector<Vec3> vertices = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                               {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    return vertices;
}

inline const std::vector<MeshFace> &cube_faces() {
    static const std::vector<MeshFace> faces = {
        {0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, // bottom, top
        {0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5}, // front, right
        {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}, // back, left
    };
    return faces;
}

inline MaterialSpec cube_lid() {
    MaterialSpec m;
    m.name = "lid";
    m.diffuse = {255, 0, 0};
    return m;
}

inline MaterialSpec cube_wall(const std::string &texture = "WOOD.TGA") {
    MaterialSpec m;
    m.name = "wall";
    m.diffuse = {0, 0, 255};
    m.transparency = 30;
    m.two_sided = true;
    m.texture = {texture, 80, 2.0f, 3.0f, 0.25f, 0.5f};
    return m;
}

// The cube, its wall's texture named as given.
inline Bytes scene_cube(const std::string &texture = "WOOD.TGA") {
    const Bytes faces =
        faces_chunk(cube_faces(), cat({face_material_chunk("lid", {0, 1, 2, 3}),
                                       face_material_chunk("wall", {4, 5, 6, 7, 8, 9, 10, 11}),
                                       smoothing_chunk({1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2})}));
    std::vector<Uv> uvs;
    for (const Vec3 &v : cube_vertices()) {
        uvs.push_back({(v.x + 1) / 2, (v.y + v.z + 2) / 4});
    }
    return scene(cat({material_chunk(cube_lid()), material_chunk(cube_wall(texture)),
                      object_chunk("cube", trimesh_chunk(cat({vertices_chunk(cube_vertices()),
                                                              faces, mapping_chunk(uvs)})))}));
}

// A quad of two faces with a mapping pair per vertex, a frame, and a material with every kind
// of value and all four maps.
inline MaterialSpec quad_wood() {
    MaterialSpec m;
    m.name = "wood";
    m.ambient = {10, 20, 30};
    m.diffuse = {200, 150, 100};
    m.specular = {255, 255, 255};
    m.shininess = 40;
    m.shininess_strength = 60;
    m.transparency = 25;
    m.two_sided = true;
    m.texture = {"WOOD.TGA", 80, 2.0f, 3.0f, 0.25f, 0.5f};
    m.opacity.file_name = "MASK.TGA";
    m.bump = {"BUMP.TGA", 30};
    m.specular_map.file_name = "SHINE.TGA";
    return m;
}

// The quad's object, its face list's own chunks and what follows its lists given.
inline Bytes quad_object(const Bytes &face_chunks, const Bytes &after_lists) {
    return object_chunk(
        "quad", trimesh_chunk(cat({vertices_chunk({{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}}),
                                   faces_chunk({{0, 1, 2}, {0, 2, 3}}, face_chunks),
                                   mapping_chunk({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), after_lists})));
}

inline Bytes scene_quad() {
    return scene(cat({material_chunk(quad_wood()),
                      quad_object(face_material_chunk("wood", {0, 1}),
                                  frame_chunk({0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {5, 6, 7}))}));
}

// A node of the keyframer: its number (-1 for none), what it places, its parent's number, its own
// name ("" for none) and its tag.
inline NodeSpec node_spec(int id, const std::string &name, unsigned parent = 0xFFFF,
                          const std::string &instance = "", unsigned tag = 0xB002) {
    NodeSpec n;
    n.tag = tag;
    n.id = id;
    n.name = name;
    n.parent = parent;
    n.instance = instance;
    return n;
}

// Two triangles and a two-node tree: "arm" (its own name "left") hangs from "base", whose node
// has a pivot and a first frame of its own.
inline NodeSpec tree_base() {
    NodeSpec n = node_spec(0, "base");
    n.pivot = {1, 2, 3};
    n.position = {4, 5, 6};
    n.angle = 0.5f;
    n.axis = {0, 1, 0};
    n.scale = {2, 3, 4};
    return n;
}

inline NodeSpec tree_arm() {
    return node_spec(1, "arm", 0, "left");
}

inline Bytes tree_objects() {
    const std::vector<Vec3> tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    return cat(
        {mesh_object("base", tri, {{0, 1, 2}}, {}), mesh_object("arm", tri, {{0, 2, 1}}, {})});
}

inline Bytes scene_tree() {
    return scene_with_keyframer(tree_objects(), keyframer_chunk({tree_base(), tree_arm()}));
}

// A TGA file of width x height RGBA pixels, its top row first.
inline Bytes tga_file(int width, int height, const std::vector<uint8_t> &rgba) {
    Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put_u16(b, static_cast<unsigned>(width));
    put_u16(b, static_cast<unsigned>(height));
    b.push_back(32);
    b.push_back(0x28); // top row first, 8 bits of alpha
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        b.insert(b.end(), {rgba[i + 2], rgba[i + 1], rgba[i], rgba[i + 3]});
    }
    return b;
}
