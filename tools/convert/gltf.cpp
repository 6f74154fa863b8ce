// 3DS to glTF 2.0: each object a node and a mesh, a primitive for each material its faces use,
// vertices split where a corner takes another normal; the materials and their textures; the
// objects' nodes nested as the keyframer nests them; Y up.

#include "tools/convert/convert.h"
#include "tools/convert/gltf.h"

#include "skerrow/mesh.h"

#include <algorithm> // Required for: std::min, std::max, std::stable_sort, std::sort
#include <array>     // Required for: std::array
#include <charconv>  // Required for: std::to_chars
#include <cmath>     // Required for: std::isfinite
#include <cstring>   // Required for: std::memcpy, std::strlen
#include <limits>    // Required for: std::numeric_limits
#include <map>       // Required for: std::map
#include <memory>    // Required for: std::unique_ptr

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// glTF's numbers for what the accessors and buffer views hold.
static constexpr int COMPONENT_UNSIGNED_SHORT = 5123;
static constexpr int COMPONENT_UNSIGNED_INT = 5125;
static constexpr int COMPONENT_FLOAT = 5126;
static constexpr int TARGET_NONE = 0;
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
    std::string views, accessors, meshes, materials, textures, images;
    int view_count = 0, accessor_count = 0, mesh_count = 0, material_count = 0;
    bool texture_transform = false; // a texture uses KHR_texture_transform
};

// Why the normals given (0, 0, 1) were not numbers, counted by cause.
struct NormalFaults {
    size_t unused = 0;    // no face names the vertex
    size_t no_normal = 0; // only faces without a normal of their own (no area, a corner past
                          // the vertex list) name it
    size_t cancelled = 0; // the normals of the faces at it cancel out (two faces back to back)
};

// A conversion under way: the mesh, the asset, and what became of each part.
struct Build {
    const skr_mesh *mesh = nullptr;
    std::string in;
    bool embed = false;
    Gltf g;
    std::vector<int> mesh_of_object; // the glTF mesh of each object, -1 for none
    // The glTF material of each 3DS material, with its texture and without (for faces without
    // mapping coordinates); -1 until a face uses it.
    std::vector<std::array<int, 2>> material_of;
    std::vector<GltfImage> images;
    std::map<std::string, int> image_named; // by the map's name as the file gives it
    std::vector<std::string> *notes = nullptr;
    NormalFaults faults;
};

// One vertex of a primitive: the object's vertex it stands for and the normal it carries.
struct PrimitiveVertex {
    uint32_t vertex;
    float normal[3];
    bool fallback;    // the normal was not a number
    size_t first_use; // the corner that first names it, in face order
    bool used;        // a face names it: not only there as the object's only primitive's
    bool by_normal;   // a face with a normal of its own names it
};

struct MeshDeleter {
    void operator()(skr_mesh *mesh) const {
        skr_mesh_free(mesh);
    }
};

// ----------------------------------------------------------------------------------------------
// Static helpers: text
// ----------------------------------------------------------------------------------------------

static void comma(std::string *list) {
    if (!list->empty()) {
        *list += ',';
    }
}

static std::string json_text(const char *text) {
    std::string json;
    convert_append_json(&json, convert_utf8(text, std::strlen(text)));
    return json;
}

static std::string json_list(const std::vector<std::string> &names) {
    std::string list;
    for (const std::string &n : names) {
        list += (list.empty() ? "" : ", ") + n;
    }
    return list;
}

static std::string counted(size_t n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A number between 0 and 1 for glTF's factors, as short as reads back as the same float: one
// that is not a number counts as 0.
static std::string fraction(float value) {
    const float kept = std::isfinite(value) ? std::min(std::max(value, 0.0f), 1.0f) : 0.0f;
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, kept);
    return std::string(text, r.ptr);
}

// A file's name as a URI of its own.
static std::string uri_of(const std::string &name) {
    return convert_uri(convert_utf8(name.data(), name.size()));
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

// ----------------------------------------------------------------------------------------------
// Static helpers: the buffer and its accessors
// ----------------------------------------------------------------------------------------------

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
                (target != TARGET_NONE ? ",\"target\":" + std::to_string(target) : "") + "}";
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

// The "min" and "max" of positions (x, y, z after each other), each the exact value of a float
// the list holds.
static std::string position_bounds(const std::vector<float> &positions) {
    float low[3], high[3];
    for (int k = 0; k < 3; k++) {
        low[k] = std::numeric_limits<float>::infinity();
        high[k] = -std::numeric_limits<float>::infinity();
    }
    for (size_t i = 0; i < positions.size(); i += 3) {
        for (int k = 0; k < 3; k++) {
            low[k] = std::min(low[k], positions[i + k]);
            high[k] = std::max(high[k], positions[i + k]);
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

// Indices of a size that holds every vertex; a view and its accessor.
static int add_indices(Gltf *g, const std::vector<uint32_t> &corners, size_t vertex_count) {
    if (vertex_count <= MAX_SHORT_VERTICES) {
        std::vector<uint16_t> shorts(corners.begin(), corners.end());
        const int view = add_view(g, shorts.data(), shorts.size() * sizeof(uint16_t),
                                  TARGET_ELEMENT_ARRAY_BUFFER);
        return add_accessor(g, view, COMPONENT_UNSIGNED_SHORT, shorts.size(), "SCALAR");
    }
    const int view =
        add_view(g, corners.data(), corners.size() * sizeof(uint32_t), TARGET_ELEMENT_ARRAY_BUFFER);
    return add_accessor(g, view, COMPONENT_UNSIGNED_INT, corners.size(), "SCALAR");
}

// ----------------------------------------------------------------------------------------------
// Static helpers: materials and their textures
// ----------------------------------------------------------------------------------------------

// The glTF image of a map's file, found (or not) once for every material that names it.
static int image_of(Build *b, const skr_material &m) {
    const std::string name = m.texture_map.file_name;
    const auto known = b->image_named.find(name);
    if (known != b->image_named.end()) {
        return known->second;
    }
    std::string why;
    GltfImage image = gltf_find_image(b->in, name, &why);
    if (!image.found) {
        b->notes->push_back("material " + json_text(m.name) + ": texture " +
                            json_text(image.map_name.c_str()) + " " + why +
                            ": its name kept as the image's URI");
    }
    b->images.push_back(std::move(image));
    const int index = static_cast<int>(b->images.size()) - 1;
    b->image_named[name] = index;
    return index;
}

// The baseColorTexture of a material, with its map's scale and offset.
static std::string texture_info(Build *b, const skr_material &m) {
    const int image = image_of(b, m);
    std::string info = "{\"index\":" + std::to_string(image);
    const skr_texture_map &t = m.texture_map;
    const bool plain =
        t.u_scale == 1.0f && t.v_scale == 1.0f && t.u_offset == 0.0f && t.v_offset == 0.0f;
    if (!plain && std::isfinite(t.u_scale) && std::isfinite(t.v_scale) &&
        std::isfinite(t.u_offset) && std::isfinite(t.v_offset)) {
        // 3DS meets the image at (u * su + ou, v * sv + ov), v up it; glTF's t = 1 - v runs down
        // it, so t' = 1 - (1 - t) * sv - ov = t * sv + (1 - sv - ov).
        info += ",\"extensions\":{\"KHR_texture_transform\":{\"offset\":[" +
                convert_number(t.u_offset) + "," +
                convert_number(1.0 - static_cast<double>(t.v_scale) - t.v_offset) +
                "],\"scale\":[" + convert_number(t.u_scale) + "," + convert_number(t.v_scale) +
                "]}}";
        b->g.texture_transform = true;
    } else if (!plain) {
        b->notes->push_back("material " + json_text(m.name) +
                            ": its texture's scale or offset is not a finite number: left out");
    }
    return info + "}";
}

// The glTF material of a 3DS material, made at its first use; textured only for faces with
// mapping coordinates.
static int material_of(Build *b, uint32_t index, bool mapped) {
    const skr_material &m = *skr_mesh_material(b->mesh, index);
    const bool textured = mapped && m.texture_map.file_name != nullptr;
    int &made = b->material_of[index][textured ? 0 : 1];
    if (made >= 0) {
        return made;
    }
    const float alpha = 1.0f - m.transparency;
    std::string json = "{\"name\":" + json_text(m.name) +
                       ",\"pbrMetallicRoughness\":{\"baseColorFactor\":[" + fraction(m.diffuse.r) +
                       "," + fraction(m.diffuse.g) + "," + fraction(m.diffuse.b) + "," +
                       fraction(alpha) +
                       "],\"metallicFactor\":0,\"roughnessFactor\":" + fraction(1.0f - m.shininess);
    if (textured) {
        json += ",\"baseColorTexture\":" + texture_info(b, m);
    }
    json += "}";
    if (std::isfinite(alpha) && alpha < 1.0f) {
        json += ",\"alphaMode\":\"BLEND\"";
    }
    if (m.two_sided) {
        json += ",\"doubleSided\":true";
    }
    comma(&b->g.materials);
    b->g.materials += json + "}";
    made = b->g.material_count++;
    return made;
}

// ----------------------------------------------------------------------------------------------
// Static helpers: objects
// ----------------------------------------------------------------------------------------------

static bool finite(const skr_vec3 &v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether a face's corners all lie in its object's vertex list, as glTF needs.
static bool whole(const skr_mesh_object &object, const skr_face &f) {
    return f.a < object.vertex_count && f.b < object.vertex_count && f.c < object.vertex_count;
}

// Whether an object goes into the asset: no camera or light, with vertices and a face whose
// corners are all among them.
static bool written(const skr_mesh *mesh, size_t index) {
    const skr_mesh_object &object = mesh->objects[index];
    const unsigned kind = skr_mesh_object_details(mesh, index)->kind;
    for (size_t i = 0; kind != SKR_3DS_CAMERA && kind != SKR_3DS_LIGHT && object.vertex_count > 0 &&
                       i < object.face_count;
         i++) {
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

// The first value the asset would hold of the object that is not a finite number, named; empty
// when there is none. What is left out may hold anything.
static std::string not_finite(const skr_mesh *mesh, size_t index) {
    const skr_mesh_object &object = mesh->objects[index];
    if (!written(mesh, index)) {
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

// The primitive of the faces (whole ones, of one material): its vertices, each an object's
// vertex once for every normal its corners there take, in vertex order; an object's only
// primitive holds the vertices no face uses too, with their own normals.
static std::string add_primitive(Build *b, const skr_mesh_object &object,
                                 const skr_object_details &d, const std::vector<size_t> &faces,
                                 bool only, int material) {
    using Key = std::array<uint32_t, 4>; // the vertex and its normal's bits
    std::map<Key, size_t> index_of;      // into vertices
    std::vector<PrimitiveVertex> vertices;
    std::vector<size_t> corner_vertex;
    std::vector<bool> used(object.vertex_count, false);
    // The vertex v with normal n, named by the corner use of a face (with a normal of its own
    // or not), or by none.
    auto vertex_for = [&](uint32_t v, skr_vec3 n, size_t use, bool named, bool by_normal) {
        PrimitiveVertex p = {v, {n.x, n.y, n.z}, !finite(n), use, named, by_normal};
        if (p.fallback) {
            std::memcpy(p.normal, FALLBACK_NORMAL, sizeof p.normal);
        }
        Key key = {v, 0, 0, 0};
        std::memcpy(&key[1], p.normal, sizeof p.normal);
        const auto found = index_of.emplace(key, vertices.size());
        if (found.second) {
            vertices.push_back(p);
        }
        vertices[found.first->second].by_normal |= by_normal;
        used[v] = true;
        return found.first->second;
    };
    for (size_t f : faces) {
        const uint32_t at[3] = {object.faces[f].a, object.faces[f].b, object.faces[f].c};
        const bool by_normal = finite(object.face_normals[f]);
        for (int k = 0; k < 3; k++) {
            corner_vertex.push_back(
                vertex_for(at[k], d.corner_normals[3 * f + k], 3 * f + k, true, by_normal));
        }
    }
    for (uint32_t v = 0; only && v < object.vertex_count; v++) {
        if (!used[v]) {
            vertex_for(v, object.vertex_normals[v], 0, false, false);
        }
    }
    std::vector<size_t> order(vertices.size());
    for (size_t i = 0; i < order.size(); i++) {
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
        const PrimitiveVertex &p = vertices[x], &q = vertices[y];
        return p.vertex != q.vertex ? p.vertex < q.vertex : p.first_use < q.first_use;
    });
    std::vector<uint32_t> placed(vertices.size());
    std::vector<float> positions, normals, uvs;
    const bool mapped = uvs_written(object);
    for (size_t i = 0; i < order.size(); i++) {
        const PrimitiveVertex &p = vertices[order[i]];
        placed[order[i]] = static_cast<uint32_t>(i);
        const skr_vec3 &at = object.vertices[p.vertex];
        positions.insert(positions.end(), {at.x, at.y, at.z});
        normals.insert(normals.end(), p.normal, p.normal + 3);
        if (p.fallback) {
            (!p.used       ? b->faults.unused
             : p.by_normal ? b->faults.cancelled
                           : b->faults.no_normal)++;
        }
        if (mapped) {
            // glTF's texture coordinates run down the image, 3DS's up it.
            uvs.insert(uvs.end(), {object.uvs[p.vertex].u, 1.0f - object.uvs[p.vertex].v});
        }
    }
    std::vector<uint32_t> corners(corner_vertex.size());
    for (size_t i = 0; i < corners.size(); i++) {
        corners[i] = placed[corner_vertex[i]];
    }
    const int indices = add_indices(&b->g, corners, vertices.size());
    const int position = add_floats(&b->g, positions, "VEC3", position_bounds(positions));
    const int normal = add_floats(&b->g, normals, "VEC3");
    std::string json = "{\"attributes\":{\"POSITION\":" + std::to_string(position) +
                       ",\"NORMAL\":" + std::to_string(normal);
    if (mapped) {
        json += ",\"TEXCOORD_0\":" + std::to_string(add_floats(&b->g, uvs, "VEC2"));
    }
    json += "},\"indices\":" + std::to_string(indices);
    if (material >= 0) {
        json += ",\"material\":" + std::to_string(material);
    }
    return json + ",\"mode\":" + std::to_string(MODE_TRIANGLES) + "}";
}

// Adds an object the asset holds as a mesh, saying what of it is left out.
static void add_object(Build *b, size_t index) {
    const skr_mesh_object &object = b->mesh->objects[index];
    const skr_object_details &d = *skr_mesh_object_details(b->mesh, index);
    const std::string name = json_text(object.name);
    // The faces glTF can hold, by material in the order of the materials, faces without one last.
    std::vector<std::pair<uint32_t, size_t>> kept;
    for (size_t f = 0; f < object.face_count; f++) {
        if (whole(object, object.faces[f])) {
            kept.push_back({d.face_materials[f], f});
        }
    }
    const size_t left_out = object.face_count - kept.size();
    if (left_out > 0) {
        b->notes->push_back("object " + name + ": " + std::to_string(left_out) + " of " +
                            std::to_string(object.face_count) + " faces name a vertex past its " +
                            std::to_string(object.vertex_count) + ": left out");
    }
    const bool mapped = uvs_written(object);
    if (!mapped && object.uv_count > 0) {
        b->notes->push_back("object " + name + ": " + std::to_string(object.uv_count) +
                            " mapping pairs for " + std::to_string(object.vertex_count) +
                            " vertices: left out");
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const auto &x, const auto &y) { return x.first < y.first; });
    std::string primitives;
    bool unmapped_texture = false;
    for (size_t begin = 0, end = 0; begin < kept.size(); begin = end) {
        std::vector<size_t> faces;
        for (end = begin; end < kept.size() && kept[end].first == kept[begin].first; end++) {
            faces.push_back(kept[end].second);
        }
        const uint32_t m = kept[begin].first;
        const bool only = begin == 0 && end == kept.size();
        const int material = m == SKR_NO_MATERIAL ? -1 : material_of(b, m, mapped);
        unmapped_texture |= m != SKR_NO_MATERIAL && !mapped &&
                            skr_mesh_material(b->mesh, m)->texture_map.file_name != nullptr;
        comma(&primitives);
        primitives += add_primitive(b, object, d, faces, only, material);
    }
    if (unmapped_texture) {
        b->notes->push_back("object " + name +
                            " has no mapping pair for each vertex: its faces show their "
                            "materials without textures");
    }
    comma(&b->g.meshes);
    b->g.meshes += "{\"name\":" + name + ",\"primitives\":[" + primitives + "]}";
    b->mesh_of_object[index] = b->g.mesh_count++;
}

// Why an object that is no camera or light is left out, said once.
static std::string left_out_because(const skr_mesh_object &object) {
    const std::string name = json_text(object.name);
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

// ----------------------------------------------------------------------------------------------
// Static helpers: nodes, images, the container
// ----------------------------------------------------------------------------------------------

// The nodes under the root: the keyframer's object nodes that place a converted object or hold
// one below them, nested as there, then every converted object no node places; the root's
// children list.
static std::string add_nodes(Build *b, std::string *nodes) {
    const skr_mesh *mesh = b->mesh;
    const size_t count = skr_mesh_node_count(mesh);
    std::vector<bool> placed(mesh->object_count, false), needed(count, false);
    std::vector<int> places(count, -1); // the glTF mesh a node carries
    std::vector<std::string> instances;
    for (size_t i = 0; i < count; i++) {
        const skr_node &n = *skr_mesh_node(mesh, i);
        if (n.kind != SKR_3DS_NODE_OBJECT || n.object == SKR_NONE ||
            b->mesh_of_object[n.object] < 0) {
            continue;
        }
        if (placed[n.object]) {
            instances.push_back(
                json_text(n.instance != nullptr && n.instance[0] != '\0' ? n.instance : n.name));
            continue;
        }
        placed[n.object] = true;
        places[i] = b->mesh_of_object[n.object];
        needed[i] = true;
    }
    // A parent comes before its children: a walk backwards reaches every ancestor.
    for (size_t i = count; i-- > 0;) {
        const size_t parent = skr_mesh_node(mesh, i)->parent;
        if (needed[i] && parent != SKR_NONE) {
            needed[parent] = true;
        }
    }
    std::vector<int> gltf_of(count, -1);
    std::vector<std::vector<int>> children(count);
    std::vector<int> root;
    std::vector<std::string> entries;
    for (size_t i = 0; i < count; i++) {
        if (!needed[i]) {
            continue;
        }
        const skr_node &n = *skr_mesh_node(mesh, i);
        gltf_of[i] = 1 + static_cast<int>(entries.size());
        (n.parent == SKR_NONE ? root : children[n.parent]).push_back(gltf_of[i]);
        const char *own = places[i] >= 0 ? mesh->objects[n.object].name
                          : n.instance != nullptr && n.instance[0] != '\0' ? n.instance
                                                                           : n.name;
        entries.push_back("{\"name\":" + json_text(own) +
                          (places[i] >= 0 ? ",\"mesh\":" + std::to_string(places[i]) : ""));
    }
    for (size_t i = 0; i < count; i++) {
        if (!needed[i] || children[i].empty()) {
            continue;
        }
        std::string list;
        for (int c : children[i]) {
            comma(&list);
            list += std::to_string(c);
        }
        entries[static_cast<size_t>(gltf_of[i]) - 1] += ",\"children\":[" + list + "]";
    }
    for (size_t o = 0; o < mesh->object_count; o++) {
        if (b->mesh_of_object[o] >= 0 && !placed[o]) {
            root.push_back(1 + static_cast<int>(entries.size()));
            entries.push_back("{\"name\":" + json_text(mesh->objects[o].name) +
                              ",\"mesh\":" + std::to_string(b->mesh_of_object[o]));
        }
    }
    for (const std::string &e : entries) {
        comma(nodes);
        *nodes += e + "}";
    }
    if (!instances.empty()) {
        b->notes->push_back(counted(instances.size(), "instance", "instances") +
                            " of objects placed again by the keyframer (" + json_list(instances) +
                            "): left out, as vertices placed once cannot stand twice");
    }
    std::string list;
    for (int r : root) {
        comma(&list);
        list += std::to_string(r);
    }
    return list;
}

// The images as the asset holds them: in the buffer (.glb), as data URIs (.gltf with --embed)
// or by file name beside the asset, each written there unless it is there already; an image not
// found by the name its map gives.
static void add_images(Build *b, bool binary, const std::string &folder,
                       std::vector<ConvertedFile> *files) {
    if (!b->embed) {
        gltf_name_images(&b->images, folder);
    }
    for (size_t i = 0; i < b->images.size(); i++) {
        const GltfImage &image = b->images[i];
        comma(&b->g.images);
        comma(&b->g.textures);
        b->g.textures += "{\"source\":" + std::to_string(i) + "}";
        if (!image.found) {
            b->g.images += "{\"uri\":" + json_text(uri_of(image.map_name).c_str()) + "}";
        } else if (b->embed && binary) {
            const int view = add_view(&b->g, image.bytes.data(), image.bytes.size(), TARGET_NONE);
            b->g.images +=
                "{\"bufferView\":" + std::to_string(view) + ",\"mimeType\":\"" + image.mime + "\"}";
        } else if (b->embed) {
            b->g.images += "{\"uri\":\"data:" + std::string(image.mime) + ";base64," +
                           base64(image.bytes) + "\"}";
        } else {
            b->g.images += "{\"uri\":" + json_text(uri_of(image.file_name).c_str()) + "}";
            if (!image.beside_already) {
                files->push_back({folder + "/" + image.file_name, image.bytes});
            }
        }
    }
}

// What the file holds that glTF cannot: cameras, lights, the keyframer's animation, the maps
// core materials have no place for.
static void note_what_stays(Build *b) {
    const skr_mesh *mesh = b->mesh;
    std::vector<std::string> cameras, lights, maps;
    for (size_t o = 0; o < mesh->object_count; o++) {
        const unsigned kind = skr_mesh_object_details(mesh, o)->kind;
        if (kind == SKR_3DS_CAMERA || kind == SKR_3DS_LIGHT) {
            (kind == SKR_3DS_CAMERA ? cameras : lights).push_back(json_text(mesh->objects[o].name));
        }
    }
    if (!cameras.empty()) {
        b->notes->push_back(counted(cameras.size(), "camera", "cameras") + " (" +
                            json_list(cameras) + "): left out");
    }
    if (!lights.empty()) {
        b->notes->push_back(counted(lights.size(), "light", "lights") + " (" + json_list(lights) +
                            "): left out");
    }
    size_t animated = 0;
    for (size_t i = 0; i < skr_mesh_node_count(mesh); i++) {
        const skr_node &n = *skr_mesh_node(mesh, i);
        animated +=
            n.position_keys > 1 || n.rotation_keys > 1 || n.scale_keys > 1 || n.other_keys > 1;
    }
    if (animated > 0) {
        b->notes->push_back("the keyframer's animation tracks (" +
                            counted(animated, "node", "nodes") +
                            " with more than one key): left out; the objects stand as stored");
    }
    for (size_t m = 0; m < b->material_of.size(); m++) {
        if (b->material_of[m][0] < 0 && b->material_of[m][1] < 0) {
            continue;
        }
        const skr_material &material = *skr_mesh_material(mesh, m);
        const std::pair<const char *, const skr_texture_map *> kinds[] = {
            {"opacity", &material.opacity_map},
            {"bump", &material.bump_map},
            {"specular", &material.specular_map}};
        for (const auto &k : kinds) {
            if (k.second->file_name != nullptr) {
                maps.push_back(std::string(k.first) + " " + json_text(k.second->file_name) +
                               " of " + json_text(material.name));
            }
        }
    }
    if (!maps.empty()) {
        b->notes->push_back("maps glTF's core materials cannot hold (" + json_list(maps) +
                            "): left out");
    }
}

static void put32(std::vector<uint8_t> *out, uint32_t v) {
    for (int k = 0; k < 4; k++) {
        out->push_back(static_cast<uint8_t>(v >> (8 * k)));
    }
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

bool convert_mesh(const char *in, const MeshOutput &output, Conversion *out) {
    skr_error error;
    std::unique_ptr<skr_mesh, MeshDeleter> mesh(skr_mesh_load(in, &error));
    if (mesh == nullptr) {
        out->error = error.message;
        return false;
    }
    for (size_t i = 0; i < mesh->object_count; i++) {
        const std::string bad = not_finite(mesh.get(), i);
        if (!bad.empty()) {
            out->error = "object " + json_text(mesh->objects[i].name) + ": " + bad +
                         " is not a finite number";
            return false;
        }
    }
    Build b;
    b.mesh = mesh.get();
    b.in = in;
    b.embed = output.embed;
    b.notes = &out->notes;
    b.mesh_of_object.assign(mesh->object_count, -1);
    b.material_of.assign(skr_mesh_material_count(mesh.get()), {-1, -1});
    for (size_t i = 0; i < mesh->object_count; i++) {
        const unsigned kind = skr_mesh_object_details(mesh.get(), i)->kind;
        if (written(mesh.get(), i)) {
            add_object(&b, i);
        } else if (kind != SKR_3DS_CAMERA && kind != SKR_3DS_LIGHT) {
            out->notes.push_back(left_out_because(mesh->objects[i]));
        }
    }
    if (b.g.mesh_count == 0) {
        out->error = "no object has both vertices and faces: there is nothing to convert";
        return false;
    }
    const std::string normals = normals_note(b.faults);
    if (!normals.empty()) {
        out->notes.push_back(normals);
    }
    std::string nodes;
    const std::string children = add_nodes(&b, &nodes);
    note_what_stays(&b);
    add_images(&b, output.binary, output.image_folder, &out->files);

    // Node 0 turns the objects' nodes, nodes 1 on, upright.
    const std::string file_name = convert_base_name(in);
    std::string json = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"skerrow-convert " +
                       std::string(SKERROW_VERSION) + "\"}";
    if (b.g.texture_transform) {
        json += ",\"extensionsUsed\":[\"KHR_texture_transform\"]";
    }
    json += ",\"scene\":0,\"scenes\":[{\"nodes\":[0]}],\"nodes\":[{\"name\":" +
            json_text(file_name.c_str()) + ",\"rotation\":" + Z_UP_TO_Y_UP + ",\"children\":[" +
            children + "]}," + nodes + "],\"meshes\":[" + b.g.meshes + "]";
    if (b.g.material_count > 0) {
        json += ",\"materials\":[" + b.g.materials + "]";
    }
    if (!b.images.empty()) {
        json += ",\"textures\":[" + b.g.textures + "],\"images\":[" + b.g.images + "]";
    }
    json += ",\"accessors\":[" + b.g.accessors + "],\"bufferViews\":[" + b.g.views +
            "],\"buffers\":[{\"byteLength\":" + std::to_string(b.g.buffer.size());
    if (output.binary) {
        json += "}]}";
        out->files.push_back({output.path, glb(json, std::move(b.g.buffer))});
    } else {
        json += ",\"uri\":\"data:application/octet-stream;base64," + base64(b.g.buffer) + "\"}]}\n";
        out->files.push_back({output.path, std::vector<uint8_t>(json.begin(), json.end())});
    }
    return true;
}
