// The 3DS mesh reader: every object of a 3DS file with its vertices, faces, mapping coordinates
// and normals, in memory the caller frees. Compiles as C99 and as C++.
//
// A 3DS file is a run of chunks, each a 2-byte id and a 4-byte length (its 6 header bytes
// included), all little-endian. The reader walks them one after the other, as the format's
// containers nest them: the main chunk (0x4D4D), the editor (0x3D3D), each object block (0x4000,
// its name, then its own chunks), its triangle mesh (0x4100), and in there the vertex list
// (0x4110), the face list (0x4120) and the mapping list (0x4140). Every other chunk (materials,
// lights, cameras, key frames, smoothing groups) is skipped by its length.
//
// No call keeps state between calls or prints anything: two threads may read two files at once.
#ifndef SKERROW_MESH_H
#define SKERROW_MESH_H

#include <stddef.h>
#include <stdint.h>

#include "skerrow/common.h"

#ifdef __cplusplus
extern "C" {
#endif

// Ids of the chunks the reader reads.
enum {
    SKR_3DS_MAIN = 0x4D4D,
    SKR_3DS_EDITOR = 0x3D3D,
    SKR_3DS_OBJECT = 0x4000,
    SKR_3DS_TRIANGLES = 0x4100,
    SKR_3DS_VERTICES = 0x4110,
    SKR_3DS_FACES = 0x4120,
    SKR_3DS_UVS = 0x4140
};

typedef struct skr_vec3 {
    float x, y, z;
} skr_vec3;

typedef struct skr_uv {
    float u, v;
} skr_uv;

// A triangle: three indices into its object's vertices (16-bit in the file), and the file's flags
// word (edge visibility and wrapping bits), which the reader keeps but does not use.
typedef struct skr_face {
    uint32_t a, b, c;
    uint32_t flags;
} skr_face;

// One object block of the file. A list the object holds more than once counts as its last one.
// Arrays are NULL when their count is 0.
typedef struct skr_mesh_object {
    const char *name;    // NUL-terminated; "" for the lists of a file that has no object block
    size_t vertex_count; // entries of vertices and vertex_normals
    const skr_vec3 *vertices;
    const skr_vec3
        *vertex_normals; // the sum of the normals of the faces at the vertex, unit length
    size_t face_count;   // entries of faces and face_normals
    const skr_face *faces;
    const skr_vec3 *face_normals; // unit normals; (b - a) x (c - a), so a -> b -> c turns about it
    size_t uv_count;              // mapping pairs, one per vertex in a well-made file
    const skr_uv *uvs;
} skr_mesh_object;

// A 3DS file as read: its objects in file order. Made by skr_mesh_load or skr_mesh_load_memory
// only, freed with skr_mesh_free; read-only for the caller.
//
// Normals are computed in single precision: a face whose corners lie on one line, or that names
// a vertex past its object's list, has a normal whose components are not numbers (0 / 0). Such
// faces are left out of the vertex normals' sums, so a vertex has a normal that is not a number
// only when no face with a normal uses it, or when the normals of the faces at it cancel out
// (two faces back to back).
typedef struct skr_mesh {
    size_t object_count;
    const skr_mesh_object *objects;
} skr_mesh;

// Reads the 3DS file at path (a regular file only: a FIFO, a device or a folder is refused at
// once, never waited on); the mesh, or NULL with error filled (error may be NULL). A NULL path is
// refused with SKR_ERR_OPEN. Its first two bytes are read and checked before the rest, so a file
// that does not start with a main chunk is refused after one read whatever its size. Memory and
// time grow linearly with the file's size. The same bytes load from memory to the same mesh, or
// are refused with the same code and message.
SKR_API skr_mesh *skr_mesh_load(const char *path, skr_error *error);

// Reads a 3DS file held in memory (bytes are only read, and may be freed once the call returns);
// the mesh, or NULL with error filled. Refused with SKR_ERR_FORMAT: bytes that do not start with
// a main chunk (before anything else is read), a chunk shorter than its header or reaching past
// the end, a list or a name cut short by the end, a list longer than its chunk; NULL bytes of a
// size above 0.
SKR_API skr_mesh *skr_mesh_load_memory(const void *bytes, size_t size, skr_error *error);

// Frees a mesh and everything it holds; NULL is allowed.
SKR_API void skr_mesh_free(skr_mesh *mesh);

// ---------------------------------------------------------------------------------------------
// The walk: the file chunk by chunk, as the reader meets it, for a program that keeps the lists
// its own way. Every function pointer may be NULL; each returns 0 to go on, or any other value to
// end the walk there.
// ---------------------------------------------------------------------------------------------

typedef struct skr_mesh_visitor {
    // A chunk header at byte offset: its id and, when has_length, its length (the file ends
    // after the id otherwise, and the walk with it).
    int (*chunk)(void *user, size_t offset, unsigned id, int has_length, uint32_t length);
    // An object block's name: its length bytes up to its NUL, or up to the end of the file when
    // terminated is 0 (and the walk ends). Not NUL-terminated itself.
    int (*object)(void *user, const char *name, size_t length, int terminated);
    // A list of the given chunk id (SKR_3DS_VERTICES, _FACES or _UVS) that states count entries,
    // of which the file holds entries whole (fewer than count only when it ends first, and the
    // walk with it). Its entries follow in runs, in file order.
    int (*list)(void *user, unsigned id, unsigned count, size_t entries);
    // A run of n entries of the current list, the first being its entry first.
    int (*vertices)(void *user, size_t first, const skr_vec3 *vertices, size_t n);
    int (*faces)(void *user, size_t first, const skr_face *faces, size_t n);
    int (*uvs)(void *user, size_t first, const skr_uv *uvs, size_t n);
} skr_mesh_visitor;

// Walks a 3DS file held in memory, calling the visitor's functions in file order, as far as the
// file makes sense: to its end, or up to a chunk shorter than its header, a chunk to be skipped
// that reaches past the end, or a header, name or list cut short by the end. Returns SKR_OK, or
// SKR_ERR_FORMAT with error naming the fault that skr_mesh_load_memory refuses the file for (the
// first the walk meets; a container that reaches past the end only when nothing inside it is at
// fault), whether or not the walk went on past it. When a visitor function ends the walk, its
// value is returned, and error says where. NULL bytes of a size above 0 are refused with
// SKR_ERR_FORMAT, and nothing is walked.
SKR_API int skr_mesh_walk(const void *bytes, size_t size, const skr_mesh_visitor *visitor,
                          void *user, skr_error *error);

#ifdef __cplusplus
}
#endif

#endif
