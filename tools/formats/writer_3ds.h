// Builds 3DS files byte by byte, so the sample mesh and every test file are made in code.
#pragma once

#include <cstdint>          // Required for: uint8_t, uint32_t
#include <cstring>          // Required for: memcpy()
#include <initializer_list> // Required for: std::initializer_list
#include <string>           // Required for: std::string
#include <utility>          // Required for: std::pair
#include <vector>           // Required for: std::vector

#include "mesh/mesh3ds.h"
#include "tools/formats/bytes.h"

struct Uv {
    float u, v;
};

inline void put_u16(Bytes &b, unsigned v) {
    b.push_back((uint8_t)(v & 0xFF));
    b.push_back((uint8_t)(v >> 8 & 0xFF));
}

inline void put_u32(Bytes &b, uint32_t v) {
    put_u16(b, v & 0xFFFF);
    put_u16(b, v >> 16);
}

inline void put_f32(Bytes &b, float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    put_u32(b, bits);
}

inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// A chunk whose header states the given length, whatever the body really holds.
inline Bytes chunk_with_length(unsigned id, uint32_t length, const Bytes &body) {
    Bytes out;
    put_u16(out, id);
    put_u32(out, length);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes chunk(unsigned id, const Bytes &body) {
    return chunk_with_length(id, (uint32_t)(6 + body.size()), body);
}

// A list chunk's body that states count n but holds the given entries.
inline Bytes vertices_body(unsigned n, const std::vector<Vec3> &vs) {
    Bytes b;
    put_u16(b, n);
    for (const Vec3 &v : vs) {
        put_f32(b, v.x);
        put_f32(b, v.y);
        put_f32(b, v.z);
    }
    return b;
}

inline Bytes faces_body(unsigned n, const std::vector<MeshFace> &fs) {
    Bytes b;
    put_u16(b, n);
    for (const MeshFace &f : fs) {
        put_u16(b, (unsigned)f.a);
        put_u16(b, (unsigned)f.b);
        put_u16(b, (unsigned)f.c);
        put_u16(b, 0x0007);
    }
    return b;
}

inline Bytes mapping_body(unsigned n, const std::vector<Uv> &uvs) {
    Bytes b;
    put_u16(b, n);
    for (const Uv &t : uvs) {
        put_f32(b, t.u);
        put_f32(b, t.v);
    }
    return b;
}

inline Bytes vertices_chunk(const std::vector<Vec3> &vs) {
    return chunk(0x4110, vertices_body((unsigned)vs.size(), vs));
}

// Material and smoothing lists sit inside the face chunk, after the faces.
inline Bytes faces_chunk(const std::vector<MeshFace> &fs, const Bytes &sub = {}) {
    return chunk(0x4120, cat({faces_body((unsigned)fs.size(), fs), sub}));
}

inline Bytes mapping_chunk(const std::vector<Uv> &uvs) {
    return chunk(0x4140, mapping_body((unsigned)uvs.size(), uvs));
}

inline Bytes name_bytes(const std::string &name) {
    Bytes b(name.begin(), name.end());
    b.push_back(0);
    return b;
}

inline Bytes object_chunk(const std::string &name, const Bytes &sub) {
    return chunk(0x4000, cat({name_bytes(name), sub}));
}

inline Bytes trimesh_chunk(const Bytes &sub) {
    return chunk(0x4100, sub);
}

// Main chunk around the 3D editor chunk around the given objects.
inline Bytes scene(const Bytes &objects) {
    return chunk(0x4D4D, chunk(0x3D3D, objects));
}

// One object with the three lists, in the order a modeller writes them.
inline Bytes mesh_object(const std::string &name, const std::vector<Vec3> &vs,
                         const std::vector<MeshFace> &fs, const std::vector<Uv> &uvs) {
    return object_chunk(
        name, trimesh_chunk(cat({vertices_chunk(vs), faces_chunk(fs), mapping_chunk(uvs)})));
}

// ---- A face list's own chunks, and an object's frame ----

// A material's faces (0x4130), to go inside the face chunk.
inline Bytes face_material_chunk(const std::string &material, const std::vector<int> &faces) {
    Bytes b = name_bytes(material);
    put_u16(b, (unsigned)faces.size());
    for (int f : faces) {
        put_u16(b, (unsigned)f);
    }
    return chunk(0x4130, b);
}

// Each face's smoothing groups (0x4150), bit k for group k + 1, to go inside the face chunk.
inline Bytes smoothing_chunk(const std::vector<uint32_t> &groups) {
    Bytes b;
    for (uint32_t g : groups) {
        put_u32(b, g);
    }
    return chunk(0x4150, b);
}

// An object's local frame (0x4160): three axes and the origin.
inline Bytes frame_chunk(const Vec3 &x, const Vec3 &y, const Vec3 &z, const Vec3 &origin) {
    Bytes b;
    for (const Vec3 &v : {x, y, z, origin}) {
        put_f32(b, v.x);
        put_f32(b, v.y);
        put_f32(b, v.z);
    }
    return chunk(0x4160, b);
}

// ---- Material blocks ----

struct Rgb8 {
    uint8_t r, g, b;
};

// A colour chunk of the given id holding a 24-bit colour (0x0011).
inline Bytes colour_chunk(unsigned id, Rgb8 c) {
    return chunk(id, chunk(0x0011, Bytes{c.r, c.g, c.b}));
}

// An amount chunk of the given id holding a whole percentage (0x0030).
inline Bytes percent_chunk(unsigned id, unsigned percent) {
    Bytes b;
    put_u16(b, percent);
    return chunk(id, chunk(0x0030, b));
}

// A map chunk of the given id (0xA200 texture, 0xA210 opacity, 0xA230 bump, 0xA204 specular):
// its strength, its file's name, and its scale and offset when they are not the plain ones.
struct MapSpec {
    std::string file_name;
    unsigned strength = 100;
    float u_scale = 1, v_scale = 1, u_offset = 0, v_offset = 0;
};

inline Bytes map_chunk(unsigned id, const MapSpec &m) {
    Bytes strength;
    put_u16(strength, m.strength);
    Bytes b = cat({chunk(0x0030, strength), chunk(0xA300, name_bytes(m.file_name))});
    const std::pair<unsigned, float> values[] = {
        {0xA354, m.u_scale}, {0xA356, m.v_scale}, {0xA358, m.u_offset}, {0xA35A, m.v_offset}};
    for (const auto &v : values) {
        if (v.second != (v.first < 0xA358 ? 1.0f : 0.0f)) {
            Bytes f;
            put_f32(f, v.second);
            b = cat({b, chunk(v.first, f)});
        }
    }
    return chunk(id, b);
}

// A material block (0xAFFF) as a modeller writes one: name, colours, amounts, then its maps.
struct MaterialSpec {
    std::string name;
    Rgb8 ambient = {0, 0, 0}, diffuse = {0, 0, 0}, specular = {0, 0, 0};
    unsigned shininess = 0, shininess_strength = 0, transparency = 0; // percentages
    bool two_sided = false;
    MapSpec texture, opacity, bump, specular_map; // a map whose file name is empty is left out
};

inline Bytes material_chunk(const MaterialSpec &m) {
    Bytes b = cat({chunk(0xA000, name_bytes(m.name)), colour_chunk(0xA010, m.ambient),
                   colour_chunk(0xA020, m.diffuse), colour_chunk(0xA030, m.specular),
                   percent_chunk(0xA040, m.shininess), percent_chunk(0xA041, m.shininess_strength),
                   percent_chunk(0xA050, m.transparency)});
    if (m.two_sided) {
        b = cat({b, chunk(0xA081, {})});
    }
    const std::pair<unsigned, const MapSpec *> maps[] = {
        {0xA200, &m.texture}, {0xA204, &m.specular_map}, {0xA210, &m.opacity}, {0xA230, &m.bump}};
    for (const auto &map : maps) {
        if (!map.second->file_name.empty()) {
            b = cat({b, map_chunk(map.first, *map.second)});
        }
    }
    return chunk(0xAFFF, b);
}

// ---- The keyframer ----

// A track (0xB020 position, 0xB021 rotation, 0xB022 scale, ...): keys of a frame number and
// their values (three floats, or an angle and an axis for a rotation), without spline values.
inline Bytes track_chunk(unsigned id, const std::vector<std::vector<float>> &keys) {
    Bytes b;
    put_u16(b, 0);
    put_u32(b, 0);
    put_u32(b, 0);
    put_u32(b, (uint32_t)keys.size());
    for (size_t k = 0; k < keys.size(); k++) {
        put_u32(b, (uint32_t)k);
        put_u16(b, 0);
        for (float v : keys[k]) {
            put_f32(b, v);
        }
    }
    return chunk(id, b);
}

// A keyframer node of a tag (0xB002 an object's): its number (0xB030, left out when negative),
// what it places and its parent's number (0xB010), its own name (0xB011, when given), its pivot
// and the first frame's position, rotation and scale, which each track holds keys times.
struct NodeSpec {
    unsigned tag = 0xB002;
    int id = -1;
    std::string name;
    unsigned parent = 0xFFFF;
    std::string instance;
    Vec3 pivot = {0, 0, 0};
    Vec3 position = {0, 0, 0};
    float angle = 0;
    Vec3 axis = {0, 0, 1};
    Vec3 scale = {1, 1, 1};
    unsigned keys = 1;
};

inline Bytes node_chunk(const NodeSpec &n) {
    Bytes b;
    if (n.id >= 0) {
        Bytes id;
        put_u16(id, (unsigned)n.id);
        b = chunk(0xB030, id);
    }
    Bytes header = name_bytes(n.name);
    put_u16(header, 0);
    put_u16(header, 0);
    put_u16(header, n.parent);
    b = cat({b, chunk(0xB010, header)});
    if (!n.instance.empty()) {
        b = cat({b, chunk(0xB011, name_bytes(n.instance))});
    }
    Bytes pivot;
    put_f32(pivot, n.pivot.x);
    put_f32(pivot, n.pivot.y);
    put_f32(pivot, n.pivot.z);
    const std::vector<std::vector<float>> position(n.keys,
                                                   {n.position.x, n.position.y, n.position.z});
    const std::vector<std::vector<float>> rotation(n.keys, {n.angle, n.axis.x, n.axis.y, n.axis.z});
    const std::vector<std::vector<float>> scale(n.keys, {n.scale.x, n.scale.y, n.scale.z});
    return chunk(n.tag, cat({b, chunk(0xB013, pivot), track_chunk(0xB020, position),
                             track_chunk(0xB021, rotation), track_chunk(0xB022, scale)}));
}

// The keyframer chunk (0xB000), to follow the editor chunk inside the main chunk: its header
// (revision, scene name, length in frames) and the nodes.
inline Bytes keyframer_chunk(const std::vector<NodeSpec> &nodes) {
    Bytes header;
    put_u16(header, 5);
    header = cat({header, name_bytes("scene")});
    put_u32(header, 100);
    Bytes b = chunk(0xB00A, header);
    for (const NodeSpec &n : nodes) {
        b = cat({b, node_chunk(n)});
    }
    return chunk(0xB000, b);
}

// Main chunk around the 3D editor chunk around the given objects and materials, then the
// keyframer.
inline Bytes scene_with_keyframer(const Bytes &editor, const Bytes &keyframer) {
    return chunk(0x4D4D, cat({chunk(0x3D3D, editor), keyframer}));
}
