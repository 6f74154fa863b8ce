// Builds 3DS files byte by byte, so the sample mesh and every test file are made in code.
#pragma once

#include <cstdint>          // Required for: uint8_t, uint32_t
#include <cstring>          // Required for: memcpy()
#include <initializer_list> // Required for: std::initializer_list
#include <string>           // Required for: std::string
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
