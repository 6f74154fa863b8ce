// The mesh module's 3DS reader: the library's chunk walk into the caller's Mesh record, with its
// lines.
#include "mesh/mesh3ds.h"

#include <cassert> // Required for: assert()
#include <cstdio>  // Required for: printf()
#include <cstdlib> // Required for: free()
#include <cstring> // Required for: memcpy()

#include "library/internal.h"
#include "library/mesh_normals.h"
#include "skerrow/mesh.h"

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

static constexpr size_t NAME_SIZE = sizeof(Mesh::name);

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

// One read into a record.
struct Reading {
    Mesh *mesh;
    int compute_normals;
    // The vertex normals of the last face list, not yet computed. Every face list replaces
    // those of the one before over the same vertices, so only the last one of a run of lists
    // is computed: before a vertex list changes the vertices, or at the end of the walk. The
    // record is the same as if each list were computed at once, in time linear in the file.
    bool normals_owed;
    // Of the face list being read: the vertices its corners may name.
    int vertex_limit;
};

// ---------------------------------------------------------------------------------------------
// Static helpers
// ---------------------------------------------------------------------------------------------

// Vertices at or past the end of the array count as unread: clamps a caller's stale count.
static int vertex_limit(const Mesh *mesh) {
    if (mesh->vertex_count < 0) {
        return 0;
    }
    return mesh->vertex_count < MESH_CAPACITY ? mesh->vertex_count : MESH_CAPACITY;
}

// How many of a list's entries the record holds.
static int kept_entries(size_t n) {
    return n < static_cast<size_t>(MESH_CAPACITY) ? static_cast<int>(n) : MESH_CAPACITY;
}

// Entries first .. first + n of a list that the record has room for: up to *end.
static bool kept_run(size_t first, size_t n, int *begin, int *end) {
    *begin = kept_entries(first);
    *end = kept_entries(first + n);
    return *begin < *end;
}

static void settle_normals(Reading *r) {
    if (r->normals_owed) {
        Mesh *m = r->mesh;
        mesh_vertex_normals(m->vertex_normals, vertex_limit(m), m->faces, m->face_normals,
                            m->face_count, false);
        r->normals_owed = false;
    }
}

// Kept on purpose: the chunk lines as the reader has always printed them, "ChunkLenght" spelled
// so: they are the mesh viewer's standard output, and whatever reads it matches these words.
static int on_chunk(void *, size_t, unsigned id, int has_length, uint32_t length) {
    printf("ChunkID: %x\n", id);
    if (has_length) {
        printf("ChunkLenght: %x\n", static_cast<unsigned>(length));
    }
    return 0;
}

// The record keeps the name's first NAME_SIZE bytes, its NUL among them when it fits. Kept on
// purpose: a name of NAME_SIZE bytes or more is cut without a NUL, as callers that read
// Mesh::name with its size (the mesh viewer's band) expect.
static int on_object(void *user, const char *name, size_t length, int terminated) {
    Mesh *mesh = static_cast<Reading *>(user)->mesh;
    memcpy(mesh->name, name, length < NAME_SIZE ? length : NAME_SIZE);
    if (terminated && length < NAME_SIZE) {
        mesh->name[length] = '\0';
    }
    return 0;
}

static int on_list(void *user, unsigned id, unsigned count, size_t entries) {
    Reading *r = static_cast<Reading *>(user);
    if (id == SKR_3DS_VERTICES) {
        settle_normals(r);
        printf("Number of vertices: %d\n", static_cast<int>(count));
        r->mesh->vertex_count = kept_entries(entries);
    } else if (id == SKR_3DS_FACES) {
        // Owed from here on: a list cut short still gets the vertex normals of the faces it holds.
        r->normals_owed = r->compute_normals != 0;
        printf("Number of polygons: %d\n", static_cast<int>(count));
        r->vertex_limit = vertex_limit(r->mesh);
        r->mesh->face_count = kept_entries(entries);
    }
    return 0;
}

static int on_vertices(void *user, size_t first, const skr_vec3 *v, size_t n) {
    Mesh *mesh = static_cast<Reading *>(user)->mesh;
    int begin, end;
    for (kept_run(first, n, &begin, &end); begin < end; begin++, v++) {
        mesh->vertices[begin] = {v->x, v->y, v->z};
    }
    return 0;
}

static int on_faces(void *user, size_t first, const skr_face *f, size_t n) {
    Reading *r = static_cast<Reading *>(user);
    Mesh *mesh = r->mesh;
    int begin, end;
    if (!kept_run(first, n, &begin, &end)) {
        return 0;
    }
    for (int i = begin; i < end; i++, f++) {
        mesh->faces[i] = {static_cast<int32_t>(f->a), static_cast<int32_t>(f->b),
                          static_cast<int32_t>(f->c)};
    }
    if (r->compute_normals) {
        mesh_face_normals(mesh->vertices, r->vertex_limit, mesh->faces + begin,
                          mesh->face_normals + begin, end - begin);
    }
    return 0;
}

static int on_uvs(void *user, size_t first, const skr_uv *uv, size_t n) {
    Mesh *mesh = static_cast<Reading *>(user)->mesh;
    int begin, end;
    for (kept_run(first, n, &begin, &end); begin < end; begin++, uv++) {
        mesh->uvs[begin][0] = uv->u;
        mesh->uvs[begin][1] = uv->v;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------------------------

int load_3ds(Mesh *mesh, const char *path, int compute_normals) {
    return load_3ds_with_scene(mesh, path, compute_normals, nullptr);
}

int load_3ds_with_scene(Mesh *mesh, const char *path, int compute_normals, skr_mesh **scene) {
    assert(mesh != nullptr && path != nullptr);
    if (scene != nullptr) {
        *scene = nullptr;
    }
    uint8_t *bytes = nullptr;
    size_t size = 0;
    // A file that cannot be read whole is walked as far as it was read, as if it ended there.
    if (skr_read_file(path, &bytes, &size, nullptr) == SKR_ERR_OPEN) {
        return -1;
    }
    Reading r = {mesh, compute_normals, false, 0};
    skr_mesh_visitor visitor = {};
    visitor.chunk = on_chunk;
    visitor.object = on_object;
    visitor.list = on_list;
    visitor.vertices = on_vertices;
    visitor.faces = on_faces;
    visitor.uvs = on_uvs;
    // The walk goes as far as the file makes sense; what it finds wrong is not the record's.
    skr_mesh_walk(bytes, size, &visitor, &r, nullptr);
    settle_normals(&r);
    if (scene != nullptr) {
        *scene = skr_mesh_load_memory(bytes, size, nullptr);
    }
    free(bytes);
    return 1;
}
