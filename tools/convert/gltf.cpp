// 3DS to glTF 2.0: each object with vertices and faces as a node and a mesh, Y up.

#include "tools/convert/convert.h"

#include "skerrow/mesh.h"

#include <algorithm> // Required for: std::min, std::max
#include <cmath>     // Required for: std::isfinite
#include <cstring>   // Required for: std::memcpy, std::strlen
#include <limits>    // Required for: std::numeric_limits
#include <memory>    // Required for: std::unique_ptr

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// glTF's numbers for what the accessors and buffer views hold.
static constexpr int COMPONENT_UNSIGNED_SHORT = 5123;
static constexpr int COMPONENT_UNSIGNED_INT = 5125;
static constexpr int COMPONENT_FLOAT = 5126;
static constexpr int TARGET_ARRAY_BUFFER = 34962;
static constexpr int TARGET_ELEMENT_ARRAY_BUFFER = 34963;
static constexpr int MODE_TRIANGLES = 4;
// 16-bit indices take vertices up to one below the largest value, which is a restart mark.
static constexpr size_t MAX_SHORT_VERTICES = 65535;
// The GLB container: its magic, version and chunk types.
static constexpr uint32_t GLB_MAGIC = 0x46546C67;
static constexpr uint32_t GLB_VERSION = 2;
static constexpr uint32_t GLB_JSON = 0x4E4F534A;
static constexpr uint32_t GLB_BIN = 0x004E4942;
// A quarter turn about X, from 3DS's Z up to glTF's Y up: (x, y, z) becomes (x, z, -y).
static const char *const Z_UP_TO_Y_UP = "[-0.7071067811865476,0,0,0.7071067811865476]";
// The normal given to a vertex whose normal is not a number.
static const float FALLBACK_NORMAL[3] = {0.0f, 0.0f, 1.0f};

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

// The asset as it is built: the binary buffer and the JSON arrays that describe it.
struct Gltf {
    std::vector<uint8_t> buffer;
    std::string views, accessors, meshes, nodes;
    int view_count = 0, accessor_count = 0, mesh_count = 0;
};

struct MeshDeleter {
    void operator()(skr_mesh *mesh) const {
        skr_mesh_free(mesh);
    }
};

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static void comma(std::string *list) {
    if (!list->empty()) {
        *list += ',';
    }
}

static std::string object_name(const skr_mesh_object &object) {
    return convert_utf8(object.name, std::strlen(object.name));
}

// Appends bytes to the buffer as a buffer view of its own, at a multiple of 4; its index.
static int add_view(Gltf *g, const void *bytes, size_t size, int target) {
    while (g->buffer.size() % 4 != 0) {
        g->buffer.push_back(0);
    }
    const size_t offset = g->buffer.size();
    g->buffer.resize(offset + size);
    std::memcpy(g->buffer.data() + offset, bytes, size);
    comma(&g->views);
    g->views += "{\"buffer\":0,\"byteOffset\":" + std::to_string(offset) +
                ",\"byteLength\":" + std::to_string(size) +
                ",\"target\":" + std::to_string(target) + "}";
    return g->view_count++;
}

// An accessor of count elements of type over a whole view; bounds, when given, are its "min" and
// "max" JSON arrays. Its index.
static int add_accessor(Gltf *g, int view, int component, size_t count, const char *type,
                        const std::string &bounds = "") {
    comma(&g->accessors);
    g->accessors += "{\"bufferView\":" + std::to_string(view) +
                    ",\"componentType\":" + std::to_string(component) +
                    ",\"count\":" + std::to_string(count) + ",\"type\":\"" + type + "\"" + bounds +
                    "}";
    return g->accessor_count++;
}

static int add_floats(Gltf *g, const std::vector<float> &values, const char *type,
                      const std::string &bounds = "") {
    const size_t components = type[3] == '3' ? 3 : 2;
    const int view = add_view(g, values.data(), values.size() * sizeof(float), TARGET_ARRAY_BUFFER);
    return add_accessor(g, view, COMPONENT_FLOAT, values.size() / components, type, bounds);
}

// The "min" and "max" of the positions, each the exact value of a float the list holds.
static std::string position_bounds(const skr_mesh_object &object) {
    float low[3], high[3];
    for (int k = 0; k < 3; k++) {
        low[k] = std::numeric_limits<float>::infinity();
        high[k] = -std::numeric_limits<float>::infinity();
    }
    for (size_t i = 0; i < object.vertex_count; i++) {
        const float v[3] = {object.vertices[i].x, object.vertices[i].y, object.vertices[i].z};
        for (int k = 0; k < 3; k++) {
            low[k] = std::min(low[k], v[k]);
            high[k] = std::max(high[k], v[k]);
        }
    }
    std::string bounds = ",\"min\":[";
    for (int k = 0; k < 3; k++) {
        bounds += (k > 0 ? "," : "") + convert_number(low[k]);
    }
    bounds += "],\"max\":[";
    for (int k = 0; k < 3; k++) {
        bounds += (k > 0 ? "," : "") + convert_number(high[k]);
    }
    return bounds + "]";
}

// Whether a face's corners all lie in its object's vertex list, as glTF needs.
static bool whole(const skr_mesh_object &object, const skr_face &f) {
    return f.a < object.vertex_count && f.b < object.vertex_count && f.c < object.vertex_count;
}

// Whether an object goes into the asset: it has vertices and a face whose corners are all
// among them.
static bool written(const skr_mesh_object &object) {
    for (size_t i = 0; object.vertex_count > 0 && i < object.face_count; i++) {
        if (whole(object, object.faces[i])) {
            return true;
        }
    }
    return false;
}

// Whether the object's mapping pairs go into the asset: one per vertex.
static bool uvs_written(const skr_mesh_object &object) {
    return object.uv_count > 0 && object.uv_count == object.vertex_count;
}

// The faces whose corners all lie in the object's vertex list, as indices of a size that holds
// them; a view and its accessor.
static int add_indices(Gltf *g, const skr_mesh_object &object) {
    std::vector<uint32_t> corners;
    for (size_t i = 0; i < object.face_count; i++) {
        const skr_face &f = object.faces[i];
        if (whole(object, f)) {
            corners.insert(corners.end(), {f.a, f.b, f.c});
        }
    }
    if (object.vertex_count <= MAX_SHORT_VERTICES) {
        std::vector<uint16_t> shorts(corners.begin(), corners.end());
        const int view = add_view(g, shorts.data(), shorts.size() * sizeof(uint16_t),
                                  TARGET_ELEMENT_ARRAY_BUFFER);
        return add_accessor(g, view, COMPONENT_UNSIGNED_SHORT, shorts.size(), "SCALAR");
    }
    const int view =
        add_view(g, corners.data(), corners.size() * sizeof(uint32_t), TARGET_ELEMENT_ARRAY_BUFFER);
    return add_accessor(g, view, COMPONENT_UNSIGNED_INT, corners.size(), "SCALAR");
}

static bool finite(const skr_vec3 &v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The first value the asset would hold of the object that is not a finite number, named; empty
// when there is none. What is left out may hold anything.
static std::string not_finite(const skr_mesh_object &object) {
    if (!written(object)) {
        return "";
    }
    for (size_t i = 0; i < object.vertex_count; i++) {
        if (!finite(object.vertices[i])) {
            return "vertex " + std::to_string(i);
        }
    }
    for (size_t i = 0; uvs_written(object) && i < object.uv_count; i++) {
        if (!std::isfinite(object.uvs[i].u) || !std::isfinite(object.uvs[i].v)) {
            return "mapping pair " + std::to_string(i);
        }
    }
    return "";
}

// Why vertex normals are not numbers, counted by cause.
struct NormalFaults {
    size_t unused = 0;    // no face names the vertex
    size_t no_normal = 0; // only faces without a normal of their own (no area, a corner past
                          // the vertex list) name it
    size_t cancelled = 0; // the normals of the faces at it cancel out (two faces back to back)
};

// Counts the object's vertices whose normal is not a number, by why.
static void count_normal_faults(const skr_mesh_object &object, NormalFaults *faults) {
    // Per vertex: 1 when some face names it, 2 when one with a normal does.
    std::vector<uint8_t> named(object.vertex_count, 0);
    for (size_t i = 0; i < object.face_count; i++) {
        const skr_face &f = object.faces[i];
        const uint8_t mark = finite(object.face_normals[i]) ? 2 : 1;
        for (const uint32_t v : {f.a, f.b, f.c}) {
            if (v < object.vertex_count) {
                named[v] = std::max(named[v], mark);
            }
        }
    }
    for (size_t v = 0; v < object.vertex_count; v++) {
        if (!finite(object.vertex_normals[v])) {
            (named[v] == 0   ? faults->unused
             : named[v] == 1 ? faults->no_normal
                             : faults->cancelled)++;
        }
    }
}

// Adds an object the asset holds as a mesh and a node, saying what of it is left out.
static void add_object(Gltf *g, const skr_mesh_object &object, std::vector<std::string> *notes) {
    std::string name;
    convert_append_json(&name, object_name(object));
    size_t left_out = 0;
    for (size_t i = 0; i < object.face_count; i++) {
        left_out += whole(object, object.faces[i]) ? 0 : 1;
    }
    if (left_out > 0) {
        notes->push_back("object " + name + ": " + std::to_string(left_out) + " of " +
                         std::to_string(object.face_count) + " faces name a vertex past its " +
                         std::to_string(object.vertex_count) + ": left out");
    }
    const int indices = add_indices(g, object);
    std::vector<float> positions, normals;
    for (size_t i = 0; i < object.vertex_count; i++) {
        const skr_vec3 &p = object.vertices[i];
        positions.insert(positions.end(), {p.x, p.y, p.z});
        const skr_vec3 &n = object.vertex_normals[i];
        if (finite(n)) {
            normals.insert(normals.end(), {n.x, n.y, n.z});
        } else {
            normals.insert(normals.end(), FALLBACK_NORMAL, FALLBACK_NORMAL + 3);
        }
    }
    const int position = add_floats(g, positions, "VEC3", position_bounds(object));
    const int normal = add_floats(g, normals, "VEC3");
    std::string attributes =
        "\"POSITION\":" + std::to_string(position) + ",\"NORMAL\":" + std::to_string(normal);
    if (uvs_written(object)) {
        // glTF's texture coordinates run down the image, 3DS's up it.
        std::vector<float> uvs;
        for (size_t i = 0; i < object.uv_count; i++) {
            uvs.insert(uvs.end(), {object.uvs[i].u, 1.0f - object.uvs[i].v});
        }
        attributes += ",\"TEXCOORD_0\":" + std::to_string(add_floats(g, uvs, "VEC2"));
    } else if (object.uv_count > 0) {
        notes->push_back("object " + name + ": " + std::to_string(object.uv_count) +
                         " mapping pairs for " + std::to_string(object.vertex_count) +
                         " vertices: left out");
    }
    comma(&g->meshes);
    g->meshes += "{\"name\":" + name + ",\"primitives\":[{\"attributes\":{" + attributes +
                 "},\"indices\":" + std::to_string(indices) +
                 ",\"mode\":" + std::to_string(MODE_TRIANGLES) + "}]}";
    comma(&g->nodes);
    g->nodes += "{\"name\":" + name + ",\"mesh\":" + std::to_string(g->mesh_count++) + "}";
}

// Why an object is left out, said once.
static std::string left_out_because(const skr_mesh_object &object) {
    std::string name;
    convert_append_json(&name, object_name(object));
    if (object.vertex_count == 0 || object.face_count == 0) {
        return "object " + name + " has " + std::to_string(object.vertex_count) + " vertices and " +
               std::to_string(object.face_count) + " faces: left out";
    }
    return "object " + name + ": all " + std::to_string(object.face_count) +
           " faces name a vertex past its " + std::to_string(object.vertex_count) + ": left out";
}

// The one line on the normals given (0, 0, 1), naming each cause; empty when there are none.
static std::string normals_note(const NormalFaults &f) {
    const size_t total = f.unused + f.no_normal + f.cancelled;
    if (total == 0) {
        return "";
    }
    std::string causes;
    const std::pair<size_t, const char *> parts[] = {
        {f.unused, " used by no face"},
        {f.no_normal,
         " used only by faces without a normal (no area, or a corner past the vertex list)"},
        {f.cancelled, " whose faces' normals cancel out (faces back to back)"},
    };
    for (const auto &[count, why] : parts) {
        if (count > 0) {
            causes += (causes.empty() ? " " : ", ") + std::to_string(count) + why;
        }
    }
    return std::to_string(total) +
           " vertices have a normal that is not a number, given (0, 0, 1):" + causes;
}

static void put32(std::vector<uint8_t> *out, uint32_t v) {
    for (int k = 0; k < 4; k++) {
        out->push_back(static_cast<uint8_t>(v >> (8 * k)));
    }
}

static std::string base64(const std::vector<uint8_t> &bytes) {
    static const char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t b0 = bytes[i];
        const uint32_t b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0;
        const uint32_t b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
        const uint32_t v = b0 << 16 | b1 << 8 | b2;
        text += DIGITS[v >> 18];
        text += DIGITS[(v >> 12) & 63];
        text += i + 1 < bytes.size() ? DIGITS[(v >> 6) & 63] : '=';
        text += i + 2 < bytes.size() ? DIGITS[v & 63] : '=';
    }
    return text;
}

// The GLB container: a header, the JSON chunk padded with spaces, the buffer padded with zeros.
static std::vector<uint8_t> glb(std::string json, std::vector<uint8_t> buffer) {
    while (json.size() % 4 != 0) {
        json += ' ';
    }
    while (buffer.size() % 4 != 0) {
        buffer.push_back(0);
    }
    std::vector<uint8_t> out;
    put32(&out, GLB_MAGIC);
    put32(&out, GLB_VERSION);
    put32(&out, static_cast<uint32_t>(12 + 8 + json.size() + 8 + buffer.size()));
    put32(&out, static_cast<uint32_t>(json.size()));
    put32(&out, GLB_JSON);
    out.insert(out.end(), json.begin(), json.end());
    put32(&out, static_cast<uint32_t>(buffer.size()));
    put32(&out, GLB_BIN);
    out.insert(out.end(), buffer.begin(), buffer.end());
    return out;
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool convert_mesh(const char *in, const std::string &out_path, bool binary, Conversion *out) {
    skr_error error;
    std::unique_ptr<skr_mesh, MeshDeleter> mesh(skr_mesh_load(in, &error));
    if (mesh == nullptr) {
        out->error = error.message;
        return false;
    }
    for (size_t i = 0; i < mesh->object_count; i++) {
        const std::string bad = not_finite(mesh->objects[i]);
        if (!bad.empty()) {
            std::string name;
            convert_append_json(&name, object_name(mesh->objects[i]));
            out->error = "object " + name + ": " + bad + " is not a finite number";
            return false;
        }
    }
    Gltf g;
    NormalFaults faults;
    std::string children;
    for (size_t i = 0; i < mesh->object_count; i++) {
        const skr_mesh_object &object = mesh->objects[i];
        if (!written(object)) {
            out->notes.push_back(left_out_because(object));
            continue;
        }
        add_object(&g, object, &out->notes);
        count_normal_faults(object, &faults);
        comma(&children);
        children += std::to_string(g.mesh_count);
    }
    if (g.mesh_count == 0) {
        out->error = "no object has both vertices and faces: there is nothing to convert";
        return false;
    }
    const std::string normals = normals_note(faults);
    if (!normals.empty()) {
        out->notes.push_back(normals);
    }

    // Node 0 turns the objects, nodes 1 on, upright.
    std::string root_name;
    const std::string file_name = convert_base_name(in);
    convert_append_json(&root_name, convert_utf8(file_name.data(), file_name.size()));
    std::string json =
        "{\"asset\":{\"version\":\"2.0\",\"generator\":\"skerrow-convert " +
        std::string(SKERROW_VERSION) + "\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}]," +
        "\"nodes\":[{\"name\":" + root_name + ",\"rotation\":" + Z_UP_TO_Y_UP + ",\"children\":[" +
        children + "]}," + g.nodes + "]," + "\"meshes\":[" + g.meshes + "],\"accessors\":[" +
        g.accessors + "],\"bufferViews\":[" + g.views +
        "],\"buffers\":[{\"byteLength\":" + std::to_string(g.buffer.size());
    if (binary) {
        json += "}]}";
        out->files.push_back({out_path, glb(json, std::move(g.buffer))});
    } else {
        json += ",\"uri\":\"data:application/octet-stream;base64," + base64(g.buffer) + "\"}]}\n";
        out->files.push_back({out_path, std::vector<uint8_t>(json.begin(), json.end())});
    }
    return true;
}
