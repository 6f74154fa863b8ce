// What a load keeps of a 3DS file beside its lists: the materials, each object's details and the
// keyframer's nodes, and the public functions that hand them out.
#include "library/mesh.h"

#include <cstdlib> // Required for: malloc(), calloc(), realloc(), free(), qsort()
#include <cstring> // Required for: memcpy(), strcmp(), strlen()

#include "library/internal.h"

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// A face's entry before the lists' names are matched: the number of the list that names it.
static constexpr uint32_t NO_LIST = 0xFFFFFFFFu;

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

// A name and where it was met, sorted by name, then by place: the first of equal names first.
struct NameAt {
    // Borrowed from the material, object or list that owns the text, so the owner must outlive the
    // sorted array.
    const char *name;
    size_t index;
};

// A node's number and its place, sorted by number, then by place.
struct IdAt {
    unsigned id;
    size_t index;
};

// ---------------------------------------------------------------------------------------------
// Static helpers
// ---------------------------------------------------------------------------------------------

// A copy of text (null for null); *failed when memory runs out.
static char *copy_text(const char *text, bool *failed) {
    if (text == nullptr) {
        return nullptr;
    }
    // The terminator is counted, so even an empty name takes one byte and a null copy of a
    // non-null text can only mean that memory ran out.
    const size_t n = strlen(text) + 1;
    char *copy = static_cast<char *>(malloc(n));
    if (copy == nullptr) {
        *failed = true;
        return nullptr;
    }
    memcpy(copy, text, n);
    return copy;
}

// Room for one more entry of size bytes in *array, which holds count of *capacity; false when
// memory runs out.
static bool make_room(void **array, size_t *capacity, size_t count, size_t size) {
    if (count < *capacity) {
        return true;
    }
    // Capacities run 4, 8, 16 and so on, so adding entries one by one costs few reallocations.
    const size_t grown = *capacity == 0 ? 4 : 2 * *capacity;
    // The result goes to a local first: when realloc fails, the old block is still valid and
    // *array must keep pointing at it so that it can be freed later. *capacity stays unchanged for
    // the same reason.
    void *p = realloc(*array, grown * size);
    if (p == nullptr) {
        return false;
    }
    *array = p;
    *capacity = grown;
    return true;
}

// The public struct declares the name const, but the block came from copy_text, so the cast only
// gives free the pointer type it takes.
static void free_map(skr_texture_map *map) {
    free(const_cast<char *>(map->file_name));
}

// Frees the strings and not the struct itself, which is either an element of the store's array or
// a local copy that was never stored. Null names are fine, since free ignores them.
static void free_material(skr_material *m) {
    free(const_cast<char *>(m->name));
    free_map(&m->texture_map);
    free_map(&m->opacity_map);
    free_map(&m->bump_map);
    free_map(&m->specular_map);
}

static int by_name(const void *a, const void *b) {
    const NameAt *x = static_cast<const NameAt *>(a);
    const NameAt *y = static_cast<const NameAt *>(b);
    const int order = strcmp(x->name, y->name);
    // qsort does not keep equal elements in order, so the index breaks the tie. Comparing twice
    // instead of subtracting avoids the wrap of an unsigned difference, such as 1 - 2.
    return order != 0 ? order : (x->index > y->index) - (x->index < y->index);
}

static int by_id(const void *a, const void *b) {
    const IdAt *x = static_cast<const IdAt *>(a);
    const IdAt *y = static_cast<const IdAt *>(b);
    return x->id != y->id ? (x->id > y->id) - (x->id < y->id)
                          : (x->index > y->index) - (x->index < y->index);
}

// The names name(i) of i in [0, n), sorted for find_name; null when memory runs out.
template <typename Name> static NameAt *sorted_names(size_t n, Name name) {
    // The extra element keeps the request above zero bytes, so with n = 0 a null result still
    // means that memory ran out and not an empty list.
    NameAt *sorted = static_cast<NameAt *>(malloc((n + 1) * sizeof(NameAt)));
    if (sorted != nullptr) {
        for (size_t i = 0; i < n; i++) {
            sorted[i] = {name(i), i};
        }
        qsort(sorted, n, sizeof(NameAt), by_name);
    }
    return sorted;
}

// The place of the first entry of sorted[0 .. n) named name, SKR_NONE for none.
static size_t find_name(const NameAt *sorted, size_t n, const char *name) {
    // Lower bound: everything before low sorts below name, everything from high on does not. With
    // a (index 2), b (0), b (3) and the name b, mid 1 sets high to 1, mid 0 sets low to 1, and the
    // answer is index 0, the first b.
    size_t low = 0, high = n;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (strcmp(sorted[mid].name, name) < 0) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low < n && strcmp(sorted[low].name, name) == 0 ? sorted[low].index : SKR_NONE;
}

// The place of the last entry of sorted[0 .. n) numbered id that lies before before, SKR_NONE
// for none.
static size_t find_id_before(const IdAt *sorted, size_t n, unsigned id, size_t before) {
    // Finds the end of the run of pairs below (id, before). For pairs (5, 0), (5, 3), (7, 1), id 5
    // and before 3, mid 1 lowers high to 1 and mid 0 raises low to 1, so the entry at low - 1
    // gives index 0. With before 4 the search ends at low 2 and gives index 3.
    size_t low = 0, high = n;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        if (sorted[mid].id < id || (sorted[mid].id == id && sorted[mid].index < before)) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    // The entry just below the boundary may carry a smaller id, which means no earlier entry has
    // this one, so the id is checked again.
    return low > 0 && sorted[low - 1].id == id ? sorted[low - 1].index : SKR_NONE;
}

// Each face's list number becomes the index of the material the list names.
static bool match_materials(MeshStore *s, const DetailsBuilder *b) {
    if (b->list_count == 0) {
        return true;
    }
    NameAt *sorted =
        sorted_names(s->material_count, [s](size_t i) { return s->materials[i].name; });
    uint32_t *material_of = static_cast<uint32_t *>(malloc(b->list_count * sizeof(uint32_t)));
    // Both allocations are checked together before any entry is touched, so a failure leaves the
    // faces' list numbers as they were.
    if (sorted == nullptr || material_of == nullptr) {
        free(sorted);
        free(material_of);
        return false;
    }
    // Names are looked up once for each list, not for each face. With lists red, blue, red and
    // materials blue, red, material_of becomes 1, 0, 1, and a face holding list number 2 ends up
    // with material 1.
    for (size_t k = 0; k < b->list_count; k++) {
        const size_t found = find_name(sorted, s->material_count, b->list_names[k]);
        // Past the largest number an entry holds, no face could name the material.
        material_of[k] = found < SKR_NO_MATERIAL ? static_cast<uint32_t>(found) : SKR_NO_MATERIAL;
    }
    for (size_t i = 0; i < s->mesh.object_count; i++) {
        uint32_t *entries = const_cast<uint32_t *>(s->details[i].face_materials);
        for (size_t f = 0; entries != nullptr && f < s->objects[i].face_count; f++) {
            // NO_LIST has to be tested first, as it is no index into material_of. The entries
            // change meaning in place here, from list numbers to material indices, so this pass
            // can run only once per load.
            entries[f] = entries[f] == NO_LIST ? SKR_NO_MATERIAL : material_of[entries[f]];
        }
    }
    free(sorted);
    free(material_of);
    return true;
}

// Every object's corner normals: by smoothing group, or its vertices' own without a list.
static bool make_corner_normals(MeshStore *s) {
    for (size_t i = 0; i < s->mesh.object_count; i++) {
        const skr_mesh_object &o = s->objects[i];
        skr_object_details &d = s->details[i];
        // An object without faces keeps its null corner_normals.
        if (o.face_count == 0) {
            continue;
        }
        skr_vec3 *corners = static_cast<skr_vec3 *>(malloc(3 * o.face_count * sizeof(skr_vec3)));
        if (corners == nullptr) {
            return false;
        }
        // Stored in the details before it is filled, so that details_free releases it even when
        // the smoothing below fails.
        d.corner_normals = corners;
        if (d.smoothing_groups != nullptr) {
            if (!mesh_corner_normals(o.vertices, o.vertex_count, o.faces, o.face_normals,
                                     d.smoothing_groups, o.face_count, corners)) {
                return false;
            }
            continue;
        }
        for (size_t f = 0; f < o.face_count; f++) {
            const uint32_t at[3] = {o.faces[f].a, o.faces[f].b, o.faces[f].c};
            for (int k = 0; k < 3; k++) {
                // The corners of face f sit at 3f to 3f + 2, so corner 1 of face 2 is entry 7. A
                // face may name a vertex the object does not have; such a corner takes the face's
                // own normal instead of reading past vertex_normals.
                corners[3 * f + k] =
                    at[k] < o.vertex_count ? o.vertex_normals[at[k]] : o.face_normals[f];
            }
        }
    }
    return true;
}

// Each node's parent among the nodes before it, and the object an object node places.
static bool link_nodes(MeshStore *s) {
    if (s->node_count == 0) {
        return true;
    }
    // The early return above ensures a nonzero request, so null here means that memory ran out.
    IdAt *ids = static_cast<IdAt *>(malloc(s->node_count * sizeof(IdAt)));
    NameAt *names =
        sorted_names(s->mesh.object_count, [s](size_t i) { return s->objects[i].name; });
    if (ids == nullptr || names == nullptr) {
        free(ids);
        free(names);
        return false;
    }
    for (size_t i = 0; i < s->node_count; i++) {
        // Nodes can share a number, so each keeps its place as well; the sort then puts equal
        // numbers in file order for find_id_before.
        ids[i] = {s->nodes[i].id, i};
    }
    qsort(ids, s->node_count, sizeof(IdAt), by_id);
    for (size_t i = 0; i < s->node_count; i++) {
        skr_node &n = s->nodes[i];
        // Only a node before it can be the parent, so the nodes always make a tree.
        n.parent = n.parent_id == SKR_3DS_NO_PARENT
                       ? SKR_NONE
                       : find_id_before(ids, s->node_count, n.parent_id, i);
        // When several objects share a name, the node gets the first of them; a name that matches
        // none gives SKR_NONE.
        n.object = n.kind == SKR_3DS_NODE_OBJECT ? find_name(names, s->mesh.object_count, n.name)
                                                 : SKR_NONE;
    }
    free(ids);
    free(names);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Functions the reader's parts share
// ---------------------------------------------------------------------------------------------

skr_object_details details_empty() {
    skr_object_details d = {};
    d.size = sizeof d;
    // The identity axes stand until a frame is read; the zeroed members above give null lists and
    // a zero origin.
    d.frame_axes[0] = {1.0f, 0.0f, 0.0f};
    d.frame_axes[1] = {0.0f, 1.0f, 0.0f};
    d.frame_axes[2] = {0.0f, 0.0f, 1.0f};
    return d;
}

bool details_face_list(DetailsBuilder *b, skr_object_details *d, size_t entries) {
    // A later face list replaces the earlier one, and its own chunks the earlier one's.
    free(const_cast<uint32_t *>(d->face_materials));
    free(const_cast<uint32_t *>(d->smoothing_groups));
    d->face_materials = nullptr;
    d->smoothing_groups = nullptr;
    // Ends the current list, since b->entries may point into one of the arrays just freed; with
    // list_id 0, details_indices writes nothing.
    b->list_id = 0;
    if (entries == 0) {
        return true;
    }
    uint32_t *lists = static_cast<uint32_t *>(malloc(entries * sizeof(uint32_t)));
    if (lists == nullptr) {
        return false;
    }
    for (size_t i = 0; i < entries; i++) {
        lists[i] = NO_LIST;
    }
    d->face_materials = lists;
    return true;
}

bool details_list(DetailsBuilder *b, skr_object_details *d, unsigned id, size_t face_count) {
    // Set before the early returns, so that entries arriving for a list without an object, or for
    // one without faces, find either no list or an entry_count of 0 and are dropped.
    b->list_id = d == nullptr ? 0 : id;
    b->entries = nullptr;
    b->entry_count = 0;
    if (d == nullptr || face_count == 0) {
        return true;
    }
    if (id == SKR_3DS_SMOOTHING) {
        free(const_cast<uint32_t *>(d->smoothing_groups));
        // Zeroed, so faces the list never reaches belong to no smoothing group. On failure
        // entry_count is still 0 and nothing can be written through the null pointer.
        d->smoothing_groups = static_cast<uint32_t *>(calloc(face_count, sizeof(uint32_t)));
        if (d->smoothing_groups == nullptr) {
            return false;
        }
        b->entries = const_cast<uint32_t *>(d->smoothing_groups);
    } else {
        // All material lists of an object write into the one array made by details_face_list, each
        // marking its own faces.
        b->entries = const_cast<uint32_t *>(d->face_materials);
    }
    b->entry_count = face_count;
    return true;
}

bool details_material_name(DetailsBuilder *b, const char *name) {
    if (!make_room(reinterpret_cast<void **>(&b->list_names), &b->list_capacity, b->list_count,
                   sizeof(char *))) {
        return false;
    }
    bool failed = false;
    char *copy = copy_text(name, &failed);
    if (failed) {
        return false;
    }
    // Counted only once the copy exists. Equal names are kept as separate lists, because a list's
    // position here is the number its faces hold.
    b->list_names[b->list_count++] = copy;
    return true;
}

void details_indices(DetailsBuilder *b, size_t first, const uint32_t *values, size_t n) {
    if (b->list_id == SKR_3DS_FACE_MATERIAL) {
        // The current list is the last name added, so details_material_name has to run before the
        // list's entries arrive.
        const uint32_t list = static_cast<uint32_t>(b->list_count - 1);
        for (size_t i = 0; i < n; i++) {
            // In a material list the values are face numbers, and all entries written are the same
            // list number. With an entry_count of 4, the values 0 and 4 mark face 0 and skip 4. A
            // face named by two lists keeps the later one.
            if (values[i] < b->entry_count) {
                b->entries[values[i]] = list;
            }
        }
    } else if (b->list_id == SKR_3DS_SMOOTHING) {
        // In a smoothing list the position is the face and the value its groups, so first matters
        // here. With first 2, three values and an entry_count of 4, faces 2 and 3 are set and the
        // third value is dropped.
        for (size_t i = 0; i < n && first + i < b->entry_count; i++) {
            b->entries[first + i] = values[i];
        }
    }
}

bool details_add_material(MeshStore *s, const skr_material *m) {
    if (!make_room(reinterpret_cast<void **>(&s->materials), &s->material_capacity,
                   s->material_count, sizeof(skr_material))) {
        return false;
    }
    // The struct copy still points at the caller's strings; each of them is replaced below before
    // the copy is stored.
    skr_material copy = *m;
    copy.size = sizeof copy;
    bool failed = false;
    copy.name = copy_text(m->name, &failed);
    copy.texture_map.file_name = copy_text(m->texture_map.file_name, &failed);
    copy.opacity_map.file_name = copy_text(m->opacity_map.file_name, &failed);
    copy.bump_map.file_name = copy_text(m->bump_map.file_name, &failed);
    copy.specular_map.file_name = copy_text(m->specular_map.file_name, &failed);
    // Checked only after all five copies, when every pointer in copy is either its own block or
    // null. Returning at the first failure through free_material would free strings that belong to
    // the caller.
    if (failed) {
        free_material(&copy);
        return false;
    }
    s->materials[s->material_count++] = copy;
    return true;
}

bool details_add_node(MeshStore *s, const skr_node *n) {
    if (!make_room(reinterpret_cast<void **>(&s->nodes), &s->node_capacity, s->node_count,
                   sizeof(skr_node))) {
        return false;
    }
    // The parent and object indices copied here are not final: link_nodes sets both once all nodes
    // and objects are known.
    skr_node copy = *n;
    copy.size = sizeof copy;
    bool failed = false;
    copy.name = copy_text(n->name, &failed);
    copy.instance = copy_text(n->instance, &failed);
    if (failed) {
        free(const_cast<char *>(copy.name));
        free(const_cast<char *>(copy.instance));
        return false;
    }
    s->nodes[s->node_count++] = copy;
    return true;
}

// Needs the complete lists, since names may refer to materials and objects met later in the file.
// On failure what was already made stays in the store for details_free, and the builder remains
// the caller's to free.
int details_finish(MeshStore *s, DetailsBuilder *b, skr_error *error) {
    if (!match_materials(s, b)) {
        return skr_fail(error, SKR_ERR_MEMORY, "3DS: out of memory for the faces' materials");
    }
    if (!make_corner_normals(s)) {
        return skr_fail(error, SKR_ERR_MEMORY, "3DS: out of memory for the corner normals");
    }
    if (!link_nodes(s)) {
        return skr_fail(error, SKR_ERR_MEMORY, "3DS: out of memory for the keyframer's tree");
    }
    return SKR_OK;
}

void details_builder_free(DetailsBuilder *b) {
    for (size_t i = 0; i < b->list_count; i++) {
        free(b->list_names[i]);
    }
    free(b->list_names);
    *b = {};
}

// Reads mesh.object_count, so it has to run while that count still matches the details. The
// objects array and what it points to are not freed here.
void details_free(MeshStore *s) {
    for (size_t i = 0; s->details != nullptr && i < s->mesh.object_count; i++) {
        free(const_cast<uint32_t *>(s->details[i].face_materials));
        free(const_cast<uint32_t *>(s->details[i].smoothing_groups));
        free(const_cast<skr_vec3 *>(s->details[i].corner_normals));
    }
    free(s->details);
    for (size_t i = 0; i < s->material_count; i++) {
        free_material(&s->materials[i]);
    }
    free(s->materials);
    for (size_t i = 0; i < s->node_count; i++) {
        free(const_cast<char *>(s->nodes[i].name));
        free(const_cast<char *>(s->nodes[i].instance));
    }
    free(s->nodes);
}

// ---------------------------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------------------------

size_t skr_mesh_material_count(const skr_mesh *mesh) {
    // The cast back relies on mesh being the first member of MeshStore, so the pointer must be one
    // a load handed out and not a copy of the skr_mesh.
    return mesh == nullptr ? 0 : reinterpret_cast<const MeshStore *>(mesh)->material_count;
}

const skr_material *skr_mesh_material(const skr_mesh *mesh, size_t index) {
    // A null mesh counts 0 materials, so the index test alone also covers it. The pointer returned
    // leads into the store's own array and ends with it.
    return index < skr_mesh_material_count(mesh)
               ? &reinterpret_cast<const MeshStore *>(mesh)->materials[index]
               : nullptr;
}

const skr_object_details *skr_mesh_object_details(const skr_mesh *mesh, size_t object) {
    return mesh != nullptr && object < mesh->object_count
               ? &reinterpret_cast<const MeshStore *>(mesh)->details[object]
               : nullptr;
}

size_t skr_mesh_node_count(const skr_mesh *mesh) {
    return mesh == nullptr ? 0 : reinterpret_cast<const MeshStore *>(mesh)->node_count;
}

const skr_node *skr_mesh_node(const skr_mesh *mesh, size_t index) {
    return index < skr_mesh_node_count(mesh)
               ? &reinterpret_cast<const MeshStore *>(mesh)->nodes[index]
               : nullptr;
}
