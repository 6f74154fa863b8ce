// The chunks the scene walk reads besides the lists: a face list's material lists and smoothing
// groups, an object's frame, the material blocks and the keyframer's nodes.
#include "library/mesh.h"

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

static constexpr size_t HEADER_SIZE = 6;
// Entries decoded per run handed to a visitor, as the lists' runs.
static constexpr size_t RUN_ENTRIES = 256;

// A material block's chunks.
enum {
    MATERIAL_NAME = 0xA000,
    MATERIAL_AMBIENT = 0xA010,
    MATERIAL_DIFFUSE = 0xA020,
    MATERIAL_SPECULAR = 0xA030,
    MATERIAL_SHININESS = 0xA040,
    MATERIAL_SHININESS_STRENGTH = 0xA041,
    MATERIAL_TRANSPARENCY = 0xA050,
    MATERIAL_TWO_SIDED = 0xA081,
    MATERIAL_TEXTURE_MAP = 0xA200,
    MATERIAL_SPECULAR_MAP = 0xA204,
    MATERIAL_OPACITY_MAP = 0xA210,
    MATERIAL_BUMP_MAP = 0xA230,
    MAP_FILE_NAME = 0xA300,
    MAP_U_SCALE = 0xA354,
    MAP_V_SCALE = 0xA356,
    MAP_U_OFFSET = 0xA358,
    MAP_V_OFFSET = 0xA35A,
    // The values inside colours and amounts.
    COLOUR_FLOATS = 0x0010,
    COLOUR_BYTES = 0x0011,
    COLOUR_GAMMA_BYTES = 0x0012,
    COLOUR_GAMMA_FLOATS = 0x0013,
    PERCENT_WHOLE = 0x0030,
    PERCENT_FLOAT = 0x0031
};

// A keyframer node tag's chunks.
enum {
    NODE_HEADER = 0xB010,
    NODE_INSTANCE = 0xB011,
    NODE_PIVOT = 0xB013,
    TRACK_POSITION = 0xB020,
    TRACK_ROTATION = 0xB021,
    TRACK_SCALE = 0xB022,
    TRACK_FIRST_OTHER = 0xB023, // field of view, roll, colour, morph, hot spot, fall off, hide
    TRACK_LAST_OTHER = 0xB029,
    NODE_ID = 0xB030
};

// A track's header before its keys: flags, 8 bytes, the key count.
static constexpr size_t TRACK_HEADER_SIZE = 14;
// A key's frame number and flags, before the spline values its flags' low five bits announce.
static constexpr size_t KEY_HEADER_SIZE = 6;
static constexpr unsigned KEY_SPLINE_BITS = 0x1F;

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

// A part of the file: bytes [begin, end).
struct Span {
    size_t begin, end;
};

// ---------------------------------------------------------------------------------------------
// Static helpers: values
// ---------------------------------------------------------------------------------------------

// The text at the start of s if it ends with a NUL inside s, else null; *after is where it ends.
static const char *text_in(const MeshWalk *w, Span s, size_t *after = nullptr) {
    for (size_t i = s.begin; i < s.end; i++) {
        if (w->bytes[i] == 0) {
            if (after != nullptr) {
                *after = i + 1;
            }
            return reinterpret_cast<const char *>(w->bytes + s.begin);
        }
    }
    return nullptr;
}

static bool holds(Span s, size_t n) {
    return s.end - s.begin >= n;
}

static skr_vec3 vec3_at(const MeshWalk *w, size_t at) {
    const uint8_t *p = w->bytes + at;
    return {mesh_f32(p), mesh_f32(p + 4), mesh_f32(p + 8)};
}

// ---------------------------------------------------------------------------------------------
// Static helpers: chunks inside chunks
// ---------------------------------------------------------------------------------------------

// Hands each whole chunk inside s to read(id, body), in order, its header to the visitor first.
// A chunk shorter than its header or longer than what s has left ends the reading there. False
// when a visitor ends the walk.
template <typename Read> static bool each_chunk(MeshWalk *w, Span s, Read read) {
    size_t at = s.begin;
    while (s.end - at >= HEADER_SIZE) {
        const unsigned id = mesh_u16(w->bytes + at);
        const uint32_t length = mesh_u32(w->bytes + at + 2);
        if (w->visitor.chunk != nullptr &&
            mesh_stops(w, w->visitor.chunk(w->user, at, id, 1, length), at)) {
            return false;
        }
        if (length < HEADER_SIZE || length > s.end - at) {
            return true;
        }
        if (!read(id, Span{at + HEADER_SIZE, at + length})) {
            return false;
        }
        at += length;
    }
    return true;
}

// A colour chunk's value: the last plain colour inside it, or the last gamma-corrected one
// where it holds no plain one.
static bool read_colour(MeshWalk *w, Span s, skr_rgb *colour) {
    bool plain = false;
    return each_chunk(w, s, [&](unsigned id, Span body) {
        const bool gamma = id == COLOUR_GAMMA_BYTES || id == COLOUR_GAMMA_FLOATS;
        if (gamma && plain) {
            return true;
        }
        const uint8_t *p = w->bytes + body.begin;
        if ((id == COLOUR_FLOATS || id == COLOUR_GAMMA_FLOATS) && holds(body, 12)) {
            *colour = {mesh_f32(p), mesh_f32(p + 4), mesh_f32(p + 8)};
        } else if ((id == COLOUR_BYTES || id == COLOUR_GAMMA_BYTES) && holds(body, 3)) {
            *colour = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f};
        } else {
            return true;
        }
        plain = plain || !gamma;
        return true;
    });
}

// A percentage chunk's value as a fraction, into *amount; false for a chunk of another kind.
static bool percent(const MeshWalk *w, unsigned id, Span body, float *amount) {
    if (id == PERCENT_WHOLE && holds(body, 2)) {
        *amount = static_cast<float>(mesh_u16(w->bytes + body.begin)) / 100.0f;
    } else if (id == PERCENT_FLOAT && holds(body, 4)) {
        *amount = mesh_f32(w->bytes + body.begin) / 100.0f;
    } else {
        return false;
    }
    return true;
}

// An amount chunk's value: the last percentage inside it.
static bool read_percent(MeshWalk *w, Span s, float *amount) {
    return each_chunk(w, s, [&](unsigned id, Span body) {
        percent(w, id, body, amount);
        return true;
    });
}

static bool read_map(MeshWalk *w, Span s, skr_texture_map *map) {
    // A map without a name of its own is no map.
    skr_texture_map read = {nullptr, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f};
    const bool going = each_chunk(w, s, [&](unsigned id, Span body) {
        float *value = id == MAP_U_SCALE    ? &read.u_scale
                       : id == MAP_V_SCALE  ? &read.v_scale
                       : id == MAP_U_OFFSET ? &read.u_offset
                       : id == MAP_V_OFFSET ? &read.v_offset
                                            : nullptr;
        if (value != nullptr && holds(body, 4)) {
            *value = mesh_f32(w->bytes + body.begin);
        } else if (id == MAP_FILE_NAME) {
            const char *name = text_in(w, body);
            read.file_name = name != nullptr ? name : read.file_name;
        } else {
            // The map's strength: a percentage of its own, not one inside an amount chunk.
            percent(w, id, body, &read.strength);
        }
        return true;
    });
    if (read.file_name != nullptr) {
        *map = read;
    }
    return going;
}

static bool read_material(MeshWalk *w, size_t offset, Span s) {
    skr_material m = {};
    m.size = sizeof m;
    m.name = "";
    const skr_texture_map none = {nullptr, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f};
    m.texture_map = m.opacity_map = m.bump_map = m.specular_map = none;
    const bool going = each_chunk(w, s, [&](unsigned id, Span body) {
        switch (id) {
            case MATERIAL_NAME: {
                const char *name = text_in(w, body);
                m.name = name != nullptr ? name : m.name;
                return true;
            }
            case MATERIAL_AMBIENT:
                return read_colour(w, body, &m.ambient);
            case MATERIAL_DIFFUSE:
                return read_colour(w, body, &m.diffuse);
            case MATERIAL_SPECULAR:
                return read_colour(w, body, &m.specular);
            case MATERIAL_SHININESS:
                return read_percent(w, body, &m.shininess);
            case MATERIAL_SHININESS_STRENGTH:
                return read_percent(w, body, &m.shininess_strength);
            case MATERIAL_TRANSPARENCY:
                return read_percent(w, body, &m.transparency);
            case MATERIAL_TWO_SIDED:
                m.two_sided = 1;
                return true;
            case MATERIAL_TEXTURE_MAP:
                return read_map(w, body, &m.texture_map);
            case MATERIAL_SPECULAR_MAP:
                return read_map(w, body, &m.specular_map);
            case MATERIAL_OPACITY_MAP:
                return read_map(w, body, &m.opacity_map);
            case MATERIAL_BUMP_MAP:
                return read_map(w, body, &m.bump_map);
            default:
                return true;
        }
    });
    return going && (w->visitor.material == nullptr ||
                     !mesh_stops(w, w->visitor.material(w->user, &m), offset));
}

// A track's key count, and the value of its first key (floats of them) when it holds one.
static size_t read_track(const MeshWalk *w, Span s, float *first, size_t floats) {
    if (!holds(s, TRACK_HEADER_SIZE)) {
        return 0;
    }
    const size_t keys = mesh_u32(w->bytes + s.begin + 10);
    size_t at = s.begin + TRACK_HEADER_SIZE;
    if (keys == 0 || !holds({at, s.end}, KEY_HEADER_SIZE)) {
        return keys;
    }
    const unsigned spline = mesh_u16(w->bytes + at + 4) & KEY_SPLINE_BITS;
    at += KEY_HEADER_SIZE + 4 * static_cast<size_t>(__builtin_popcount(spline));
    if (at <= s.end && holds({at, s.end}, 4 * floats)) {
        for (size_t k = 0; k < floats; k++) {
            first[k] = mesh_f32(w->bytes + at + 4 * k);
        }
    }
    return keys;
}

static bool read_node(MeshWalk *w, size_t offset, unsigned kind, Span s) {
    skr_node n = {};
    n.size = sizeof n;
    n.kind = kind;
    n.name = "";
    n.id = w->nodes++;
    n.parent_id = SKR_3DS_NO_PARENT;
    n.parent = n.object = SKR_NONE;
    n.rotation_axis = {0.0f, 0.0f, 1.0f};
    n.scale = {1.0f, 1.0f, 1.0f};
    const bool going = each_chunk(w, s, [&](unsigned id, Span body) {
        size_t after = 0;
        float rotation[4] = {n.rotation_angle, n.rotation_axis.x, n.rotation_axis.y,
                             n.rotation_axis.z};
        switch (id) {
            case NODE_ID:
                n.id = holds(body, 2) ? mesh_u16(w->bytes + body.begin) : n.id;
                break;
            case NODE_HEADER:
                if (const char *name = text_in(w, body, &after)) {
                    n.name = name;
                    // Two flags words, then the parent's number.
                    if (holds({after, body.end}, 6)) {
                        n.parent_id = mesh_u16(w->bytes + after + 4);
                    }
                }
                break;
            case NODE_INSTANCE:
                if (const char *instance = text_in(w, body)) {
                    n.instance = instance;
                }
                break;
            case NODE_PIVOT:
                n.pivot = holds(body, 12) ? vec3_at(w, body.begin) : n.pivot;
                break;
            case TRACK_POSITION:
                n.position_keys = read_track(w, body, &n.position.x, 3);
                break;
            case TRACK_ROTATION:
                n.rotation_keys = read_track(w, body, rotation, 4);
                n.rotation_angle = rotation[0];
                n.rotation_axis = {rotation[1], rotation[2], rotation[3]};
                break;
            case TRACK_SCALE:
                n.scale_keys = read_track(w, body, &n.scale.x, 3);
                break;
            default:
                if (id >= TRACK_FIRST_OTHER && id <= TRACK_LAST_OTHER) {
                    n.other_keys += read_track(w, body, nullptr, 0);
                }
                break;
        }
        return true;
    });
    return going &&
           (w->visitor.node == nullptr || !mesh_stops(w, w->visitor.node(w->user, &n), offset));
}

// Hands n entries from at on, each a 16-bit face index or a 32-bit group, in runs.
static bool deliver_indices(MeshWalk *w, size_t offset, size_t at, size_t n, size_t entry_size) {
    if (w->visitor.indices == nullptr) {
        return true;
    }
    for (size_t first = 0; first < n; first += RUN_ENTRIES) {
        uint32_t run[RUN_ENTRIES];
        const size_t count = n - first < RUN_ENTRIES ? n - first : RUN_ENTRIES;
        for (size_t i = 0; i < count; i++, at += entry_size) {
            run[i] = entry_size == 2 ? mesh_u16(w->bytes + at) : mesh_u32(w->bytes + at);
        }
        if (mesh_stops(w, w->visitor.indices(w->user, first, run, count), offset)) {
            return false;
        }
    }
    return true;
}

static bool read_face_material(MeshWalk *w, size_t offset, Span s) {
    size_t at = 0;
    const char *name = text_in(w, s, &at);
    if (name == nullptr || !holds({at, s.end}, 2)) {
        return true;
    }
    const unsigned count = mesh_u16(w->bytes + at);
    at += 2;
    const size_t whole = (s.end - at) / 2;
    const size_t entries = count < whole ? count : whole;
    if (w->visitor.face_material != nullptr &&
        mesh_stops(w, w->visitor.face_material(w->user, name), offset)) {
        return false;
    }
    if (w->visitor.list != nullptr &&
        mesh_stops(w, w->visitor.list(w->user, SKR_3DS_FACE_MATERIAL, count, entries), offset)) {
        return false;
    }
    return deliver_indices(w, offset, at, entries, 2);
}

static bool read_smoothing(MeshWalk *w, size_t offset, Span s) {
    const size_t entries = (s.end - s.begin) / 4;
    if (w->visitor.list != nullptr &&
        mesh_stops(
            w, w->visitor.list(w->user, SKR_3DS_SMOOTHING, static_cast<unsigned>(entries), entries),
            offset)) {
        return false;
    }
    return deliver_indices(w, offset, s.begin, entries, 4);
}

static bool read_frame(MeshWalk *w, size_t offset, Span s) {
    if (!holds(s, 48) || w->visitor.frame == nullptr) {
        return true;
    }
    const skr_vec3 frame[4] = {vec3_at(w, s.begin), vec3_at(w, s.begin + 12),
                               vec3_at(w, s.begin + 24), vec3_at(w, s.begin + 36)};
    return !mesh_stops(w, w->visitor.frame(w->user, frame), offset);
}

// ---------------------------------------------------------------------------------------------
// Functions the reader's parts share
// ---------------------------------------------------------------------------------------------

bool mesh_scene_reads(unsigned id) {
    return id == SKR_3DS_FACE_MATERIAL || id == SKR_3DS_SMOOTHING || id == SKR_3DS_FRAME ||
           id == SKR_3DS_MATERIAL || id == SKR_3DS_KEYFRAMER;
}

bool mesh_read_scene_chunk(MeshWalk *w, size_t offset, unsigned id, uint32_t length) {
    const Span body = {offset + HEADER_SIZE, offset + length};
    w->at = offset + length;
    switch (id) {
        case SKR_3DS_FACE_MATERIAL:
            return read_face_material(w, offset, body);
        case SKR_3DS_SMOOTHING:
            return read_smoothing(w, offset, body);
        case SKR_3DS_FRAME:
            return read_frame(w, offset, body);
        case SKR_3DS_MATERIAL:
            return read_material(w, offset, body);
        default:
            return each_chunk(w, body, [&](unsigned tag, Span node) {
                return tag < SKR_3DS_NODE_AMBIENT || tag > SKR_3DS_NODE_SPOTLIGHT ||
                       read_node(w, node.begin - HEADER_SIZE, tag, node);
            });
    }
}
