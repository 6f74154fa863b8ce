// Face and vertex normals of a triangle mesh, as both 3DS readers compute them (the library's
// skr_mesh and the game's Mesh record): one rule over either record's vector and face types.
#pragma once

#include <cmath> // Required for: sqrtf()

// Divides component by component, as the normals are defined; multiplying by a rounded
// reciprocal would differ in the last bit.
template <typename V> V mesh_divide_by_length(V v) {
    const float len = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / len, v.y / len, v.z / len};
}

// The unit normal (q - p) x (r - p) of the face with corners a, b, c among vertices[0 .. limit):
// a corner outside them makes the face degenerate (0 / 0) instead of reaching past them.
template <typename V, typename F, typename L>
V mesh_face_normal(const V *vertices, L limit, const F &f) {
    V e1 = {0.0f, 0.0f, 0.0f};
    V e2 = {0.0f, 0.0f, 0.0f};
    if (f.a < limit && f.b < limit && f.c < limit) {
        const V p = vertices[f.a];
        const V q = vertices[f.b];
        const V r = vertices[f.c];
        e1 = {q.x - p.x, q.y - p.y, q.z - p.z};
        e2 = {r.x - p.x, r.y - p.y, r.z - p.z};
    }
    return mesh_divide_by_length<V>(
        {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x});
}

// Writes the normals of vertices[0 .. limit) into normals: the sum of the normals of the faces
// at each vertex, once per corner that names it, divided by its length. One pass over the faces
// in order, corners a, b, c: each vertex gets its face normals added in the same order as a scan
// of all faces per vertex would, so the sums are the same to the bit.
template <typename V, typename F, typename L>
void mesh_vertex_normals(V *normals, L limit, const F *faces, const V *face_normals, L face_count) {
    for (L v = 0; v < limit; v++) {
        normals[v] = {0.0f, 0.0f, 0.0f};
    }
    for (L j = 0; j < face_count; j++) {
        const V &n = face_normals[j];
        const decltype(faces[j].a) corners[3] = {faces[j].a, faces[j].b, faces[j].c};
        for (int k = 0; k < 3; k++) {
            if (corners[k] < limit) {
                V &s = normals[corners[k]];
                s.x += n.x;
                s.y += n.y;
                s.z += n.z;
            }
        }
    }
    for (L v = 0; v < limit; v++) {
        normals[v] = mesh_divide_by_length(normals[v]);
    }
}
