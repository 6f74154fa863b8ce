// The viewers run as programs on the samples and on damaged files: their figures against the
// readers' records, the key pixels of their pictures, their refusals and exit status.
#include <gtest/gtest.h>

#include "mesh/mesh3ds.h"
#include "skerrow/tilemap.h"
#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/mesh_scenes.h"
#include "tests/support/programs.h"
#include "tilemap/tilemap.h"
#include "tools/formats/fmp_writer.h"
#include "tools/formats/writer_3ds.h"
#include "tools/mkmedia/samples.h"
#include "tools/viewers/viewer.h"

#include <algorithm>  // Required for: std::equal, std::max
#include <cstdio>     // Required for: std::printf, rename
#include <cstdlib>    // Required for: std::getenv, std::abs
#include <cstring>    // Required for: std::memset, strnlen
#include <functional> // Required for: std::function
#include <map>        // Required for: std::map
#include <set>        // Required for: std::set
#include <sstream>    // Required for: std::istringstream
#include <string>     // Required for: std::string
#include <sys/stat.h> // Required for: mkdir, stat, lstat, chmod, umask
#include <sys/wait.h> // Required for: waitpid
#include <unistd.h>   // Required for: fork, mkdtemp, link, symlink, lchown, chdir, geteuid
#include <vector>     // Required for: std::vector

namespace {

std::string samples_dir() {
    const char *dir = std::getenv("SKERROW_GAME_DIR");
    return std::string(dir ? dir : ".") + "/samples";
}

const std::string SAMPLE_MAP = samples_dir() + "/islands.fmp";
const std::string SAMPLE_MESH = samples_dir() + "/planet.3ds";

// "key: value" lines of --info.
std::map<std::string, std::string> info_fields(const std::string &text) {
    std::map<std::string, std::string> fields;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t colon = line.find(": ");
        if (colon != std::string::npos) {
            fields[line.substr(0, colon)] = line.substr(colon + 2);
        }
    }
    return fields;
}

int colour_distance(const unsigned char *a, const unsigned char *b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

// A temporary folder per test, where the viewers' outputs and the damaged files go.
class ViewerTest : public ::testing::Test {
  public:
    std::string dir;

    void SetUp() override {
        char name[] = "/tmp/skerrow-viewer-test.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }

    void TearDown() override {
        const std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    Outcome run(const char *program, const std::vector<std::string> &args) {
        return run_program(program, args, dir);
    }

    // Runs the program with --png and the arguments and loads its picture, which must be
    // width x height after a run with status 0 and no output; a missing picture reads as black.
    Picture picture(const char *program, std::vector<std::string> args, int width = 640,
                    int height = 480) {
        const std::string png = dir + "/out.png";
        args.insert(args.begin(), {"--png", png});
        const Outcome r = run(program, args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "");
        Picture p = load_png(png);
        EXPECT_EQ(p.width, width);
        EXPECT_EQ(p.height, height);
        if (p.width != width || p.height != height) {
            p.width = width;
            p.height = height;
            p.px.assign(static_cast<size_t>(width) * height * 3, 0);
        }
        return p;
    }

    std::string file(const std::string &name, const Bytes &bytes) {
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(write_file(path, bytes));
        return path;
    }
};

// ---------------------------------------------------------------------------------------------
// --info: the figures of the readers' records
// ---------------------------------------------------------------------------------------------

// Runs --info on the map and compares every figure with the reader's own record of it.
void expect_map_info_is_the_readers(ViewerTest &t, const std::string &path) {
    SCOPED_TRACE(path);
    const Outcome r = t.run(MAPVIEW_PATH, {"--info", path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::map<std::string, std::string> f = info_fields(r.out);

    // The viewer starts from a fresh state; some figures outlive a clear, so start afresh too.
    // No GL context: the reader's uploads do nothing, its record is complete all the same.
    tilemap_clear();
    tile_map = TileMap{};
    ASSERT_EQ(tilemap_load_file(path.c_str(), 100), 0);
    const std::pair<const char *, int> figures[] = {
        {"map_width", tile_map.map_width},
        {"map_height", tile_map.map_height},
        {"block_width", tile_map.block_width},
        {"block_height", tile_map.block_height},
        {"block_depth", tile_map.block_depth},
        {"block_record_size", tile_map.block_record_size},
        {"block_count", tile_map.block_count},
        {"graphic_count", tile_map.graphic_count},
        {"anim_count", tile_map.anim_count},
        {"frame_count", tile_map.frame_count},
        {"palette_bytes", tile_map.palette_bytes},
        {"little_endian", tile_map.little_endian},
    };
    for (const auto &[name, value] : figures) {
        EXPECT_EQ(f[name], std::to_string(value)) << name;
    }
    std::string layers;
    for (int n = 0; n < TILEMAP_LAYERS; n++) {
        if (tile_map.layers[n] != nullptr) {
            layers += (layers.empty() ? "" : " ") + std::to_string(n);
        }
    }
    EXPECT_EQ(f["layers"], layers);
    EXPECT_EQ(f["file"], path);
    tilemap_clear();
}

Bytes map_with(const std::function<void(FmpWriter &)> &fill) {
    FmpWriter w;
    fill(w);
    return w.image();
}

Bytes small_header(int first_byte) {
    FmpHeader h;
    h.first_byte = first_byte;
    return FmpWriter().header(h);
}

// Maps the reader accepts though they hold little: no layer 0, or nothing but the header.
std::vector<std::string> sparse_maps(ViewerTest &t) {
    return {
        t.file("header_only.fmp", map_with([](FmpWriter &w) { w.chunk("MPHD", small_header(0)); })),
        t.file("layer1_only.fmp", map_with([](FmpWriter &w) {
                   w.chunk("MPHD", small_header(0));
                   w.chunk("LYR1", w.cells({fmp_block_cell(0)}));
               }))};
}

TEST_F(ViewerTest, MapInfoGivesTheReadersRecord) {
    expect_map_info_is_the_readers(*this, SAMPLE_MAP);
    for (const std::string &path : sparse_maps(*this)) {
        expect_map_info_is_the_readers(*this, path);
    }
}

// Whatever the reader accepts is opened and drawn, a map without cells to show too: the map's
// place holds nothing but its background, and the status band below it names the map in text.
TEST_F(ViewerTest, SparseMapsAreDrawn) {
    for (const std::string &path : sparse_maps(*this)) {
        SCOPED_TRACE(path);
        const Picture p = picture(MAPVIEW_PATH, {path});
        const unsigned char *background = p.at(2, 2);
        for (auto [x, y] : {std::pair{637, 2},
                            {320, 200},
                            {2, VIEWER_CONTENT_HEIGHT - 3},
                            {637, VIEWER_CONTENT_HEIGHT - 3}}) {
            EXPECT_EQ(colour_distance(p.at(x, y), background), 0) << x << "," << y;
        }
        const unsigned char *band = p.at(637, p.height - 2);
        EXPECT_GT(colour_distance(band, background), 0) << "no band below the map";
        int text = 0;
        for (int y = VIEWER_CONTENT_HEIGHT; y < p.height; y++) {
            for (int x = 0; x < p.width; x++) {
                text += colour_distance(p.at(x, y), band) > 150 ? 1 : 0;
            }
        }
        EXPECT_GT(text, 200) << "no text in the status band";
    }
}

// Runs --info on the mesh and compares its figures with the reader's record.
void expect_mesh_info_is_the_readers(ViewerTest &t, const std::string &path) {
    SCOPED_TRACE(path);
    const Outcome r = t.run(MESHVIEW_PATH, {"--quiet", "--info", path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::map<std::string, std::string> f = info_fields(r.out);

    static Mesh mesh;
    std::memset(&mesh, 0, sizeof mesh);
    ASSERT_EQ(load_3ds(&mesh, path.c_str(), 1), 1);
    EXPECT_EQ(f["name"], std::string(mesh.name, strnlen(mesh.name, sizeof mesh.name)));
    EXPECT_EQ(f["vertex_count"], std::to_string(mesh.vertex_count));
    EXPECT_EQ(f["face_count"], std::to_string(mesh.face_count));
    EXPECT_EQ(f["file"], path);
}

TEST_F(ViewerTest, MeshInfoGivesTheReadersRecord) {
    expect_mesh_info_is_the_readers(*this, SAMPLE_MESH);
    const Outcome r = run(MESHVIEW_PATH, {"--quiet", "--info", SAMPLE_MESH});
    std::map<std::string, std::string> f = info_fields(r.out);
    EXPECT_EQ(f["name"], SAMPLE_MESH_NAME);
    EXPECT_EQ(f["faces_without_normal"], "0");
}

// Faces with no area or with a corner past the vertex list have no normal: they are counted,
// and left out of the bounds, the centre and the radius.
TEST_F(ViewerTest, MeshInfoCountsFacesWithoutNormal) {
    const std::vector<Vec3> vertices = {{0, 0, 0}, {2, 0, 0}, {0, 4, 0}, {1, 0, 0}, {9, 9, 9}};
    const std::vector<MeshFace> faces = {{0, 1, 2}, {0, 1, 3}, {0, 1, 7}, {1, 2, 0}};
    const std::string path =
        file("faces.3ds", scene(mesh_object("bad", vertices, faces, std::vector<Uv>(5))));
    const Outcome r = run(MESHVIEW_PATH, {"--quiet", "--info", path});
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> f = info_fields(r.out);
    EXPECT_EQ(f["face_count"], "4");
    EXPECT_EQ(f["faces_without_normal"], "2");
    EXPECT_EQ(f["low"], "0 0 0");
    EXPECT_EQ(f["high"], "2 4 0");
    EXPECT_EQ(f["centre"], "1 2 0");
}

// The reader's own lines come first on standard output, unless --quiet shuts them.
TEST_F(ViewerTest, MeshReaderLinesUnlessQuiet) {
    const Outcome loud = run(MESHVIEW_PATH, {"--info", SAMPLE_MESH});
    ASSERT_EQ(loud.status, 0) << loud.err;
    EXPECT_EQ(loud.out.rfind("ChunkID: 4d4d\nChunkLenght: ", 0), 0u) << loud.out.substr(0, 80);
    EXPECT_NE(loud.out.find("Number of polygons: "), std::string::npos);

    const Outcome quiet = run(MESHVIEW_PATH, {"--quiet", "--info", SAMPLE_MESH});
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.out.find("Chunk"), std::string::npos);
    EXPECT_EQ(quiet.out.rfind("file: ", 0), 0u);
    EXPECT_EQ(loud.out.substr(loud.out.find("file: ")), quiet.out);
}

// ---------------------------------------------------------------------------------------------
// --png: the pictures
// ---------------------------------------------------------------------------------------------

// The view starts at the map's top-left corner, one screen pixel per block pixel, layer 0 alone:
// every plain ground cell in it shows its graphic's colour in its middle.
TEST_F(ViewerTest, MapPictureShowsTheSampleBlocksInPlace) {
    const Picture p = picture(MAPVIEW_PATH, {SAMPLE_MAP});

    const std::pair<int, int> ground[] = {{SB_WATER, SG_WATER},
                                          {SB_SAND, SG_SAND},
                                          {SB_GRASS, SG_GRASS},
                                          {SB_STONE, SG_STONE},
                                          {SB_DIRT, SG_DIRT}};
    const int b = SAMPLE_BLOCK_SIZE;
    int checked = 0;
    for (int y = 0; (y + 1) * b <= VIEWER_CONTENT_HEIGHT; y++) {
        for (int x = 0; (x + 1) * b <= VIEWER_CONTENT_WIDTH; x++) {
            for (const auto &[block, graphic] : ground) {
                if (sample_cell(0, x, y) != block) {
                    continue;
                }
                const SampleColour c = SAMPLE_GRAPHIC_COLOURS[graphic];
                const unsigned char want[3] = {c.r, c.g, c.b};
                // 16-bit graphics keep five or six bits of each component.
                EXPECT_LE(colour_distance(p.at(x * b + b / 2, y * b + b / 2), want), 18)
                    << "cell " << x << "," << y;
                checked++;
            }
        }
    }
    EXPECT_GT(checked, 200);
}

// A window wider than the picture's shape gets black bars at the sides, the map between them.
TEST_F(ViewerTest, MapPictureOfAnotherShapeHasBars) {
    const Picture p = picture(MAPVIEW_PATH, {"--size", "1000x500", SAMPLE_MAP}, 1000, 500);
    const unsigned char black[3] = {0, 0, 0};
    for (int y : {5, 200, 400}) {
        EXPECT_EQ(colour_distance(p.at(20, y), black), 0) << y;
        EXPECT_EQ(colour_distance(p.at(980, y), black), 0) << y;
    }
    const SampleColour c = SAMPLE_GRAPHIC_COLOURS[SG_WATER];
    const unsigned char water[3] = {c.r, c.g, c.b};
    EXPECT_LE(colour_distance(p.at(515, 20), water), 18);
}

// The colour a sample graphic fills its middle with.
std::vector<unsigned char> graphic_colour(int graphic) {
    const SampleColour c = SAMPLE_GRAPHIC_COLOURS[graphic];
    return {c.r, c.g, c.b};
}

// The middle of cell (x, y) in a picture of the whole map at one pixel per block pixel.
const unsigned char *cell_middle(const Picture &p, int x, int y) {
    const int b = SAMPLE_BLOCK_SIZE;
    return p.at(x * b + b / 2, y * b + b / 2);
}

const int SAMPLE_W = SAMPLE_MAP_WIDTH * SAMPLE_BLOCK_SIZE;
const int SAMPLE_H = SAMPLE_MAP_HEIGHT * SAMPLE_BLOCK_SIZE;

// --whole is the map at one pixel per block pixel, with the band below it unless --no-band;
// --no-band alone gives the map the band's place; --size fits the whole map into another size.
TEST_F(ViewerTest, MapWholeAndWithoutTheBand) {
    const Picture whole =
        picture(MAPVIEW_PATH, {"--whole", SAMPLE_MAP}, SAMPLE_W, SAMPLE_H + VIEWER_BAND_HEIGHT);
    const Picture bare =
        picture(MAPVIEW_PATH, {"--whole", "--no-band", SAMPLE_MAP}, SAMPLE_W, SAMPLE_H);
    const Picture halved =
        picture(MAPVIEW_PATH, {"--whole", "--no-band", "--size", "768x576", SAMPLE_MAP}, 768, 576);
    for (int y = 0; y < SAMPLE_MAP_HEIGHT; y++) {
        for (int x = 0; x < SAMPLE_MAP_WIDTH; x++) {
            const int ground = sample_cell(0, x, y);
            if (ground < SB_WATER || ground > SB_DIRT) {
                continue;
            }
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const std::vector<unsigned char> want = graphic_colour(ground);
            EXPECT_LE(colour_distance(cell_middle(whole, x, y), want.data()), 18);
            EXPECT_LE(colour_distance(cell_middle(bare, x, y), want.data()), 18);
            const int b = SAMPLE_BLOCK_SIZE / 2;
            EXPECT_LE(colour_distance(halved.at(x * b + b / 2, y * b + b / 2), want.data()), 18);
        }
    }
    // The band is what differs, and lies below the map.
    EXPECT_NE(colour_distance(whole.at(10, SAMPLE_H + 10), bare.at(10, SAMPLE_H - 10)), 0);

    // Without the band the view's lowest rows show the map's cells.
    const Picture unbanded = picture(MAPVIEW_PATH, {"--no-band", SAMPLE_MAP});
    const int row = (VIEWER_DESIGN_HEIGHT - 8) / SAMPLE_BLOCK_SIZE;
    const std::vector<unsigned char> want = graphic_colour(sample_ground(0, row));
    EXPECT_LE(colour_distance(cell_middle(unbanded, 0, row), want.data()), 18);
}

// --layer N shows that layer alone: its trees and rocks over the viewer's ground, no sea.
TEST_F(ViewerTest, MapLayerAloneShowsNothingElse) {
    const Picture p = picture(MAPVIEW_PATH, {"--whole", "--no-band", "--layer", "1", SAMPLE_MAP},
                              SAMPLE_W, SAMPLE_H);
    const std::string empty_map =
        file("empty.fmp", map_with([](FmpWriter &w) { w.chunk("MPHD", small_header(0)); }));
    const Picture ground = picture(MAPVIEW_PATH, {"--no-band", empty_map});
    int shapes = 0;
    for (int y = 0; y < SAMPLE_MAP_HEIGHT; y++) {
        for (int x = 0; x < SAMPLE_MAP_WIDTH; x++) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            // A corner of the cell: the trees' and rocks' graphics leave it transparent.
            const int b = SAMPLE_BLOCK_SIZE;
            EXPECT_EQ(colour_distance(p.at(x * b + 1, y * b + 1), ground.at(0, 0)), 0);
            if (sample_cell(1, x, y) != SB_EMPTY) {
                EXPECT_GT(colour_distance(cell_middle(p, x, y), ground.at(0, 0)), 60);
                shapes++;
            }
        }
    }
    EXPECT_GT(shapes, 20);
}

// --time MS: the animations restarted, then stepped 10 times a second for MS milliseconds;
// each lamp shows the frame the readers' own stepping gives it.
TEST_F(ViewerTest, MapTimeStepsTheAnimationsFromTheirRestart) {
    skr_error error;
    for (const int ms : {0, 250, 1250, 3050}) {
        SCOPED_TRACE(ms);
        const Picture p = picture(
            MAPVIEW_PATH, {"--whole", "--no-band", "--time", std::to_string(ms), SAMPLE_MAP},
            SAMPLE_W, SAMPLE_H);
        skr_tilemap *map = skr_tilemap_load(SAMPLE_MAP.c_str(), &error);
        ASSERT_NE(map, nullptr) << error.message;
        skr_tilemap_restart_anims(map);
        for (int step = 0; step < ms / 100; step++) {
            skr_tilemap_step_anims(map);
        }
        for (int n = 0; n < SAMPLE_ANIM_COUNT; n++) {
            const int x = SAMPLE_ANIM_COLUMN + n;
            const skr_block *shown = skr_tilemap_block_at(map, 0, x, SAMPLE_ANIM_ROW);
            ASSERT_NE(shown, nullptr);
            const std::vector<unsigned char> want = graphic_colour(shown->graphic[0]);
            EXPECT_LE(colour_distance(cell_middle(p, x, SAMPLE_ANIM_ROW), want.data()), 18)
                << "animation " << n;
        }
        skr_tilemap_free(map);
    }
}

// The map viewer's own options take their values and nothing else; the mesh viewer has none
// of them; a layer the map does not have is named.
TEST_F(ViewerTest, MapOptionsTakeTheirValues) {
    const std::vector<std::vector<std::string>> wrong = {
        {"--layer", "8"},      {"--layer", "-1"},
        {"--layer", "x"},      {"--layer", ""},
        {"--layer", "1 "},     {"--time", "-1"},
        {"--time", "3600001"}, {"--time", "1.5"},
        {"--time", "+100"},    {"--time", "99999999999999999999"},
    };
    for (std::vector<std::string> args : wrong) {
        SCOPED_TRACE(args[0] + " '" + args[1] + "'");
        args.push_back(SAMPLE_MAP);
        const Outcome r = run(MAPVIEW_PATH, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(args[0] + " wants"), std::string::npos) << r.err;
    }
    for (const char *option : {"--layer", "--time"}) {
        EXPECT_EQ(run(MAPVIEW_PATH, {SAMPLE_MAP, option}).status, 2) << option;
    }
    for (const char *option : {"--whole", "--no-band"}) {
        EXPECT_EQ(run(MESHVIEW_PATH, {option, SAMPLE_MESH}).status, 2) << option;
    }
    EXPECT_EQ(run(MESHVIEW_PATH, {"--layer", "1", SAMPLE_MESH}).status, 2);
    const Outcome r = run(MAPVIEW_PATH, {"--png", dir + "/out.png", "--layer", "5", SAMPLE_MAP});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "skerrow-mapview: " + SAMPLE_MAP + ": the map has no layer 5\n");
    struct stat st;
    EXPECT_NE(stat((dir + "/out.png").c_str(), &st), 0);
}

// The mesh fills the middle of the picture; the content's corners keep the background.
TEST_F(ViewerTest, MeshPictureCoversTheMiddle) {
    const Picture p = picture(MESHVIEW_PATH, {"--quiet", SAMPLE_MESH});
    const unsigned char *background = p.at(2, 2);
    for (auto [x, y] :
         {std::pair{637, 2}, {2, VIEWER_CONTENT_HEIGHT - 3}, {637, VIEWER_CONTENT_HEIGHT - 3}}) {
        EXPECT_EQ(colour_distance(p.at(x, y), background), 0) << x << "," << y;
    }
    for (auto [x, y] : {std::pair{300, 180}, {340, 190}, {290, 240}, {350, 250}}) {
        EXPECT_GT(colour_distance(p.at(x, y), background), 60) << x << "," << y;
    }
}

// The content's pixels whose colour leans to one channel, as a lit face of that colour shows.
int leaning_to(const Picture &p, int channel) {
    int n = 0;
    for (int y = 0; y < VIEWER_CONTENT_HEIGHT; y++) {
        for (int x = 0; x < p.width; x++) {
            const unsigned char *c = p.at(x, y);
            const int others = std::max(c[(channel + 1) % 3], c[(channel + 2) % 3]);
            n += c[channel] > 60 && c[channel] > 2 * others;
        }
    }
    return n;
}

// The cube's lid shows red and its walls blue, or their texture (green here) when it lies beside
// the file under its name in another letter case; --flat draws every face in one colour.
TEST_F(ViewerTest, MeshPictureShowsItsMaterials) {
    const std::string path = file("cube.3ds", scene_cube());
    const Picture plain = picture(MESHVIEW_PATH, {"--quiet", path});
    EXPECT_GT(leaning_to(plain, 0), 500) << "the red lid";
    EXPECT_GT(leaning_to(plain, 2), 500) << "the blue walls";
    EXPECT_EQ(leaning_to(plain, 1), 0);
    std::map<std::string, std::string> f =
        info_fields(run(MESHVIEW_PATH, {"--quiet", "--info", path}).out);
    EXPECT_EQ(f["materials"], "2");
    EXPECT_EQ(f["faces_with_material"], "12");
    EXPECT_EQ(f["textures"], "0 of 1 found");

    std::vector<uint8_t> texels(4 * 4, 0);
    for (size_t i = 0; i < texels.size(); i += 4) {
        texels[i + 1] = texels[i + 3] = 255;
    }
    file("wood.tga", tga_file(2, 2, texels));
    const Picture textured = picture(MESHVIEW_PATH, {"--quiet", path});
    EXPECT_GT(leaning_to(textured, 0), 500) << "the red lid";
    EXPECT_GT(leaning_to(textured, 1), 500) << "the walls' texture";
    EXPECT_EQ(leaning_to(textured, 2), 0);
    f = info_fields(run(MESHVIEW_PATH, {"--quiet", "--info", path}).out);
    EXPECT_EQ(f["textures"], "1 of 1 found");

    const Picture flat = picture(MESHVIEW_PATH, {"--quiet", "--flat", path});
    for (int channel = 0; channel < 3; channel++) {
        EXPECT_EQ(leaning_to(flat, channel), 0) << "channel " << channel;
    }
    // As the same cube without materials or smoothing groups has always been drawn.
    const Picture old =
        picture(MESHVIEW_PATH,
                {"--quiet",
                 file("old.3ds", scene(mesh_object("cube", cube_vertices(), cube_faces(), {})))});
    const size_t content = static_cast<size_t>(VIEWER_CONTENT_HEIGHT) * 640 * 3;
    EXPECT_TRUE(std::equal(flat.px.begin(), flat.px.begin() + content, old.px.begin()));
}

// ---------------------------------------------------------------------------------------------
// One load per start
// ---------------------------------------------------------------------------------------------

// What strace's log of a program says it did with the file whose path ends in name: how many
// times it opened it, and how many reads and seeks it made on the descriptors it got.
struct FileUse {
    int opens = 0, reads = 0, seeks = 0;
};

FileUse use_of(const std::string &log, const std::string &name) {
    FileUse use;
    std::istringstream lines(log);
    std::set<std::string> open_fds;
    for (std::string line; std::getline(lines, line);) {
        // "PID call(arguments) = result", the PID padded with spaces.
        const size_t call = line.find_first_not_of(' ', line.find(' '));
        const size_t paren = line.find('(', call);
        if (call == std::string::npos || paren == std::string::npos) {
            continue;
        }
        const std::string what = line.substr(call, paren - call);
        const std::string first =
            line.substr(paren + 1, line.find_first_of(",)", paren) - paren - 1);
        const size_t equals = line.rfind("= ");
        const std::string result = equals == std::string::npos ? "" : line.substr(equals + 2);
        if (what.rfind("open", 0) == 0 && line.find(name + "\"") != std::string::npos &&
            result.rfind('-', 0) != 0) {
            use.opens++;
            open_fds.insert(result.substr(0, result.find(' ')));
        } else if (open_fds.count(first) != 0) {
            use.reads += what == "read" || what == "pread64";
            use.seeks += what == "lseek";
            if (what == "close") {
                open_fds.erase(first);
            }
        }
    }
    return use;
}

// Each viewer opens its file once, whether it only prints its figures or draws it in a window;
// the font image it draws with is read in one go, without a seek.
TEST_F(ViewerTest, ViewersOpenTheirFileOnceAndReadTheFontInOneGo) {
    const std::string log = dir + "/calls";
    const struct {
        const char *program;
        std::string file;
        std::vector<std::string> options;
        bool font;
    } cases[] = {
        {MAPVIEW_PATH, SAMPLE_MAP, {"--info"}, false},
        {MAPVIEW_PATH, SAMPLE_MAP, {"--png", dir + "/map.png"}, true},
        {MESHVIEW_PATH, SAMPLE_MESH, {"--quiet", "--info"}, false},
        {MESHVIEW_PATH, SAMPLE_MESH, {"--quiet", "--png", dir + "/mesh.png"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.options.back());
        // LeakSanitizer cannot run under ptrace: a sanitizer build's leak check is left out.
        const std::string calls_traced = "trace=open,openat,openat2,read,pread64,lseek,close";
        std::vector<std::string> args = {
            "-f", "-qq", "-E",     "ASAN_OPTIONS=detect_leaks=0", "-e", calls_traced,
            "-o", log,   c.program};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.file);
        const Outcome r = run("/usr/bin/strace", args);
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string calls = read_text(log);
        EXPECT_EQ(use_of(calls, c.file).opens, 1) << calls;
        if (c.font) {
            const FileUse font = use_of(calls, "/media/Font.tga");
            EXPECT_EQ(font.opens, 1);
            EXPECT_EQ(font.reads, 1);
            EXPECT_EQ(font.seeks, 0);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Refused and damaged files: one line on standard error naming the file, status 1
// ---------------------------------------------------------------------------------------------

struct BadFile {
    const char *name;
    std::function<std::string(ViewerTest &)> make; // returns the path
    const char *message;                           // a part of the one line expected
};

Bytes sample_bytes(const std::string &path) {
    const std::string s = read_text(path);
    return Bytes(s.begin(), s.end());
}

std::string make_folder(ViewerTest &t, const char *name) {
    const std::string path = t.dir + "/" + name;
    mkdir(path.c_str(), 0755);
    return path;
}

// A pipe that nobody writes to: opening it to read would wait for ever.
std::string make_pipe(ViewerTest &t, const char *name) {
    const std::string path = t.dir + "/" + name;
    EXPECT_TRUE(make_fifo(path));
    return path;
}

class BadFileTest : public ViewerTest, public ::testing::WithParamInterface<BadFile> {
  protected:
    // Runs the viewer with the arguments and the file, and checks the refusal.
    void expect_refused(const char *program, std::vector<std::string> args) {
        const BadFile &bad = GetParam();
        const std::string path = bad.make(*this);
        args.push_back(path);
        const Outcome r = run(program, args);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(bad.message), std::string::npos) << r.err;
    }
};

const BadFile BAD_MAPS[] = {
    {"missing", [](ViewerTest &t) { return t.dir + "/none.fmp"; }, "open error"},
    {"empty", [](ViewerTest &t) { return t.file("empty.fmp", {}); }, "format error"},
    {"directory", [](ViewerTest &t) { return make_folder(t, "folder.fmp"); }, "open error"},
    {"pipe", [](ViewerTest &t) { return make_pipe(t, "pipe.fmp"); }, "open error"},
    {"truncated",
     [](ViewerTest &t) {
         Bytes b = sample_bytes(SAMPLE_MAP);
         b.resize(b.size() / 2);
         return t.file("half.fmp", b);
     },
     "format error"},
    {"chunk_past_end",
     [](ViewerTest &t) {
         return t.file("chunk.fmp", map_with([](FmpWriter &w) {
                           w.chunk("MPHD", small_header(0));
                           w.chunk("BODY", Bytes(2, 0), 4000);
                       }));
     },
     "format error"},
    {"bad_header",
     [](ViewerTest &t) {
         return t.file("header.fmp",
                       map_with([](FmpWriter &w) { w.chunk("MPHD", small_header(1)); }));
     },
     "header error"},
    {"not_a_map",
     [](ViewerTest &t) {
         Bytes b = map_with([](FmpWriter &w) { w.chunk("MPHD", small_header(0)); });
         b[8] = 'X';
         return t.file("xmap.fmp", b);
     },
     "format error"},
    {"a_mesh", [](ViewerTest &t) { return t.file("mesh.fmp", sample_bytes(SAMPLE_MESH)); },
     "format error"},
};

class MapRefusalTest : public BadFileTest {};

// --info reads without a window, --png with one: both refuse alike.
TEST_P(MapRefusalTest, InfoRefuses) {
    expect_refused(MAPVIEW_PATH, {"--info"});
}

TEST_P(MapRefusalTest, PictureRefusedAndNotWritten) {
    expect_refused(MAPVIEW_PATH, {"--png", dir + "/out.png"});
    struct stat st;
    EXPECT_NE(stat((dir + "/out.png").c_str(), &st), 0);
}

INSTANTIATE_TEST_SUITE_P(Maps, MapRefusalTest, ::testing::ValuesIn(BAD_MAPS),
                         [](const auto &info) { return std::string(info.param.name); });

// The mesh reader refuses only what it cannot open, and what is no regular file.
const BadFile BAD_MESHES[] = {
    {"missing", [](ViewerTest &t) { return t.dir + "/none.3ds"; }, "cannot open"},
    {"directory", [](ViewerTest &t) { return make_folder(t, "folder.3ds"); }, "not a regular file"},
    {"pipe", [](ViewerTest &t) { return make_pipe(t, "pipe.3ds"); }, "not a regular file"},
};

class MeshRefusalTest : public BadFileTest {};

TEST_P(MeshRefusalTest, InfoRefuses) {
    expect_refused(MESHVIEW_PATH, {"--quiet", "--info"});
}

TEST_P(MeshRefusalTest, PictureRefusedAndNotWritten) {
    expect_refused(MESHVIEW_PATH, {"--quiet", "--png", dir + "/out.png"});
    struct stat st;
    EXPECT_NE(stat((dir + "/out.png").c_str(), &st), 0);
}

INSTANTIATE_TEST_SUITE_P(Meshes, MeshRefusalTest, ::testing::ValuesIn(BAD_MESHES),
                         [](const auto &info) { return std::string(info.param.name); });

// Damaged meshes the reader reads as far as they make sense: the viewer shows what it got, with
// the reader's figures, and where no triangle came through the picture is the background.
const BadFile DAMAGED_MESHES[] = {
    {"empty", [](ViewerTest &t) { return t.file("empty.3ds", {}); }, ""},
    {"truncated",
     [](ViewerTest &t) {
         Bytes b = sample_bytes(SAMPLE_MESH);
         b.resize(200);
         return t.file("cut.3ds", b);
     },
     ""},
    {"a_map", [](ViewerTest &t) { return t.file("map.3ds", sample_bytes(SAMPLE_MAP)); }, ""},
};

class DamagedMeshTest : public BadFileTest {};

TEST_P(DamagedMeshTest, OpensWithTheReadersFigures) {
    const std::string path = GetParam().make(*this);
    expect_mesh_info_is_the_readers(*this, path);
    const Picture p = picture(MESHVIEW_PATH, {"--quiet", path});
    // Off the centre's mark, the content is the background all over.
    for (auto [x, y] : {std::pair{100, 100}, {540, 100}, {200, 300}, {500, 350}}) {
        EXPECT_EQ(colour_distance(p.at(x, y), p.at(2, 2)), 0) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Meshes, DamagedMeshTest, ::testing::ValuesIn(DAMAGED_MESHES),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The command line
// ---------------------------------------------------------------------------------------------

TEST_F(ViewerTest, HelpAndUsageErrors) {
    for (const char *program : {MAPVIEW_PATH, MESHVIEW_PATH}) {
        const Outcome help = run(program, {"--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("Usage: skerrow-", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("--png OUT.png"), std::string::npos);
        EXPECT_NE(help.out.find("Sample files: "), std::string::npos);

        const std::vector<std::vector<std::string>> wrong = {
            {},
            {"--bogus", SAMPLE_MAP},
            {SAMPLE_MAP, SAMPLE_MESH},
            {SAMPLE_MAP, "--png"},
            {"--", SAMPLE_MAP, SAMPLE_MESH},
            {"--"},
        };
        for (const auto &args : wrong) {
            const Outcome r = run(program, args);
            EXPECT_EQ(r.status, 2) << program << " " << args.size();
            EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        }
    }
    // Only the mesh viewer has reader lines to silence.
    EXPECT_EQ(run(MAPVIEW_PATH, {"--quiet", "--info", SAMPLE_MAP}).status, 2);
}

// --size takes two decimal numbers of 1 to 8192 around an x, and nothing else.
TEST_F(ViewerTest, SizeIsTwoWholeNumbersAndNothingElse) {
    const char *const wrong[] = {
        "640",      "0x480",     "640x0",        "8193x480",     "640x8193",
        "640x480x", "640x480x1", "4294967297x1", "1x4294967297", "640x4294967776",
        " 640x480", "640x 480",  "640x480 ",     "+640x480",     "+640x+480",
        "640x-480", "-640x480",  "640X480",      "x480",         "640x",
        "",         "1e3x480",   "0x10x20",      "６４０x480",
    };
    for (const char *size : wrong) {
        SCOPED_TRACE(std::string("'") + size + "'");
        const Outcome r =
            run(MAPVIEW_PATH, {"--png", dir + "/out.png", "--size", size, SAMPLE_MAP});
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--size"), std::string::npos) << r.err;
        struct stat st;
        EXPECT_NE(stat((dir + "/out.png").c_str(), &st), 0) << "a picture was written";
    }
    const struct {
        const char *size;
        int width, height;
    } right[] = {{"1x1", 1, 1}, {"007x005", 7, 5}, {"8192x2", 8192, 2}};
    for (const auto &c : right) {
        SCOPED_TRACE(c.size);
        picture(MAPVIEW_PATH, {"--size", c.size, SAMPLE_MAP}, c.width, c.height);
    }
}

// After "--" an argument that starts with a dash is the file. The viewer runs in the test's folder,
// where the file is.
TEST_F(ViewerTest, DoubleDashEndsTheOptions) {
    const std::string dashed = file("-islands.fmp", sample_bytes(SAMPLE_MAP));
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    const Outcome named = run(MAPVIEW_PATH, {"--info", "--", "-islands.fmp"});
    const Outcome unknown = run(MAPVIEW_PATH, {"--info", "-islands.fmp"});
    ASSERT_EQ(chdir(here), 0);
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(info_fields(named.out)["file"], "-islands.fmp");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("unknown option -islands.fmp"), std::string::npos) << unknown.err;
}

// ---------------------------------------------------------------------------------------------
// --png: every byte written, or a failure that leaves what was there
// ---------------------------------------------------------------------------------------------

// What --png leaves when it cannot write: status 1, one line naming the file and the reason, and
// an existing picture byte for byte, with no temporary file beside it. Root writes anywhere, so
// the viewer runs without that power, as a user's would.
TEST_F(ViewerTest, FailedPictureWritesLeaveTheOldPicture) {
    const std::string old_picture = dir + "/old.png";
    picture(MAPVIEW_PATH, {"--size", "16x12", SAMPLE_MAP}, 16, 12);
    ASSERT_EQ(rename((dir + "/out.png").c_str(), old_picture.c_str()), 0);
    const std::string old_bytes = read_text(old_picture);

    const std::string full = dir + "/full";
    ASSERT_EQ(mkdir(full.c_str(), 0700), 0);
    const bool mounted =
        std::system(("mount -t tmpfs -o size=16k tmpfs '" + full + "' 2>/dev/null").c_str()) == 0;
    const std::string readonly = dir + "/readonly";
    ASSERT_EQ(mkdir(readonly.c_str(), 0700), 0);
    const struct {
        const char *name;
        std::string folder; // where the old picture is put first, or "" for none
        std::string out;
        const char *reason;
    } cases[] = {
        {"a device that is full", "", "/dev/full", "No space left on device"},
        {"a missing folder", "", dir + "/none/out.png", "No such file or directory"},
        {"a read-only folder", readonly, readonly + "/out.png", "Permission denied"},
        {"a full file system", mounted ? full : "", full + "/out.png", "No space left on device"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.out.rfind(full, 0) == 0 && !mounted) {
            std::printf("no tmpfs could be mounted: the full file system is not tried\n");
            continue;
        }
        if (!c.folder.empty()) {
            ASSERT_TRUE(write_file(c.out, Bytes(old_bytes.begin(), old_bytes.end())));
        }
        chmod(readonly.c_str(), 0500);
        const Outcome r =
            run("/usr/bin/setpriv", {"--bounding-set=-dac_override,-dac_read_search,-fowner", "--",
                                     MAPVIEW_PATH, "--png", c.out, SAMPLE_MAP});
        chmod(readonly.c_str(), 0700);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  std::string("skerrow-mapview: cannot write ") + c.out + ": " + c.reason + "\n");
        if (!c.folder.empty()) {
            EXPECT_EQ(read_text(c.out), old_bytes);
            EXPECT_EQ(names_in(c.folder), std::vector<std::string>{"out.png"});
        }
    }
    if (mounted) {
        EXPECT_EQ(std::system(("umount '" + full + "'").c_str()), 0);
    }
}

// A stop signal while --png writes leaves the old picture and no temporary file, and ends the
// viewer as the signal does (strace sends it at the flush of the written file); a picture past
// the file size limit is a failed write like any other.
TEST_F(ViewerTest, StopSignalsDuringAPictureLeaveTheOldOne) {
    const std::string out = dir + "/old.png";
    ASSERT_TRUE(write_file(out, Bytes{'o', 'l', 'd'}));
    // The programs' outputs are kept beside it.
    const std::vector<std::string> before = {"old.png", "stderr", "stdout"};
    for (const StopSignal &sig : STOP_SIGNALS) {
        SCOPED_TRACE(sig.name);
        const Outcome r =
            run_stopped_while_writing(MAPVIEW_PATH, {"--png", out, SAMPLE_MAP}, dir, sig.name);
        EXPECT_EQ(r.status, 128 + sig.number) << r.err;
        EXPECT_EQ(read_text(out), "old");
        EXPECT_EQ(names_in(dir), before);
    }
    const Outcome r = run_with_small_file_limit(MAPVIEW_PATH, {"--png", out, SAMPLE_MAP}, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "skerrow-mapview: cannot write " + out + ": File too large\n");
    EXPECT_EQ(read_text(out), "old");
}

// --png through a link of the user's own that leads to no file makes the picture where it leads,
// and the link stays; through another user's, nothing is written.
TEST_F(ViewerTest, PicturesThroughLinksToNoFile) {
    const std::string made = dir + "/made.png", link_name = dir + "/link.png";
    ASSERT_EQ(symlink("made.png", link_name.c_str()), 0);
    const Outcome r = run(MAPVIEW_PATH, {"--png", link_name, "--size", "16x12", SAMPLE_MAP});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(load_png(made).width, 16);
    struct stat st;
    ASSERT_EQ(lstat(link_name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced";
    if (geteuid() != 0) {
        return;
    }
    const std::string theirs = dir + "/theirs.png";
    ASSERT_EQ(symlink("aimed.png", theirs.c_str()), 0);
    ASSERT_EQ(lchown(theirs.c_str(), 12345, 12345), 0);
    const Outcome refused = run(MAPVIEW_PATH, {"--png", theirs, SAMPLE_MAP});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "skerrow-mapview: cannot write " + theirs +
                               ": a symbolic link of another user that leads to no file\n");
    EXPECT_EQ(inode_of(dir + "/aimed.png"), 0u);
}

// A regular file is replaced whole by a new one (a second name for the old file keeps the old
// picture) with the old one's permissions; a symbolic link stays and its file is replaced; a
// new file gets what the umask allows; a FIFO is written into, not replaced.
TEST_F(ViewerTest, PictureWritesReplaceFilesAndWriteIntoFifos) {
    const mode_t saved_umask = umask(022);
    picture(MAPVIEW_PATH, {"--size", "16x12", SAMPLE_MAP}, 16, 12);
    umask(saved_umask);
    const std::string out = dir + "/out.png";
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~0022u) << "a new picture";

    const std::string small = read_text(out);
    const std::string second_name = dir + "/second.png";
    ASSERT_EQ(link(out.c_str(), second_name.c_str()), 0);
    ASSERT_EQ(chmod(out.c_str(), 0604), 0);
    const std::string link_name = dir + "/link.png";
    ASSERT_EQ(symlink(out.c_str(), link_name.c_str()), 0);
    const Outcome r = run(MAPVIEW_PATH, {"--png", link_name, "--size", "32x24", SAMPLE_MAP});
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat link_st;
    ASSERT_EQ(lstat(link_name.c_str(), &link_st), 0);
    EXPECT_TRUE(S_ISLNK(link_st.st_mode)) << "the link was replaced";
    EXPECT_EQ(load_png(out).width, 32);
    EXPECT_EQ(read_text(second_name), small);
    EXPECT_NE(inode_of(out), inode_of(second_name));
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(names_in(dir),
              (std::vector<std::string>{"link.png", "out.png", "second.png", "stderr", "stdout"}));

    const std::string fifo = dir + "/fifo.png";
    ASSERT_TRUE(make_fifo(fifo));
    const std::string copied = dir + "/from-fifo.png";
    const pid_t reader = fork();
    if (reader == 0) {
        const std::string command = "cat '" + fifo + "' > '" + copied + "'";
        _exit(std::system(command.c_str()) == 0 ? 0 : 1);
    }
    const Outcome through = run(MAPVIEW_PATH, {"--png", fifo, "--size", "20x10", SAMPLE_MAP});
    int status = 0;
    waitpid(reader, &status, 0);
    EXPECT_EQ(through.status, 0) << through.err;
    const Picture p = load_png(copied);
    EXPECT_EQ(p.width, 20);
    EXPECT_EQ(p.height, 10);
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
}

} // namespace
