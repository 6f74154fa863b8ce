// 3DS mesh reading: the chunk walk, the vertex, face and mapping lists, face and vertex normals.
#include "mesh/mesh3ds.h"

#include <cstdio>  // Required for: FILE, fopen(), fread(), fseek(), ftell(), setvbuf(), printf()
#include <cstring> // Required for: memcpy(), memmove()

#define CHUNK_MAIN 0x4D4D
#define CHUNK_EDITOR 0x3D3D
#define CHUNK_OBJECT 0x4000
#define CHUNK_TRIMESH 0x4100
#define CHUNK_VERTICES 0x4110
#define CHUNK_FACES 0x4120
#define CHUNK_MAPPING 0x4140

#define CHUNK_HEADER_SIZE 6
#define VERTEX_SIZE 12
#define FACE_SIZE 8
#define UV_SIZE 8
#define NAME_SIZE 20

// The file streams through this one buffer, so a read costs a memcpy, not a call into stdio.
#define READ_BUFFER_SIZE 65536

// A window of the open file: buffer[0] holds the byte at file offset base.
struct FileReader {
    FILE *file;
    long size;
    long base;
    long fill;
    long at;
};

static unsigned char read_buffer[READ_BUFFER_SIZE];

static long reader_position(const FileReader *r) {
    return r->base + r->at;
}

// Makes n bytes available at read_buffer[r->at]; false when the file ends before them.
static bool reader_want(FileReader *r, long n) {
    if (r->fill - r->at >= n) {
        return true;
    }
    long kept = r->fill - r->at;
    memmove(read_buffer, read_buffer + r->at, (size_t)kept);
    r->base += r->at;
    r->at = 0;
    r->fill = kept + (long)fread(read_buffer + kept, 1, (size_t)(READ_BUFFER_SIZE - kept), r->file);
    return r->fill >= n;
}

static unsigned read_u16(FileReader *r) {
    const unsigned char *p = read_buffer + r->at;
    r->at += 2;
    return (unsigned)p[0] | (unsigned)p[1] << 8;
}

static uint32_t read_u32(FileReader *r) {
    const unsigned char *p = read_buffer + r->at;
    r->at += 4;
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static float read_f32(FileReader *r) {
    uint32_t bits = read_u32(r);
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

// Moves to file offset target, which must not lie past the end of the file.
static void reader_seek(FileReader *r, long target) {
    if (target <= r->base + r->fill) {
        r->at = target - r->base;
        return;
    }
    fseek(r->file, target, SEEK_SET);
    r->base = target;
    r->fill = 0;
    r->at = 0;
}

// Moves forward by n bytes; false (and no move) when they run past the end of the file.
static bool reader_skip(FileReader *r, long n) {
    long target = reader_position(r) + n;
    if (target > r->size) {
        return false;
    }
    reader_seek(r, target);
    return true;
}

// Vertices at or past the end of the array count as unread: clamps a caller's stale count.
static int vertex_limit(const Mesh *mesh) {
    if (mesh->vertex_count < 0) {
        return 0;
    }
    return mesh->vertex_count < MESH_CAPACITY ? mesh->vertex_count : MESH_CAPACITY;
}

// Divides component by component, as the normals are defined; vec3_normalize would multiply by
// a rounded reciprocal and differ in the last bit.
static void divide_by_length(Vec3 *out, const Vec3 *v) {
    float len = vec3_length(v);
    vec3_set(out, v->x / len, v->y / len, v->z / len);
}

static void compute_face_normal(Mesh *mesh, int i, int limit) {
    const MeshFace *f = &mesh->faces[i];
    Vec3 e1 = {0.0f, 0.0f, 0.0f};
    Vec3 e2 = {0.0f, 0.0f, 0.0f};
    // A corner outside the vertices read makes the face degenerate instead of reaching past them.
    if (f->a < limit && f->b < limit && f->c < limit) {
        const Vec3 *p = &mesh->vertices[f->a];
        vec3_copy(&e1, &mesh->vertices[f->b]);
        vec3_sub(&e1, p);
        vec3_copy(&e2, &mesh->vertices[f->c]);
        vec3_sub(&e2, p);
    }
    Vec3 n;
    vec3_cross(&n, &e1, &e2);
    divide_by_length(&mesh->face_normals[i], &n);
}

// One pass over the faces in order, corners a, b, c: each vertex gets its face normals added in
// the same order as a scan of all faces per vertex would, so the sums are the same to the bit.
static void compute_vertex_normals(Mesh *mesh) {
    int limit = vertex_limit(mesh);
    Vec3 *sums = mesh->vertex_normals;
    for (int v = 0; v < limit; v++) {
        vec3_set(&sums[v], 0.0f, 0.0f, 0.0f);
    }
    for (int j = 0; j < mesh->face_count; j++) {
        const Vec3 *n = &mesh->face_normals[j];
        const int32_t corners[3] = {mesh->faces[j].a, mesh->faces[j].b, mesh->faces[j].c};
        for (int k = 0; k < 3; k++) {
            if (corners[k] < limit) {
                vec3_add(&sums[corners[k]], n);
            }
        }
    }
    for (int v = 0; v < limit; v++) {
        divide_by_length(&sums[v], &sums[v]);
    }
}

// Reads the name up to its NUL, keeping at most NAME_SIZE bytes; false when the file ends first.
static bool read_name(FileReader *r, Mesh *mesh) {
    for (int i = 0;; i++) {
        if (!reader_want(r, 1)) {
            return false;
        }
        unsigned char c = read_buffer[r->at++];
        if (i < NAME_SIZE) {
            mesh->name[i] = (char)c;
        }
        if (c == 0) {
            return true;
        }
    }
}

// Reads a list's count and prints it with label when label is set. Returns how many entries fit
// in the record, or -1 when the file ends inside the count. *extra gets the entries beyond them.
static int read_list_count(FileReader *r, const char *label, long *extra) {
    if (!reader_want(r, 2)) {
        return -1;
    }
    int n = (int)read_u16(r);
    if (label) {
        printf(label, n);
    }
    int kept = n < MESH_CAPACITY ? n : MESH_CAPACITY;
    *extra = n - kept;
    return kept;
}

static bool read_vertices(FileReader *r, Mesh *mesh) {
    long extra;
    int n = read_list_count(r, "Number of vertices: %d\n", &extra);
    if (n < 0) {
        return false;
    }
    int i = 0;
    for (; i < n && reader_want(r, VERTEX_SIZE); i++) {
        mesh->vertices[i].x = read_f32(r);
        mesh->vertices[i].y = read_f32(r);
        mesh->vertices[i].z = read_f32(r);
    }
    mesh->vertex_count = i;
    return i == n && reader_skip(r, extra * VERTEX_SIZE);
}

static bool read_faces(FileReader *r, Mesh *mesh, int compute_normals) {
    long extra;
    int n = read_list_count(r, "Number of polygons: %d\n", &extra);
    if (n < 0) {
        return false;
    }
    int limit = vertex_limit(mesh);
    int i = 0;
    for (; i < n && reader_want(r, FACE_SIZE); i++) {
        mesh->faces[i].a = (int32_t)read_u16(r);
        mesh->faces[i].b = (int32_t)read_u16(r);
        mesh->faces[i].c = (int32_t)read_u16(r);
        // The flags word carries nothing the record keeps.
        r->at += 2;
        if (compute_normals) {
            compute_face_normal(mesh, i, limit);
        }
    }
    mesh->face_count = i;
    if (compute_normals) {
        compute_vertex_normals(mesh);
    }
    return i == n && reader_skip(r, extra * FACE_SIZE);
}

static bool read_mapping(FileReader *r, Mesh *mesh) {
    long extra;
    int n = read_list_count(r, nullptr, &extra);
    if (n < 0) {
        return false;
    }
    int i = 0;
    for (; i < n && reader_want(r, UV_SIZE); i++) {
        mesh->uvs[i][0] = read_f32(r);
        mesh->uvs[i][1] = read_f32(r);
    }
    return i == n && reader_skip(r, extra * UV_SIZE);
}

// Handles one chunk whose header has just been read; false when the walk must end.
static bool read_chunk(FileReader *r, Mesh *mesh, unsigned id, uint32_t length,
                       int compute_normals) {
    switch (id) {
        case CHUNK_MAIN:
        case CHUNK_EDITOR:
        case CHUNK_TRIMESH:
            return true;
        case CHUNK_OBJECT:
            return read_name(r, mesh);
        case CHUNK_VERTICES:
            return read_vertices(r, mesh);
        case CHUNK_FACES:
            return read_faces(r, mesh, compute_normals);
        case CHUNK_MAPPING:
            return read_mapping(r, mesh);
        default:
            return reader_skip(r, (long)length - CHUNK_HEADER_SIZE);
    }
}

int load_3ds(Mesh *mesh, const char *path, int compute_normals) {
    FILE *file = fopen(path, "rb");
    if (!file) {
        return -1;
    }
    // The reader buffers by itself; a stdio buffer would only copy every byte twice.
    setvbuf(file, nullptr, _IONBF, 0);
    FileReader r = {file, 0, 0, 0, 0};
    if (fseek(file, 0, SEEK_END) == 0) {
        r.size = ftell(file);
    }
    // A file whose length cannot be told (a pipe) reads as empty.
    if (r.size < 0 || fseek(file, 0, SEEK_SET) != 0) {
        r.size = 0;
    }

    while (reader_position(&r) < r.size) {
        if (!reader_want(&r, 2)) {
            break;
        }
        unsigned id = read_u16(&r);
        printf("ChunkID: %x\n", id);
        if (!reader_want(&r, 4)) {
            break;
        }
        uint32_t length = read_u32(&r);
        printf("ChunkLenght: %x\n", (unsigned)length);
        // A length below the header's own would step back onto the same header forever.
        if (length < CHUNK_HEADER_SIZE) {
            break;
        }
        if (!read_chunk(&r, mesh, id, length, compute_normals)) {
            break;
        }
    }

    fclose(file);
    return 1;
}
