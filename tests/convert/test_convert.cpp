// skerrow-convert run as a person runs it, its outputs checked by the tools they are for: TMX
// maps drawn by Tiled's tmxrasterizer against skerrow-mapview's pictures and read back by Tiled
// itself, glTF assets through the Khronos validator and read back by assimp; refusals and
// failed writes by their exit status, messages and the files left behind.
#include <gtest/gtest.h>

#include <assimp/Importer.hpp> // Required for: Assimp::Importer
#include <assimp/material.h>   // Required for: AI_MATKEY_NAME and the others
#include <assimp/scene.h>      // Required for: aiScene, aiMesh, aiNode

#include "skerrow/mesh.h"
#include "skerrow/tilemap.h"
#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/programs.h"
#include "tests/support/mesh_scenes.h"
#include "tests/support/reader_ptrs.h"
#include "tools/formats/fmp_writer.h"
#include "tools/formats/writer_3ds.h"
#include "tools/mkmedia/samples.h"

#include <algorithm>         // Required for: std::sort, std::max
#include <cctype>            // Required for: std::isalnum, std::isdigit
#include <cmath>             // Required for: std::sqrt, std::fabs
#include <cstdio>            // Required for: std::printf, std::remove
#include <cstdlib>           // Required for: std::system
#include <cstring>           // Required for: std::memcmp, std::strlen
#include <dirent.h>          // Required for: opendir, readdir, closedir
#include <functional>        // Required for: std::function
#include <limits>            // Required for: std::numeric_limits
#include <map>               // Required for: std::map
#include <set>               // Required for: std::set
#include <sstream>           // Required for: std::istringstream
#include <stb_image_write.h> // Required for: stbi_write_png_to_func, stbi_write_jpg_to_func
#include <string>            // Required for: std::string
#include <sys/stat.h>        // Required for: mkdir, stat, lstat, chmod, umask
#include <unistd.h> // Required for: mkdtemp, symlink, lchown, chown, getcwd, chdir, geteuid
#include <vector>   // Required for: std::vector

namespace {

// ---------------------------------------------------------------------------------------------
// Fixtures: the samples, the fuzz corpora, and a folder per test
// ---------------------------------------------------------------------------------------------

const std::string SAMPLE_MAP = std::string(SKERROW_SAMPLES_DIR) + "/islands.fmp";
const std::string SAMPLE_MESH = std::string(SKERROW_SAMPLES_DIR) + "/planet.3ds";

std::vector<std::string> corpus(const char *kind, const std::string &sample) {
    std::vector<std::string> files;
    const std::string folder = std::string(SKERROW_CORPUS_DIR) + "/" + kind;
    if (DIR *d = opendir(folder.c_str())) {
        while (dirent *e = readdir(d)) {
            if (e->d_name[0] != '.') {
                files.push_back(folder + "/" + e->d_name);
            }
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    files.push_back(sample);
    return files;
}

// A test's name for a file: its name without the extension, in letters, digits and '_'.
std::string case_name(const std::string &path) {
    std::string name = path.substr(path.rfind('/') + 1);
    name = name.substr(0, name.rfind('.'));
    for (char &c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

Bytes file_bytes(const std::string &path) {
    const std::string s = read_text(path);
    return Bytes(s.begin(), s.end());
}

// "key<TAB>value" lines.
std::map<std::string, std::string> facts_of(const std::string &text) {
    std::map<std::string, std::string> facts;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) {
            facts[line.substr(0, tab)] = line.substr(tab + 1);
        }
    }
    return facts;
}

// The numbers in a list of them, in the order given.
std::vector<long long> numbers_in(const std::string &text) {
    std::vector<long long> numbers;
    for (size_t i = 0; i < text.size();) {
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            size_t end = 0;
            numbers.push_back(std::stoll(text.substr(i), &end));
            i += end;
        } else {
            i++;
        }
    }
    return numbers;
}

// A folder per test: the inputs it writes at its top, the converter's outputs in out/.
class ConvertTest : public ::testing::Test {
  public:
    std::string dir, out;

    void SetUp() override {
        char name[] = "/tmp/skerrow-convert-test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        out = dir + "/out";
        ASSERT_EQ(mkdir(out.c_str(), 0755), 0);
    }

    void TearDown() override {
        chmod(out.c_str(), 0755);
        ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0);
    }

    Outcome run(const std::string &program, const std::vector<std::string> &args) {
        return run_program(program, args, dir);
    }

    Outcome convert(const std::vector<std::string> &args) {
        return run(CONVERT_PATH, args);
    }

    std::string file(const std::string &name, const Bytes &bytes) {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(write_file(path, bytes));
        return path;
    }

    // A refusal: status 1, one line on standard error naming what and why, nothing written.
    void expect_refused(const Outcome &r, const std::string &named, const std::string &why) {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_EQ(r.err.rfind("skerrow-convert: " + named + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(why), std::string::npos) << r.err;
        EXPECT_EQ(names_in(out), std::vector<std::string>{}) << "files were left behind";
    }
};

// ---------------------------------------------------------------------------------------------
// FMP to TMX: Tiled draws each layer as the map viewer does, and reads back every record
// ---------------------------------------------------------------------------------------------

// The times the pictures are compared at, in milliseconds after the animations' restart. Each
// lies between two of the viewer's steps (10 a second): on a step itself Tiled, which changes
// a frame only once its duration is past, still shows the frame before.
const int TIMES_MS[] = {0, 150, 1250, 4650};

class MapTest : public ConvertTest, public ::testing::WithParamInterface<std::string> {
  protected:
    std::string tmx() const {
        return out + "/map.tmx";
    }

    // The viewer's ground: its picture of a map without cells.
    Picture ground() {
        FmpWriter w;
        w.chunk("MPHD", w.header(FmpHeader{}));
        const std::string empty = file("empty.fmp", w.image());
        const Outcome r = run(MAPVIEW_PATH, {"--png", dir + "/ground.png", "--no-band", empty});
        EXPECT_EQ(r.status, 0) << r.err;
        return load_png(dir + "/ground.png");
    }

    // A copy of the converted map, beside it (where its image is), in which only the group of
    // the layer is visible. Tiled's tmxrasterizer picks tile layers by name alone, and every
    // group's tile layers have the same names, as in Tiled's own maps: hiding the other groups
    // is how one layer is drawn alone.
    std::string only_group(int layer) {
        const std::string shown = "layer " + std::to_string(layer);
        std::string text = read_text(tmx());
        int groups = 0;
        for (size_t at = text.find("<group "); at != std::string::npos;
             at = text.find("<group ", at + 1)) {
            const size_t end = text.find('>', at);
            const size_t name = text.find(" name=\"", at);
            if (name >= end) {
                ADD_FAILURE() << "a group without a name: " << text.substr(at, end - at);
                break;
            }
            if (text.compare(name + 7, shown.size() + 1, shown + "\"") != 0) {
                text.insert(name, " visible=\"0\"");
            }
            groups++;
        }
        EXPECT_GT(groups, 0);
        const std::string path = out + "/layer" + std::to_string(layer) + ".tmx";
        write_text(path, text);
        return path;
    }

    // Tiled's picture of a layer's group (drawn from the copy that shows it alone), composited
    // over the viewer's ground, against the viewer's picture of that layer alone; cells of the
    // animations in not_shown are not compared.
    void compare_layer(const skr_tilemap *map, int layer, const std::string &shown, int ms,
                       const std::set<int> &not_shown, const unsigned char *ground) {
        SCOPED_TRACE("layer " + std::to_string(layer) + " at " + std::to_string(ms) + " ms");
        const std::string tiled = dir + "/tiled.png", viewer = dir + "/viewer.png";
        const Outcome raster = run("tmxrasterizer", {"--no-smoothing", "--advance-animations",
                                                     std::to_string(ms), shown, tiled});
        ASSERT_EQ(raster.status, 0) << raster.err;
        const Outcome view =
            run(MAPVIEW_PATH, {"--png", viewer, "--whole", "--no-band", "--layer",
                               std::to_string(layer), "--time", std::to_string(ms), GetParam()});
        ASSERT_EQ(view.status, 0) << view.err;
        const Picture t = load_png(tiled, 4), v = load_png(viewer, 3);
        ASSERT_EQ(t.width, v.width);
        ASSERT_EQ(t.height, v.height);
        ASSERT_EQ(t.width, map->map_width * map->block_width);
        ASSERT_EQ(t.height, map->map_height * map->block_height);

        // The viewer draws on its ground where Tiled leaves the picture transparent.
        int compared = 0, worst = 0;
        for (int y = 0; y < t.height; y++) {
            for (int x = 0; x < t.width; x++) {
                const int cell =
                    skr_tilemap_cell(map, layer, x / map->block_width, y / map->block_height);
                if (cell < 0 && not_shown.count(-(cell + 1)) > 0) {
                    continue;
                }
                const unsigned char *tp = t.at(x, y), *vp = v.at(x, y);
                const int a = tp[3];
                for (int k = 0; k < 3; k++) {
                    const double want = (tp[k] * a + ground[k] * (255.0 - a)) / 255.0;
                    const int d = static_cast<int>(std::fabs(want - vp[k]) + 0.5);
                    worst = std::max(worst, d);
                    // Where Tiled's picture is opaque or clear, the two agree exactly. A partly
                    // transparent texel is blended by Qt from premultiplied 8-bit pixels and by
                    // GL from straight ones, each rounding on its own, and compositing Tiled's
                    // picture rounds once more: up to 2 levels apart.
                    const int tolerance = (a == 0 || a == 255) ? 0 : 2;
                    ASSERT_LE(d, tolerance)
                        << "pixel " << x << "," << y << " channel " << k << ": Tiled " << int(tp[k])
                        << " alpha " << a << ", viewer " << int(vp[k]);
                }
                compared++;
            }
        }
        EXPECT_GT(compared, 0);
        RecordProperty("worst_difference", worst);
    }
};

// The animations the converter says it cannot carry over: Tiled shows them still, and they
// are left out of the comparison.
std::set<int> not_carried(const std::string &err) {
    std::set<int> anims;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        const size_t at = line.find(": animations ");
        if (at == std::string::npos) {
            continue;
        }
        // "animations 3 (run once), 4 (...) keep ..." or "animations 0, 1 flip ...".
        std::string list = line.substr(at + 13);
        list = list.substr(0, list.find(" keep") < list.find(" flip") ? list.find(" keep")
                                                                      : list.find(" flip"));
        std::string plain;
        int depth = 0;
        for (const char c : list) {
            depth += c == '(' ? 1 : (c == ')' ? -1 : 0);
            plain += depth == 0 && c != ')' ? c : ' ';
        }
        for (const long long n : numbers_in(plain)) {
            anims.insert(static_cast<int>(n));
        }
    }
    return anims;
}

// Maps the reader accepts but a TMX map cannot hold, with the converter's reason.
const std::map<std::string, std::string> TMX_CANNOT_HOLD = {
    // No graphics, but tiles of 65535 x 65535 pixels: a tileset image of 16 GiB.
    {"claimed_staging_depth8", "its tileset image would be 65535 x 65535 pixels"},
};

TEST_P(MapTest, TiledDrawsEveryLayerAsTheViewerDoes) {
    skr_error error;
    MapPtr map(skr_tilemap_load(GetParam().c_str(), &error));
    const Outcome r = convert({GetParam(), tmx()});
    if (map == nullptr) {
        expect_refused(r, GetParam(), error.message);
        return;
    }
    const auto cannot = TMX_CANNOT_HOLD.find(case_name(GetParam()));
    if (cannot != TMX_CANNOT_HOLD.end()) {
        expect_refused(r, GetParam(), cannot->second);
        return;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(names_in(out), (std::vector<std::string>{"map.png", "map.tmx"}));
    const std::set<int> still = not_carried(r.err);
    const Picture viewer_ground = ground();
    ASSERT_GT(viewer_ground.width, 0);
    int layers = 0;
    for (int layer = 0; layer < SKR_TILEMAP_LAYERS; layer++) {
        if (map->layers[layer] == nullptr) {
            continue;
        }
        layers++;
        const std::string shown = only_group(layer);
        for (const int ms : TIMES_MS) {
            compare_layer(map.get(), layer, shown, ms, still, viewer_ground.at(0, 0));
            if (HasFatalFailure()) {
                return;
            }
        }
    }
    EXPECT_GT(layers, 0);
}

// Tiled reads the TMX back (and writes it out as its JSON) with every value of the map: the
// header's, the palette and frame list, each block record and animation as a tile's properties,
// and each cell's block or animation in its group's hidden blocks layer.
TEST_P(MapTest, TiledReadsBackEveryRecord) {
    skr_error error;
    MapPtr map(skr_tilemap_load(GetParam().c_str(), &error));
    if (map == nullptr || TMX_CANNOT_HOLD.count(case_name(GetParam())) > 0) {
        return; // refused, as the other test of the map checks
    }
    const Outcome r = convert({GetParam(), tmx()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Beside the map, so that Tiled names the image as the map does.
    const std::string json = out + "/map.json";
    const Outcome exported = run("tiled", {"--export-map", "json", tmx(), json});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const Outcome read =
        run("node", {std::string(SKERROW_SOURCE_DIR) + "/tests/convert/tiled_facts.mjs", json});
    ASSERT_EQ(read.status, 0) << read.err;
    std::map<std::string, std::string> f = facts_of(read.out);

    EXPECT_EQ(f["map.orientation"], "orthogonal");
    EXPECT_EQ(f["map.width"], std::to_string(map->map_width));
    EXPECT_EQ(f["map.height"], std::to_string(map->map_height));
    EXPECT_EQ(f["map.tilewidth"], std::to_string(map->block_width));
    EXPECT_EQ(f["map.tileheight"], std::to_string(map->block_height));
    const std::pair<const char *, long long> header[] = {
        {"block_depth", map->block_depth}, {"block_record_size", map->block_record_size},
        {"block_count", map->block_count}, {"graphic_count", map->graphic_count},
        {"anim_count", map->anim_count},
    };
    for (const auto &[name, value] : header) {
        EXPECT_EQ(f[std::string("property.") + name], std::to_string(value)) << name;
    }
    EXPECT_EQ(f["property.little_endian"], map->little_endian ? "true" : "false");
    std::vector<long long> frames(map->frame_list, map->frame_list + map->frame_count);
    EXPECT_EQ(numbers_in(f["property.frame_list"]).size(), frames.size());
    if (map->palette != nullptr) {
        const std::string palette = f["property.palette"];
        ASSERT_EQ(palette.size(), 2 * map->palette_size);
        for (size_t i = 0; i < map->palette_size; i++) {
            EXPECT_EQ(std::stoi(palette.substr(2 * i, 2), nullptr, 16), map->palette[i]) << i;
        }
    }
    for (const std::string tileset : {"graphics", "blocks", "animations"}) {
        EXPECT_EQ(f["tileset." + tileset + ".image"], "map.png") << tileset;
    }

    for (int b = 0; b < map->block_count && map->blocks != nullptr; b++) {
        SCOPED_TRACE("block " + std::to_string(b));
        const skr_block &k = map->blocks[b];
        const std::string t = "tile.blocks." + std::to_string(b) + ".";
        const std::pair<const char *, long long> values[] = {
            {"flags", k.flags},         {"graphic0", k.graphic[0]}, {"graphic1", k.graphic[1]},
            {"graphic2", k.graphic[2]}, {"graphic3", k.graphic[3]}, {"extra1", k.extra1},
            {"extra2", k.extra2},       {"extra3", k.extra3},       {"extra4", k.extra4},
            {"extra5", k.extra5},       {"extra6", k.extra6},       {"extra7", k.extra7},
        };
        for (const auto &[name, value] : values) {
            EXPECT_EQ(f[t + name], std::to_string(value)) << name;
        }
        EXPECT_EQ(f[t + "raised"], (k.flags & SKR_BLOCK_RAISED) ? "true" : "false");
        // A block's tile shows its base graphic, a tile of the image.
        const std::vector<long long> shown = numbers_in(f[t + "frames"]);
        ASSERT_EQ(shown.size(), 2u);
        if (skr_tilemap_graphic(map.get(), k.graphic[0]) != nullptr) {
            EXPECT_EQ(shown[0], k.graphic[0]);
        }
    }
    for (int a = 0; a < map->anim_count; a++) {
        SCOPED_TRACE("animation " + std::to_string(a));
        const skr_anim &k = map->anims[a];
        for (int level = 0; level < 2; level++) {
            const std::string t = "tile.animations." + std::to_string(2 * a + level) + ".";
            const std::pair<const char *, long long> values[] = {
                {"animation", a},           {"mode", k.mode},   {"delay", k.delay},
                {"countdown", k.countdown}, {"extra", k.extra}, {"current", k.current},
                {"first", k.first},         {"end", k.end},
            };
            for (const auto &[name, value] : values) {
                EXPECT_EQ(f[t + name], std::to_string(value)) << name;
            }
            EXPECT_EQ(f[t + "level"], level == 0 ? "base" : "overlay");
            EXPECT_FALSE(f[t + "frames"].empty());
        }
    }

    // The hidden blocks layers: tile v of the blocks tileset for a cell of block v, tile 2a of
    // the animations tileset for a cell of animation a, nothing for a cell naming neither.
    const long long blocks = std::stoll(f["tileset.blocks.firstgid"]);
    const long long anims = std::stoll(f["tileset.animations.firstgid"]);
    for (int layer = 0; layer < SKR_TILEMAP_LAYERS; layer++) {
        const std::string group = "layer " + std::to_string(layer);
        if (map->layers[layer] == nullptr) {
            EXPECT_EQ(f.count("group." + group + ".layers"), 0u);
            continue;
        }
        SCOPED_TRACE(group);
        EXPECT_EQ(f["group." + group + ".visible"], "true");
        EXPECT_EQ(f["group." + group + ".layers"], "base,overlay,blocks");
        EXPECT_EQ(f["layer." + group + "/base.visible"], "true");
        EXPECT_EQ(f["layer." + group + "/overlay.visible"], "true");
        const std::string name = "layer." + group + "/blocks";
        EXPECT_EQ(f[name + ".visible"], "false");
        const std::vector<long long> gids = numbers_in(f[name + ".data"]);
        ASSERT_EQ(gids.size(), static_cast<size_t>(map->map_width) * map->map_height);
        for (int y = 0; y < map->map_height; y++) {
            for (int x = 0; x < map->map_width; x++) {
                const int32_t v = skr_tilemap_cell(map.get(), layer, x, y);
                long long want = 0;
                if (v >= 0 && skr_tilemap_block_of(map.get(), v) != nullptr) {
                    want = blocks + v;
                } else if (v < 0 && -(v + 1) < map->anim_count) {
                    want = anims + 2LL * -(v + 1);
                }
                EXPECT_EQ(gids[static_cast<size_t>(y) * map->map_width + x], want)
                    << "cell " << x << "," << y << " value " << v;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maps, MapTest, ::testing::ValuesIn(corpus("fmp", SAMPLE_MAP)),
                         [](const auto &info) { return case_name(info.param); });

// The sample holds an animation in every mode (animation n in mode n): the three that run once
// are said to keep their frame, the loops and bounces are Tiled animations.
TEST_F(ConvertTest, TheSampleMapSaysWhatTiledCannotAnimate) {
    const Outcome r = convert({SAMPLE_MAP, out + "/islands.tmx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(not_carried(r.err),
              (std::set<int>{SKR_ANIM_ONCE, SKR_ANIM_ONCE_HOLD, SKR_ANIM_ONCE_DONE}));
    EXPECT_EQ(names_in(out), (std::vector<std::string>{"islands.png", "islands.tmx"}));
}

// A map of a few kilobytes whose animations all run through a long frame list would make a TMX
// of millions of frames: refused at once, nothing written.
TEST_F(ConvertTest, MapsWhoseAnimationsWouldFillATmxAreRefused) {
    constexpr int FRAMES = 4000, ANIMS = 300;
    FmpWriter w;
    FmpHeader h;
    h.block_count = 1;
    w.chunk("MPHD", w.header(h));
    w.chunk("BKDT", w.blocks({FmpBlock{}}, 3));
    FmpAnim loop;
    loop.end = FRAMES;
    w.chunk("ANDT", w.anims(std::vector<int>(FRAMES, 0), std::vector<FmpAnim>(ANIMS, loop)));
    w.chunk("BODY", w.cells({fmp_anim_cell(0)}));
    const std::string in = file("long.fmp", w.image());
    skr_error error;
    ASSERT_NE(MapPtr(skr_tilemap_load(in.c_str(), &error)), nullptr) << error.message;
    expect_refused(convert({in, out + "/long.tmx"}), in,
                   "its animations would need more than 1000000 frames in Tiled");
}

// ---------------------------------------------------------------------------------------------
// 3DS to glTF: the validator finds nothing wrong, assimp reads back the reader's meshes
// ---------------------------------------------------------------------------------------------

// Runs the Khronos validator on the files; its report when it finds an error or a warning. The
// images named absent (as the converter said) may be missing.
std::string validator_report(ConvertTest &t, const std::vector<std::string> &files,
                             const std::vector<std::string> &absent = {}) {
    std::vector<std::string> args = {std::string(SKERROW_SOURCE_DIR) +
                                     "/tests/convert/validate_gltf.mjs"};
    for (const std::string &name : absent) {
        args.insert(args.end(), {"--absent", name});
    }
    args.insert(args.end(), files.begin(), files.end());
    const Outcome r = t.run("node", args);
    return r.status == 0 && r.err.empty() ? "" : r.out + r.err;
}

// The textures the converter said it kept by their names, not having read them.
std::vector<std::string> textures_not_read(const std::string &err) {
    std::vector<std::string> names;
    const std::string mark = ": texture \"";
    for (size_t at = err.find(mark); at != std::string::npos; at = err.find(mark, at + 1)) {
        const size_t begin = at + mark.size();
        names.push_back(err.substr(begin, err.find('"', begin) - begin));
    }
    return names;
}

// The faces of an object that a glTF asset can hold (those whose corners are all vertices), by
// material: the runs of a primitive each, in the order of the materials, faces without one last.
std::vector<std::vector<size_t>> primitives_of(const skr_mesh *mesh, size_t object) {
    const skr_mesh_object &o = mesh->objects[object];
    const uint32_t *materials = skr_mesh_object_details(mesh, object)->face_materials;
    std::map<uint32_t, std::vector<size_t>> by_material;
    for (size_t i = 0; i < o.face_count; i++) {
        const skr_face &f = o.faces[i];
        if (f.a < o.vertex_count && f.b < o.vertex_count && f.c < o.vertex_count) {
            by_material[materials[i]].push_back(i);
        }
    }
    std::vector<std::vector<size_t>> runs;
    for (const auto &m : by_material) {
        runs.push_back(m.second);
    }
    return runs;
}

bool converted(const skr_mesh *mesh, size_t object) {
    const unsigned kind = skr_mesh_object_details(mesh, object)->kind;
    return kind != SKR_3DS_CAMERA && kind != SKR_3DS_LIGHT &&
           mesh->objects[object].vertex_count > 0 && !primitives_of(mesh, object).empty();
}

// The nodes of assimp's scene that carry meshes, by name, in depth-first order.
void nodes_by_name(const aiNode *node, std::multimap<std::string, const aiNode *> *named) {
    if (node->mNumMeshes > 0) {
        named->insert({node->mName.C_Str(), node});
    }
    for (unsigned c = 0; c < node->mNumChildren; c++) {
        nodes_by_name(node->mChildren[c], named);
    }
}

// assimp's scene of a .glb against the reader's mesh: for each object with vertices and whole
// faces (named as names gives them, else as the file does), a node of its name with a mesh for
// each material its faces use (assimp makes a mesh of each primitive), in the order of the
// materials, with every face in order, each corner at its vertex's position as the file holds it
// and carrying the reader's normal for that corner (unit length where it has none), and the
// material of the faces' own name; an object of one primitive whose faces share no smoothing
// list holds its vertices one to one; the root turns 3DS's Z up into glTF's Y up.
void expect_read_back(const std::string &glb, const skr_mesh *mesh,
                      const std::vector<std::string> &names = {}) {
    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(glb, 0);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    std::multimap<std::string, const aiNode *> named;
    nodes_by_name(scene->mRootNode, &named);
    size_t m = 0, objects = 0;
    for (size_t i = 0; i < mesh->object_count; i++) {
        if (!converted(mesh, i)) {
            continue;
        }
        const skr_mesh_object &o = mesh->objects[i];
        const skr_object_details &d = *skr_mesh_object_details(mesh, i);
        const std::vector<std::vector<size_t>> runs = primitives_of(mesh, i);
        const std::string name = names.size() > objects ? names[objects] : o.name;
        objects++;
        const auto node = named.find(name);
        ASSERT_NE(node, named.end()) << "no node of object " << name;
        ASSERT_EQ(node->second->mNumMeshes, runs.size()) << name;
        for (size_t run = 0; run < runs.size(); run++) {
            const std::vector<size_t> &faces = runs[run];
            SCOPED_TRACE("object " + std::to_string(i) + ", primitive " + std::to_string(run));
            const aiMesh *a = scene->mMeshes[node->second->mMeshes[run]];
            m++;
            ASSERT_EQ(a->mNumFaces, faces.size());
            ASSERT_TRUE(a->HasNormals());
            if (runs.size() == 1 && d.smoothing_groups == nullptr) {
                EXPECT_EQ(a->mNumVertices, o.vertex_count);
            }
            const uint32_t material = d.face_materials[faces[0]];
            aiString material_name;
            scene->mMaterials[a->mMaterialIndex]->Get(AI_MATKEY_NAME, material_name);
            EXPECT_EQ(std::string(material_name.C_Str()),
                      material == SKR_NO_MATERIAL ? "" : skr_mesh_material(mesh, material)->name);
            for (size_t k = 0; k < faces.size(); k++) {
                ASSERT_EQ(a->mFaces[k].mNumIndices, 3u);
                const skr_face &f = o.faces[faces[k]];
                const uint32_t corner[3] = {f.a, f.b, f.c};
                for (int j = 0; j < 3; j++) {
                    const unsigned v = a->mFaces[k].mIndices[j];
                    const float here[3] = {a->mVertices[v].x, a->mVertices[v].y, a->mVertices[v].z};
                    const skr_vec3 &p = o.vertices[corner[j]];
                    const float there[3] = {p.x, p.y, p.z};
                    EXPECT_EQ(std::memcmp(here, there, sizeof here), 0)
                        << "face " << faces[k] << " corner " << j;
                    const aiVector3D &n = a->mNormals[v];
                    const skr_vec3 &want = d.corner_normals[3 * faces[k] + j];
                    if (std::isfinite(want.x) && std::isfinite(want.y) && std::isfinite(want.z)) {
                        EXPECT_NEAR(n.x, want.x, 1e-6) << "face " << faces[k] << " corner " << j;
                        EXPECT_NEAR(n.y, want.y, 1e-6) << "face " << faces[k] << " corner " << j;
                        EXPECT_NEAR(n.z, want.z, 1e-6) << "face " << faces[k] << " corner " << j;
                    } else {
                        EXPECT_NEAR(std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z), 1.0, 1e-6);
                    }
                }
            }
            EXPECT_EQ(a->HasTextureCoords(0), o.uv_count == o.vertex_count);
        }
        named.erase(node);
    }
    EXPECT_EQ(scene->mNumMeshes, m);
    // A glTF material for each 3DS material the converted faces use, and assimp's own default
    // after them.
    std::set<uint32_t> used;
    for (size_t i = 0; i < mesh->object_count; i++) {
        for (const std::vector<size_t> &faces :
             converted(mesh, i) ? primitives_of(mesh, i) : std::vector<std::vector<size_t>>()) {
            used.insert(skr_mesh_object_details(mesh, i)->face_materials[faces[0]]);
        }
    }
    used.erase(SKR_NO_MATERIAL);
    EXPECT_EQ(scene->mNumMaterials, used.size() + 1);
    // The node that holds the meshes' nodes stands 3DS's up (+Z) along glTF's (+Y).
    const aiNode *holder = scene->mRootNode;
    while (holder->mNumChildren == 1 && holder->mChildren[0]->mNumMeshes == 0) {
        holder = holder->mChildren[0];
    }
    aiMatrix4x4 turn = holder->mTransformation;
    for (const aiNode *p = holder->mParent; p != nullptr; p = p->mParent) {
        turn = p->mTransformation * turn;
    }
    const aiVector3D up = turn * aiVector3D(0, 0, 1);
    EXPECT_NEAR(up.x, 0, 1e-6);
    EXPECT_NEAR(up.y, 1, 1e-6);
    EXPECT_NEAR(up.z, 0, 1e-6);
}

class MeshTest : public ConvertTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(MeshTest, TheValidatorAcceptsItAndAssimpReadsItBack) {
    skr_error error;
    MeshPtr mesh(skr_mesh_load(GetParam().c_str(), &error));
    const std::string glb = out + "/mesh.glb", gltf = out + "/mesh.gltf";
    const Outcome binary = convert({GetParam(), glb});
    if (mesh == nullptr) {
        expect_refused(binary, GetParam(), error.message);
        return;
    }
    bool convertible = false;
    for (size_t i = 0; i < mesh->object_count; i++) {
        convertible |= converted(mesh.get(), i);
    }
    if (!convertible) {
        expect_refused(binary, GetParam(), "there is nothing to convert");
        return;
    }
    ASSERT_EQ(binary.status, 0) << binary.err;
    const Outcome text = convert({GetParam(), gltf});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.err, binary.err);
    EXPECT_EQ(names_in(out), (std::vector<std::string>{"mesh.glb", "mesh.gltf"}));
    EXPECT_EQ(validator_report(*this, {glb, gltf}, textures_not_read(binary.err)), "");
    expect_read_back(glb, mesh.get());
}

INSTANTIATE_TEST_SUITE_P(Meshes, MeshTest, ::testing::ValuesIn(corpus("3ds", SAMPLE_MESH)),
                         [](const auto &info) { return case_name(info.param); });

// What glTF cannot hold is left out and said, each once: an object without faces, faces past
// the vertex list, mapping pairs that are not one per vertex, normals that are not numbers (a
// vertex no face uses). Names that are not UTF-8 are read as Latin-1; any name stays whole.
TEST_F(ConvertTest, MeshPartsGltfCannotHoldAreLeftOutAndSaid) {
    const std::string odd_name = "caf\xe9 \"quoted\" \\";
    const Bytes file_3ds = scene(cat({
        mesh_object("kept", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}},
                    {{0, 1, 2}, {0, 1, 9}, {2, 1, 4}}, {{0, 0}, {1, 0}}),
        object_chunk("bare", trimesh_chunk(vertices_chunk({{1, 2, 3}}))),
        mesh_object(odd_name, {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 2}},
                    {{0, 0}, {0, 1}, {1, 1}}),
    }));
    const std::string in = file("parts.3ds", file_3ds);
    skr_error error;
    MeshPtr mesh(skr_mesh_load(in.c_str(), &error));
    ASSERT_NE(mesh, nullptr) << error.message;

    const std::string glb = out + "/parts.glb";
    const Outcome r = convert({in, glb});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string p = "skerrow-convert: " + in + ": ";
    EXPECT_EQ(r.err, p + "object \"kept\": 2 of 3 faces name a vertex past its 4: left out\n" + p +
                         "object \"kept\": 2 mapping pairs for 4 vertices: left out\n" + p +
                         "object \"bare\" has 1 vertices and 0 faces: left out\n" + p +
                         "1 vertices have a normal that is not a number, given (0, 0, 1): 1 used "
                         "by no face\n");
    const std::string gltf = out + "/parts.gltf";
    ASSERT_EQ(convert({in, gltf}).status, 0);
    EXPECT_EQ(validator_report(*this, {glb, gltf}), "");
    expect_read_back(glb, mesh.get(), {"kept", "caf\xc3\xa9 \"quoted\" \\"});
}

// A position or mapping pair that is not a finite number has no place in glTF: it refuses the
// mesh where the asset would hold it, and nowhere else (an object without faces, mapping pairs
// that are not one per vertex, are left out whatever they hold).
TEST_F(ConvertTest, ValuesThatAreNoNumbersRefuseOnlyWhatWouldBeWritten) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Vec3> good = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const struct {
        const char *name;
        Bytes objects;
        const char *why; // null: converted
    } cases[] = {
        {"nan_position", mesh_object("o", {{0, 0, 0}, {1, nan, 0}, {0, 1, 0}}, {{0, 1, 2}}, {}),
         "vertex 1 is not a finite"},
        {"infinite_position",
         mesh_object("o", {{0, 0, -inf}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {}),
         "vertex 0 is not a finite"},
        {"unused_infinite_position",
         mesh_object("o", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {inf, 0, 0}}, {{0, 1, 2}}, {}),
         "vertex 3 is not a finite"},
        {"infinite_uv", mesh_object("o", good, {{0, 1, 2}}, {{0, 0}, {0, 0}, {inf, 0}}),
         "mapping pair 2 is not a finite"},
        {"nan_in_an_object_without_faces",
         cat({mesh_object("o", good, {{0, 1, 2}}, {}),
              object_chunk("bare", trimesh_chunk(vertices_chunk({{nan, 0, 0}})))}),
         nullptr},
        {"nan_in_faces_past_the_list",
         cat({mesh_object("o", good, {{0, 1, 2}}, {}),
              mesh_object("past", {{nan, 0, 0}}, {{0, 1, 2}}, {})}),
         nullptr},
        {"nan_in_mapping_pairs_left_out", mesh_object("o", good, {{0, 1, 2}}, {{nan, 0}}), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string in = file(std::string(c.name) + ".3ds", scene(c.objects));
        const std::string glb = out + "/" + c.name + ".glb";
        const Outcome r = convert({in, glb});
        if (c.why != nullptr) {
            expect_refused(r, in, c.why);
            continue;
        }
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(": left out"), std::string::npos) << r.err;
        EXPECT_EQ(validator_report(*this, {glb}), "");
        std::remove(glb.c_str());
    }
}

// A vertex normal that is not a number is given (0, 0, 1), and the line says why, by cause: a
// vertex no face uses, one only faces without a normal use, one where two faces back to back
// cancel out.
TEST_F(ConvertTest, NormalsGivenAreSaidWithTheirCause) {
    const std::vector<Vec3> vs = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 2, 2}, {3, 3, 3}, {9, 9, 9}};
    const std::string in =
        file("causes.3ds", scene(mesh_object("o", vs, {{0, 1, 2}, {0, 2, 1}, {3, 3, 4}}, {})));
    const std::string glb = out + "/causes.glb";
    const Outcome r = convert({in, glb});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "skerrow-convert: " + in +
                         ": 6 vertices have a normal that is not a number, given (0, 0, 1): 1 "
                         "used by no face, 2 used only by faces without a normal (no area, or a "
                         "corner past the vertex list), 3 whose faces' normals cancel out (faces "
                         "back to back)\n");
    EXPECT_EQ(validator_report(*this, {glb}), "");
}

// ---------------------------------------------------------------------------------------------
// 3DS scenes to glTF: materials and their textures, hard corners, the keyframer's tree
// ---------------------------------------------------------------------------------------------

// An image file of the kind named ("png" or "jpg") holding the pixels.
Bytes image_file(const char *kind, int width, int height, const std::vector<uint8_t> &rgba) {
    Bytes bytes;
    auto append = [](void *context, void *data, int size) {
        Bytes *to = static_cast<Bytes *>(context);
        to->insert(to->end(), static_cast<uint8_t *>(data), static_cast<uint8_t *>(data) + size);
    };
    if (std::string(kind) == "png") {
        stbi_write_png_to_func(append, &bytes, width, height, 4, rgba.data(), width * 4);
    } else {
        stbi_write_jpg_to_func(append, &bytes, width, height, 4, rgba.data(), 90);
    }
    return bytes;
}

const std::vector<uint8_t> TEXELS = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 9, 9, 9, 128};

// The material of an assimp mesh, by name.
const aiMaterial *material_named(const aiScene *scene, const std::string &name) {
    for (unsigned m = 0; m < scene->mNumMaterials; m++) {
        aiString n;
        scene->mMaterials[m]->Get(AI_MATKEY_NAME, n);
        if (name == n.C_Str()) {
            return scene->mMaterials[m];
        }
    }
    return nullptr;
}

std::string texture_of(const aiMaterial *m) {
    aiString path;
    return m->GetTexture(aiTextureType_BASE_COLOR, 0, &path) == AI_SUCCESS ? path.C_Str() : "";
}

// The cube's two materials come over by name and colour, the wall's transparency and its two
// sides, its texture (found beside the input in another letter case, made PNG) with its scale
// and offset, inside the asset or beside it; every corner of the lid keeps the lid's own
// normal across the hard edge.
TEST_F(ConvertTest, MaterialsComeOverWithTheirColoursAndTextures) {
    const std::string in = file("cube.3ds", scene_cube());
    file("wood.tga", tga_file(2, 2, TEXELS));
    skr_error error;
    MeshPtr mesh(skr_mesh_load(in.c_str(), &error));
    ASSERT_NE(mesh, nullptr) << error.message;
    const struct {
        std::vector<std::string> args;
        std::string asset;
        std::vector<std::string> files;
        const char *texture; // as assimp names it
    } cases[] = {
        {{}, "cube.gltf", {"cube.gltf", "wood.png"}, "wood.png"},
        {{}, "cube.glb", {"cube.glb"}, "*0"},
        {{"--no-embed"}, "cube.glb", {"cube.glb", "wood.png"}, "wood.png"},
        {{"--embed"}, "cube.gltf", {"cube.gltf"}, "*0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.asset + (c.args.empty() ? "" : " " + c.args[0]));
        ASSERT_EQ(std::system(("rm -f '" + out + "'/*").c_str()), 0);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {in, out + "/" + c.asset});
        const Outcome r = convert(args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(names_in(out), c.files);
        EXPECT_EQ(validator_report(*this, {out + "/" + c.asset}), "");
        expect_read_back(out + "/" + c.asset, mesh.get());

        Assimp::Importer importer;
        const aiScene *scene = importer.ReadFile(out + "/" + c.asset, 0);
        ASSERT_NE(scene, nullptr) << importer.GetErrorString();
        EXPECT_EQ(scene->mNumMaterials, 3u) << "the cube's two, and assimp's own default";
        const aiMaterial *lid = material_named(scene, "lid");
        const aiMaterial *wall = material_named(scene, "wall");
        ASSERT_NE(lid, nullptr);
        ASSERT_NE(wall, nullptr);
        aiColor4D colour;
        ASSERT_EQ(lid->Get(AI_MATKEY_BASE_COLOR, colour), AI_SUCCESS);
        EXPECT_EQ((std::vector<float>{colour.r, colour.g, colour.b, colour.a}),
                  (std::vector<float>{1, 0, 0, 1}));
        ASSERT_EQ(wall->Get(AI_MATKEY_BASE_COLOR, colour), AI_SUCCESS);
        EXPECT_EQ((std::vector<float>{colour.r, colour.g, colour.b}),
                  (std::vector<float>{0, 0, 1}));
        EXPECT_FLOAT_EQ(colour.a, 0.7f);
        int two_sided = 0;
        wall->Get(AI_MATKEY_TWOSIDED, two_sided);
        EXPECT_EQ(two_sided, 1);
        EXPECT_EQ(texture_of(lid), "");
        EXPECT_EQ(texture_of(wall), c.texture);
        // assimp turns glTF's transform back into the map's own scale and offset.
        aiUVTransform uv;
        ASSERT_EQ(wall->Get(AI_MATKEY_UVTRANSFORM(aiTextureType_BASE_COLOR, 0), uv), AI_SUCCESS);
        EXPECT_FLOAT_EQ(uv.mScaling.x, 2.0f);
        EXPECT_FLOAT_EQ(uv.mScaling.y, 3.0f);
        EXPECT_FLOAT_EQ(uv.mTranslation.x, 0.25f);
        EXPECT_FLOAT_EQ(uv.mTranslation.y, 0.5f);
        // The lid's mesh comes first: its corners all carry its faces' own (0, 0, +-1).
        const aiMesh *top = scene->mMeshes[0];
        for (unsigned v = 0; v < top->mNumVertices; v++) {
            EXPECT_EQ(top->mNormals[v].x, 0.0f) << "vertex " << v;
            EXPECT_EQ(top->mNormals[v].y, 0.0f) << "vertex " << v;
            EXPECT_EQ(std::fabs(top->mNormals[v].z), 1.0f) << "vertex " << v;
        }
        if (c.files.size() > 1) {
            const Picture png = load_png(out + "/wood.png", 4);
            EXPECT_EQ(png.px, TEXELS) << "the TGA's pixels, top row first";
        }
    }
}

// A texture is found beside the input whatever the letter case of its name (a path before it
// left out), a PNG or a JPEG as it is, another image made PNG; one not found, or no image, keeps
// its name as the image's URI and is said.
TEST_F(ConvertTest, TexturesAreFoundBesideTheInputInAnyLetterCase) {
    const Bytes png = image_file("png", 2, 2, TEXELS);
    const Bytes jpeg = image_file("jpg", 2, 2, TEXELS);
    const struct {
        const char *what, *map_name, *on_disk;
        Bytes bytes;
        const char *uri;     // as assimp gives it
        const char *written; // beside the asset: its name, "" for none
        bool as_found;       // the written file holds the bytes found
        const char *note;    // "" for none
    } cases[] = {
        {"a TGA in lower case", "WOOD.TGA", "wood.tga", tga_file(2, 2, TEXELS), "wood.png",
         "wood.png", false, ""},
        {"a PNG in mixed case", "PIC.PNG", "Pic.png", png, "Pic.png", "Pic.png", true, ""},
        {"a JPEG", "PHOTO.JPG", "photo.JPG", jpeg, "photo.JPG", "photo.JPG", true, ""},
        {"a DOS path", "C:\\MAPS\\WOOD.TGA", "WOOD.TGA", tga_file(2, 2, TEXELS), "WOOD.png",
         "WOOD.png", false, ""},
        {"a space", "OLD WOOD.TGA", "old wood.tga", tga_file(2, 2, TEXELS), "old%20wood.png",
         "old wood.png", false, ""},
        {"none",
         "GONE.TGA",
         "",
         {},
         "GONE.TGA",
         "",
         false,
         "material \"wall\": texture \"GONE.TGA\" is not beside the input: its name kept as the "
         "image's URI\n"},
        {"no image", "JUNK.TGA", "junk.tga", Bytes{'j', 'u', 'n', 'k'}, "JUNK.TGA", "", false,
         "material \"wall\": texture \"JUNK.TGA\" is no image of a kind it reads: its name kept "
         "as the image's URI\n"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = dir + "/in" + std::to_string(n),
                          to = dir + "/to" + std::to_string(n);
        n++;
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(to.c_str(), 0755), 0);
        const std::string in = folder + "/cube.3ds";
        ASSERT_TRUE(write_file(in, scene_cube(c.map_name)));
        if (c.on_disk[0] != '\0') {
            ASSERT_TRUE(write_file(folder + "/" + c.on_disk, c.bytes));
        }
        const Outcome r = convert({in, to + "/cube.gltf"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.note[0] == '\0' ? "" : "skerrow-convert: " + in + ": " + c.note);
        std::vector<std::string> files = {"cube.gltf"};
        if (c.written[0] != '\0') {
            files.push_back(c.written);
            std::sort(files.begin(), files.end());
        }
        EXPECT_EQ(names_in(to), files);
        if (c.as_found) {
            EXPECT_EQ(file_bytes(to + "/" + c.written), c.bytes);
        }
        // An image kept by its name is missing beside the asset, and nothing else is wrong.
        EXPECT_EQ(validator_report(*this, {to + "/cube.gltf"}, textures_not_read(r.err)), "");
        Assimp::Importer importer;
        const aiScene *scene = importer.ReadFile(to + "/cube.gltf", 0);
        ASSERT_NE(scene, nullptr) << importer.GetErrorString();
        EXPECT_EQ(texture_of(material_named(scene, "wall")), c.uri);
    }
}

// An asset beside the texture it found refers to that file as it is, and writes no other; a
// texture made PNG is written beside it, the file found left as it was.
TEST_F(ConvertTest, AnAssetBesideItsTexturesLeavesThemAsTheyAre) {
    const std::string in = file("cube.3ds", scene_cube("PIC.PNG"));
    const std::string pic = file("Pic.png", image_file("png", 2, 2, TEXELS));
    const ino_t before = inode_of(pic);
    ASSERT_EQ(convert({in, dir + "/cube.gltf"}).status, 0);
    EXPECT_EQ(inode_of(pic), before);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"Pic.png", "cube.3ds", "cube.gltf", "out",
                                                       "stderr", "stdout"}));
    EXPECT_EQ(validator_report(*this, {dir + "/cube.gltf"}), "");

    const std::string tga_in = file("tga.3ds", scene_cube("WOOD.TGA"));
    file("WOOD.TGA", tga_file(2, 2, TEXELS));
    ASSERT_EQ(convert({tga_in, dir + "/tga.gltf"}).status, 0);
    EXPECT_EQ(file_bytes(dir + "/WOOD.TGA"), tga_file(2, 2, TEXELS));
    EXPECT_EQ(load_png(dir + "/WOOD.png", 4).px, TEXELS);
    EXPECT_EQ(validator_report(*this, {dir + "/tga.gltf"}), "");
}

// Each object's node is named after it, with no transform of its own, nested as the keyframer
// nests the objects (a dummy that holds one kept by its own name); an object no node places
// hangs from the root. What glTF cannot hold is said, each kind once: an instance, the camera,
// the light, animation, the maps core materials lack, a texture on faces without mapping pairs.
TEST_F(ConvertTest, NodesNestAsTheKeyframerNestsThem) {
    const std::vector<Vec3> tri = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    MaterialSpec skin = quad_wood();
    skin.name = "skin";
    const Bytes faces = faces_chunk({{0, 1, 2}}, face_material_chunk("skin", {0}));
    const Bytes objects = cat({
        material_chunk(skin),
        tree_objects(),
        object_chunk("tri", trimesh_chunk(cat({vertices_chunk(tri), faces}))),
        mesh_object("lone", tri, {{0, 1, 2}}, {}),
        object_chunk("lamp", chunk(0x4600, Bytes(12, 0))),
        object_chunk("Camera01", chunk(0x4700, Bytes(32, 0))),
    });
    NodeSpec base = tree_base();
    base.keys = 2;
    const NodeSpec arm = tree_arm(), holder = node_spec(2, "$$$DUMMY", 0xFFFF, "holder"),
                   in_holder = node_spec(3, "tri", 2),
                   again = node_spec(4, "base", 0xFFFF, "base2"),
                   empty = node_spec(5, "$$$DUMMY", 0xFFFF, "nothing");
    const std::string in =
        file("tree.3ds", scene_with_keyframer(objects, keyframer_chunk({base, arm, holder,
                                                                        in_holder, again, empty})));
    const Outcome r = convert({in, out + "/tree.glb"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string p = "skerrow-convert: " + in + ": ";
    EXPECT_EQ(r.err,
              p +
                  "object \"tri\" has no mapping pair for each vertex: its faces show their "
                  "materials without textures\n" +
                  p +
                  "1 instance of objects placed again by the keyframer (\"base2\"): left out, "
                  "as vertices placed once cannot stand twice\n" +
                  p + "1 camera (\"Camera01\"): left out\n" + p + "1 light (\"lamp\"): left out\n" +
                  p +
                  "the keyframer's animation tracks (1 node with more than one key): left out; "
                  "the objects stand as stored\n" +
                  p +
                  "maps glTF's core materials cannot hold (opacity \"MASK.TGA\" of \"skin\", "
                  "bump \"BUMP.TGA\" of \"skin\", specular \"SHINE.TGA\" of \"skin\"): "
                  "left out\n");
    EXPECT_EQ(validator_report(*this, {out + "/tree.glb"}), "");

    Assimp::Importer importer;
    const aiScene *scene = importer.ReadFile(out + "/tree.glb", 0);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    // Each node as "name(mesh count)[children]", the root's children in order.
    std::function<std::string(const aiNode *)> tree = [&](const aiNode *n) {
        std::string text =
            std::string(n->mName.C_Str()) + "(" + std::to_string(n->mNumMeshes) + ")";
        if (n->mParent != nullptr) {
            EXPECT_TRUE(n->mTransformation.IsIdentity()) << n->mName.C_Str();
        }
        if (n->mNumChildren > 0) {
            text += "[";
            for (unsigned c = 0; c < n->mNumChildren; c++) {
                text += (c > 0 ? " " : "") + tree(n->mChildren[c]);
            }
            text += "]";
        }
        return text;
    };
    EXPECT_EQ(tree(scene->mRootNode), "tree.3ds(0)[base(1)[arm(1)] holder(0)[tri(1)] lone(1)]");
}

// ---------------------------------------------------------------------------------------------
// Refusals, and outputs that are no files
// ---------------------------------------------------------------------------------------------

// Inputs that are no file the readers read: the reader's own reason on one line, status 1.
TEST_F(ConvertTest, InputsTheReadersRefuseWriteNothing) {
    const std::string fifo = dir + "/pipe.fmp";
    ASSERT_TRUE(make_fifo(fifo));
    const std::string folder = dir + "/folder.3ds";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    Bytes half = file_bytes(SAMPLE_MAP);
    half.resize(half.size() / 2);
    const struct {
        std::string in;
        const char *out;
        const char *why;
    } cases[] = {
        {dir + "/none.fmp", "m.tmx", "cannot open the file: No such file or directory"},
        {fifo, "m.tmx", "not a regular file but a FIFO"},
        {folder, "m.glb", "not a regular file but a folder"},
        {"/dev/null", "m.gltf", "not a regular file but a device"},
        {file("empty.fmp", {}), "m.tmx", "not an FMP file"},
        {file("half.fmp", half), "m.tmx", "FMP: "},
        {SAMPLE_MESH, "m.tmx", "not an FMP file"},
        {SAMPLE_MAP, "m.glb", "not a 3DS file"},
        {file("empty.3ds", {}), "m.glb", "not a 3DS file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in + " to " + c.out);
        expect_refused(convert({c.in, out + "/" + c.out}), c.in, c.why);
    }
}

// What stands at an output's name and is no regular file is refused before anything is read;
// so is the input itself as the output.
TEST_F(ConvertTest, OutputsThatAreNoFilesAreRefused) {
    const std::string folder = out + "/folder.glb";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string fifo = out + "/pipe.glb";
    ASSERT_TRUE(make_fifo(fifo));
    const std::string link = out + "/null.gltf";
    ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
    const std::string image_folder = out + "/taken.png";
    ASSERT_EQ(mkdir(image_folder.c_str(), 0755), 0);
    const std::string input = file("planet.glb", file_bytes(SAMPLE_MESH));
    const struct {
        std::vector<std::string> args;
        std::string named;
        const char *why;
    } cases[] = {
        {{SAMPLE_MESH, folder}, folder, "not a regular file but a folder: nothing written"},
        {{SAMPLE_MESH, fifo}, fifo, "not a regular file but a FIFO: nothing written"},
        {{SAMPLE_MESH, link}, link, "not a regular file but a device: nothing written"},
        {{"--to", "glb", SAMPLE_MESH, "/dev/full"}, "/dev/full", "not a regular file but a device"},
        {{SAMPLE_MAP, out + "/taken.tmx"}, image_folder, "not a regular file but a folder"},
        {{"--to", "glb", input, input}, input, "is the input itself: nothing written"},
    };
    const std::vector<std::string> before = names_in(out);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.named);
        const Outcome r = convert(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("skerrow-convert: " + c.named + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_EQ(names_in(out), before);
    }
    EXPECT_EQ(file_bytes(input), file_bytes(SAMPLE_MESH));
}

// ---------------------------------------------------------------------------------------------
// Writing: every file whole, or none of them
// ---------------------------------------------------------------------------------------------

// A write that fails leaves what was there before, byte for byte, both files of a TMX map
// alike, and no temporary file: a read-only folder (root may write anywhere, so the converter
// runs without that power, as a user's would), a file system that fills up, a missing folder.
TEST_F(ConvertTest, FailedWritesLeaveTheOldFiles) {
    const std::string full = dir + "/full";
    ASSERT_EQ(mkdir(full.c_str(), 0700), 0);
    const bool mounted =
        std::system(("mount -t tmpfs -o size=16k tmpfs '" + full + "' 2>/dev/null").c_str()) == 0;
    const struct {
        const char *name;
        std::string folder;
        std::string in, out;
        std::vector<std::string> files; // what the folder holds, old ones written first
        const char *reason;
    } cases[] = {
        {"a read-only folder",
         out,
         SAMPLE_MAP,
         "islands.tmx",
         {"islands.png", "islands.tmx"},
         "Permission denied"},
        {"a read-only folder", out, SAMPLE_MESH, "planet.glb", {"planet.glb"}, "Permission denied"},
        {"a full file system",
         full,
         SAMPLE_MAP,
         "islands.tmx",
         {"islands.png", "islands.tmx"},
         "No space left on device"},
        {"a full file system",
         full,
         SAMPLE_MESH,
         "planet.gltf",
         {"planet.gltf"},
         "No space left on device"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.out);
        if (c.folder == full && !mounted) {
            std::printf("no tmpfs could be mounted: the full file system is not tried\n");
            continue;
        }
        for (const std::string &name : c.files) {
            ASSERT_TRUE(write_file(c.folder + "/" + name, Bytes{'o', 'l', 'd'}));
        }
        const bool read_only = c.folder != full;
        if (read_only) {
            chmod(c.folder.c_str(), 0500);
        }
        const Outcome r =
            run("/usr/bin/setpriv", {"--bounding-set=-dac_override,-dac_read_search,-fowner", "--",
                                     CONVERT_PATH, c.in, c.folder + "/" + c.out});
        chmod(c.folder.c_str(), 0700);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("skerrow-convert: cannot write " + c.folder + "/", 0), 0u) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(names_in(c.folder), c.files);
        for (const std::string &name : c.files) {
            EXPECT_EQ(read_text(c.folder + "/" + name), "old") << name;
        }
        for (const std::string &name : c.files) {
            std::remove((c.folder + "/" + name).c_str());
        }
    }
    if (mounted) {
        EXPECT_EQ(std::system(("umount '" + full + "'").c_str()), 0);
    }
    const Outcome r = convert({SAMPLE_MESH, dir + "/none/planet.glb"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "skerrow-convert: cannot write " + dir +
                         "/none/planet.glb: No such file or directory\n");
}

// A regular file is replaced whole, keeping its permissions; a symbolic link stays and the file
// it names is replaced; a new file gets what the umask allows. A TMX map's image is named after
// the map's file, whatever the case of its extension.
TEST_F(ConvertTest, WritesReplaceFilesAndFollowLinks) {
    const std::string old_glb = out + "/old.glb";
    ASSERT_TRUE(write_file(old_glb, Bytes{'o', 'l', 'd'}));
    ASSERT_EQ(chmod(old_glb.c_str(), 0604), 0);
    const std::string link = out + "/link.glb";
    ASSERT_EQ(symlink(old_glb.c_str(), link.c_str()), 0);
    ASSERT_EQ(convert({SAMPLE_MESH, link}).status, 0);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
    ASSERT_EQ(stat(old_glb.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(read_text(old_glb).substr(0, 4), "glTF");

    const mode_t saved = umask(027);
    const Outcome r = convert({SAMPLE_MAP, out + "/Upper.TMX"});
    umask(saved);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char *name : {"/Upper.TMX", "/Upper.png"}) {
        ASSERT_EQ(stat((out + name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0640u) << name;
    }
    EXPECT_NE(read_text(out + "/Upper.TMX").find("source=\"Upper.png\""), std::string::npos);

    // Through a link the map's image goes beside the map's own file, where the map names it.
    const std::string elsewhere = dir + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    ASSERT_TRUE(write_file(elsewhere + "/real.tmx", Bytes{'o', 'l', 'd'}));
    ASSERT_EQ(symlink((elsewhere + "/real.tmx").c_str(), (out + "/linked.tmx").c_str()), 0);
    const Outcome linked = convert({SAMPLE_MAP, out + "/linked.tmx"});
    ASSERT_EQ(linked.status, 0) << linked.err;
    EXPECT_EQ(names_in(elsewhere), (std::vector<std::string>{"real.png", "real.tmx"}));
    EXPECT_NE(read_text(elsewhere + "/real.tmx").find("source=\"real.png\""), std::string::npos);
    EXPECT_EQ(names_in(out), (std::vector<std::string>{"Upper.TMX", "Upper.png", "link.glb",
                                                       "linked.tmx", "old.glb"}));
}

// Another user, for links and files a test gives away (as root only).
constexpr int OTHER_USER = 12345;

// Through a link of the user's own the output is made where it leads, and the link stays; a link
// another user could have aimed is refused, and so is a tileset image's name that leads to the
// map itself (one file cannot be both).
TEST_F(ConvertTest, LinksLeadTheOutputsOrAreRefused) {
    const std::string elsewhere = dir + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    const bool root = geteuid() == 0;
    const struct {
        const char *what;
        std::string link, to;
        bool others;
        std::string out; // what the converter is given; the link when empty
        const char *refused;
        std::string made; // where the output is made when it is not refused
    } cases[] = {
        {"the user's link to no file", out + "/new.glb", "../elsewhere/made.glb", false, "",
         nullptr, elsewhere + "/made.glb"},
        {"another user's link to no file", out + "/theirs.glb", elsewhere + "/aimed.glb", true, "",
         "a symbolic link of another user that leads to no file: nothing written", ""},
        {"an image name that is a link to the map", out + "/m.png", "m.tmx", false, out + "/m.tmx",
         "is the map itself: nothing written", ""},
        {"an image name that leads to where the map will be", out + "/n.png", "../out/n.tmx", false,
         out + "/n.tmx", "is the map itself: nothing written", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.others && !root) {
            std::printf("not root: a link cannot be given to another user\n");
            continue;
        }
        ASSERT_EQ(symlink(c.to.c_str(), c.link.c_str()), 0);
        if (c.others) {
            ASSERT_EQ(lchown(c.link.c_str(), OTHER_USER, OTHER_USER), 0);
        }
        const std::string target = c.out.empty() ? c.link : c.out;
        const std::vector<std::string> before = names_in(out);
        const Outcome r = convert({c.out.empty() ? SAMPLE_MESH : SAMPLE_MAP, target});
        struct stat st;
        EXPECT_EQ(lstat(c.link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
        if (c.refused != nullptr) {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.err, "skerrow-convert: " + c.link + ": " + c.refused + "\n");
            EXPECT_EQ(names_in(out), before);
            EXPECT_EQ(names_in(elsewhere), std::vector<std::string>{});
        } else {
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(read_text(c.made).substr(0, 4), "glTF");
            std::remove(c.made.c_str());
        }
    }
}

// A map whose file cannot be replaced leaves its tileset image as it was too, though the image
// could have been: in a sticky folder anyone may write to, where the map is another user's (the
// converter run as a user, who may replace only what is theirs there), and where the map's name
// is a mount point (the image is put in place, then put back).
TEST_F(ConvertTest, OutputsArePutInPlaceAllOrNone) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give files away and mount";
    }
    ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
    const std::string shared = dir + "/shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string source = dir + "/source";
    ASSERT_TRUE(write_file(source, Bytes{'m', 'o', 'u', 'n', 't'}));
    const struct {
        const char *what;
        std::string folder;
        bool mount;
        const char *why;
    } cases[] = {
        {"another user's map in a shared folder", shared, false, "Operation not permitted"},
        {"a map that is a mount point", out, true, "Device or resource busy"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string image = c.folder + "/islands.png", map = c.folder + "/islands.tmx";
        ASSERT_TRUE(write_file(image, Bytes{'o', 'l', 'd'}));
        ASSERT_TRUE(write_file(map, Bytes{'o', 'l', 'd'}));
        std::vector<std::string> args = {CONVERT_PATH, SAMPLE_MAP, map};
        if (!c.mount) {
            // The image is the user's, the map root's.
            ASSERT_EQ(chown(image.c_str(), OTHER_USER, OTHER_USER), 0);
            args.insert(args.begin(),
                        {"--reuid=" + std::to_string(OTHER_USER),
                         "--regid=" + std::to_string(OTHER_USER), "--clear-groups", "--"});
        } else if (std::system(
                       ("mount --bind '" + source + "' '" + map + "' 2>/dev/null").c_str()) != 0) {
            std::printf("no bind mount could be made: the mount point is not tried\n");
            continue;
        } else {
            args.erase(args.begin());
        }
        const Outcome r = c.mount ? convert(args) : run("/usr/bin/setpriv", args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "skerrow-convert: cannot write " + map + ": " + c.why + "\n");
        EXPECT_EQ(read_text(image), "old");
        EXPECT_EQ(read_text(map), c.mount ? "mount" : "old");
        if (c.mount) {
            EXPECT_EQ(std::system(("umount '" + map + "'").c_str()), 0);
        }
        EXPECT_EQ(names_in(c.folder), (std::vector<std::string>{"islands.png", "islands.tmx"}));
    }
}

// A stop signal while the files are written leaves the old files as they were and no temporary
// file, and ends the converter as the signal does (strace sends it at the first flush of a
// written file); a file past the size limit is a failed write like any other.
TEST_F(ConvertTest, StopSignalsLeaveTheOldFilesAndNoTemporaryOne) {
    for (const char *name : {"islands.png", "islands.tmx"}) {
        ASSERT_TRUE(write_file(out + "/" + name, Bytes{'o', 'l', 'd'}));
    }
    const std::vector<std::string> old = {"islands.png", "islands.tmx"};
    for (const StopSignal &sig : STOP_SIGNALS) {
        SCOPED_TRACE(sig.name);
        const Outcome r = run_stopped_while_writing(
            CONVERT_PATH, {SAMPLE_MAP, out + "/islands.tmx"}, dir, sig.name);
        EXPECT_EQ(r.status, 128 + sig.number) << r.err;
        EXPECT_EQ(names_in(out), old);
        EXPECT_EQ(read_text(out + "/islands.png"), "old");
        EXPECT_EQ(read_text(out + "/islands.tmx"), "old");
    }
    const Outcome r =
        run_with_small_file_limit(CONVERT_PATH, {SAMPLE_MAP, out + "/islands.tmx"}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "skerrow-convert: cannot write " + out + "/islands.png: File too large\n");
    EXPECT_EQ(names_in(out), old);
}

// Memory running out is said in one line, with status 1 and nothing written: a map of a few
// bytes whose tile is 4000 pixels square needs a tileset image of 64 MB.
TEST_F(ConvertTest, MemoryRunningOutIsOneLine) {
    if (!child_memory_limit_supported()) {
        GTEST_SKIP() << "no memory limit can be set on this build";
    }
    FmpWriter w;
    FmpHeader h;
    h.block_width = 4000;
    h.block_height = 4000;
    w.chunk("MPHD", w.header(h));
    w.chunk("BODY", w.cells({0}));
    const std::string in = file("large_tile.fmp", w.image());
    const Outcome r = run("/usr/bin/prlimit", {"--as=" + std::to_string(40 << 20), "--",
                                               CONVERT_PATH, in, out + "/large.tmx"});
    expect_refused(r, in, "out of memory");
}

// Names up to the file system's limit are written: the temporary files' names are cut to fit
// beside them. One past the limit is the system's refusal.
TEST_F(ConvertTest, NamesUpToTheLimitAreWritten) {
    const std::string longest(251, 'm');
    const Outcome mesh = convert({SAMPLE_MESH, out + "/" + longest + ".glb"});
    EXPECT_EQ(mesh.status, 0) << mesh.err;
    const Outcome map = convert({SAMPLE_MAP, out + "/" + longest + ".tmx"});
    EXPECT_EQ(map.status, 0) << map.err;
    EXPECT_EQ(names_in(out),
              (std::vector<std::string>{longest + ".glb", longest + ".png", longest + ".tmx"}));
    const std::string too_long = out + "/" + std::string(252, 'm') + ".glb";
    const Outcome r = convert({SAMPLE_MESH, too_long});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "skerrow-convert: cannot write " + too_long + ": File name too long\n");
}

// A map named with a colon ("level:1.tmx") names its image so that Tiled finds it beside the map,
// not as a URL of the scheme "level": Tiled draws it as it draws the same map of a plain name.
TEST_F(ConvertTest, ImageNamesThatCouldReadAsUrlsAreFoundByTiled) {
    const std::string colon = out + "/level:1.tmx", plain = out + "/level1.tmx";
    ASSERT_EQ(convert({SAMPLE_MAP, colon}).status, 0);
    ASSERT_EQ(convert({SAMPLE_MAP, plain}).status, 0);
    EXPECT_NE(read_text(colon).find("source=\"./level:1.png\""), std::string::npos);
    Picture pictures[2];
    int i = 0;
    for (const std::string &tmx : {colon, plain}) {
        const std::string png = dir + "/drawn" + std::to_string(i) + ".png";
        const Outcome r = run("tmxrasterizer", {"--no-smoothing", tmx, png});
        ASSERT_EQ(r.status, 0) << r.err;
        pictures[i++] = load_png(png, 4);
    }
    ASSERT_GT(pictures[0].width, 0);
    EXPECT_EQ(pictures[0].px, pictures[1].px);
}

// Block records 0 bytes apart are all the bytes of record 0: a map of a hundred bytes that claims
// 65535 of them makes a TMX of its own size, with one block tile, and says so.
TEST_F(ConvertTest, RecordsThatHoldNoBytesOfTheirOwnAreWrittenOnce) {
    FmpWriter w;
    FmpHeader h;
    h.block_count = 65535;
    h.block_record_size = 0;
    w.chunk("MPHD", w.header(h));
    FmpBlock block;
    block.extra1 = 7;
    w.chunk("BKDT", w.blocks({block}, 3));
    w.chunk("BODY", w.cells({fmp_block_cell(1000)}));
    const std::string in = file("shared_records.fmp", w.image());
    skr_error error;
    MapPtr map(skr_tilemap_load(in.c_str(), &error));
    ASSERT_NE(map, nullptr) << error.message;
    ASSERT_EQ(map->blocks[1000].extra1, 7);

    const std::string tmx = out + "/shared.tmx";
    const Outcome r = convert({in, tmx});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(": block records 1 to 65534 lie 0 bytes apart, each the bytes of record "
                         "0: only record 0's tile is written, and their cells name it\n"),
              std::string::npos)
        << r.err;
    EXPECT_LT(read_text(tmx).size(), 8192u);
    // Tiled reads the cell's block as record 0's tile, whose values are record 1000's.
    const std::string json = out + "/shared.json";
    ASSERT_EQ(run("tiled", {"--export-map", "json", tmx, json}).status, 0);
    const Outcome read =
        run("node", {std::string(SKERROW_SOURCE_DIR) + "/tests/convert/tiled_facts.mjs", json});
    ASSERT_EQ(read.status, 0) << read.err;
    std::map<std::string, std::string> f = facts_of(read.out);
    EXPECT_EQ(f["tile.blocks.0.extra1"], "7");
    EXPECT_EQ(f.count("tile.blocks.1.extra1"), 0u);
    const std::vector<long long> cell = numbers_in(f["layer.layer 0/blocks.data"]);
    ASSERT_EQ(cell.size(), 1u);
    EXPECT_EQ(cell[0], std::stoll(f["tileset.blocks.firstgid"]));
}

// ---------------------------------------------------------------------------------------------
// The command line
// ---------------------------------------------------------------------------------------------

TEST_F(ConvertTest, CommandLine) {
    const Outcome help = convert({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: skerrow-convert ", 0), 0u) << help.out;
    const Outcome version = convert({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("skerrow-convert ") + SKERROW_PROJECT_VERSION + "\n");

    const std::vector<std::vector<std::string>> wrong = {
        {},
        {SAMPLE_MAP},
        {SAMPLE_MAP, out + "/a.tmx", out + "/b.tmx"},
        {"--bogus", SAMPLE_MAP, out + "/a.tmx"},
        {SAMPLE_MAP, out + "/a.png"},
        {SAMPLE_MAP, out + "/tmx"},
        {"--to", "png", SAMPLE_MAP, out + "/a.tmx"},
        {SAMPLE_MAP, out + "/a.tmx", "--to"},
        {"--embed", SAMPLE_MAP, out + "/a.tmx"},
    };
    for (const auto &args : wrong) {
        SCOPED_TRACE(args.size());
        const Outcome r = convert(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        EXPECT_EQ(names_in(out), std::vector<std::string>{});
    }

    // --to names the format whatever OUT's name; after "--" a name may start with a dash.
    const std::string dashed = file("-planet.3ds", file_bytes(SAMPLE_MESH));
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const Outcome named = convert({"--to", "GLB", "--", "-planet.3ds", "out/-planet"});
    ASSERT_EQ(chdir(here), 0);
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(read_text(out + "/-planet").substr(0, 4), "glTF");
}

} // namespace
