// The library's readers on two threads at once, built with ThreadSanitizer: each thread loads its
// own files, from paths and from memory, and gets what a load on its own gets; any state the
// readers shared would be reported as a race.
#include <gtest/gtest.h>

#include <cstdlib> // Required for: std::getenv()
#include <cstring> // Required for: std::memcmp()
#include <fstream> // Required for: std::ifstream
#include <string>  // Required for: std::string
#include <thread>  // Required for: std::thread
#include <vector>  // Required for: std::vector

#include "skerrow/mesh.h"
#include "skerrow/tilemap.h"

namespace {

constexpr int ROUNDS = 40;

std::string sample(const char *name) {
    const char *dir = std::getenv("SKERROW_GAME_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/samples/" + name;
}

std::vector<uint8_t> read_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}

// What a thread's loads come to, to compare with a load made alone.
std::string mesh_summary(const skr_mesh *mesh) {
    std::string s;
    for (size_t i = 0; mesh != nullptr && i < mesh->object_count; i++) {
        const skr_mesh_object &o = mesh->objects[i];
        s += std::string(o.name) + " " + std::to_string(o.vertex_count) + " " +
             std::to_string(o.face_count) + " ";
        s.append(reinterpret_cast<const char *>(o.vertex_normals),
                 o.vertex_count * sizeof(skr_vec3));
    }
    return s;
}

std::string map_summary(skr_tilemap *map) {
    std::string s;
    if (map == nullptr) {
        return s;
    }
    for (int tick = 0; tick < 20; tick++) {
        skr_tilemap_step_anims(map);
    }
    s.append(reinterpret_cast<const char *>(map->anims), map->anim_count * sizeof(skr_anim));
    s.append(reinterpret_cast<const char *>(map->layers[0]),
             static_cast<size_t>(map->map_width) * map->map_height * sizeof(int32_t));
    s.append(reinterpret_cast<const char *>(map->graphics),
             static_cast<size_t>(map->graphic_count) * map->block_width * map->block_height * 4);
    return s;
}

TEST(LibraryThreads, TwoThreadsLoadTwoFilesAtOnce) {
    const std::string mesh_path = sample("planet.3ds");
    const std::string map_path = sample("islands.fmp");
    const std::vector<uint8_t> mesh_bytes = read_bytes(mesh_path);
    const std::vector<uint8_t> map_bytes = read_bytes(map_path);

    skr_mesh *mesh = skr_mesh_load(mesh_path.c_str(), nullptr);
    const std::string mesh_alone = mesh_summary(mesh);
    skr_mesh_free(mesh);
    skr_tilemap *map = skr_tilemap_load(map_path.c_str(), nullptr);
    const std::string map_alone = map_summary(map);
    skr_tilemap_free(map);
    ASSERT_FALSE(mesh_alone.empty());
    ASSERT_FALSE(map_alone.empty());

    // Each thread counts on its own.
    int mesh_wrong = 0, map_wrong = 0, mesh_errors_wrong = 0, map_errors_wrong = 0;
    std::thread meshes([&] {
        for (int i = 0; i < ROUNDS; i++) {
            skr_mesh *m = i % 2 == 0
                              ? skr_mesh_load(mesh_path.c_str(), nullptr)
                              : skr_mesh_load_memory(mesh_bytes.data(), mesh_bytes.size(), nullptr);
            mesh_wrong += mesh_summary(m) != mesh_alone;
            skr_mesh_free(m);
            // Failures fill the caller's error, and only it.
            skr_error error;
            mesh_errors_wrong +=
                skr_mesh_load("/nonexistent/a.3ds", &error) != nullptr ||
                std::strcmp(error.message, "cannot open the file: No such file or directory") != 0;
        }
    });
    std::thread maps([&] {
        for (int i = 0; i < ROUNDS; i++) {
            skr_tilemap *m =
                i % 2 == 0 ? skr_tilemap_load(map_path.c_str(), nullptr)
                           : skr_tilemap_load_memory(map_bytes.data(), map_bytes.size(), nullptr);
            map_wrong += map_summary(m) != map_alone;
            skr_tilemap_free(m);
            skr_error error;
            map_errors_wrong +=
                skr_tilemap_load_memory(mesh_bytes.data(), mesh_bytes.size(), &error) != nullptr ||
                std::strcmp(error.message, "not an FMP file: no FORM at byte 0") != 0;
        }
    });
    meshes.join();
    maps.join();
    EXPECT_EQ(mesh_wrong, 0);
    EXPECT_EQ(map_wrong, 0);
    EXPECT_EQ(mesh_errors_wrong, 0);
    EXPECT_EQ(map_errors_wrong, 0);
}

} // namespace
