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

std::string fixture(const char *name) {
    const char *dir = std::getenv("SKERROW_SOURCE_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/tests/fuzz/corpus/" + name;
}

// One thread's files: a mesh and a map, with what loads made alone give.
struct Work {
    std::string mesh_path, map_path;
    std::vector<uint8_t> mesh_bytes, map_bytes;
    std::string mesh_alone, map_alone;
    int wrong = 0;
};

Work work_on(const std::string &mesh_path, const std::string &map_path) {
    Work w;
    w.mesh_path = mesh_path;
    w.map_path = map_path;
    w.mesh_bytes = read_bytes(mesh_path);
    w.map_bytes = read_bytes(map_path);
    skr_mesh *mesh = skr_mesh_load(mesh_path.c_str(), nullptr);
    w.mesh_alone = mesh_summary(mesh);
    skr_mesh_free(mesh);
    skr_tilemap *map = skr_tilemap_load(map_path.c_str(), nullptr);
    w.map_alone = map_summary(map);
    skr_tilemap_free(map);
    return w;
}

// Loads the thread's files again and again, from paths and from memory, and fails on purpose
// too: every failure fills the caller's error, and only it.
void run(Work *w) {
    for (int i = 0; i < ROUNDS; i++) {
        const bool from_path = i % 2 == 0;
        skr_mesh *mesh =
            from_path ? skr_mesh_load(w->mesh_path.c_str(), nullptr)
                      : skr_mesh_load_memory(w->mesh_bytes.data(), w->mesh_bytes.size(), nullptr);
        w->wrong += mesh_summary(mesh) != w->mesh_alone;
        skr_mesh_free(mesh);
        skr_tilemap *map =
            from_path ? skr_tilemap_load(w->map_path.c_str(), nullptr)
                      : skr_tilemap_load_memory(w->map_bytes.data(), w->map_bytes.size(), nullptr);
        w->wrong += map_summary(map) != w->map_alone;
        skr_tilemap_free(map);
        skr_error error;
        w->wrong += skr_mesh_load("/nonexistent/a.3ds", &error) != nullptr ||
                    std::strcmp(error.message, "cannot open the file: No such file or directory");
        w->wrong += skr_tilemap_load_memory(w->mesh_bytes.data(), w->mesh_bytes.size(), &error) !=
                        nullptr ||
                    std::strcmp(error.message, "not an FMP file: no FORM at byte 0");
    }
}

TEST(LibraryThreads, TwoThreadsLoadDifferentFilesAtOnce) {
    Work one = work_on(sample("planet.3ds"), sample("islands.fmp"));
    Work two = work_on(fixture("3ds/two_objects.3ds"), fixture("fmp/full-8-le.fmp"));
    for (const Work *w : {&one, &two}) {
        ASSERT_FALSE(w->mesh_alone.empty()) << w->mesh_path;
        ASSERT_FALSE(w->map_alone.empty()) << w->map_path;
    }
    ASSERT_NE(one.mesh_alone, two.mesh_alone);
    std::thread first(run, &one);
    std::thread second(run, &two);
    first.join();
    second.join();
    EXPECT_EQ(one.wrong, 0);
    EXPECT_EQ(two.wrong, 0);
}

} // namespace
