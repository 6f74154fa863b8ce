// Tests of the start-up GL state and texture loading, with real files and the real error box.
#include <gtest/gtest.h>

#include <GL/gl.h>  // Required for: state and texture queries
#include <unistd.h> // Required for: getcwd, chdir, getpid

#include <algorithm>  // Required for: std::max, std::count
#include <cstdio>     // Required for: std::fopen, std::fwrite, std::remove
#include <cstdlib>    // Required for: std::getenv, std::system
#include <filesystem> // Required for: std::filesystem::create_directories, remove_all
#include <fstream>    // Required for: std::ifstream, std::ofstream
#include <set>        // Required for: std::set
#include <string>     // Required for: std::string
#include <vector>     // Required for: std::vector

#include "render/gl_state.h"
#include "render/media_files.h"
#include "tests/support/gl_context.h"
#include "tests/support/x_window.h"

namespace {

// A 4 x 4 TGA of one colour, 32-bit, lower-left origin.
void write_tga(const std::string &path, unsigned char r, unsigned char g, unsigned char b) {
    std::vector<unsigned char> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = 4;
    bytes[14] = 4;
    bytes[16] = 32;
    bytes[17] = 8;
    for (int i = 0; i < 16; i++) {
        bytes.insert(bytes.end(), {b, g, r, 200});
    }
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

GLint tex_param(GLenum name) {
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &v);
    return v;
}

// Levels of the bound texture that form a chain down from level 0 and end at 1 x 1 at the most.
// Levels a reused name held from an earlier, larger image do not count.
int levels() {
    GLint w0 = 0, h0 = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w0);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h0);
    int n = 0;
    while (w0 > 0 && h0 > 0) {
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, n, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, n, GL_TEXTURE_HEIGHT, &h);
        if (w != std::max(1, w0 >> n) || h != std::max(1, h0 >> n)) {
            break;
        }
        n++;
        if (w == 1 && h == 1) {
            break;
        }
    }
    return n;
}

void expect_game_sampling(GLuint texture) {
    EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_S), GL_REPEAT) << "texture " << texture;
    EXPECT_EQ(tex_param(GL_TEXTURE_WRAP_T), GL_REPEAT) << "texture " << texture;
    EXPECT_EQ(tex_param(GL_TEXTURE_MAG_FILTER), GL_LINEAR) << "texture " << texture;
    EXPECT_EQ(tex_param(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR) << "texture " << texture;
}

// Other sampling than the game's, so a test sees load_texture set its own.
void set_other_sampling(GLuint texture) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// A fresh folder for the test's files; the working folder is restored when it goes.
struct TempFolder {
    std::string path;
    std::string previous;
    TempFolder() {
        static int serial = 0;
        path = testing::TempDir() + "skerrow_gl_state_" + std::to_string(getpid()) + "_" +
               std::to_string(serial++);
        std::filesystem::create_directories(path + "/media");
        char cwd[4096];
        previous = getcwd(cwd, sizeof cwd) ? cwd : ".";
    }
    void enter() {
        ASSERT_EQ(chdir(path.c_str()), 0);
    }
    ~TempFolder() {
        if (chdir(previous.c_str()) != 0) {
            ADD_FAILURE() << "cannot return to " << previous;
        }
        std::filesystem::remove_all(path);
    }
};

// ----------------------------------------------------------------------------------------------
// load_texture
// ----------------------------------------------------------------------------------------------

struct LoadCase {
    const char *name;
    bool present;
    int mipmap;
    GLuint texture;
    int result;
    bool chain; // a full mipmap chain expected
};

class LoadTextureTest : public GlTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTextureTest, SetsTheSamplingAndLoadsIntoTheName) {
    const LoadCase &c = GetParam();
    TempFolder folder;
    const std::string path = folder.path + "/media/image.tga";
    if (c.present) {
        write_tga(path, 10, 20, 30);
    }
    set_other_sampling(c.texture);

    int result = -1;
    int boxes = 0;
    {
        BoxAnswerer dismiss("Quorvane", "Return");
        result = load_texture(path.c_str(), static_cast<int>(c.texture), c.mipmap);
        boxes = dismiss.finish();
    }

    EXPECT_EQ(result, c.result);
    // One error box for a missing file, none for a loaded one.
    EXPECT_EQ(boxes, c.present ? 0 : 1);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(c.texture));
    // The sampling belongs to the texture object, loaded or not.
    expect_game_sampling(c.texture);
    EXPECT_EQ(levels(), c.present ? (c.chain ? 3 : 1) : 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glBindTexture(GL_TEXTURE_2D, 0);
}

INSTANTIATE_TEST_SUITE_P(Loads, LoadTextureTest,
                         testing::Values(LoadCase{"mipmapped", true, 1, 40, 1, true},
                                         LoadCase{"no_mipmaps_0", true, 0, 41, 1, false},
                                         // Only 1 asks for mipmaps.
                                         LoadCase{"no_mipmaps_2", true, 2, 42, 1, false},
                                         LoadCase{"no_mipmaps_4", true, 4, 43, 1, false},
                                         // The Jupiter image goes into GL's default texture object.
                                         LoadCase{"default_texture_object", true, 1, 0, 1, true},
                                         LoadCase{"missing", false, 1, 44, 0, false},
                                         LoadCase{"missing_no_mipmaps", false, 0, 45, 0, false}),
                         [](const testing::TestParamInfo<LoadCase> &i) {
                             return std::string(i.param.name);
                         });

TEST_F(GlTest, MissingFileWithAVeryLongPathStillShowsOneBox) {
    const std::string path = "media/" + std::string(400, 'x') + ".tga";
    int result = -1;
    int boxes = 0;
    {
        BoxAnswerer dismiss("Quorvane", "Return");
        result = load_texture(path.c_str(), 46, 1);
        boxes = dismiss.finish();
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(boxes, 1);
}

// ----------------------------------------------------------------------------------------------
// init_graphics
// ----------------------------------------------------------------------------------------------

struct TableRow {
    TextureTable texture;
    const char *file;
};

// The game's own list, so the test loads exactly the files the game does.
const TableRow table[] = {
#define MEDIA_TEXTURE(texture, file, log_name) {texture, file},
#include "render/media_files.inc"
};
constexpr int TABLE_ROWS = sizeof table / sizeof table[0];

unsigned char colour_of(int row) {
    return static_cast<unsigned char>(20 * row + 15);
}

// State init_graphics does not own, set to something else first.
void set_foreign_state() {
    glClearColor(0.3f, 0.4f, 0.5f, 0.6f);
    glShadeModel(GL_FLAT);
    glMatrixMode(GL_PROJECTION);
    glFrustum(-1, 1, -1, 1, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_FOG);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
}

void expect_start_up_state() {
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    for (float c : clear) {
        EXPECT_EQ(c, 0.0f);
    }
    GLint v = 0;
    glGetIntegerv(GL_SHADE_MODEL, &v);
    EXPECT_EQ(v, GL_SMOOTH);
    glGetIntegerv(GL_MATRIX_MODE, &v);
    EXPECT_EQ(v, GL_PROJECTION);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(projection[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    }
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glGetIntegerv(GL_DEPTH_FUNC, &v);
    EXPECT_EQ(v, GL_ALWAYS);
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &v);
    EXPECT_EQ(v, TEX_SAT);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// What the rest of the game relies on in the list: each texture name and each file once, every
// planet of the level generator's run among them, and the satellite, whose absence ends the
// program, last.
TEST(TextureList, NamesEachTextureOnceWithThePlanetsAndTheSatelliteLast) {
    std::set<int> names;
    std::set<std::string> files;
    for (const TableRow &row : table) {
        names.insert(row.texture);
        files.insert(row.file);
    }
    EXPECT_EQ(names.size(), static_cast<size_t>(TABLE_ROWS));
    EXPECT_EQ(files.size(), static_cast<size_t>(TABLE_ROWS));
    for (int planet = TEX_JUPITER; planet <= TEX_VENUS; planet++) {
        EXPECT_EQ(names.count(planet), 1u) << "planet texture " << planet;
    }
    EXPECT_EQ(table[TABLE_ROWS - 1].texture, TEX_SAT);
}

class InitGraphicsTest : public GlTest {
  protected:
    void TearDown() override {
        glMatrixMode(GL_MODELVIEW);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDepthFunc(GL_LESS);
    }
};

TEST_F(InitGraphicsTest, LoadsEveryFileIntoItsNameAndSetsTheStartUpState) {
    TempFolder folder;
    for (int row = 0; row < TABLE_ROWS; row++) {
        write_tga(folder.path + "/" + table[row].file, colour_of(row), 7, 9);
    }
    for (const TableRow &row : table) {
        set_other_sampling(row.texture);
    }
    set_foreign_state();
    folder.enter();

    int boxes = 0;
    bool loaded = false;
    {
        BoxAnswerer dismiss("Quorvane", "Return");
        testing::internal::CaptureStdout();
        loaded = init_graphics();
        (void)testing::internal::GetCapturedStdout();
        boxes = dismiss.finish();
    }
    EXPECT_TRUE(loaded);
    EXPECT_EQ(boxes, 0);
    expect_start_up_state();

    for (int row = 0; row < TABLE_ROWS; row++) {
        const GLuint name = table[row].texture;
        glBindTexture(GL_TEXTURE_2D, name);
        expect_game_sampling(name);
        EXPECT_EQ(levels(), 3) << table[row].file;
        unsigned char texels[4 * 4 * 4];
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        EXPECT_EQ(texels[0], colour_of(row)) << table[row].file << " in texture " << name;
        // The alpha channel is kept: sprites and text blend with it.
        EXPECT_EQ(texels[3], 200) << table[row].file;
    }
}

struct MissingCase {
    const char *name;
    std::vector<const char *> missing;
    bool loaded; // what init_graphics returns: false without the satellite
};

class InitGraphicsMissingTest : public InitGraphicsTest,
                                public testing::WithParamInterface<MissingCase> {};

// Each missing file: its box, its log line with 0, and its line on standard error; every file is
// tried, and only the satellite decides the result. Ending the program is the caller's choice.
TEST_P(InitGraphicsMissingTest, ReportsEachMissingFileAndReturnsWhetherTheGameCanRun) {
    const MissingCase &c = GetParam();
    TempFolder folder;
    for (int row = 0; row < TABLE_ROWS; row++) {
        write_tga(folder.path + "/" + table[row].file, colour_of(row), 7, 9);
    }
    for (const char *file : c.missing) {
        std::filesystem::remove(folder.path + "/media/" + file);
    }
    folder.enter();

    bool loaded = !c.loaded;
    int boxes = 0;
    std::string log, errors;
    {
        BoxAnswerer dismiss("Quorvane", "Return");
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        loaded = init_graphics();
        errors = testing::internal::GetCapturedStderr();
        log = testing::internal::GetCapturedStdout();
        boxes = dismiss.finish();
    }
    EXPECT_EQ(loaded, c.loaded);
    // X may give consecutive boxes the same window id, so the answerer sees one box at least;
    // the lines on standard error tell the boxes apart.
    EXPECT_GE(boxes, 1);
    for (const char *file : c.missing) {
        const std::string path = std::string("media/") + file;
        EXPECT_NE(errors.find("skerrow: Texture file: " + path + " not found"), std::string::npos)
            << errors;
    }
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), static_cast<long>(c.missing.size()))
        << errors;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), TABLE_ROWS) << log;
}

INSTANTIATE_TEST_SUITE_P(Missing, InitGraphicsMissingTest,
                         testing::Values(MissingCase{"venus", {"Venus.tga"}, true},
                                         MissingCase{"satellite", {"Sat.tga"}, false},
                                         MissingCase{"several_with_the_satellite",
                                                     {"mouse.tga", "Sat.tga", "logo.tga"},
                                                     false}),
                         [](const testing::TestParamInfo<MissingCase> &i) {
                             return std::string(i.param.name);
                         });

TEST(MediaFolderTest, IsFoundOnlyAsAFolderInTheWorkingFolder) {
    TempFolder folder;
    folder.enter();
    EXPECT_TRUE(media_folder_present());
    std::filesystem::remove_all(folder.path + "/media");
    EXPECT_FALSE(media_folder_present());
    // A file of that name is not the folder.
    { std::ofstream(folder.path + "/media") << "not a folder"; }
    EXPECT_FALSE(media_folder_present());
    std::filesystem::remove(folder.path + "/media");
    std::filesystem::create_directories(folder.path + "/elsewhere");
    std::filesystem::create_directory_symlink(folder.path + "/elsewhere", folder.path + "/media");
    EXPECT_TRUE(media_folder_present());
}

// The generated game images, as the game finds them beside it.
TEST_F(InitGraphicsTest, LoadsTheGameImagesWithFullMipmapChains) {
    const char *game_dir = std::getenv("SKERROW_GAME_DIR");
    if (game_dir == nullptr) {
        GTEST_SKIP() << "no game folder";
    }
    for (const TableRow &row : table) {
        if (!std::filesystem::exists(std::string(game_dir) + "/" + row.file)) {
            GTEST_SKIP() << "the game folder has no " << row.file;
        }
    }
    char cwd[4096];
    const std::string previous = getcwd(cwd, sizeof cwd) ? cwd : ".";
    ASSERT_EQ(chdir(game_dir), 0);
    std::string log;
    int boxes = 0;
    {
        BoxAnswerer dismiss("Quorvane", "Return");
        testing::internal::CaptureStdout();
        EXPECT_TRUE(init_graphics());
        log = testing::internal::GetCapturedStdout();
        boxes = dismiss.finish();
    }
    ASSERT_EQ(chdir(previous.c_str()), 0);
    EXPECT_EQ(boxes, 0) << log;
    expect_start_up_state();
    for (const TableRow &row : table) {
        glBindTexture(GL_TEXTURE_2D, row.texture);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        ASSERT_GT(w, 0) << row.file;
        ASSERT_GT(h, 0) << row.file;
        int expected = 1;
        for (int size = std::max(w, h); size > 1; size /= 2) {
            expected++;
        }
        EXPECT_EQ(levels(), expected) << row.file;
        expect_game_sampling(row.texture);
    }
}

} // namespace
