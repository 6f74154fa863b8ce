// Tests of the library's GL upload (skerrow/tilemap_gl.h) against real GL: fresh texture names
// holding the map's pixels, the caller's GL state and textures left alone; and the tile map's
// textures of every fixture holding the library's pixels.
#include "skerrow/tilemap_gl.h"

#include "library/tilemap_internal.h"
#include "tests/support/gl_context.h"
#include "tilemap/tilemap.h"
#include "tools/formats/fmp_writer.h"

#include <GL/gl.h>      // Required for: glGetTexImage(), glGetTexLevelParameteriv()
#include <GLFW/glfw3.h> // Required for: glfwGetCurrentContext(), glfwMakeContextCurrent()

#include <dirent.h> // Required for: opendir(), readdir(), closedir()

#include <algorithm> // Required for: std::find(), std::sort(), std::unique()
#include <cstdlib>   // Required for: std::getenv()
#include <string>    // Required for: std::string
#include <vector>    // Required for: std::vector

#ifndef GL_CLAMP_TO_EDGE
// Clamping to the edge came with GL 1.2, so a gl.h that stops at 1.1 does not define the name.
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace {

// Clears the tile map after each test, even one that a failed ASSERT left early, so what
// tilemap_load_file put there does not reach the next test.
class TilemapGl : public GlTest {
  protected:
    void TearDown() override {
        tilemap_clear();
    }
};

std::string sample_map() {
    const char *dir = std::getenv("SKERROW_GAME_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/samples/islands.fmp";
}

// Reads level 0 back as RGBA bytes, four to a pixel. It leaves the name bound, which the wrap and
// filter queries of the upload test rely on. A texture without an image has a width and height of
// 0 and gives an empty vector, so comparing it with real pixels fails.
std::vector<uint8_t> texture_rgba(GLuint name, GLint *w, GLint *h) {
    glBindTexture(GL_TEXTURE_2D, name);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, h);
    std::vector<uint8_t> pixels(static_cast<size_t>(*w) * static_cast<size_t>(*h) * 4);
    // Rows must follow each other without padding to fit the buffer: at an alignment of 8, a 1 x 2
    // texture would have its second row written at byte 8 of an 8-byte buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (!pixels.empty()) {
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    return pixels;
}

// The map must hold graphic g, as the pointer is used unchecked.
std::vector<uint8_t> graphic_of(const skr_tilemap *map, int g) {
    const uint8_t *p = skr_tilemap_graphic(map, g);
    return std::vector<uint8_t>(p,
                                p + static_cast<size_t>(map->block_width) * map->block_height * 4);
}

TEST_F(TilemapGl, UploadMakesFreshTexturesOfTheMapsPixels) {
    // The caller's own textures and state, which the upload must leave as they are.
    GLuint own[3];
    glGenTextures(3, own);
    const uint8_t stale[4] = {1, 2, 3, 4};
    for (GLuint name : own) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, stale);
    }
    // The middle name and an alignment of 8 differ from GL's defaults of 0 and 4, so state that
    // was reset rather than restored shows up below.
    glBindTexture(GL_TEXTURE_2D, own[1]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);

    skr_error error;
    skr_tilemap *map = skr_tilemap_load(sample_map().c_str(), &error);
    ASSERT_NE(map, nullptr) << error.message;
    // With fewer than two graphics the check for distinct names would prove nothing.
    ASSERT_GT(map->graphic_count, 1);
    std::vector<unsigned> names(static_cast<size_t>(map->graphic_count), 0);
    ASSERT_EQ(skr_tilemap_gl_upload(map, names.data(), &error), 0) << error.message;
    EXPECT_EQ(error.code, SKR_OK);

    GLint value = 0;
    // The binding has to be read before texture_rgba is called, which binds other textures.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(static_cast<GLuint>(value), own[1]);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 8);
    // Sorted in a copy: std::unique finds only neighbouring duplicates, while names must stay in
    // graphic order for the loop below.
    std::vector<unsigned> distinct = names;
    std::sort(distinct.begin(), distinct.end());
    EXPECT_EQ(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (int g = 0; g < map->graphic_count; g++) {
        SCOPED_TRACE(g);
        ASSERT_NE(names[g], 0u);
        EXPECT_EQ(std::find(own, own + 3, names[g]), own + 3) << "a name the caller holds";
        GLint w = 0, h = 0;
        EXPECT_EQ(texture_rgba(names[g], &w, &h), graphic_of(map, g));
        EXPECT_EQ(w, map->block_width);
        EXPECT_EQ(h, map->block_height);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
        EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
        EXPECT_EQ(value, GL_LINEAR);
    }
    // The pixel 1, 2, 3, 4 must still be there in each, at 1 x 1, or the upload wrote into a
    // texture of the caller's.
    for (GLuint name : own) {
        GLint w = 0, h = 0;
        EXPECT_EQ(texture_rgba(name, &w, &h), std::vector<uint8_t>(stale, stale + 4));
    }
    glDeleteTextures(static_cast<GLsizei>(names.size()), names.data());
    glDeleteTextures(3, own);
    skr_tilemap_free(map);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(TilemapGl, MapsWithoutGraphicsOrContextMakeNoTexture) {
    FmpWriter w;
    FmpHeader h;
    h.graphic_count = 2;
    w.chunk("MPHD", w.header(h));
    // Taken before BGFX is added, so this image states two graphics in its header but holds no
    // pixels for them.
    const Bytes bare = w.image();
    w.chunk("BGFX", Bytes(2 * 3, 0x40));
    const Bytes with_graphics = w.image();
    skr_error error;
    skr_tilemap *map = skr_tilemap_load_memory(bare.data(), bare.size(), &error);
    ASSERT_NE(map, nullptr) << error.message;
    // 77 is a marker: a successful upload of no graphics must leave it in place.
    unsigned names[2] = {77, 77};
    EXPECT_EQ(skr_tilemap_gl_upload(map, names, &error), 0);
    EXPECT_EQ(names[0], 77u);
    skr_tilemap_free(map);

    map = skr_tilemap_load_memory(with_graphics.data(), with_graphics.size(), &error);
    ASSERT_NE(map, nullptr) << error.message;
    GLFWwindow *context = glfwGetCurrentContext();
    // The result is kept and the context made current again before anything is checked, so
    // teardown runs with it.
    glfwMakeContextCurrent(nullptr);
    const int result = skr_tilemap_gl_upload(map, names, &error);
    glfwMakeContextCurrent(context);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(error.code, SKR_ERR_GL);
    EXPECT_STREQ(error.message, "GL: no current context to upload 2 graphics to");
    skr_tilemap_free(map);
}

// The tile map makes its textures from the library's pixels: one per graphic at its fixed names,
// a single transparent pixel at a depth that is not converted.
TEST_F(TilemapGl, TileMapTexturesOfEveryFixtureHoldTheLibrarysPixels) {
    const char *source = std::getenv("SKERROW_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string dir = std::string(source) + "/tests/fuzz/corpus/fmp";
    std::vector<std::string> paths = {sample_map()};
    DIR *d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr);
    while (const dirent *e = readdir(d)) {
        if (e->d_name[0] != '.') {
            paths.push_back(dir + "/" + e->d_name);
        }
    }
    closedir(d);
    int with_graphics = 0;
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        skr_tilemap *map = skr_tilemap_load(path.c_str(), nullptr);
        // Corpus files the library refuses, or that hold no graphics, have nothing to compare;
        // freeing NULL does nothing.
        if (map == nullptr || map->graphics == nullptr) {
            skr_tilemap_free(map);
            continue;
        }
        // Each file loads at the same base, graphic 2 at name 3002, so a texture left over from
        // the file before would be caught.
        ASSERT_EQ(tilemap_load_file(path.c_str(), 3000), 0);
        const bool converted = skr_fmp_depth_converted(map->block_depth);
        for (int g = 0; g < map->graphic_count; g++) {
            GLint w = 0, h = 0;
            const std::vector<uint8_t> got = texture_rgba(static_cast<GLuint>(3000 + g), &w, &h);
            // Four zero bytes stand for one transparent pixel, so comparing the vectors checks the
            // 1 x 1 size too.
            EXPECT_EQ(got, converted ? graphic_of(map, g) : std::vector<uint8_t>(4, 0)) << g;
        }
        with_graphics++;
        skr_tilemap_free(map);
    }
    // Keeps the test from passing when most files were skipped or the corpus directory is empty.
    EXPECT_GE(with_graphics, 10);
}

} // namespace
