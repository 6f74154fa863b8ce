// libFuzzer target: the mesh module's 3DS reader and the library's on arbitrary file contents.
#include <sys/mman.h> // Required for: memfd_create()
#include <unistd.h>   // Required for: ftruncate(), pwrite()

#include <cstdint> // Required for: uint8_t, INT32_MAX
#include <cstdio>  // Required for: snprintf(), freopen(), stdout
#include <cstdlib> // Required for: abort()
#include <cstring> // Required for: strcmp()

#include "mesh/mesh3ds.h"
#include "skerrow/mesh.h"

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
    // The library keeps every object whole; it refuses what its walk finds at fault, with the
    // walk's own words; the scene walk comes to the same verdict.
    skr_error load_error, walk_error, scene_error;
    skr_mesh *m = skr_mesh_load_memory(data, size, &load_error);
    const int walked = skr_mesh_walk(data, size, nullptr, nullptr, &walk_error);
    if ((m != nullptr) != (walked == SKR_OK) ||
        (m == nullptr && strcmp(load_error.message, walk_error.message) != 0)) {
        abort();
    }
    if (skr_mesh_walk_scene(data, size, nullptr, nullptr, &scene_error) != walked ||
        strcmp(scene_error.message, walk_error.message) != 0) {
        abort();
    }
    const size_t materials = skr_mesh_material_count(m);
    for (size_t i = 0; m != nullptr && i < m->object_count; i++) {
        const skr_mesh_object &o = m->objects[i];
        const skr_object_details *d = skr_mesh_object_details(m, i);
        if ((o.vertex_count > 0 && o.vertex_normals == nullptr) ||
            (o.face_count > 0 && o.face_normals == nullptr) || o.name == nullptr || d == nullptr ||
            (o.face_count > 0 && (d->face_materials == nullptr || d->corner_normals == nullptr))) {
            abort();
        }
        for (size_t f = 0; f < o.face_count; f++) {
            if (d->face_materials[f] != SKR_NO_MATERIAL && d->face_materials[f] >= materials) {
                abort();
            }
        }
    }
    // The nodes make a tree: each parent comes before its child.
    for (size_t i = 0; i < skr_mesh_node_count(m); i++) {
        const skr_node *n = skr_mesh_node(m, i);
        if ((n->parent != SKR_NONE && n->parent >= i) ||
            (n->object != SKR_NONE && n->object >= m->object_count) || n->name == nullptr) {
            abort();
        }
    }
    skr_mesh_free(m);
    return 0;
}
