// The 3DS mesh record and its reader.
#pragma once

#include <cstdint>

#include "math/vec3.h"

struct skr_mesh; // skerrow/mesh.h

// Entries of each array in a Mesh; longer lists in a file are cut to it. Kept on purpose: callers
// allocate the record whole, by its size, so a larger or growable capacity changes every caller's
// allocation (the library's skr_mesh holds lists of any length).
constexpr int MESH_CAPACITY = 8000;

// One triangle: three positions in Mesh::vertices (each a 16-bit file value, zero-extended).
struct MeshFace {
    int32_t a, b, c;
};

// A triangle mesh as read from a 3DS file; owned by the caller, never cleared by the reader.
struct Mesh {
    char name[20]; // NUL-terminated only when the name is shorter than 20 bytes
    int32_t vertex_count;
    int32_t face_count;
    Vec3 vertices[MESH_CAPACITY];
    Vec3 vertex_normals[MESH_CAPACITY];
    MeshFace faces[MESH_CAPACITY];
    Vec3 face_normals[MESH_CAPACITY];
    float uvs[MESH_CAPACITY][2]; // (u, v) per vertex, from the last mapping list
};

// Reads the 3DS file at path into mesh, printing a line per chunk; with compute_normals non-zero
// also fills face_normals and vertex_normals. Returns -1 (record untouched, nothing printed) when
// the file cannot be opened or is not a regular file (a FIFO, a device or a folder is refused at
// once, never waited on), otherwise 1. Time and memory grow linearly with the file's size.
//
// Every list overwrites its arrays from entry 0; entries past the new count keep their contents.
// Kept on purpose: the results 1 and -1, which callers test for, and a record the reader never
// clears, which ends with the last list of each kind whatever object holds it: callers read the
// counts, and clearing the record's 8,000 entries an array would make every load cost its size.
// Files that break the format are read as far as they make sense, never outside the record:
// - a list longer than MESH_CAPACITY keeps its first MESH_CAPACITY entries and stores that
//   count; the rest of the list is skipped;
// - a list or a chunk header cut short by the end of the file ends the walk; the count stored is
//   that of the whole entries read (a face list cut short still gets its vertex normals);
// - a chunk length below 6 ends the walk, as does a chunk to be skipped whose end lies past the
//   end of the file; container, object and list chunks do not use their length, so a file cut
//   short inside one of them is read up to its end;
// - a face with an index at or above vertex_count (or MESH_CAPACITY) is kept as read, but its
//   normal is that of a degenerate face (not a number) and the index adds to no vertex normal;
// - an object name of 20 or more bytes keeps its first 20 bytes, without a NUL; the rest of the
//   name is skipped up to and including its NUL.
// Degenerate faces and vertices no face uses get normals that are not numbers (0 / 0).
// The file is read whole into memory and walked by the library's skr_mesh_walk (skerrow/mesh.h),
// which holds every object with no limit on its lists.
int load_3ds(Mesh *mesh, const char *path, int compute_normals);

// load_3ds, and from the same bytes, read once, the library's mesh of the whole file with its
// materials and scene into *scene (the caller frees it with skr_mesh_free): null when the
// library refuses the file, or when the file cannot be opened (-1, as load_3ds).
int load_3ds_with_scene(Mesh *mesh, const char *path, int compute_normals, skr_mesh **scene);
