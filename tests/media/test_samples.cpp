// Tests of the viewers' sample map and mesh, read by the tile map and mesh readers: the files
// mkmedia writes hold what their design in tools/mkmedia/samples.h promises.
#include <gtest/gtest.h>

#include "mesh/mesh3ds.h"
#include "tilemap/tilemap.h"
#include "tests/media/generated.h"
#include "tools/mkmedia/samples.h"

#include <cmath>   // Required for: std::fabs, std::isfinite, std::sqrt
#include <cstdlib> // Required for: std::getenv
#include <set>     // Required for: std::set
#include <string>  // Required for: std::string

namespace {

const char *const SAMPLE_FILES[] = {"islands.fmp", "planet.3ds"};

std::string sample(const char *name) {
    const char *dir = std::getenv("SKERROW_GAME_DIR");
    return std::string(dir ? dir : ".") + "/samples/" + name;
}

// The sample map, loaded without a GL context (its texture uploads do nothing).
class SampleMap : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(tilemap_load_file(sample("islands.fmp").c_str(), 100), 0)
            << "error " << tile_map.error;
    }
    void TearDown() override {
        tilemap_clear();
    }
};

TEST_F(SampleMap, HoldsTheDesignedLayersOf16BitBlocks) {
    EXPECT_EQ(tile_map.map_width, SAMPLE_MAP_WIDTH);
    EXPECT_EQ(tile_map.map_height, SAMPLE_MAP_HEIGHT);
    EXPECT_EQ(tile_map.block_width, SAMPLE_BLOCK_SIZE);
    EXPECT_EQ(tile_map.block_height, SAMPLE_BLOCK_SIZE);
    EXPECT_EQ(tile_map.block_depth, 16);
    EXPECT_EQ(tile_map.block_count, SB_COUNT);
    EXPECT_EQ(tile_map.graphic_count, SG_COUNT);
    for (int n = 0; n < TILEMAP_LAYERS; n++) {
        EXPECT_EQ(tile_map.layers[n] != nullptr, n < SAMPLE_MAP_LAYERS) << "layer " << n;
    }
    for (int n = 0; n < SAMPLE_MAP_LAYERS; n++) {
        int wrong = 0;
        for (int y = 0; y < SAMPLE_MAP_HEIGHT; y++) {
            for (int x = 0; x < SAMPLE_MAP_WIDTH; x++) {
                wrong += tile_map.layers[n][y * SAMPLE_MAP_WIDTH + x] != sample_cell(n, x, y);
            }
        }
        EXPECT_EQ(wrong, 0) << "layer " << n;
    }
}

// Animation n runs in mode n over the four lamps; stepped as the file leaves them, the still
// and the finished one keep their frame and every other mode passes all four lamps.
TEST_F(SampleMap, AnimatesInEveryMode) {
    ASSERT_EQ(tile_map.anim_count, SAMPLE_ANIM_COUNT);
    for (int n = 0; n < SAMPLE_ANIM_COUNT; n++) {
        EXPECT_EQ(tile_map.anims[n].mode, n) << "animation " << n;
    }
    ASSERT_EQ(tilemap_select_layer(0), 0);
    std::set<const BlockRecord *> seen[SAMPLE_ANIM_COUNT];
    for (int tick = 0; tick < 3 * 4 * (SAMPLE_ANIM_DELAY + 1); tick++) {
        for (int n = 0; n < SAMPLE_ANIM_COUNT; n++) {
            seen[n].insert(tilemap_block_at(SAMPLE_ANIM_COLUMN + n, SAMPLE_ANIM_ROW));
        }
        tilemap_step_anims();
    }
    std::set<const BlockRecord *> lamps;
    for (int b = SB_LAMP_RED; b <= SB_LAMP_BLUE; b++) {
        lamps.insert(&tile_map.blocks[b]);
    }
    for (int n = 0; n < SAMPLE_ANIM_COUNT; n++) {
        for (const BlockRecord *b : seen[n]) {
            EXPECT_EQ(lamps.count(b), 1u) << "animation " << n << " shows a block that is no lamp";
        }
        const bool frozen = n == ANIM_STILL || n == ANIM_ONCE_DONE;
        EXPECT_EQ(seen[n].size(), frozen ? 1u : 4u) << "animation " << n;
    }
}

TEST_F(SampleMap, HasRaisedTowersFlippedSignsAndOverlays) {
    int raised = 0, flipped = 0, overlaid = 0;
    ASSERT_EQ(tilemap_select_layer(0), 0);
    for (int y = 0; y < SAMPLE_MAP_HEIGHT; y++) {
        for (int x = 0; x < SAMPLE_MAP_WIDTH; x++) {
            const BlockRecord *b = tilemap_block_at(x, y);
            raised += (b->flags & BLOCK_RAISED) != 0;
            overlaid += b->graphic[1] != 0;
        }
    }
    ASSERT_EQ(tilemap_select_layer(2), 2);
    std::set<int> flips;
    for (int y = 0; y < SAMPLE_MAP_HEIGHT; y++) {
        for (int x = 0; x < SAMPLE_MAP_WIDTH; x++) {
            const int f = tilemap_block_at(x, y)->flags & (BLOCK_FLIP_H | BLOCK_FLIP_V);
            flipped += f != 0;
            flips.insert(f);
        }
    }
    EXPECT_GE(raised, 3);
    EXPECT_GT(overlaid, 0);
    EXPECT_GT(flipped, 0);
    EXPECT_EQ(flips.size(), 4u) << "every combination of the flip flags";
    // A raised run ends in a record that is not raised, which caps it.
    for (int b = 0; b < tile_map.block_count; b++) {
        if (tile_map.blocks[b].flags & BLOCK_RAISED) {
            ASSERT_LT(b + 1, tile_map.block_count);
        }
    }
    EXPECT_FALSE(tile_map.blocks[tile_map.block_count - 1].flags & BLOCK_RAISED);
}

float length(const Vec3 &v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// The planet and its ring: every vertex on the sphere or in the ring, every face with a normal,
// the sphere's normals pointing out, mapping coordinates within the texture.
TEST(SampleMesh, IsAPlanetWithItsRingAndMapping) {
    static Mesh mesh;
    ASSERT_EQ(load_3ds(&mesh, sample("planet.3ds").c_str(), 1), 1);
    EXPECT_STREQ(mesh.name, SAMPLE_MESH_NAME);
    ASSERT_GT(mesh.vertex_count, 0);
    ASSERT_GT(mesh.face_count, 0);
    ASSERT_LE(mesh.vertex_count, MESH_CAPACITY);
    ASSERT_LE(mesh.face_count, MESH_CAPACITY);

    int sphere = 0, ring = 0;
    for (int v = 0; v < mesh.vertex_count; v++) {
        const Vec3 &p = mesh.vertices[v];
        const float r = length(p);
        if (std::fabs(r - SAMPLE_PLANET_RADIUS) < 1e-4f) {
            sphere++;
        } else {
            EXPECT_EQ(p.z, 0.0f) << "vertex " << v;
            EXPECT_GE(r, SAMPLE_RING_INNER - 1e-4f) << "vertex " << v;
            EXPECT_LE(r, SAMPLE_RING_OUTER + 1e-4f) << "vertex " << v;
            ring++;
        }
        EXPECT_NEAR(length(mesh.vertex_normals[v]), 1.0f, 1e-4f) << "vertex " << v;
        for (float t : mesh.uvs[v]) {
            EXPECT_TRUE(t >= 0.0f && t <= 1.0f) << "vertex " << v;
        }
    }
    EXPECT_GT(sphere, 0);
    EXPECT_GT(ring, 0);

    for (int i = 0; i < mesh.face_count; i++) {
        const MeshFace &f = mesh.faces[i];
        ASSERT_TRUE(f.a < mesh.vertex_count && f.b < mesh.vertex_count && f.c < mesh.vertex_count)
            << "face " << i;
        const Vec3 &n = mesh.face_normals[i];
        ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) << "face " << i;
        const Vec3 &p = mesh.vertices[f.a];
        if (std::fabs(length(p) - SAMPLE_PLANET_RADIUS) < 1e-4f && p.z != 0.0f) {
            const Vec3 &q = mesh.vertices[f.b], &s = mesh.vertices[f.c];
            const float out =
                n.x * (p.x + q.x + s.x) + n.y * (p.y + q.y + s.y) + n.z * (p.z + q.z + s.z);
            EXPECT_GT(out, 0.0f) << "planet face " << i << " faces inwards";
        }
    }
}

TEST(Samples, TwoRunsWriteTheSameBytes) {
    const std::string first = run_mkmedia("--samples");
    const std::string second = run_mkmedia("--samples");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    for (const char *name : SAMPLE_FILES) {
        SCOPED_TRACE(name);
        const std::string a = read_bytes(first + "/samples/" + name);
        const std::string b = read_bytes(second + "/samples/" + name);
        EXPECT_FALSE(a.empty());
        EXPECT_TRUE(a == b);
        EXPECT_TRUE(a == read_bytes(sample(name))) << "the build's sample differs";
    }
    EXPECT_TRUE(remove_run(first));
    EXPECT_TRUE(remove_run(second));
}

} // namespace
