// Tests of the library's interface as programs built against it meet it: the layouts and values
// of 1.0 against the table committed for that release (a program built then still reads every
// field where it was), and a name for every error code the headers define.
#include <gtest/gtest.h>

#include <cstddef> // Required for: offsetof
#include <cstdlib> // Required for: std::getenv()
#include <fstream> // Required for: std::ifstream
#include <map>     // Required for: std::map
#include <regex>   // Required for: std::regex
#include <sstream> // Required for: std::istringstream
#include <string>  // Required for: std::string

#include "skerrow/mesh.h"
#include "skerrow/tilemap.h"
#include "skerrow/tilemap_gl.h"

namespace {

std::string source_file(const std::string &name) {
    const char *dir = std::getenv("SKERROW_SOURCE_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/" + name;
}

// ---- 1.0's layouts and values ----

// Each entry as the table words it: "function NAME", "struct NAME SIZE ALIGNMENT",
// "field TYPE.NAME OFFSET SIZE", "value NAME VALUE".
using Layout = std::map<std::string, std::string>;
using Entry = std::pair<const std::string, std::string>;

Entry figures(const char *entry, size_t a, size_t b) {
    return {entry, std::to_string(a) + " " + std::to_string(b)};
}

Entry value(const char *entry, long long v) {
    return {entry, std::to_string(v)};
}

// A function of 1.0: the entry exists only while the headers declare it and the shared libraries
// export it, as this test is compiled and linked with them.
Entry function(const char *entry, void (*)()) {
    return {entry, ""};
}

#define ABI_STRUCT(type) figures("struct " #type, sizeof(type), alignof(type))
#define ABI_FIELD(type, f) figures("field " #type "." #f, offsetof(type, f), sizeof(type::f))
#define ABI_VALUE(v) value("value " #v, v)
#define ABI_FUNCTION(f) function("function " #f, reinterpret_cast<void (*)()>(&f))

// What this build's headers give for everything 1.0 defined.
Layout this_build() {
    return {
        ABI_FUNCTION(skr_version),
        ABI_FUNCTION(skr_mesh_load),
        ABI_FUNCTION(skr_mesh_load_memory),
        ABI_FUNCTION(skr_mesh_free),
        ABI_FUNCTION(skr_mesh_walk),
        ABI_FUNCTION(skr_tilemap_load),
        ABI_FUNCTION(skr_tilemap_load_memory),
        ABI_FUNCTION(skr_tilemap_free),
        ABI_FUNCTION(skr_tilemap_block_of),
        ABI_FUNCTION(skr_tilemap_cell),
        ABI_FUNCTION(skr_tilemap_set_cell),
        ABI_FUNCTION(skr_tilemap_block_at),
        ABI_FUNCTION(skr_tilemap_graphic),
        ABI_FUNCTION(skr_tilemap_restart_anims),
        ABI_FUNCTION(skr_tilemap_step_anims),
        ABI_FUNCTION(skr_tilemap_gl_upload),

        ABI_STRUCT(skr_error),
        ABI_FIELD(skr_error, code),
        ABI_FIELD(skr_error, message),
        ABI_VALUE(SKR_ERROR_MESSAGE_SIZE),
        ABI_VALUE(SKR_OK),
        ABI_VALUE(SKR_ERR_MEMORY),
        ABI_VALUE(SKR_ERR_FORMAT),
        ABI_VALUE(SKR_ERR_OPEN),
        ABI_VALUE(SKR_ERR_HEADER),
        ABI_VALUE(SKR_ERR_READ),
        ABI_VALUE(SKR_ERR_GL),
        value("value SKR_VERSION_NUMBER(1,2,3)", SKR_VERSION_NUMBER(1, 2, 3)),

        ABI_VALUE(SKR_3DS_MAIN),
        ABI_VALUE(SKR_3DS_EDITOR),
        ABI_VALUE(SKR_3DS_OBJECT),
        ABI_VALUE(SKR_3DS_TRIANGLES),
        ABI_VALUE(SKR_3DS_VERTICES),
        ABI_VALUE(SKR_3DS_FACES),
        ABI_VALUE(SKR_3DS_UVS),
        ABI_STRUCT(skr_vec3),
        ABI_FIELD(skr_vec3, x),
        ABI_FIELD(skr_vec3, y),
        ABI_FIELD(skr_vec3, z),
        ABI_STRUCT(skr_uv),
        ABI_FIELD(skr_uv, u),
        ABI_FIELD(skr_uv, v),
        ABI_STRUCT(skr_face),
        ABI_FIELD(skr_face, a),
        ABI_FIELD(skr_face, b),
        ABI_FIELD(skr_face, c),
        ABI_FIELD(skr_face, flags),
        ABI_STRUCT(skr_mesh_object),
        ABI_FIELD(skr_mesh_object, name),
        ABI_FIELD(skr_mesh_object, vertex_count),
        ABI_FIELD(skr_mesh_object, vertices),
        ABI_FIELD(skr_mesh_object, vertex_normals),
        ABI_FIELD(skr_mesh_object, face_count),
        ABI_FIELD(skr_mesh_object, faces),
        ABI_FIELD(skr_mesh_object, face_normals),
        ABI_FIELD(skr_mesh_object, uv_count),
        ABI_FIELD(skr_mesh_object, uvs),
        ABI_STRUCT(skr_mesh),
        ABI_FIELD(skr_mesh, object_count),
        ABI_FIELD(skr_mesh, objects),
        ABI_STRUCT(skr_mesh_visitor),
        ABI_FIELD(skr_mesh_visitor, chunk),
        ABI_FIELD(skr_mesh_visitor, object),
        ABI_FIELD(skr_mesh_visitor, list),
        ABI_FIELD(skr_mesh_visitor, vertices),
        ABI_FIELD(skr_mesh_visitor, faces),
        ABI_FIELD(skr_mesh_visitor, uvs),

        ABI_VALUE(SKR_TILEMAP_LAYERS),
        ABI_VALUE(SKR_ANIM_LIST_END),
        ABI_VALUE(SKR_ANIM_STILL),
        ABI_VALUE(SKR_ANIM_LOOP_FORWARD),
        ABI_VALUE(SKR_ANIM_LOOP_BACKWARD),
        ABI_VALUE(SKR_ANIM_ONCE),
        ABI_VALUE(SKR_ANIM_ONCE_HOLD),
        ABI_VALUE(SKR_ANIM_PINGPONG_UP),
        ABI_VALUE(SKR_ANIM_PINGPONG_DOWN),
        ABI_VALUE(SKR_ANIM_PINGPONG_DOWN_RETURNING),
        ABI_VALUE(SKR_ANIM_PINGPONG_UP_RETURNING),
        ABI_VALUE(SKR_ANIM_ONCE_DONE),
        ABI_VALUE(SKR_BLOCK_RAISED),
        ABI_VALUE(SKR_BLOCK_FLIP_H),
        ABI_VALUE(SKR_BLOCK_FLIP_V),
        ABI_STRUCT(skr_block),
        ABI_FIELD(skr_block, graphic),
        ABI_FIELD(skr_block, extra1),
        ABI_FIELD(skr_block, extra2),
        ABI_FIELD(skr_block, extra3),
        ABI_FIELD(skr_block, extra4),
        ABI_FIELD(skr_block, extra5),
        ABI_FIELD(skr_block, extra6),
        ABI_FIELD(skr_block, extra7),
        ABI_FIELD(skr_block, flags),
        ABI_STRUCT(skr_anim),
        ABI_FIELD(skr_anim, mode),
        ABI_FIELD(skr_anim, delay),
        ABI_FIELD(skr_anim, countdown),
        ABI_FIELD(skr_anim, extra),
        ABI_FIELD(skr_anim, current),
        ABI_FIELD(skr_anim, first),
        ABI_FIELD(skr_anim, end),
        ABI_STRUCT(skr_tilemap),
        ABI_FIELD(skr_tilemap, little_endian),
        ABI_FIELD(skr_tilemap, map_width),
        ABI_FIELD(skr_tilemap, map_height),
        ABI_FIELD(skr_tilemap, block_width),
        ABI_FIELD(skr_tilemap, block_height),
        ABI_FIELD(skr_tilemap, block_depth),
        ABI_FIELD(skr_tilemap, block_record_size),
        ABI_FIELD(skr_tilemap, block_count),
        ABI_FIELD(skr_tilemap, graphic_count),
        ABI_FIELD(skr_tilemap, anim_count),
        ABI_FIELD(skr_tilemap, frame_count),
        ABI_FIELD(skr_tilemap, palette_size),
        ABI_FIELD(skr_tilemap, palette),
        ABI_FIELD(skr_tilemap, blocks),
        ABI_FIELD(skr_tilemap, anims),
        ABI_FIELD(skr_tilemap, frame_list),
        ABI_FIELD(skr_tilemap, graphics),
        ABI_FIELD(skr_tilemap, layers),
    };
}

// The committed table: lines "KIND NAME FIGURES...", '#' comments.
Layout committed(const std::string &path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "no table " << path;
    Layout table;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        std::string kind, name, rest;
        words >> kind >> name >> std::ws;
        std::getline(words, rest);
        table[kind + " " + name] = rest;
    }
    return table;
}

TEST(Interface, KeepsEveryLayoutAndValueOfOneZero) {
    // The table holds the sizes of the 64-bit data model that Debian's 64-bit ports share.
    if (sizeof(void *) != 8 || sizeof(long) != 8) {
        GTEST_SKIP() << "the table is for LP64; this build's data model is another";
    }
    const Layout table = committed(source_file("tests/library/abi-1.0-lp64.txt"));
    const Layout now = this_build();
    ASSERT_GT(table.size(), 100u);
    for (const auto &[entry, figures] : table) {
        const auto found = now.find(entry);
        if (found == now.end()) {
            ADD_FAILURE() << entry << " of 1.0 is not checked, or no longer there";
        } else {
            EXPECT_EQ(found->second, figures) << entry << " changed since 1.0";
        }
    }
}

// ---- The error codes' names ----

TEST(Interface, NamesEveryErrorCodeTheHeaderDefines) {
    // The codes as common.h spells them: "SKR_OK = 0," and "SKR_ERR_... = n".
    std::ifstream in(source_file("include/skerrow/common.h"));
    const std::string header((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    const std::regex code(R"(\b(SKR_(?:OK|ERR_[A-Z_]+)) = ([0-9]+))");
    int codes = 0;
    int highest = 0;
    for (auto m = std::sregex_iterator(header.begin(), header.end(), code);
         m != std::sregex_iterator(); ++m) {
        const int value = std::stoi((*m)[2]);
        const char *name = skr_error_code_name(value);
        ASSERT_NE(name, nullptr) << (*m)[1] << " has no name";
        EXPECT_EQ(std::string(name), (*m)[1].str());
        highest = std::max(highest, value);
        codes++;
    }
    EXPECT_GE(codes, 7);
    for (const int value : {-1, highest + 1, 1 << 30}) {
        EXPECT_EQ(skr_error_code_name(value), nullptr) << value << " is no code";
    }
}

} // namespace
