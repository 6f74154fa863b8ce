// Normals at the corners of an object's faces by smoothing group: each corner sums the faces at
// its position that share a group with its own face.
#include "library/mesh.h"

#include <cmath>   // Required for: std::isfinite()
#include <cstdlib> // Required for: malloc(), calloc(), free()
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

// A corner of a face that smooths: its face's groups, and where it is.
struct Corner {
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

static bool same_position(const skr_vec3 &p, const skr_vec3 &q) {
    return bits_of(p.x) == bits_of(q.x) && bits_of(p.y) == bits_of(q.y) &&
           bits_of(p.z) == bits_of(q.z);
}

static uint32_t hash_of(const skr_vec3 &p) {
    const uint32_t bits[3] = {bits_of(p.x), bits_of(p.y), bits_of(p.z)};
    uint32_t h = 2166136261u;
    for (int k = 0; k < 3; k++) {
        h = (h ^ bits[k]) * 16777619u;
        h ^= h >> 15;
    }
    return h;
}

static bool finite(const skr_vec3 &v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Numbers the distinct positions of the vertices into position[], in the order they are first
// met, through a table of twice their count at least; their count into *count, or false when
// memory runs out.
static bool number_positions(const skr_vec3 *vertices, size_t vertex_count, uint32_t *position,
                             size_t *count) {
    static constexpr uint32_t EMPTY = 0xFFFFFFFFu;
    size_t slots = 1;
    while (slots < 2 * vertex_count) {
        slots *= 2;
    }
    uint32_t *table = static_cast<uint32_t *>(malloc(slots * sizeof(uint32_t)));
    if (table == nullptr) {
        return false;
    }
    for (size_t i = 0; i < slots; i++) {
        table[i] = EMPTY;
    }
    uint32_t next = 0;
    for (size_t v = 0; v < vertex_count; v++) {
        size_t at = hash_of(vertices[v]) & (slots - 1);
        while (table[at] != EMPTY && !same_position(vertices[table[at]], vertices[v])) {
            at = (at + 1) & (slots - 1);
        }
        if (table[at] == EMPTY) {
            table[at] = static_cast<uint32_t>(v);
            position[v] = next++;
        } else {
            position[v] = position[table[at]];
        }
    }
    free(table);
    *count = next;
    return true;
}

// Sorts the corners at one position, which come in face order, by their groups, keeping that
// order among equal groups: by insertion for the few corners a position holds in a real mesh, a
// byte of the groups at a time through spare (room for n) for more.
static void sort_by_groups(Corner *corners, size_t n, Corner *spare) {
    if (n <= 16) {
        for (size_t i = 1; i < n; i++) {
            const Corner c = corners[i];
            size_t j = i;
            for (; j > 0 && corners[j - 1].groups > c.groups; j--) {
                corners[j] = corners[j - 1];
            }
            corners[j] = c;
        }
        return;
    }
    for (int shift = 0; shift < 32; shift += 8) {
        size_t start[257] = {};
        for (size_t i = 0; i < n; i++) {
            start[((corners[i].groups >> shift) & 0xFF) + 1]++;
        }
        for (int b = 0; b < 256; b++) {
            start[b + 1] += start[b];
        }
        for (size_t i = 0; i < n; i++) {
            spare[start[(corners[i].groups >> shift) & 0xFF]++] = corners[i];
        }
        memcpy(corners, spare, n * sizeof(Corner));
    }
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
    skr_vec3 unit = {0.0f, 0.0f, 0.0f};
    for (size_t i = 0; i < n; i++) {
        if (i == 0 || at[i].groups != at[i - 1].groups) {
            set = i == 0 ? 0 : set + 1;
            skr_vec3 total = sums[set];
            if (count <= MAX_GROUP_SETS) {
                total = {0.0f, 0.0f, 0.0f};
                for (size_t j = 0; j < count; j++) {
                    if ((sets[j] & sets[set]) != 0) {
                        total = {total.x + sums[j].x, total.y + sums[j].y, total.z + sums[j].z};
                    }
                }
            }
            unit = mesh_divide_by_length(total);
        }
        corners[3 * at[i].face + at[i].k] = finite(unit) ? unit : face_normals[at[i].face];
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
    // The smoothing corners by position: each position's run starts at first[position], in face
    // order, as counted out.
    uint32_t *position = static_cast<uint32_t *>(malloc(vertex_count * sizeof(uint32_t)));
    size_t positions = 0;
    size_t *first = nullptr;
    Corner *list = static_cast<Corner *>(malloc(3 * smoothing * sizeof(Corner)));
    Corner *spare = static_cast<Corner *>(malloc(3 * smoothing * sizeof(Corner)));
    uint32_t *sets = static_cast<uint32_t *>(malloc(3 * smoothing * sizeof(uint32_t)));
    skr_vec3 *sums = static_cast<skr_vec3 *>(malloc(3 * smoothing * sizeof(skr_vec3)));
    bool made = position != nullptr && list != nullptr && spare != nullptr && sets != nullptr &&
                sums != nullptr && number_positions(vertices, vertex_count, position, &positions);
    if (made) {
        first = static_cast<size_t *>(calloc(positions + 1, sizeof(size_t)));
        made = first != nullptr;
    }
    if (made) {
        for (size_t f = 0; f < face_count; f++) {
            if (groups[f] != 0 && finite(face_normals[f])) {
                first[position[faces[f].a] + 1]++;
                first[position[faces[f].b] + 1]++;
                first[position[faces[f].c] + 1]++;
            }
        }
        for (size_t p = 0; p < positions; p++) {
            first[p + 1] += first[p];
        }
        for (size_t f = 0; f < face_count; f++) {
            if (groups[f] == 0 || !finite(face_normals[f])) {
                continue;
            }
            const uint32_t at[3] = {faces[f].a, faces[f].b, faces[f].c};
            for (uint32_t k = 0; k < 3; k++) {
                // first[p] moves on as its run fills; first[p - 1] then marks where run p began.
                list[first[position[at[k]]]++] = {groups[f], static_cast<uint32_t>(f), k};
            }
        }
        for (size_t p = 0, begin = 0; p < positions; begin = first[p], p++) {
            sort_by_groups(list + begin, first[p] - begin, spare);
            smooth_position(list + begin, first[p] - begin, face_normals, sets, sums, corners);
        }
    }
    free(position);
    free(first);
    free(list);
    free(spare);
    free(sets);
    free(sums);
    return made;
}
