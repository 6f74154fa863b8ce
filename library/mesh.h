// What the parts of the installed library's 3DS reader give each other: the walk's state and how
// a visitor ends it (skr_mesh.cpp), the reading of the chunks the scene walk reads besides the
// lists (mesh_scene.cpp), what a load keeps of them (mesh_details.cpp) and the normals by
// smoothing group (mesh_smoothing.cpp). Not installed; nothing here is exported from the shared
// libraries.
#pragma once

#include <cstddef> // Required for: size_t
#include <cstdint> // Required for: uint8_t, uint32_t
#include <cstring> // Required for: memcpy()

#include "skerrow/mesh.h"

// ---------------------------------------------------------------------------------------------
// The walk (skr_mesh.cpp)
// ---------------------------------------------------------------------------------------------

// One walk over a file in memory.
struct MeshWalk {
    const uint8_t *bytes;
    size_t size;
    size_t at;
    skr_scene_visitor visitor; // the caller's functions, null where it gave none
    bool scene; // the chunks skr_mesh_walk skips are read where the scene walk reads them
    void *user;
    skr_error *error;
    int fault; // code of the first fault found, SKR_OK while there is none
    // A chunk read into that reaches past the end: named only when no fault inside it says more.
    skr_error overrun;
    int stopped;    // the value a visitor ended the walk with, 0 while it goes on
    unsigned nodes; // keyframer nodes met so far: the number of a node that states none
};

// Records a visitor's value, met in the chunk at byte offset chunk; true when it ends the walk.
bool mesh_stops(MeshWalk *w, int value, size_t chunk);

inline unsigned mesh_u16(const uint8_t *p) {
    return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8;
}

inline uint32_t mesh_u32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline float mesh_f32(const uint8_t *p) {
    const uint32_t bits = mesh_u32(p);
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

// ---------------------------------------------------------------------------------------------
// The chunks the scene walk reads besides the lists (mesh_scene.cpp)
// ---------------------------------------------------------------------------------------------

// Whether the scene walk reads a chunk of this id that the file holds whole; skr_mesh_walk skips
// them all by their length.
bool mesh_scene_reads(unsigned id);

// Reads such a chunk, its header at offset and its length within the file, and leaves w->at at
// its end: what it holds goes to the visitor as far as it makes sense, and a fault inside it ends
// only its own reading. False when a visitor ends the walk.
bool mesh_read_scene_chunk(MeshWalk *w, size_t offset, unsigned id, uint32_t length);

// ---------------------------------------------------------------------------------------------
// What a load keeps (mesh_details.cpp)
// ---------------------------------------------------------------------------------------------

// A mesh as the loads build it; the skr_mesh handed out is its first member.
struct MeshStore {
    skr_mesh mesh;
    skr_mesh_object *objects;
    skr_object_details *details; // one for each object, in the same order
    size_t capacity;             // of both
    skr_material *materials;
    size_t material_count, material_capacity;
    skr_node *nodes;
    size_t node_count, node_capacity;
};

// What a load gathers of the material lists while it walks: their names, by the number each
// face's entry holds until the names can be matched with the materials.
struct DetailsBuilder {
    char **list_names;
    size_t list_count, list_capacity;
    unsigned list_id;  // the list whose entries come through indices, 0 for none
    uint32_t *entries; // where they go: the object's face materials or smoothing groups
    size_t entry_count;
};

// The details a new object starts with: no kind, no lists, no frame.
skr_object_details details_empty();

// A face list of entries faces for the details d: every face in no material list, no smoothing
// groups, until the list's own chunks say otherwise. False when memory runs out.
bool details_face_list(DetailsBuilder *b, skr_object_details *d, size_t entries);

// A material list (named by the last details_material_name) or a smoothing list for d (null:
// an object-less list, which goes nowhere), whose object has face_count faces; false when memory
// runs out.
bool details_list(DetailsBuilder *b, skr_object_details *d, unsigned id, size_t face_count);

// Keeps the name of the material list whose entries come next; false when memory runs out.
bool details_material_name(DetailsBuilder *b, const char *name);

// A run of the current list's entries.
void details_indices(DetailsBuilder *b, size_t first, const uint32_t *values, size_t n);

// Keeps a copy of a material or a node, its names included; false when memory runs out.
bool details_add_material(MeshStore *s, const skr_material *m);
bool details_add_node(MeshStore *s, const skr_node *n);

// Once the walk is over and the 1.0 normals are made: each face's material matched by name, the
// corner normals, each node's parent and object. SKR_OK, or SKR_ERR_MEMORY with error filled.
int details_finish(MeshStore *s, DetailsBuilder *b, skr_error *error);

// Frees what the builder holds; the store's details are freed with the store.
void details_builder_free(DetailsBuilder *b);

// Frees what the store's details, materials and nodes hold.
void details_free(MeshStore *s);

// ---------------------------------------------------------------------------------------------
// Normals by smoothing group (mesh_smoothing.cpp)
// ---------------------------------------------------------------------------------------------

// Writes the normals at the corners of an object's faces into corners (3 x face_count), as
// skr_object_details.corner_normals sets out for an object with smoothing groups (one for each
// face); false when memory runs out.
bool mesh_corner_normals(const skr_vec3 *vertices, size_t vertex_count, const skr_face *faces,
                         const skr_vec3 *face_normals, const uint32_t *groups, size_t face_count,
                         skr_vec3 *corners);
