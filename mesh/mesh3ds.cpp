// 3DS mesh reading: the chunk walk, the vertex, face and mapping lists, face and vertex normals.
#include "mesh/mesh3ds.h"

#include <cmath>   // Required for: sqrtf()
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

static unsigned get_u16(const unsigned char *p) {
    return (unsigned)p[0] | (unsigned)p[1] << 8;
}

static uint32_t get_u32(const unsigned char *p) {
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static float get_f32(const unsigned char *p) {
    uint32_t bits = get_u32(p);
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

static unsigned read_u16(FileReader *r) {
    r->at += 2;
    return get_u16(read_buffer + r->at - 2);
}

static uint32_t read_u32(FileReader *r) {
    r->at += 4;
    return get_u32(read_buffer + r->at - 4);
}

// Whole entries of size bytes in the buffer, refilled first when it holds none; 0 at the end.
static int reader_entries(FileReader *r, long size) {
    if (!reader_want(r, size)) {
        return 0;
    }
    return (int)((r->fill - r->at) / size);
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
static Vec3 divide_by_length(Vec3 v) {
    float len = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / len, v.y / len, v.z / len};
}

static Vec3 face_normal(const Mesh *mesh, const MeshFace *f, int limit) {
    Vec3 e1 = {0.0f, 0.0f, 0.0f};
    Vec3 e2 = {0.0f, 0.0f, 0.0f};
    // A corner outside the vertices read makes the face degenerate instead of reaching past them.
    if (f->a < limit && f->b < limit && f->c < limit) {
        const Vec3 p = mesh->vertices[f->a];
        const Vec3 q = mesh->vertices[f->b];
        const Vec3 r = mesh->vertices[f->c];
        e1 = {q.x - p.x, q.y - p.y, q.z - p.z};
        e2 = {r.x - p.x, r.y - p.y, r.z - p.z};
    }
    return divide_by_length(
        {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x});
}

// One pass over the faces in order, corners a, b, c: each vertex gets its face normals added in
// the same order as a scan of all faces per vertex would, so the sums are the same to the bit.
static void compute_vertex_normals(Mesh *mesh) {
    int limit = vertex_limit(mesh);
    Vec3 *sums = mesh->vertex_normals;
    for (int v = 0; v < limit; v++) {
        sums[v] = {0.0f, 0.0f, 0.0f};
    }
    for (int j = 0; j < mesh->face_count; j++) {
        const Vec3 *n = &mesh->face_normals[j];
        const int32_t corners[3] = {mesh->faces[j].a, mesh->faces[j].b, mesh->faces[j].c};
        for (int k = 0; k < 3; k++) {
            if (corners[k] < limit) {
                Vec3 *s = &sums[corners[k]];
                s->x += n->x;
                s->y += n->y;
                s->z += n->z;
            }
        }
    }
    for (int v = 0; v < limit; v++) {
        sums[v] = divide_by_length(sums[v]);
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

// A list's 2-byte entry count; -1 when the file ends inside it.
static int read_count(FileReader *r) {
    if (!reader_want(r, 2)) {
        return -1;
    }
    return (int)read_u16(r);
}

// How many of a list's n entries the record holds.
static int kept_entries(int n) {
    return n < MESH_CAPACITY ? n : MESH_CAPACITY;
}

static bool read_vertices(FileReader *r, Mesh *mesh) {
    int n = read_count(r);
    if (n < 0) {
        return false;
    }
    printf("Number of vertices: %d\n", n);
    int kept = kept_entries(n);
    int i = 0;
    while (i < kept) {
        int run = reader_entries(r, VERTEX_SIZE);
        if (run == 0) {
            break;
        }
        const unsigned char *p = read_buffer + r->at;
        for (int end = i + (run < kept - i ? run : kept - i); i < end; i++, p += VERTEX_SIZE) {
            mesh->vertices[i] = {get_f32(p), get_f32(p + 4), get_f32(p + 8)};
        }
        r->at = p - read_buffer;
    }
    mesh->vertex_count = i;
    return i == kept && reader_skip(r, (long)(n - kept) * VERTEX_SIZE);
}

static bool read_faces(FileReader *r, Mesh *mesh, int compute_normals) {
    int n = read_count(r);
    if (n < 0) {
        return false;
    }
    printf("Number of polygons: %d\n", n);
    int kept = kept_entries(n);
    int limit = vertex_limit(mesh);
    int i = 0;
    while (i < kept) {
        int run = reader_entries(r, FACE_SIZE);
        if (run == 0) {
            break;
        }
        // The flags word after the three indices carries nothing the record keeps.
        const unsigned char *p = read_buffer + r->at;
        for (int end = i + (run < kept - i ? run : kept - i); i < end; i++, p += FACE_SIZE) {
            MeshFace *f = &mesh->faces[i];
            *f = {(int32_t)get_u16(p), (int32_t)get_u16(p + 2), (int32_t)get_u16(p + 4)};
            if (compute_normals) {
                mesh->face_normals[i] = face_normal(mesh, f, limit);
            }
        }
        r->at = p - read_buffer;
    }
    mesh->face_count = i;
    if (compute_normals) {
        compute_vertex_normals(mesh);
    }
    return i == kept && reader_skip(r, (long)(n - kept) * FACE_SIZE);
}

static bool read_mapping(FileReader *r, Mesh *mesh) {
    int n = read_count(r);
    if (n < 0) {
        return false;
    }
    int kept = kept_entries(n);
    int i = 0;
    while (i < kept) {
        int run = reader_entries(r, UV_SIZE);
        if (run == 0) {
            break;
        }
        const unsigned char *p = read_buffer + r->at;
        for (int end = i + (run < kept - i ? run : kept - i); i < end; i++, p += UV_SIZE) {
            mesh->uvs[i][0] = get_f32(p);
            mesh->uvs[i][1] = get_f32(p + 4);
        }
        r->at = p - read_buffer;
    }
    return i == kept && reader_skip(r, (long)(n - kept) * UV_SIZE);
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
