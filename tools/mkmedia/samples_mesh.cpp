// The sample 3DS mesh for the mesh viewer: a ringed planet with mapping coordinates, two
// materials and smoothing groups.

#include "math/pi.h"
#include "mkmedia.h"
#include "tools/formats/writer_3ds.h"
#include "tools/mkmedia/samples.h"

#include <cmath> // Required for: std::sin, std::cos

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static constexpr int PLANET_SEGMENTS = 32; // around the axis
static constexpr int PLANET_BANDS = 16;    // pole to pole
static constexpr int RING_SEGMENTS = 64;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

struct MeshBuild {
    std::vector<Vec3> vertices;
    std::vector<MeshFace> faces;
    std::vector<Uv> uvs;
};

static int add_vertex(MeshBuild &m, double x, double y, double z, double u, double v) {
    m.vertices.push_back({static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
    m.uvs.push_back({static_cast<float>(u), static_cast<float>(v)});
    return static_cast<int>(m.vertices.size()) - 1;
}

// A sphere about the z axis, triangles wound counter-clockwise seen from outside. Each band of
// latitude has its own vertices with the seam repeated, so every vertex has one mapping
// coordinate; a pole has one vertex per segment, in the segment's middle, so that every vertex
// belongs to a triangle.
static void add_planet(MeshBuild &m) {
    int band_start[PLANET_BANDS + 1];
    for (int band = 0; band <= PLANET_BANDS; band++) {
        band_start[band] = static_cast<int>(m.vertices.size());
        const bool pole = band == 0 || band == PLANET_BANDS;
        const double theta = MATH_PI * band / PLANET_BANDS; // from the north pole
        for (int seg = 0; seg < PLANET_SEGMENTS + (pole ? 0 : 1); seg++) {
            const double at = seg + (pole ? 0.5 : 0.0);
            const double phi = 2.0 * MATH_PI * at / PLANET_SEGMENTS;
            const double r = SAMPLE_PLANET_RADIUS;
            add_vertex(m, r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi),
                       r * std::cos(theta), at / PLANET_SEGMENTS,
                       1.0 - static_cast<double>(band) / PLANET_BANDS);
        }
    }
    for (int band = 0; band < PLANET_BANDS; band++) {
        for (int seg = 0; seg < PLANET_SEGMENTS; seg++) {
            const int a = band_start[band] + seg;     // upper left (a pole: the segment's own)
            const int c = band_start[band + 1] + seg; // lower left (likewise)
            // The pole bands have one triangle per segment.
            if (band != 0) {
                m.faces.push_back({a, c, a + 1});
            }
            if (band != PLANET_BANDS - 1) {
                m.faces.push_back({band == 0 ? a : a + 1, c, c + 1});
            }
        }
    }
}

// A flat ring in the equator's plane, seen from both sides: each side has vertices of its own,
// so its vertex normals do not cancel out.
static void add_ring(MeshBuild &m) {
    for (int side = 0; side < 2; side++) {
        const int first = static_cast<int>(m.vertices.size());
        for (int seg = 0; seg <= RING_SEGMENTS; seg++) {
            const double phi = 2.0 * MATH_PI * seg / RING_SEGMENTS;
            const double u = static_cast<double>(seg) / RING_SEGMENTS;
            add_vertex(m, SAMPLE_RING_INNER * std::cos(phi), SAMPLE_RING_INNER * std::sin(phi), 0,
                       u, 0);
            add_vertex(m, SAMPLE_RING_OUTER * std::cos(phi), SAMPLE_RING_OUTER * std::sin(phi), 0,
                       u, 1);
        }
        for (int seg = 0; seg < RING_SEGMENTS; seg++) {
            const int inner = first + 2 * seg, outer = inner + 1;
            const int next_inner = inner + 2, next_outer = inner + 3;
            if (side == 0) { // facing +z
                m.faces.push_back({inner, outer, next_outer});
                m.faces.push_back({inner, next_outer, next_inner});
            } else {
                m.faces.push_back({inner, next_outer, outer});
                m.faces.push_back({inner, next_inner, next_outer});
            }
        }
    }
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool write_sample_mesh(const std::string &path) {
    MeshBuild m;
    add_planet(m);
    const int planet_faces = static_cast<int>(m.faces.size());
    add_ring(m);
    const int ring_side_faces = (static_cast<int>(m.faces.size()) - planet_faces) / 2;
    std::vector<int> planet, ring;
    std::vector<uint32_t> groups;
    for (int f = 0; f < static_cast<int>(m.faces.size()); f++) {
        (f < planet_faces ? planet : ring).push_back(f);
        groups.push_back(f < planet_faces ? 1u : f < planet_faces + ring_side_faces ? 2u : 4u);
    }
    MaterialSpec planet_material, ring_material;
    planet_material.name = SAMPLE_PLANET_MATERIAL;
    planet_material.diffuse = {SAMPLE_PLANET_DIFFUSE.r, SAMPLE_PLANET_DIFFUSE.g,
                               SAMPLE_PLANET_DIFFUSE.b};
    planet_material.ambient = planet_material.diffuse;
    planet_material.specular = {255, 255, 255};
    planet_material.shininess = 20;
    planet_material.shininess_strength = 40;
    ring_material.name = SAMPLE_RING_MATERIAL;
    ring_material.diffuse = {SAMPLE_RING_DIFFUSE.r, SAMPLE_RING_DIFFUSE.g, SAMPLE_RING_DIFFUSE.b};
    ring_material.ambient = ring_material.diffuse;
    const Bytes faces = faces_chunk(
        m.faces, cat({face_material_chunk(SAMPLE_PLANET_MATERIAL, planet),
                      face_material_chunk(SAMPLE_RING_MATERIAL, ring), smoothing_chunk(groups)}));
    const Bytes object =
        object_chunk(SAMPLE_MESH_NAME,
                     trimesh_chunk(cat({vertices_chunk(m.vertices), faces, mapping_chunk(m.uvs)})));
    return write_file(path,
                      chunk(0x4D4D, chunk(0x3D3D, cat({material_chunk(planet_material),
                                                       material_chunk(ring_material), object}))));
}
