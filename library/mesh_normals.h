// Face and vertex normals of a triangle mesh, as both 3DS readers compute them (the library's
// skr_mesh and the mesh module's Mesh record): one rule over either record's vector and face types.
#pragma once

#include <cmath> // Required for: sqrtf(), std::isfinite()

// Divides component by component, as the normals are defined; multiplying by a rounded
// reciprocal would differ in the last bit. Kept on purpose: no guard against a length of 0, so
// a degenerate face's normal is not a number (0 / 0), which callers test for (the mesh viewer
// counts and skips such faces); a made-up normal would light them as if they had an area.
template <typename V> V mesh_divide_by_length(V v) {
    const float len = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / len, v.y / len, v.z / len};
}

// Writes the unit normal (q - p) x (r - p) of each of the n faces, corners p, q, r among
// vertices[0 .. limit), to normals: a corner outside them makes the face degenerate (0 / 0)
// instead of reaching past them.
template <typename V, typename F, typename L>
void mesh_face_normals(const V *vertices, L limit, const F *faces, V *normals, L n) {
    for (L i = 0; i < n; i++) {
        const F &f = faces[i];
        V e1 = {0.0f, 0.0f, 0.0f};
        V e2 = {0.0f, 0.0f, 0.0f};
        if (f.a < limit && f.b < limit && f.c < limit) {
            const V p = vertices[f.a];
            const V q = vertices[f.b];
            const V r = vertices[f.c];
            e1 = {q.x - p.x, q.y - p.y, q.z - p.z};
            e2 = {r.x - p.x, r.y - p.y, r.z - p.z};
        }
        normals[i] = mesh_divide_by_length<V>(
            {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x});
    }
}

// Writes the normals of vertices[0 .. limit) into normals: the sum of the normals of the faces
// at each vertex, once per corner that names it, divided by its length. One pass over the faces
// in order, corners a, b, c: each vertex gets its face normals added in the same order as a scan
// of all faces per vertex would, so the sums are the same to the bit. With skip_undefined, a
// face normal that is not a number is left out of the sums, so that only a vertex that no face
// with a normal names, or whose faces' normals cancel out, has none (the library's rule); without
// it every face counts, and one without a normal takes the normals of its corners with it (the
// mesh module's record, as its callers have always read it).
template <typename V, typename F, typename L>
void mesh_vertex_normals(V *normals, L limit, const F *faces, const V *face_normals, L face_count,
                         bool skip_undefined) {
    for (L v = 0; v < limit; v++) {
        normals[v] = {0.0f, 0.0f, 0.0f};
    }
    for (L j = 0; j < face_count; j++) {
        const F &f = faces[j];
        const float x = face_normals[j].x, y = face_normals[j].y, z = face_normals[j].z;
        if (skip_undefined && !(std::isfinite(x) && std::isfinite(y) && std::isfinite(z))) {
            continue;
        }
        if (f.a < limit) {
            V &s = normals[f.a];
            s = {s.x + x, s.y + y, s.z + z};
        }
        if (f.b < limit) {
            V &s = normals[f.b];
            s = {s.x + x, s.y + y, s.z + z};
        }
        if (f.c < limit) {
            V &s = normals[f.c];
            s = {s.x + x, s.y + y, s.z + z};
        }
    }
    for (L v = 0; v < limit; v++) {
        normals[v] = mesh_divide_by_length(normals[v]);
    }
}
