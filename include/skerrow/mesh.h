// The 3DS mesh reader: every object of a 3DS file with its vertices, faces, mapping coordinates
// and normals, in memory the caller frees; since 1.1 also the materials, each face's material and
// smoothing groups, the objects' frames and the keyframer's tree of nodes. Compiles as C99 and as
// C++.
//
// A 3DS file is a run of chunks, each a 2-byte id and a 4-byte length (its 6 header bytes
// included), all little-endian. The reader walks them one after the other, as the format's
// containers nest them: the main chunk (0x4D4D), the editor (0x3D3D), each object block (0x4000,
// its name, then its own chunks), its triangle mesh (0x4100), and in there the vertex list
// (0x4110), the face list (0x4120) and the mapping list (0x4140). skr_mesh_walk skips every other
// chunk by its length; skr_mesh_walk_scene and the loads also read, inside chunks that the file
// holds whole, the face list's material lists (0x4130) and smoothing groups (0x4150), the
// object's frame (0x4160), the material blocks (0xAFFF) and the keyframer (0xB000). What those
// hold is read as far as it makes sense: a fault inside them ends their reading, never the
// walk's, so a file is refused for what 1.0 refused it for, and nothing else.
//
// No call keeps state between calls or prints anything: two threads may read two files at once.
//
// Growth: skr_mesh, skr_mesh_object, skr_mesh_visitor and the other 1.0 types stay as they are.
// Types added since carry their own size as their first field (the library's for what it fills,
// the caller's for what the caller fills), and later versions append fields to them.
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
    SKR_3DS_UVS = 0x4140,
    // Since 1.1: read by skr_mesh_walk_scene and the loads.
    SKR_3DS_FACE_MATERIAL = 0x4130, // in a face list: a material's name and its faces
    SKR_3DS_SMOOTHING = 0x4150,     // in a face list: each face's smoothing groups
    SKR_3DS_FRAME = 0x4160,         // in a triangle mesh: the object's local frame
    SKR_3DS_LIGHT = 0x4600,         // in an object block: the object is a light
    SKR_3DS_CAMERA = 0x4700,        // in an object block: the object is a camera
    SKR_3DS_MATERIAL = 0xAFFF,      // in the editor: a material block
    SKR_3DS_KEYFRAMER = 0xB000,     // in the main chunk: the keyframer's nodes
    // The keyframer's node tags, each a node of the tree.
    SKR_3DS_NODE_AMBIENT = 0xB001,
    SKR_3DS_NODE_OBJECT = 0xB002,
    SKR_3DS_NODE_CAMERA = 0xB003,
    SKR_3DS_NODE_TARGET = 0xB004,
    SKR_3DS_NODE_LIGHT = 0xB005,
    SKR_3DS_NODE_LIGHT_TARGET = 0xB006,
    SKR_3DS_NODE_SPOTLIGHT = 0xB007
};

// No material, for a face in no material list (or in the list of a material the file does not
// hold); no node or object, for an index that names none.
#define SKR_NO_MATERIAL ((uint32_t)0xFFFFFFFFu)
#define SKR_NONE ((size_t)-1)
// The parent number of a keyframer node at the top of the tree.
#define SKR_3DS_NO_PARENT 0xFFFFu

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

// ---------------------------------------------------------------------------------------------
// Since 1.1: materials, each object's details and the keyframer's nodes of a loaded mesh, and
// the walk that reads them. Everything these functions return belongs to the mesh and lives as
// long as it.
// ---------------------------------------------------------------------------------------------

typedef struct skr_rgb {
    float r, g, b; // 0 to 1
} skr_rgb;

// A material's map (0xA200 and the like): an image file and how it lies on the mapping
// coordinates, a pair (u, v) of the file meeting the image at (u * u_scale + u_offset,
// v * v_scale + v_offset), v up the image. Kept as it is in later versions.
typedef struct skr_texture_map {
    const char *file_name;    // as the file names it (often 8.3 upper case); NULL: no such map
    float strength;           // 0 to 1; 1 when the map states none
    float u_scale, v_scale;   // 1 when the map states none
    float u_offset, v_offset; // 0 when the map states none
} skr_texture_map;

// A material block (0xAFFF). Colours the block does not give are (0, 0, 0), amounts 0. Of a
// colour's chunks the last of 0x0010 (floats) and 0x0011 (bytes) counts, the gamma-corrected
// ones (0x0012, 0x0013) only where neither is there; percentages (0x0030 whole, 0x0031 a float)
// become fractions.
typedef struct skr_material {
    size_t size;      // sizeof(skr_material) of the library that filled it
    const char *name; // "" when the block names none
    skr_rgb ambient, diffuse, specular;
    float shininess;              // 0 to 1 (0xA040)
    float shininess_strength;     // 0 to 1 (0xA041)
    float transparency;           // 0 (opaque) to 1 (0xA050)
    int two_sided;                // non-zero when the block holds 0xA081
    skr_texture_map texture_map;  // 0xA200
    skr_texture_map opacity_map;  // 0xA210
    skr_texture_map bump_map;     // 0xA230
    skr_texture_map specular_map; // 0xA204
} skr_material;

// What an object block holds beside its 1.0 lists, parallel to skr_mesh_object (whose face_count
// sizes the face arrays).
typedef struct skr_object_details {
    size_t size; // sizeof(skr_object_details) of the library that filled it
    // SKR_3DS_TRIANGLES, SKR_3DS_LIGHT or SKR_3DS_CAMERA, the first of them the block holds; 0
    // for none (lists before any object block make a triangle mesh).
    unsigned kind;
    // face_count entries: the index of the face's material among the mesh's, SKR_NO_MATERIAL for
    // a face in no material list or in the list of a material the file does not hold (a face in
    // two lists takes the later one); NULL when face_count is 0.
    const uint32_t *face_materials;
    // face_count entries from the smoothing list, bit k for group k + 1, 0 (no group) for a face
    // past the list's end; NULL when the face list has no smoothing list.
    const uint32_t *smoothing_groups;
    // 3 x face_count entries, the normals at face i's corners a, b, c. With a smoothing list: the
    // unit sum of the normals of the faces that have a corner at the same position (equal
    // coordinates, whatever the vertex's index) and share a smoothing group with face i, once
    // per such corner; a face in no group, and a corner where the sum has no length, take the
    // face's own normal. Faces whose normal is not a number add nothing, and their corners take
    // that normal. (Where faces of more than 256 different sets of groups meet at one position,
    // which no modelling program writes, each sums only the faces of its very own set, so that
    // the time stays linear.) Without a smoothing list: the 1.0 vertex normal of each corner's
    // vertex (a corner past the vertex list takes its face's normal, which is not a number).
    // NULL when face_count is 0.
    const skr_vec3 *corner_normals;
    // The local frame (0x4160): three axes and the origin, as the file gives them; the axes
    // (1, 0, 0), (0, 1, 0), (0, 0, 1) and the origin (0, 0, 0) when has_frame is 0. The
    // vertices are stored already placed, so the frame is not applied to them.
    int has_frame;
    skr_vec3 frame_axes[3];
    skr_vec3 frame_origin;
} skr_object_details;

// A node of the keyframer's tree (a node tag, 0xB001 to 0xB007). Values the tag does not hold:
// pivot and position (0, 0, 0), rotation 0 about (0, 0, 1), scale (1, 1, 1).
typedef struct skr_node {
    size_t size;          // sizeof(skr_node) of the library that filled it
    unsigned kind;        // the tag: SKR_3DS_NODE_OBJECT, _CAMERA, _TARGET, _LIGHT...
    const char *name;     // what the node places (an object, camera or light by its name, or
                          // "$$$DUMMY" for a dummy); "" when the tag names none
    const char *instance; // its own name (0xB011: an instance's or a dummy's); NULL for none
    unsigned id;          // its number (0xB030), or its place among the keyframer's nodes
    unsigned parent_id;   // its parent's number, SKR_3DS_NO_PARENT at the top
    // In a loaded mesh: the index of its parent among the mesh's nodes (the last node before it
    // with that number; a parent comes before its children), SKR_NONE at the top; and for an
    // object node, the index of the first object of its name, SKR_NONE for none. The walk gives
    // SKR_NONE for both.
    size_t parent;
    size_t object;
    skr_vec3 pivot;         // 0xB013
    skr_vec3 position;      // the first key of the position track (0xB020)
    float rotation_angle;   // the first key of the rotation track (0xB021), in radians...
    skr_vec3 rotation_axis; // ...about this axis
    skr_vec3 scale;         // the first key of the scale track (0xB022)
    size_t position_keys, rotation_keys, scale_keys; // the keys each track states
    size_t other_keys; // the keys of the node's other tracks (field of view, roll, colour...)
} skr_node;

// The materials of the file, in file order; NULL past their count (or for a NULL mesh).
SKR_API size_t skr_mesh_material_count(const skr_mesh *mesh);
SKR_API const skr_material *skr_mesh_material(const skr_mesh *mesh, size_t index);

// The details of mesh->objects[object]; NULL past the objects (or for a NULL mesh).
SKR_API const skr_object_details *skr_mesh_object_details(const skr_mesh *mesh, size_t object);

// The keyframer's nodes, in file order; NULL past their count (or for a NULL mesh).
SKR_API size_t skr_mesh_node_count(const skr_mesh *mesh);
SKR_API const skr_node *skr_mesh_node(const skr_mesh *mesh, size_t index);

// The walk of skr_mesh_walk, with what the loads read since 1.1. Every function pointer may be
// NULL, and so is each that lies past the caller's size; each returns 0 to go on, or any other
// value to end the walk there. What the functions are handed lives only during the call; its
// names point into the file's bytes.
typedef struct skr_scene_visitor {
    // sizeof(skr_scene_visitor) as the caller's headers have it: functions past it are not called.
    size_t size;
    // As skr_mesh_visitor's; chunk is also called for each whole header inside the chunks the
    // walk reads since 1.1, and list also for SKR_3DS_FACE_MATERIAL (count and entries the faces
    // it states and holds) and SKR_3DS_SMOOTHING (both the entries its chunk holds), whose
    // entries come through indices.
    int (*chunk)(void *user, size_t offset, unsigned id, int has_length, uint32_t length);
    int (*object)(void *user, const char *name, size_t length, int terminated);
    int (*list)(void *user, unsigned id, unsigned count, size_t entries);
    int (*vertices)(void *user, size_t first, const skr_vec3 *vertices, size_t n);
    int (*faces)(void *user, size_t first, const skr_face *faces, size_t n);
    int (*uvs)(void *user, size_t first, const skr_uv *uvs, size_t n);
    // A material list's name (NUL-terminated within its chunk; a list without one is skipped),
    // before its list.
    int (*face_material)(void *user, const char *name);
    // A run of n entries of the current material list (face indices) or smoothing list (groups).
    int (*indices)(void *user, size_t first, const uint32_t *values, size_t n);
    // An object's local frame: three axes, then the origin.
    int (*frame)(void *user, const skr_vec3 *axes_and_origin);
    // A material block, once read whole.
    int (*material)(void *user, const skr_material *material);
    // A keyframer node, once its tag is read whole.
    int (*node)(void *user, const skr_node *node);
} skr_scene_visitor;

// Walks a 3DS file held in memory as skr_mesh_walk does, also through what the loads read since
// 1.1, and returns what skr_mesh_walk returns for the file (or a visitor's value, as there).
SKR_API int skr_mesh_walk_scene(const void *bytes, size_t size, const skr_scene_visitor *visitor,
                                void *user, skr_error *error);

#ifdef __cplusplus
}
#endif

#endif
