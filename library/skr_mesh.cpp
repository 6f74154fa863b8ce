// The 3DS reader of the installed library: the chunk walk, and every object's lists and normals.
#include "skerrow/mesh.h"

#include <cstdarg>  // Required for: va_list, va_start(), va_end()
#include <cstddef>  // Required for: offsetof
#include <cstdlib>  // Required for: malloc(), calloc(), realloc(), free()
#include <cstring>  // Required for: memcpy(), memchr()
#include <unistd.h> // Required for: close()

#include "library/internal.h"
#include "library/mesh.h"
#include "library/mesh_normals.h"

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

static constexpr size_t CHUNK_HEADER_SIZE = 6;
static constexpr size_t COUNT_SIZE = 2;
static constexpr size_t VERTEX_SIZE = 12;
static constexpr size_t FACE_SIZE = 8;
static constexpr size_t UV_SIZE = 8;

static const char *const NOT_3DS = "not a 3DS file: no main chunk at byte 0";

// Entries decoded per run handed to a visitor: a few kilobytes of stack.
static constexpr size_t RUN_ENTRIES = 256;

// On a little-endian machine a run of the file's floats is a run of skr_vec3 or skr_uv already.
static constexpr bool LITTLE_ENDIAN_FLOATS = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ &&
                                             sizeof(skr_vec3) == VERTEX_SIZE &&
                                             sizeof(skr_uv) == UV_SIZE;

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

// What the walk's visitor fills: the objects, and the arrays of the list being read.
struct Builder {
    MeshStore *store;
    skr_vec3 *vertices;
    skr_face *faces;
    skr_uv *uvs;
    DetailsBuilder details;
    skr_error failure; // why the building failed, kept apart from the walk's own words
    size_t at;         // where the walk is, for a failure's message
};

// ---------------------------------------------------------------------------------------------
// Static helpers: values
// ---------------------------------------------------------------------------------------------

// Whether bytes of a file of size bytes start with a main chunk's id; a file that does not is
// refused whatever follows.
static bool starts_as_3ds(const uint8_t *bytes, size_t size) {
    return size >= COUNT_SIZE && mesh_u16(bytes) == SKR_3DS_MAIN;
}

static size_t entry_size(unsigned id) {
    return id == SKR_3DS_VERTICES ? VERTEX_SIZE : id == SKR_3DS_FACES ? FACE_SIZE : UV_SIZE;
}

static const char *list_name(unsigned id) {
    return id == SKR_3DS_VERTICES ? "vertex" : id == SKR_3DS_FACES ? "face" : "mapping";
}

static const char *entry_name(unsigned id) {
    return id == SKR_3DS_VERTICES ? "vertices" : id == SKR_3DS_FACES ? "faces" : "pairs";
}

// ---------------------------------------------------------------------------------------------
// Static helpers: the walk
// ---------------------------------------------------------------------------------------------

// Keeps the first fault only: it is the one the file is refused for.
static void fault(MeshWalk *w, const char *format, ...) __attribute__((format(printf, 2, 3)));

static void fault(MeshWalk *w, const char *format, ...) {
    if (w->fault != SKR_OK) {
        return;
    }
    w->fault = SKR_ERR_FORMAT;
    va_list args;
    va_start(args, format);
    skr_vfail(w->error, SKR_ERR_FORMAT, format, args);
    va_end(args);
}

// Hands the list's entries to the visitor in runs; false when the visitor ends the walk.
static bool deliver(MeshWalk *w, unsigned id, size_t offset, size_t entries) {
    const skr_scene_visitor *v = &w->visitor;
    const uint8_t *p = w->bytes + w->at;
    for (size_t first = 0; first < entries; first += RUN_ENTRIES) {
        const size_t n = entries - first < RUN_ENTRIES ? entries - first : RUN_ENTRIES;
        int value = 0;
        if (id == SKR_3DS_VERTICES && v->vertices != nullptr) {
            skr_vec3 run[RUN_ENTRIES];
            if (LITTLE_ENDIAN_FLOATS) {
                memcpy(run, p, n * VERTEX_SIZE);
                p += n * VERTEX_SIZE;
            }
            for (size_t i = 0; !LITTLE_ENDIAN_FLOATS && i < n; i++, p += VERTEX_SIZE) {
                run[i] = {mesh_f32(p), mesh_f32(p + 4), mesh_f32(p + 8)};
            }
            value = v->vertices(w->user, first, run, n);
        } else if (id == SKR_3DS_FACES && v->faces != nullptr) {
            skr_face run[RUN_ENTRIES];
            for (size_t i = 0; i < n; i++, p += FACE_SIZE) {
                run[i] = {mesh_u16(p), mesh_u16(p + 2), mesh_u16(p + 4), mesh_u16(p + 6)};
            }
            value = v->faces(w->user, first, run, n);
        } else if (id == SKR_3DS_UVS && v->uvs != nullptr) {
            skr_uv run[RUN_ENTRIES];
            if (LITTLE_ENDIAN_FLOATS) {
                memcpy(run, p, n * UV_SIZE);
                p += n * UV_SIZE;
            }
            for (size_t i = 0; !LITTLE_ENDIAN_FLOATS && i < n; i++, p += UV_SIZE) {
                run[i] = {mesh_f32(p), mesh_f32(p + 4)};
            }
            value = v->uvs(w->user, first, run, n);
        }
        if (mesh_stops(w, value, offset)) {
            return false;
        }
    }
    return true;
}

// A list chunk whose header ends at w->at; false when the walk ends.
static bool read_list(MeshWalk *w, unsigned id, size_t offset, uint32_t length) {
    if (w->size - w->at < COUNT_SIZE) {
        fault(w, "3DS: the %s list at byte %zu ends before its count", list_name(id), offset);
        return false;
    }
    const unsigned count = mesh_u16(w->bytes + w->at);
    w->at += COUNT_SIZE;
    const size_t size = entry_size(id);
    const size_t whole = (w->size - w->at) / size;
    const size_t entries = count < whole ? count : whole;
    if (CHUNK_HEADER_SIZE + COUNT_SIZE + count * size > length) {
        fault(w, "3DS: the %s list at byte %zu states %u %s, more than its %u bytes hold",
              list_name(id), offset, count, entry_name(id), static_cast<unsigned>(length));
    }
    if (w->visitor.list != nullptr &&
        mesh_stops(w, w->visitor.list(w->user, id, count, entries), offset)) {
        return false;
    }
    if (!deliver(w, id, offset, entries)) {
        return false;
    }
    w->at += entries * size;
    if (entries < count) {
        fault(w, "3DS: the %s list at byte %zu holds %zu of %u %s", list_name(id), offset, entries,
              count, entry_name(id));
        return false;
    }
    return true;
}

// An object block's name, from w->at to its NUL; false when the walk ends.
static bool read_name(MeshWalk *w, size_t offset) {
    const char *name = reinterpret_cast<const char *>(w->bytes + w->at);
    const size_t left = w->size - w->at;
    const void *nul = memchr(name, 0, left);
    const size_t length =
        nul != nullptr ? static_cast<size_t>(static_cast<const char *>(nul) - name) : left;
    if (w->visitor.object != nullptr &&
        mesh_stops(w, w->visitor.object(w->user, name, length, nul != nullptr), offset)) {
        return false;
    }
    if (nul == nullptr) {
        w->at = w->size;
        fault(w, "3DS: the name of the object at byte %zu runs past the end of the file", offset);
        return false;
    }
    w->at += length + 1;
    return true;
}

// Handles the chunk whose header starts at offset and ends at w->at; false when the walk ends.
static bool read_chunk(MeshWalk *w, size_t offset, unsigned id, uint32_t length) {
    switch (id) {
        // Containers: their chunks follow their header.
        case SKR_3DS_MAIN:
        case SKR_3DS_EDITOR:
        case SKR_3DS_TRIANGLES:
            return true;
        case SKR_3DS_OBJECT:
            return read_name(w, offset);
        case SKR_3DS_VERTICES:
        case SKR_3DS_FACES:
        case SKR_3DS_UVS:
            return read_list(w, id, offset, length);
        default:
            if (length > w->size - offset) {
                return false;
            }
            if (w->scene && mesh_scene_reads(id)) {
                return mesh_read_scene_chunk(w, offset, id, length);
            }
            w->at = offset + length;
            return true;
    }
}

// The walk both public walks make, its visitor and mode set.
static int walk(MeshWalk &w, const void *bytes, size_t size, void *user, skr_error *error) {
    if (bytes == nullptr && size > 0) {
        return skr_fail(error, SKR_ERR_FORMAT, "3DS: %zu bytes at NULL", size);
    }
    w.bytes = static_cast<const uint8_t *>(bytes);
    w.size = size;
    w.user = user;
    w.error = error;
    skr_succeed(error);
    if (!starts_as_3ds(w.bytes, size)) {
        fault(&w, NOT_3DS);
    }
    while (w.at < w.size) {
        const size_t offset = w.at;
        if (w.size - w.at < COUNT_SIZE) {
            fault(&w, "3DS: the chunk header at byte %zu is cut short by the end of the file",
                  offset);
            break;
        }
        const unsigned id = mesh_u16(w.bytes + w.at);
        w.at += COUNT_SIZE;
        const bool has_length = w.size - w.at >= 4;
        const uint32_t length = has_length ? mesh_u32(w.bytes + w.at) : 0;
        if (has_length) {
            w.at += 4;
        }
        if (w.visitor.chunk != nullptr &&
            mesh_stops(&w, w.visitor.chunk(w.user, offset, id, has_length, length), offset)) {
            break;
        }
        if (!has_length) {
            fault(&w, "3DS: the chunk header at byte %zu is cut short by the end of the file",
                  offset);
            break;
        }
        // A length below the header's own would step back onto the same header forever.
        if (length < CHUNK_HEADER_SIZE) {
            fault(&w, "3DS: chunk 0x%04X at byte %zu has length %u, less than its header", id,
                  offset, static_cast<unsigned>(length));
            break;
        }
        if (length > w.size - offset) {
            // The walk reads into a chunk it does not skip: what it finds cut short there
            // says more.
            const bool read = id == SKR_3DS_MAIN || id == SKR_3DS_EDITOR || id == SKR_3DS_OBJECT ||
                              id == SKR_3DS_TRIANGLES || id == SKR_3DS_VERTICES ||
                              id == SKR_3DS_FACES || id == SKR_3DS_UVS;
            if (!read) {
                fault(&w, "3DS: chunk 0x%04X at byte %zu has length %u, past the end of the file",
                      id, offset, static_cast<unsigned>(length));
            } else if (w.overrun.code == SKR_OK) {
                skr_fail(&w.overrun, SKR_ERR_FORMAT,
                         "3DS: chunk 0x%04X at byte %zu has length %u, past the end of the file",
                         id, offset, static_cast<unsigned>(length));
            }
        }
        if (!read_chunk(&w, offset, id, length)) {
            break;
        }
    }
    if (w.fault == SKR_OK && w.overrun.code != SKR_OK && w.stopped == 0) {
        w.fault = skr_fail(error, w.overrun.code, "%s", w.overrun.message);
    }
    return w.stopped != 0 ? w.stopped : w.fault;
}

// ---------------------------------------------------------------------------------------------
// Static helpers: building a mesh
// ---------------------------------------------------------------------------------------------

static void free_object(skr_mesh_object *o) {
    free(const_cast<char *>(o->name));
    free(const_cast<skr_vec3 *>(o->vertices));
    free(const_cast<skr_vec3 *>(o->vertex_normals));
    free(const_cast<skr_face *>(o->faces));
    free(const_cast<skr_vec3 *>(o->face_normals));
    free(const_cast<skr_uv *>(o->uvs));
}

static int out_of_memory(Builder *b, const char *what, size_t n) {
    return skr_fail(&b->failure, SKR_ERR_MEMORY, "3DS: out of memory for %zu %s at byte %zu", n,
                    what, b->at);
}

// Appends an object named by length bytes, with empty details; null when memory runs out.
static skr_mesh_object *add_object(Builder *b, const char *name, size_t length) {
    MeshStore *s = b->store;
    if (s->mesh.object_count == s->capacity) {
        const size_t capacity = s->capacity == 0 ? 4 : 2 * s->capacity;
        void *grown = realloc(s->objects, capacity * sizeof(skr_mesh_object));
        if (grown == nullptr) {
            return nullptr;
        }
        s->objects = static_cast<skr_mesh_object *>(grown);
        s->mesh.objects = s->objects;
        grown = realloc(s->details, capacity * sizeof(skr_object_details));
        if (grown == nullptr) {
            return nullptr;
        }
        s->details = static_cast<skr_object_details *>(grown);
        s->capacity = capacity;
    }
    char *copy = static_cast<char *>(malloc(length + 1));
    if (copy == nullptr) {
        return nullptr;
    }
    memcpy(copy, name, length);
    copy[length] = '\0';
    s->details[s->mesh.object_count] = details_empty();
    skr_mesh_object *o = &s->objects[s->mesh.object_count++];
    *o = {};
    o->name = copy;
    return o;
}

// The object the lists go to: the last one, or a triangle mesh without a name for lists before
// any object block.
static skr_mesh_object *current_object(Builder *b) {
    MeshStore *s = b->store;
    if (s->mesh.object_count == 0) {
        skr_mesh_object *o = add_object(b, "", 0);
        if (o != nullptr) {
            s->details[0].kind = SKR_3DS_TRIANGLES;
        }
        return o;
    }
    return &s->objects[s->mesh.object_count - 1];
}

// The details of the last object; null before any, as the chunks they come from make none.
static skr_object_details *current_details(Builder *b) {
    MeshStore *s = b->store;
    return s->mesh.object_count == 0 ? nullptr : &s->details[s->mesh.object_count - 1];
}

// Allocates n entries of size bytes, null for none; *failed when memory runs out.
static void *alloc_entries(size_t n, size_t size, bool *failed) {
    if (n == 0) {
        return nullptr;
    }
    void *p = malloc(n * size);
    *failed = *failed || p == nullptr;
    return p;
}

static int build_object(void *user, const char *name, size_t length, int) {
    Builder *b = static_cast<Builder *>(user);
    return add_object(b, name, length) == nullptr ? out_of_memory(b, "name bytes", length) : 0;
}

static int build_list(void *user, unsigned id, unsigned, size_t entries) {
    Builder *b = static_cast<Builder *>(user);
    if (id == SKR_3DS_FACE_MATERIAL || id == SKR_3DS_SMOOTHING) {
        skr_object_details *d = current_details(b);
        const MeshStore *s = b->store;
        const size_t faces = d == nullptr ? 0 : s->objects[s->mesh.object_count - 1].face_count;
        return details_list(&b->details, d, id, faces) ? 0
                                                       : out_of_memory(b, entry_name(id), entries);
    }
    skr_mesh_object *o = current_object(b);
    if (o == nullptr) {
        return out_of_memory(b, "objects", 1);
    }
    // A later list of the same kind replaces the earlier one.
    bool failed = false;
    if (id == SKR_3DS_VERTICES) {
        free(const_cast<skr_vec3 *>(o->vertices));
        b->vertices = static_cast<skr_vec3 *>(alloc_entries(entries, sizeof(skr_vec3), &failed));
        o->vertices = b->vertices;
        o->vertex_count = failed ? 0 : entries;
    } else if (id == SKR_3DS_FACES) {
        free(const_cast<skr_face *>(o->faces));
        b->faces = static_cast<skr_face *>(alloc_entries(entries, sizeof(skr_face), &failed));
        o->faces = b->faces;
        o->face_count = failed ? 0 : entries;
        failed = failed || !details_face_list(&b->details, current_details(b), o->face_count);
    } else {
        free(const_cast<skr_uv *>(o->uvs));
        b->uvs = static_cast<skr_uv *>(alloc_entries(entries, sizeof(skr_uv), &failed));
        o->uvs = b->uvs;
        o->uv_count = failed ? 0 : entries;
    }
    return failed ? out_of_memory(b, entry_name(id), entries) : 0;
}

static int build_vertices(void *user, size_t first, const skr_vec3 *v, size_t n) {
    memcpy(static_cast<Builder *>(user)->vertices + first, v, n * sizeof *v);
    return 0;
}

static int build_faces(void *user, size_t first, const skr_face *f, size_t n) {
    memcpy(static_cast<Builder *>(user)->faces + first, f, n * sizeof *f);
    return 0;
}

static int build_uvs(void *user, size_t first, const skr_uv *uv, size_t n) {
    memcpy(static_cast<Builder *>(user)->uvs + first, uv, n * sizeof *uv);
    return 0;
}

// Keeps the offset of each chunk for the messages of failed allocations, and what kind of
// object the last block is.
static int build_chunk(void *user, size_t offset, unsigned id, int, uint32_t) {
    Builder *b = static_cast<Builder *>(user);
    b->at = offset;
    skr_object_details *d = current_details(b);
    if (d != nullptr && d->kind == 0 &&
        (id == SKR_3DS_TRIANGLES || id == SKR_3DS_LIGHT || id == SKR_3DS_CAMERA)) {
        d->kind = id;
    }
    return 0;
}

static int build_face_material(void *user, const char *name) {
    Builder *b = static_cast<Builder *>(user);
    return details_material_name(&b->details, name) ? 0
                                                    : out_of_memory(b, "name bytes", strlen(name));
}

static int build_indices(void *user, size_t first, const uint32_t *values, size_t n) {
    details_indices(&static_cast<Builder *>(user)->details, first, values, n);
    return 0;
}

static int build_frame(void *user, const skr_vec3 *axes_and_origin) {
    skr_object_details *d = current_details(static_cast<Builder *>(user));
    if (d != nullptr) {
        d->has_frame = 1;
        memcpy(d->frame_axes, axes_and_origin, sizeof d->frame_axes);
        d->frame_origin = axes_and_origin[3];
    }
    return 0;
}

static int build_material(void *user, const skr_material *m) {
    Builder *b = static_cast<Builder *>(user);
    return details_add_material(b->store, m) ? 0 : out_of_memory(b, "materials", 1);
}

static int build_node(void *user, const skr_node *n) {
    Builder *b = static_cast<Builder *>(user);
    return details_add_node(b->store, n) ? 0 : out_of_memory(b, "nodes", 1);
}

// Face and vertex normals of every object, once its lists can no longer change.
static int compute_normals(Builder *b) {
    MeshStore *s = b->store;
    for (size_t i = 0; i < s->mesh.object_count; i++) {
        skr_mesh_object *o = &s->objects[i];
        bool failed = false;
        skr_vec3 *face_normals =
            static_cast<skr_vec3 *>(alloc_entries(o->face_count, sizeof(skr_vec3), &failed));
        skr_vec3 *vertex_normals =
            static_cast<skr_vec3 *>(alloc_entries(o->vertex_count, sizeof(skr_vec3), &failed));
        o->face_normals = face_normals;
        o->vertex_normals = vertex_normals;
        if (failed) {
            return skr_fail(&b->failure, SKR_ERR_MEMORY, "3DS: out of memory for the normals of %s",
                            o->name[0] != '\0' ? o->name : "the lists");
        }
        mesh_face_normals(o->vertices, o->vertex_count, o->faces, face_normals, o->face_count);
        mesh_vertex_normals(vertex_normals, o->vertex_count, o->faces, face_normals, o->face_count,
                            true);
    }
    return SKR_OK;
}

// ---------------------------------------------------------------------------------------------
// Functions the reader's parts share
// ---------------------------------------------------------------------------------------------

bool mesh_stops(MeshWalk *w, int value, size_t chunk) {
    if (value != 0) {
        w->stopped = value;
        skr_fail(w->error, value, "3DS: the walk was ended in the chunk at byte %zu", chunk);
    }
    return value != 0;
}

// ---------------------------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------------------------

int skr_mesh_walk(const void *bytes, size_t size, const skr_mesh_visitor *visitor, void *user,
                  skr_error *error) {
    MeshWalk w = {};
    if (visitor != nullptr) {
        w.visitor.chunk = visitor->chunk;
        w.visitor.object = visitor->object;
        w.visitor.list = visitor->list;
        w.visitor.vertices = visitor->vertices;
        w.visitor.faces = visitor->faces;
        w.visitor.uvs = visitor->uvs;
    }
    return walk(w, bytes, size, user, error);
}

int skr_mesh_walk_scene(const void *bytes, size_t size, const skr_scene_visitor *visitor,
                        void *user, skr_error *error) {
    MeshWalk w = {};
    w.scene = true;
    if (visitor != nullptr) {
        // A caller built against older headers has fewer functions, a newer one more: only those
        // that lie whole within both sizes are taken.
        const size_t first = offsetof(skr_scene_visitor, chunk);
        const size_t function = sizeof w.visitor.chunk;
        const size_t held = visitor->size < sizeof w.visitor ? visitor->size : sizeof w.visitor;
        memcpy(&w.visitor, visitor,
               held < first ? 0 : first + (held - first) / function * function);
    }
    w.visitor.size = sizeof w.visitor;
    return walk(w, bytes, size, user, error);
}

skr_mesh *skr_mesh_load_memory(const void *bytes, size_t size, skr_error *error) {
    if (bytes == nullptr && size > 0) {
        skr_fail(error, SKR_ERR_FORMAT, "3DS: %zu bytes at NULL", size);
        return nullptr;
    }
    // Refused before anything is built, as a file is before the rest of it is read.
    if (!starts_as_3ds(static_cast<const uint8_t *>(bytes), size)) {
        skr_fail(error, SKR_ERR_FORMAT, "%s", NOT_3DS);
        return nullptr;
    }
    MeshStore *store = static_cast<MeshStore *>(calloc(1, sizeof(MeshStore)));
    if (store == nullptr) {
        skr_fail(error, SKR_ERR_MEMORY, "3DS: out of memory for a mesh");
        return nullptr;
    }
    Builder b = {};
    b.store = store;
    skr_scene_visitor visitor = {};
    visitor.size = sizeof visitor;
    visitor.chunk = build_chunk;
    visitor.object = build_object;
    visitor.list = build_list;
    visitor.vertices = build_vertices;
    visitor.faces = build_faces;
    visitor.uvs = build_uvs;
    visitor.face_material = build_face_material;
    visitor.indices = build_indices;
    visitor.frame = build_frame;
    visitor.material = build_material;
    visitor.node = build_node;
    const bool built = skr_mesh_walk_scene(bytes, size, &visitor, &b, error) == SKR_OK &&
                       compute_normals(&b) == SKR_OK &&
                       details_finish(store, &b.details, &b.failure) == SKR_OK;
    details_builder_free(&b.details);
    if (!built) {
        if (b.failure.code != SKR_OK && error != nullptr) {
            *error = b.failure;
        }
        skr_mesh_free(&store->mesh);
        return nullptr;
    }
    skr_succeed(error);
    return &store->mesh;
}

skr_mesh *skr_mesh_load(const char *path, skr_error *error) {
    uint64_t file_size = 0;
    const int fd = skr_open_regular(path, &file_size, error);
    if (fd < 0) {
        return nullptr;
    }
    // The first bytes decide whether the rest is read: a large file that is no 3DS file costs
    // one small read.
    uint8_t head[COUNT_SIZE];
    const size_t peek = file_size < sizeof head ? static_cast<size_t>(file_size) : sizeof head;
    if (skr_pread_up_to(fd, head, peek, 0) == peek && !starts_as_3ds(head, peek)) {
        close(fd);
        skr_fail(error, SKR_ERR_FORMAT, "%s", NOT_3DS);
        return nullptr;
    }
    uint8_t *bytes = nullptr;
    size_t size = 0;
    if (skr_read_open_file(fd, file_size, &bytes, &size, error) != SKR_OK) {
        free(bytes);
        return nullptr;
    }
    skr_mesh *mesh = skr_mesh_load_memory(bytes, size, error);
    free(bytes);
    return mesh;
}

void skr_mesh_free(skr_mesh *mesh) {
    if (mesh == nullptr) {
        return;
    }
    MeshStore *store = reinterpret_cast<MeshStore *>(mesh);
    for (size_t i = 0; i < store->mesh.object_count; i++) {
        free_object(&store->objects[i]);
    }
    details_free(store);
    free(store->objects);
    free(store);
}
