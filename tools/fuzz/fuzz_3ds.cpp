// libFuzzer target: the 3DS mesh reader on arbitrary file contents.
#include <sys/mman.h> // Required for: memfd_create()
#include <unistd.h>   // Required for: ftruncate(), pwrite()

#include <cstdint> // Required for: uint8_t, INT32_MAX
#include <cstdio>  // Required for: snprintf(), freopen(), stdout
#include <cstdlib> // Required for: abort()

#include "mesh/mesh3ds.h"

static Mesh mesh;
static int input_fd = -1;
static char input_path[64];

static bool count_ok(int32_t count, int32_t before) {
    return count == before || (count >= 0 && count <= MESH_CAPACITY);
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // The reader opens a path: an in-memory file keeps every run off the disk.
    input_fd = memfd_create("fuzz_3ds", 0);
    if (input_fd < 0) {
        abort();
    }
    snprintf(input_path, sizeof input_path, "/proc/self/fd/%d", input_fd);
    // The chunk lines would bury the fuzzer's own report, which goes to stderr.
    if (!freopen("/dev/null", "w", stdout)) {
        abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (ftruncate(input_fd, 0) != 0 ||
        (size > 0 && pwrite(input_fd, data, size, 0) != (ssize_t)size)) {
        abort();
    }
    // The record is the caller's and may hold any count; face lists met before a vertex list
    // work on it. Odd and even sizes try a count past the array and a negative one.
    const int32_t stale = (size & 1) ? INT32_MAX : -7;
    mesh.vertex_count = stale;
    mesh.face_count = stale;
    // Half of the sizes compute the normals as well.
    if (load_3ds(&mesh, input_path, (int)(size & 2)) != 1) {
        abort();
    }
    if (!count_ok(mesh.vertex_count, stale) || !count_ok(mesh.face_count, stale)) {
        abort();
    }
    return 0;
}
