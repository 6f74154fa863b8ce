// 3DS mesh reading: the chunk walk, the vertex, face and mapping lists, face and vertex normals.
#include "mesh/mesh3ds.h"

#include <fcntl.h>    // Required for: open(), O_RDONLY, O_NONBLOCK, O_CLOEXEC
#include <sys/stat.h> // Required for: fstat(), S_ISREG
#include <unistd.h>   // Required for: read(), lseek(), close()

#include <cassert> // Required for: assert()
#include <cerrno>  // Required for: errno, EINTR
#include <cmath>   // Required for: sqrtf()
#include <cstdio>  // Required for: printf()
#include <cstring> // Required for: memcpy(), memmove()

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

static constexpr unsigned CHUNK_MAIN = 0x4D4D;
static constexpr unsigned CHUNK_EDITOR = 0x3D3D;
static constexpr unsigned CHUNK_OBJECT = 0x4000;
static constexpr unsigned CHUNK_TRIMESH = 0x4100;
static constexpr unsigned CHUNK_VERTICES = 0x4110;
static constexpr unsigned CHUNK_FACES = 0x4120;
static constexpr unsigned CHUNK_MAPPING = 0x4140;

static constexpr long CHUNK_HEADER_SIZE = 6;
static constexpr long VERTEX_SIZE = 12;
static constexpr long FACE_SIZE = 8;
static constexpr long UV_SIZE = 8;
static constexpr int NAME_SIZE = 20;

// The file streams through this one buffer, so a read costs a memcpy, not a system call.
static constexpr long READ_BUFFER_SIZE = 65536;

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

// A window of the open file: read_buffer[0] holds the byte at file offset base.
struct FileReader {
    int fd;
    long size;
    long base;
    long fill;
    long at;
};

// The walk's state besides the file: whether vertex normals are owed for the faces read.
struct Walk {
    FileReader r;
    Mesh *mesh;
    int compute_normals;
    // The vertex normals of the last face list, not yet computed. Every face list replaces
    // those of the one before over the same vertices, so only the last one of a run of lists
    // is computed: before a vertex list changes the vertices, or at the end of the walk. The
    // record is the same as if each list were computed at once, in time linear in the file.
    bool normals_owed;
};

static unsigned char read_buffer[READ_BUFFER_SIZE];

// Set while a call runs: the reader has one buffer, so calls must not overlap.
static bool reading = false;

// ---------------------------------------------------------------------------------------------
// Static helpers
// ---------------------------------------------------------------------------------------------

static long reader_position(const FileReader *r) {
    return r->base + r->at;
}

// Reads up to n bytes at the file's current offset; fewer only at the end of the file or on an
// error, which ends the walk as the end of the file would.
static long read_some(int fd, unsigned char *to, long n) {
    long got = 0;
    while (got < n) {
        const ssize_t k = read(fd, to + got, static_cast<size_t>(n - got));
        if (k < 0 && errno == EINTR) {
            continue;
        }
        if (k <= 0) {
            break;
        }
        got += k;
    }
    return got;
}

// Makes n bytes available at read_buffer[r->at]; false when the file ends before them.
static bool reader_want(FileReader *r, long n) {
    if (r->fill - r->at >= n) {
        return true;
    }
    const long kept = r->fill - r->at;
    memmove(read_buffer, read_buffer + r->at, static_cast<size_t>(kept));
    r->base += r->at;
    r->at = 0;
    r->fill = kept + read_some(r->fd, read_buffer + kept, READ_BUFFER_SIZE - kept);
    return r->fill >= n;
}

static unsigned get_u16(const unsigned char *p) {
    return static_cast<unsigned>(p[0]) | static_cast<unsigned>(p[1]) << 8;
}

static uint32_t get_u32(const unsigned char *p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

static float get_f32(const unsigned char *p) {
    const uint32_t bits = get_u32(p);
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
    return static_cast<int>((r->fill - r->at) / size);
}

// Moves to file offset target, which must not lie past the end of the file.
static void reader_seek(FileReader *r, long target) {
    if (target <= r->base + r->fill) {
        r->at = target - r->base;
        return;
    }
    // A failed seek leaves a position the next read cannot trust: read nothing more.
    if (lseek(r->fd, target, SEEK_SET) != target) {
        r->size = 0;
    }
    r->base = target;
    r->fill = 0;
    r->at = 0;
}

// Moves forward by n bytes; false (and no move) when they run past the end of the file.
static bool reader_skip(FileReader *r, long n) {
    const long target = reader_position(r) + n;
    if (target > r->size) {
        return false;
    }
    reader_seek(r, target);
    return true;
}

// Opens path for reading only if it is a regular file; -1 otherwise. O_NONBLOCK keeps the open
// of a FIFO without a writer from waiting for one; a regular file reads the same with it.
static int open_regular(const char *path, long *size) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    *size = static_cast<long>(st.st_size);
    return fd;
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
    const float len = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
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
    const int limit = vertex_limit(mesh);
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
        const unsigned char c = read_buffer[r->at++];
        if (i < NAME_SIZE) {
            mesh->name[i] = static_cast<char>(c);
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
    return static_cast<int>(read_u16(r));
}

// How many of a list's n entries the record holds.
static int kept_entries(int n) {
    return n < MESH_CAPACITY ? n : MESH_CAPACITY;
}

static bool read_vertices(FileReader *r, Mesh *mesh) {
    const int n = read_count(r);
    if (n < 0) {
        return false;
    }
    printf("Number of vertices: %d\n", n);
    const int kept = kept_entries(n);
    int i = 0;
    while (i < kept) {
        const int run = reader_entries(r, VERTEX_SIZE);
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
    return i == kept && reader_skip(r, static_cast<long>(n - kept) * VERTEX_SIZE);
}

static bool read_faces(Walk *w) {
    FileReader *r = &w->r;
    Mesh *mesh = w->mesh;
    const int n = read_count(r);
    if (n < 0) {
        return false;
    }
    // Owed from here on: a list cut short still gets the vertex normals of the faces it holds.
    w->normals_owed = w->compute_normals != 0;
    printf("Number of polygons: %d\n", n);
    const int kept = kept_entries(n);
    const int limit = vertex_limit(mesh);
    int i = 0;
    while (i < kept) {
        const int run = reader_entries(r, FACE_SIZE);
        if (run == 0) {
            break;
        }
        // The flags word after the three indices carries nothing the record keeps.
        const unsigned char *p = read_buffer + r->at;
        for (int end = i + (run < kept - i ? run : kept - i); i < end; i++, p += FACE_SIZE) {
            MeshFace *f = &mesh->faces[i];
            *f = {static_cast<int32_t>(get_u16(p)), static_cast<int32_t>(get_u16(p + 2)),
                  static_cast<int32_t>(get_u16(p + 4))};
            if (w->compute_normals) {
                mesh->face_normals[i] = face_normal(mesh, f, limit);
            }
        }
        r->at = p - read_buffer;
    }
    mesh->face_count = i;
    return i == kept && reader_skip(r, static_cast<long>(n - kept) * FACE_SIZE);
}

static bool read_mapping(FileReader *r, Mesh *mesh) {
    const int n = read_count(r);
    if (n < 0) {
        return false;
    }
    const int kept = kept_entries(n);
    int i = 0;
    while (i < kept) {
        const int run = reader_entries(r, UV_SIZE);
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
    return i == kept && reader_skip(r, static_cast<long>(n - kept) * UV_SIZE);
}

static void settle_normals(Walk *w) {
    if (w->normals_owed) {
        compute_vertex_normals(w->mesh);
        w->normals_owed = false;
    }
}

// Handles one chunk whose header has just been read; false when the walk must end.
static bool read_chunk(Walk *w, unsigned id, uint32_t length) {
    switch (id) {
        case CHUNK_MAIN:
        case CHUNK_EDITOR:
        case CHUNK_TRIMESH:
            return true;
        case CHUNK_OBJECT:
            return read_name(&w->r, w->mesh);
        case CHUNK_VERTICES:
            settle_normals(w);
            return read_vertices(&w->r, w->mesh);
        case CHUNK_FACES:
            return read_faces(w);
        case CHUNK_MAPPING:
            return read_mapping(&w->r, w->mesh);
        default:
            return reader_skip(&w->r, static_cast<long>(length) - CHUNK_HEADER_SIZE);
    }
}

// ---------------------------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------------------------

int load_3ds(Mesh *mesh, const char *path, int compute_normals) {
    assert(mesh != nullptr && path != nullptr);
    assert(!reading);
    long size = 0;
    const int fd = open_regular(path, &size);
    if (fd < 0) {
        return -1;
    }
    reading = true;
    Walk w = {{fd, size, 0, 0, 0}, mesh, compute_normals, false};

    while (reader_position(&w.r) < w.r.size) {
        if (!reader_want(&w.r, 2)) {
            break;
        }
        const unsigned id = read_u16(&w.r);
        printf("ChunkID: %x\n", id);
        if (!reader_want(&w.r, 4)) {
            break;
        }
        const uint32_t length = read_u32(&w.r);
        printf("ChunkLenght: %x\n", static_cast<unsigned>(length));
        // A length below the header's own would step back onto the same header forever.
        if (length < CHUNK_HEADER_SIZE) {
            break;
        }
        if (!read_chunk(&w, id, length)) {
            break;
        }
    }
    settle_normals(&w);

    close(fd);
    reading = false;
    return 1;
}
