// Normals at the corners of an object's faces by smoothing group: each corner sums the faces at
// its position that share a group with its own face.
#include "library/mesh.h"

#include <cmath>   // Required for: std::isfinite()
#include <cstdlib> // Required for: malloc(), free(), qsort()
#include <cstring> // Required for: memcpy()

#include "library/mesh_normals.h"

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// Sets of groups met at one position up to which every pair of them is compared; past it the
// pairs would cost the square of the faces there.
static constexpr size_t MAX_GROUP_SETS = 256;

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

// A vertex's position as bits, so that positions sort and compare as equal or not.
struct PositionKey {
    uint32_t x, y, z;
    uint32_t vertex;
};

// A corner of a face that smooths: its position's number, its face's groups, and where it is.
struct Corner {
    uint32_t position;
    uint32_t groups;
    uint32_t face;
    uint32_t k; // a, b or c: 0, 1 or 2
};

// ---------------------------------------------------------------------------------------------
// Static helpers
// ---------------------------------------------------------------------------------------------

// The bits of a coordinate, -0 as 0: equal coordinates give equal bits.
static uint32_t bits_of(float f) {
    const float zeroed = f == 0.0f ? 0.0f : f;
    uint32_t bits;
    memcpy(&bits, &zeroed, sizeof bits);
    return bits;
}

static int compare(uint32_t a, uint32_t b) {
    return (a > b) - (a < b);
}

static int by_position(const void *a, const void *b) {
    const PositionKey *p = static_cast<const PositionKey *>(a);
    const PositionKey *q = static_cast<const PositionKey *>(b);
    int order = compare(p->x, q->x);
    order = order != 0 ? order : compare(p->y, q->y);
    order = order != 0 ? order : compare(p->z, q->z);
    return order != 0 ? order : compare(p->vertex, q->vertex);
}

static int by_corner(const void *a, const void *b) {
    const Corner *p = static_cast<const Corner *>(a);
    const Corner *q = static_cast<const Corner *>(b);
    int order = compare(p->position, q->position);
    order = order != 0 ? order : compare(p->groups, q->groups);
    order = order != 0 ? order : compare(p->face, q->face);
    return order != 0 ? order : compare(p->k, q->k);
}

static bool finite(const skr_vec3 &v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Numbers the distinct positions of the vertices into position[]; false when memory runs out.
static bool number_positions(const skr_vec3 *vertices, size_t vertex_count, uint32_t *position) {
    PositionKey *keys = static_cast<PositionKey *>(malloc(vertex_count * sizeof(PositionKey)));
    if (keys == nullptr) {
        return false;
    }
    for (size_t v = 0; v < vertex_count; v++) {
        keys[v] = {bits_of(vertices[v].x), bits_of(vertices[v].y), bits_of(vertices[v].z),
                   static_cast<uint32_t>(v)};
    }
    qsort(keys, vertex_count, sizeof(PositionKey), by_position);
    uint32_t number = 0;
    for (size_t i = 0; i < vertex_count; i++) {
        if (i > 0 && (keys[i].x != keys[i - 1].x || keys[i].y != keys[i - 1].y ||
                      keys[i].z != keys[i - 1].z)) {
            number++;
        }
        position[keys[i].vertex] = number;
    }
    free(keys);
    return true;
}

// The corners at one position, corners[0 .. n), sorted by their groups: each takes the unit sum
// over the distinct sets of groups there that share a group with its own.
static void smooth_position(const Corner *at, size_t n, const skr_vec3 *face_normals,
                            uint32_t *sets, skr_vec3 *sums, skr_vec3 *corners) {
    size_t count = 0;
    for (size_t i = 0; i < n; i++) {
        if (count == 0 || sets[count - 1] != at[i].groups) {
            sets[count] = at[i].groups;
            sums[count++] = {0.0f, 0.0f, 0.0f};
        }
        const skr_vec3 &f = face_normals[at[i].face];
        skr_vec3 &s = sums[count - 1];
        s = {s.x + f.x, s.y + f.y, s.z + f.z};
    }
    size_t set = 0;
    skr_vec3 total = {0.0f, 0.0f, 0.0f};
    for (size_t i = 0; i < n; i++) {
        if (i == 0 || at[i].groups != at[i - 1].groups) {
            set = i == 0 ? 0 : set + 1;
            total = sums[set];
            if (count <= MAX_GROUP_SETS) {
                total = {0.0f, 0.0f, 0.0f};
                for (size_t j = 0; j < count; j++) {
                    if ((sets[j] & sets[set]) != 0) {
                        total = {total.x + sums[j].x, total.y + sums[j].y, total.z + sums[j].z};
                    }
                }
            }
        }
        const skr_vec3 own = face_normals[at[i].face];
        const skr_vec3 unit = mesh_divide_by_length(total);
        corners[3 * at[i].face + at[i].k] = finite(unit) ? unit : own;
    }
}

// ---------------------------------------------------------------------------------------------
// Functions the reader's parts share
// ---------------------------------------------------------------------------------------------

bool mesh_corner_normals(const skr_vec3 *vertices, size_t vertex_count, const skr_face *faces,
                         const skr_vec3 *face_normals, const uint32_t *groups, size_t face_count,
                         skr_vec3 *corners) {
    size_t smoothing = 0;
    for (size_t f = 0; f < face_count; f++) {
        for (int k = 0; k < 3; k++) {
            corners[3 * f + k] = face_normals[f];
        }
        // A face with a normal has every corner in the vertex list.
        smoothing += groups[f] != 0 && finite(face_normals[f]);
    }
    if (smoothing == 0) {
        return true;
    }
    uint32_t *position = static_cast<uint32_t *>(malloc(vertex_count * sizeof(uint32_t)));
    Corner *list = static_cast<Corner *>(malloc(3 * smoothing * sizeof(Corner)));
    uint32_t *sets = static_cast<uint32_t *>(malloc(3 * smoothing * sizeof(uint32_t)));
    skr_vec3 *sums = static_cast<skr_vec3 *>(malloc(3 * smoothing * sizeof(skr_vec3)));
    const bool made = position != nullptr && list != nullptr && sets != nullptr &&
                      sums != nullptr && number_positions(vertices, vertex_count, position);
    if (made) {
        size_t n = 0;
        for (size_t f = 0; f < face_count; f++) {
            if (groups[f] == 0 || !finite(face_normals[f])) {
                continue;
            }
            const uint32_t at[3] = {faces[f].a, faces[f].b, faces[f].c};
            for (uint32_t k = 0; k < 3; k++) {
                list[n++] = {position[at[k]], groups[f], static_cast<uint32_t>(f), k};
            }
        }
        qsort(list, n, sizeof(Corner), by_corner);
        for (size_t begin = 0, end = 0; begin < n; begin = end) {
            for (end = begin + 1; end < n && list[end].position == list[begin].position; end++) {
            }
            smooth_position(list + begin, end - begin, face_normals, sets, sums, corners);
        }
    }
    free(position);
    free(list);
    free(sets);
    free(sums);
    return made;
}
