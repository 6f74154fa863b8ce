// Tests of TGA texture loading: files built in code, read back from real GL textures.
#include <gtest/gtest.h>

#include <GL/gl.h>           // Required for: glGetTexImage, glGetTexLevelParameteriv
#include <GL/glu.h>          // Required for: gluBuild2DMipmaps
#include <GLFW/glfw3.h>      // Required for: glfwGetCurrentContext, glfwMakeContextCurrent
#include <stb_image.h>       // Required for: stbi_load_from_memory, the flip
#include <stb_image_write.h> // Required for: stbi_write_tga, stbi_write_png
#include <unistd.h>          // Required for: getpid

#include <algorithm> // Required for: std::max
#include <cstdio>    // Required for: std::fopen, std::fwrite, std::remove
#include <string>    // Required for: std::string
#include <vector>    // Required for: std::vector

#include "platform/texture_file.h"
#include "tests/support/child.h"
#include "tests/support/gl_context.h"

namespace {

struct Rgba {
    unsigned char r, g, b, a;
};

bool operator==(const Rgba &p, const Rgba &q) {
    return p.r == q.r && p.g == q.g && p.b == q.b && p.a == q.a;
}

std::ostream &operator<<(std::ostream &out, const Rgba &p) {
    return out << "(" << int(p.r) << "," << int(p.g) << "," << int(p.b) << "," << int(p.a) << ")";
}

using Bytes = std::vector<unsigned char>;

std::string temp_path(const char *suffix) {
    static int serial = 0;
    return testing::TempDir() + "skerrow_tga_" + std::to_string(getpid()) + "_" +
           std::to_string(serial++) + suffix;
}

void write_file(const std::string &path, const Bytes &bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    if (!bytes.empty()) {
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    }
    std::fclose(f);
}

// The test image as meant, top row first. Row 0 is one colour so RLE files get run packets; the
// other pixels all differ, so a flipped or shifted image shows. Small enough for a 256-entry map.
std::vector<Rgba> pattern(int w, int h) {
    std::vector<Rgba> pixels;
    for (int row = 0; row < h; row++) {
        for (int col = 0; col < w; col++) {
            if (row == 0) {
                pixels.push_back({200, 10, 30, 128});
            } else {
                const int i = row * w + col;
                pixels.push_back({static_cast<unsigned char>(20 + 13 * col),
                                  static_cast<unsigned char>(40 + 37 * row),
                                  static_cast<unsigned char>(7 * i),
                                  static_cast<unsigned char>(255 - 5 * i)});
            }
        }
    }
    return pixels;
}

enum Kind { TRUE_COLOUR, GREY, MAPPED };

struct TgaLayout {
    Kind kind;
    int bits; // bits per pixel (for MAPPED, of the index; the map is 24-bit)
    bool top_origin;
    bool rle;
    int id_length;
};

// A TGA file written by hand, byte by byte as the format lays it out.
Bytes build_tga(const TgaLayout &t, int w, int h, const std::vector<Rgba> &image) {
    Bytes out(18, 0);
    out[0] = static_cast<unsigned char>(t.id_length);
    out[1] = t.kind == MAPPED ? 1 : 0;
    const int base_type = t.kind == TRUE_COLOUR ? 2 : (t.kind == GREY ? 3 : 1);
    out[2] = static_cast<unsigned char>(base_type + (t.rle ? 8 : 0));
    if (t.kind == MAPPED) {
        out[5] = static_cast<unsigned char>(image.size() & 0xFF);
        out[6] = static_cast<unsigned char>(image.size() >> 8);
        out[7] = 24;
    }
    out[12] = static_cast<unsigned char>(w & 0xFF);
    out[13] = static_cast<unsigned char>(w >> 8);
    out[14] = static_cast<unsigned char>(h & 0xFF);
    out[15] = static_cast<unsigned char>(h >> 8);
    out[16] = static_cast<unsigned char>(t.bits);
    out[17] = static_cast<unsigned char>((t.bits == 32 ? 8 : 0) | (t.top_origin ? 0x20 : 0));
    for (int i = 0; i < t.id_length; i++) {
        out.push_back(static_cast<unsigned char>('a' + i));
    }
    if (t.kind == MAPPED) {
        // One map entry per pixel, in image order; entry i is pixel i's colour.
        for (const Rgba &p : image) {
            out.insert(out.end(), {p.b, p.g, p.r});
        }
    }

    std::vector<Bytes> stream;
    for (int r = 0; r < h; r++) {
        const int row = t.top_origin ? r : h - 1 - r;
        for (int col = 0; col < w; col++) {
            const int i = row * w + col;
            const Rgba &p = image[i];
            if (t.kind == MAPPED) {
                stream.push_back({static_cast<unsigned char>(i)});
            } else if (t.kind == GREY) {
                stream.push_back({p.r});
            } else if (t.bits == 24) {
                stream.push_back({p.b, p.g, p.r});
            } else {
                stream.push_back({p.b, p.g, p.r, p.a});
            }
        }
    }
    if (!t.rle) {
        for (const Bytes &px : stream) {
            out.insert(out.end(), px.begin(), px.end());
        }
        return out;
    }
    // Run packets for repeats, raw packets for the rest, at most 128 pixels each.
    size_t i = 0;
    while (i < stream.size()) {
        size_t run = 1;
        while (i + run < stream.size() && run < 128 && stream[i + run] == stream[i]) {
            run++;
        }
        if (run >= 2) {
            out.push_back(static_cast<unsigned char>(0x80 | (run - 1)));
            out.insert(out.end(), stream[i].begin(), stream[i].end());
            i += run;
            continue;
        }
        size_t raw = 1;
        while (i + raw < stream.size() && raw < 128 &&
               !(i + raw + 1 < stream.size() && stream[i + raw] == stream[i + raw + 1])) {
            raw++;
        }
        out.push_back(static_cast<unsigned char>(raw - 1));
        for (size_t k = 0; k < raw; k++) {
            out.insert(out.end(), stream[i + k].begin(), stream[i + k].end());
        }
        i += raw;
    }
    return out;
}

// What a texel of the image reads back as RGBA, given the channels the file holds. GL returns
// a luminance texture's value in red alone.
Rgba as_read_back(const Rgba &p, int channels) {
    switch (channels) {
        case 1:
            return {p.r, 0, 0, 255};
        case 2:
            return {p.r, 0, 0, p.a};
        case 3:
            return {p.r, p.g, p.b, 255};
        default:
            return p;
    }
}

GLint level_param(int level, GLenum name) {
    GLint v = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &v);
    return v;
}

std::vector<Rgba> read_texture(int w, int h) {
    std::vector<Rgba> texels(static_cast<size_t>(w) * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// The channels GL kept for level 0 of the bound texture, from its component sizes.
int kept_channels() {
    const bool luminance = level_param(0, GL_TEXTURE_LUMINANCE_SIZE) > 0;
    const bool red = level_param(0, GL_TEXTURE_RED_SIZE) > 0;
    const bool alpha = level_param(0, GL_TEXTURE_ALPHA_SIZE) > 0;
    if (luminance && !red) {
        return alpha ? 2 : 1;
    }
    if (red && !luminance) {
        return alpha ? 4 : 3;
    }
    return 0;
}

class TextureFileTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    void TearDown() override {
        glDeleteTextures(1, &texture);
        for (const std::string &path : written) {
            std::remove(path.c_str());
        }
    }
    std::string file_with(const Bytes &bytes, const char *suffix = ".tga") {
        std::string path = temp_path(suffix);
        write_file(path, bytes);
        written.push_back(path);
        return path;
    }
    // Checks that the bound texture holds the image lower-left pixel first, and its channels.
    void expect_image(int w, int h, const std::vector<Rgba> &image, int channels) {
        ASSERT_EQ(level_param(0, GL_TEXTURE_WIDTH), w);
        ASSERT_EQ(level_param(0, GL_TEXTURE_HEIGHT), h);
        EXPECT_EQ(kept_channels(), channels);
        const std::vector<Rgba> texels = read_texture(w, h);
        for (int row = 0; row < h; row++) {
            for (int col = 0; col < w; col++) {
                // Texture row 0 is the image's bottom row.
                const Rgba want = as_read_back(image[row * w + col], channels);
                EXPECT_EQ(texels[(h - 1 - row) * w + col], want)
                    << "image column " << col << ", row " << row << " from the top";
            }
        }
    }
    GLuint texture = 0;
    std::vector<std::string> written;
};

// ----------------------------------------------------------------------------------------------
// Files laid out by hand: every storage form the loader accepts.
// ----------------------------------------------------------------------------------------------

struct LayoutCase {
    const char *name;
    TgaLayout layout;
    int width, height;
    int channels;
};

class TgaLayoutTest : public TextureFileTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(TgaLayoutTest, LoadsLowerLeftFirstWithItsOwnChannels) {
    const LayoutCase &c = GetParam();
    const std::vector<Rgba> image = pattern(c.width, c.height);
    const std::string path = file_with(build_tga(c.layout, c.width, c.height, image));

    ASSERT_EQ(tga_load_texture_2d(path.c_str(), 0), 1);
    expect_image(c.width, c.height, image, c.channels);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Odd widths make rows whose length is no multiple of four bytes.
const LayoutCase layout_cases[] = {
    {"raw24_bottom", {TRUE_COLOUR, 24, false, false, 0}, 5, 3, 3},
    {"raw24_top", {TRUE_COLOUR, 24, true, false, 0}, 5, 3, 3},
    {"raw32_bottom", {TRUE_COLOUR, 32, false, false, 0}, 4, 4, 4},
    {"raw32_top", {TRUE_COLOUR, 32, true, false, 0}, 4, 4, 4},
    {"rle24_bottom", {TRUE_COLOUR, 24, false, true, 0}, 7, 3, 3},
    {"rle24_top", {TRUE_COLOUR, 24, true, true, 0}, 7, 3, 3},
    {"rle32_bottom", {TRUE_COLOUR, 32, false, true, 0}, 8, 4, 4},
    {"rle32_top", {TRUE_COLOUR, 32, true, true, 0}, 8, 4, 4},
    {"grey8_bottom", {GREY, 8, false, false, 0}, 3, 5, 1},
    {"grey8_top", {GREY, 8, true, false, 0}, 3, 5, 1},
    {"rle_grey8_bottom", {GREY, 8, false, true, 0}, 6, 2, 1},
    {"rle_grey8_top", {GREY, 8, true, true, 0}, 6, 2, 1},
    {"mapped8_bottom", {MAPPED, 8, false, false, 0}, 4, 3, 3},
    {"rle_mapped8_top", {MAPPED, 8, true, true, 0}, 4, 3, 3},
    {"with_image_id", {TRUE_COLOUR, 24, false, false, 9}, 4, 2, 3},
    {"rle_with_image_id", {TRUE_COLOUR, 32, true, true, 9}, 4, 2, 4},
    {"one_pixel", {TRUE_COLOUR, 32, false, false, 0}, 1, 1, 4},
    // More than 128 pixels: packets break at their limit.
    {"rle32_long_rows", {TRUE_COLOUR, 32, false, true, 0}, 150, 3, 4},
};

INSTANTIATE_TEST_SUITE_P(Layouts, TgaLayoutTest, testing::ValuesIn(layout_cases),
                         [](const testing::TestParamInfo<LayoutCase> &i) {
                             return std::string(i.param.name);
                         });

// ----------------------------------------------------------------------------------------------
// Files written by stb_image_write, as the media tools write them (lower-left origin).
// ----------------------------------------------------------------------------------------------

struct WriterCase {
    const char *name;
    int channels;
    int rle;
};

class TgaWriterTest : public TextureFileTest, public testing::WithParamInterface<WriterCase> {};

TEST_P(TgaWriterTest, RoundTripsTheWrittenImage) {
    const WriterCase &c = GetParam();
    const int w = 6;
    const int h = 4;
    const std::vector<Rgba> image = pattern(w, h);
    Bytes data;
    for (const Rgba &p : image) {
        const unsigned char all[4] = {p.r, p.g, p.b, p.a};
        if (c.channels == 1) {
            data.push_back(p.r);
        } else if (c.channels == 2) {
            data.insert(data.end(), {p.r, p.a});
        } else {
            data.insert(data.end(), all, all + c.channels);
        }
    }
    const std::string path = temp_path(".tga");
    written.push_back(path);
    stbi_write_tga_with_rle = c.rle;
    ASSERT_NE(stbi_write_tga(path.c_str(), w, h, c.channels, data.data()), 0);
    stbi_write_tga_with_rle = 1;

    ASSERT_EQ(tga_load_texture_2d(path.c_str(), 0), 1);
    expect_image(w, h, image, c.channels);
}

const WriterCase writer_cases[] = {
    {"grey", 1, 0}, {"grey_rle", 1, 1}, {"grey_alpha", 2, 0}, {"grey_alpha_rle", 2, 1},
    {"rgb", 3, 0},  {"rgb_rle", 3, 1},  {"rgba", 4, 0},       {"rgba_rle", 4, 1},
};

INSTANTIATE_TEST_SUITE_P(Writer, TgaWriterTest, testing::ValuesIn(writer_cases),
                         [](const testing::TestParamInfo<WriterCase> &i) {
                             return std::string(i.param.name);
                         });

// ----------------------------------------------------------------------------------------------
// Mipmaps: with the flag, every level down to 1 x 1, and the texture samples when minified.
// ----------------------------------------------------------------------------------------------

struct MipmapCase {
    int width, height;
    int flags;
};

// Levels of a full chain from a level 0 of w x h.
int full_chain(int w, int h) {
    int levels = 1;
    while (w > 1 || h > 1) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        levels++;
    }
    return levels;
}

class TgaMipmapTest : public TextureFileTest, public testing::WithParamInterface<MipmapCase> {};

TEST_P(TgaMipmapTest, BuildsTheWholeChainOnlyWhenAsked) {
    const MipmapCase &c = GetParam();
    // A white image: any level that exists samples white.
    std::vector<Rgba> image(static_cast<size_t>(c.width) * c.height, Rgba{255, 255, 255, 255});
    const std::string path =
        file_with(build_tga({TRUE_COLOUR, 32, false, false, 0}, c.width, c.height, image));

    ASSERT_EQ(tga_load_texture_2d(path.c_str(), c.flags), 1);

    const int w0 = level_param(0, GL_TEXTURE_WIDTH);
    const int h0 = level_param(0, GL_TEXTURE_HEIGHT);
    ASSERT_GT(w0, 0);
    ASSERT_GT(h0, 0);
    const bool complete = c.flags & TGA_BUILD_MIPMAPS_BIT;
    const int levels = complete ? full_chain(w0, h0) : 1;
    for (int level = 0; level < levels; level++) {
        EXPECT_EQ(level_param(level, GL_TEXTURE_WIDTH), std::max(1, w0 >> level)) << level;
        EXPECT_EQ(level_param(level, GL_TEXTURE_HEIGHT), std::max(1, h0 >> level)) << level;
        EXPECT_EQ(level_param(level, GL_TEXTURE_ALPHA_SIZE) > 0, true) << level;
    }
    EXPECT_EQ(level_param(levels, GL_TEXTURE_WIDTH), 0);

    // Drawn into one pixel with the game's filter, only a complete texture samples white; an
    // incomplete one reads as if texturing were off, and the colour below is black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, 640, 0, 480, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(10, 10);
    glTexCoord2f(1, 0);
    glVertex2f(11, 10);
    glTexCoord2f(1, 1);
    glVertex2f(11, 11);
    glTexCoord2f(0, 1);
    glVertex2f(10, 11);
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    unsigned char px[4];
    read_pixel(10, 10, px);
    EXPECT_EQ(px[0], complete ? 255 : 0);
}

const MipmapCase mipmap_cases[] = {
    {8, 4, TGA_BUILD_MIPMAPS_BIT},
    {64, 64, TGA_BUILD_MIPMAPS_BIT},
    {16, 1, TGA_BUILD_MIPMAPS_BIT},
    {1, 1, TGA_BUILD_MIPMAPS_BIT},
    // Not a power of two: the chain still ends at 1 x 1, from whatever size level 0 got.
    {6, 3, TGA_BUILD_MIPMAPS_BIT},
    // Without the bit, other bits set or not, level 0 only.
    {8, 4, 0},
    {8, 4, ~TGA_BUILD_MIPMAPS_BIT},
};

INSTANTIATE_TEST_SUITE_P(Mipmaps, TgaMipmapTest, testing::ValuesIn(mipmap_cases));

// Every level of the bound texture, as RGBA, level 0 first.
std::vector<std::vector<Rgba>> read_levels() {
    std::vector<std::vector<Rgba>> levels;
    for (int level = 0; level_param(level, GL_TEXTURE_WIDTH) > 0; level++) {
        const int w = level_param(level, GL_TEXTURE_WIDTH);
        const int h = level_param(level, GL_TEXTURE_HEIGHT);
        std::vector<Rgba> texels(static_cast<size_t>(w) * h);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        levels.push_back(texels);
    }
    return levels;
}

// The loader decodes the media tools' kinds itself and builds the mipmap chain itself where the
// sides are powers of two: every level of every kind and shape is the one stb_image's pixels
// through gluBuild2DMipmaps give, texel for texel.
TEST_F(TextureFileTest, LevelsAreStbImageAndGluTexelForTexel) {
    const TgaLayout layouts[] = {
        {TRUE_COLOUR, 32, false, true, 0}, {TRUE_COLOUR, 24, true, true, 3},
        {TRUE_COLOUR, 32, true, false, 0}, {TRUE_COLOUR, 24, false, false, 0},
        {GREY, 8, false, true, 0},         {MAPPED, 8, true, false, 0},
    };
    const std::pair<int, int> shapes[] = {{16, 16}, {32, 4}, {2, 16}, {1, 8}, {8, 1}, {1, 1}};
    for (const TgaLayout &layout : layouts) {
        for (const auto &[w, h] : shapes) {
            SCOPED_TRACE(std::to_string(layout.bits) + " bits, kind " +
                         std::to_string(layout.kind) + (layout.rle ? ", RLE " : ", raw ") +
                         std::to_string(w) + " x " + std::to_string(h));
            const Bytes bytes = build_tga(layout, w, h, pattern(w, h));
            // A fresh texture each time, with no levels of the image before.
            GLuint loaded = 0;
            glGenTextures(1, &loaded);
            glBindTexture(GL_TEXTURE_2D, loaded);
            ASSERT_EQ(tga_load_texture_2d(file_with(bytes).c_str(), TGA_BUILD_MIPMAPS_BIT), 1);
            const std::vector<std::vector<Rgba>> ours = read_levels();
            glDeleteTextures(1, &loaded);

            int sw = 0, sh = 0, channels = 0;
            stbi_set_flip_vertically_on_load(1);
            unsigned char *pixels = stbi_load_from_memory(
                bytes.data(), static_cast<int>(bytes.size()), &sw, &sh, &channels, 0);
            ASSERT_NE(pixels, nullptr);
            GLuint reference = 0;
            glGenTextures(1, &reference);
            glBindTexture(GL_TEXTURE_2D, reference);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            const GLenum formats[] = {GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
            gluBuild2DMipmaps(GL_TEXTURE_2D, channels, sw, sh, formats[channels - 1],
                              GL_UNSIGNED_BYTE, pixels);
            stbi_image_free(pixels);
            const std::vector<std::vector<Rgba>> theirs = read_levels();
            glDeleteTextures(1, &reference);
            glBindTexture(GL_TEXTURE_2D, texture);

            ASSERT_EQ(ours.size(), theirs.size());
            for (size_t level = 0; level < ours.size(); level++) {
                EXPECT_EQ(ours[level], theirs[level]) << "level " << level;
            }
        }
    }
}

// A preload reads its files ahead: each path's first load takes what its file gave then, even
// if the file has gone since; paths it did not read, and its paths' later loads, read the file.
TEST_F(TextureFileTest, PreloadedImagesAreTakenOncePerPath) {
    const std::vector<Rgba> image = pattern(4, 2);
    const std::string first = file_with(build_tga({TRUE_COLOUR, 32, false, true, 0}, 4, 2, image));
    const std::string second =
        file_with(build_tga({TRUE_COLOUR, 24, false, false, 0}, 4, 2, image));
    const std::string missing = temp_path(".tga");
    const std::string other = file_with(build_tga({GREY, 8, false, false, 0}, 4, 2, image));
    const char *const paths[] = {first.c_str(), second.c_str(), missing.c_str()};
    tga_preload(paths, 3);
    // A load waits for the preload, which has read every file once it returns.
    ASSERT_EQ(tga_load_texture_2d(second.c_str(), 0), 1);
    expect_image(4, 2, image, 3);
    std::remove(first.c_str());
    ASSERT_EQ(tga_load_texture_2d(first.c_str(), 0), 1) << "the preload had read it";
    expect_image(4, 2, image, 4);
    EXPECT_EQ(tga_load_texture_2d(first.c_str(), 0), 0) << "a second load reads the file";
    EXPECT_EQ(tga_load_texture_2d(missing.c_str(), 0), 0);
    ASSERT_EQ(tga_load_texture_2d(other.c_str(), 0), 1);
    expect_image(4, 2, image, 1);
    tga_preload_end();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ----------------------------------------------------------------------------------------------
// Files that are not TGA images, or not whole ones: 0, and nothing uploaded.
// ----------------------------------------------------------------------------------------------

Bytes good_file(const TgaLayout &layout) {
    return build_tga(layout, 16, 8, pattern(16, 8));
}

Bytes cut(Bytes bytes, size_t keep) {
    bytes.resize(keep);
    return bytes;
}

Bytes png_bytes() {
    const std::vector<Rgba> image = pattern(4, 4);
    Bytes out;
    stbi_write_png_to_func(
        [](void *context, void *data, int size) {
            Bytes *o = static_cast<Bytes *>(context);
            o->insert(o->end(), static_cast<unsigned char *>(data),
                      static_cast<unsigned char *>(data) + size);
        },
        &out, 4, 4, 4, image.data(), 16);
    return out;
}

Bytes with_byte(Bytes bytes, size_t at, unsigned char value) {
    bytes[at] = value;
    return bytes;
}

Bytes huge_header() {
    // A plain 24-bit header claiming 65535 x 65535, followed by a little data.
    Bytes b = good_file({TRUE_COLOUR, 24, false, false, 0});
    b[12] = b[13] = b[14] = b[15] = 0xFF;
    return b;
}

// RLE data whose last packets were lost: every pixel differs, so the packets are raw and long.
Bytes cut_rle() {
    Bytes whole = good_file({TRUE_COLOUR, 24, false, true, 0});
    return cut(whole, whole.size() - 40);
}

struct BadCase {
    const char *name;
    Bytes bytes;
};

class TgaBadFileTest : public TextureFileTest, public testing::WithParamInterface<BadCase> {};

TEST_P(TgaBadFileTest, LoadsNothing) {
    const std::string path = file_with(GetParam().bytes);
    for (int flags : {0, TGA_BUILD_MIPMAPS_BIT}) {
        EXPECT_EQ(tga_load_texture_2d(path.c_str(), flags), 0) << "flags " << flags;
        EXPECT_EQ(level_param(0, GL_TEXTURE_WIDTH), 0);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

const TgaLayout raw24 = {TRUE_COLOUR, 24, false, false, 0};
const TgaLayout raw32_top = {TRUE_COLOUR, 32, true, false, 0};
const TgaLayout mapped = {MAPPED, 8, false, false, 0};

INSTANTIATE_TEST_SUITE_P(
    BadFiles, TgaBadFileTest,
    testing::Values(BadCase{"zero_bytes", {}}, BadCase{"header_only", cut(good_file(raw24), 18)},
                    BadCase{"short_header", cut(good_file(raw24), 10)},
                    BadCase{"raw_data_cut_short",
                            cut(good_file(raw24), good_file(raw24).size() - 1)},
                    BadCase{"raw32_half", cut(good_file(raw32_top), 18 + 16 * 8 * 2)},
                    BadCase{"colour_map_cut_short", cut(good_file(mapped), 18 + 100)},
                    BadCase{"rle_data_cut_short", cut_rle()}, BadCase{"png_renamed", png_bytes()},
                    BadCase{"huge_header", huge_header()},
                    BadCase{"zero_width", with_byte(with_byte(good_file(raw24), 12, 0), 13, 0)},
                    BadCase{"no_image_data_type", with_byte(good_file(raw24), 2, 0)},
                    BadCase{"unknown_image_type", with_byte(good_file(raw24), 2, 4)},
                    BadCase{"odd_bit_depth", with_byte(good_file(raw24), 16, 7)},
                    BadCase{"text", Bytes({'n', 'o',  't', ' ', 'a', 'n', ' ', 'i', 'm',
                                           'a', 'g',  'e', ' ', 'a', 't', ' ', 'a', 'l',
                                           'l', '\n', 'r', 'e', 'a', 'l', 'l', 'y', '\n'})}),
    [](const testing::TestParamInfo<BadCase> &i) { return std::string(i.param.name); });

// A whole RLE image of one colour, w x h pixels of bits (24 or 32), in run packets of 128: a file
// of a few bytes per 128 pixels.
Bytes uniform_rle(int w, int h, int bits) {
    Bytes b(18, 0);
    b[2] = 10;
    b[12] = static_cast<unsigned char>(w & 0xFF);
    b[13] = static_cast<unsigned char>(w >> 8);
    b[14] = static_cast<unsigned char>(h & 0xFF);
    b[15] = static_cast<unsigned char>(h >> 8);
    b[16] = static_cast<unsigned char>(bits);
    const Bytes pixel = {0x20, 0x40, 0x60, 0xFF};
    long long left = static_cast<long long>(w) * h;
    while (left > 0) {
        const int run = left < 128 ? static_cast<int>(left) : 128;
        b.push_back(static_cast<unsigned char>(0x80 | (run - 1)));
        b.insert(b.end(), pixel.begin(), pixel.begin() + bits / 8);
        left -= run;
    }
    return b;
}

// Images whose decoded pixels (with their own channels) take more than TGA_MAX_PIXEL_BYTES are
// refused from their header, although GL could hold them and the file holds every pixel.
TEST_F(TextureFileTest, ImagesLargerThanTheirPixelBudgetLoadNothing) {
    const int width = 4096;
    const struct {
        int bits, channels;
        bool over;
    } cases[] = {{32, 4, false}, {32, 4, true}, {24, 3, false}, {24, 3, true}};
    for (const auto &c : cases) {
        const int rows = static_cast<int>(TGA_MAX_PIXEL_BYTES / (width * c.channels)) + c.over;
        SCOPED_TRACE(testing::Message() << width << " x " << rows << " at " << c.bits << " bits");
        const std::string path = file_with(uniform_rle(width, rows, c.bits));
        EXPECT_EQ(tga_load_texture_2d(path.c_str(), 0), c.over ? 0 : 1);
        EXPECT_EQ(level_param(0, GL_TEXTURE_WIDTH), c.over ? 0 : width);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
}

// 16384 x 16384 in 8 MiB: 768 MiB once decoded, and within GL_MAX_TEXTURE_SIZE on Mesa's software
// renderer. Loaded in a child that may not allocate a tenth of that.
TEST_F(TextureFileTest, GiantImageInASmallFileLoadsNothing) {
    if (!child_memory_limit_supported()) {
        GTEST_SKIP() << "AddressSanitizer needs the address space a memory limit takes away";
    }
    const std::string giant = file_with(uniform_rle(16384, 16384, 24));
    const ChildOutcome out = run_in_child(
        [&] {
            if (!child_limit_memory(64u << 20)) {
                return std::string("no memory limit");
            }
            return "result " + std::to_string(tga_load_texture_2d(giant.c_str(), 0)) + " width " +
                   std::to_string(level_param(0, GL_TEXTURE_WIDTH));
        },
        60.0);
    EXPECT_TRUE(out.finished);
    EXPECT_EQ(out.report, "result 0 width 0");
}

TEST_F(TextureFileTest, MissingFileOrFolderLoadsNothing) {
    EXPECT_EQ(tga_load_texture_2d(temp_path(".tga").c_str(), TGA_BUILD_MIPMAPS_BIT), 0);
    EXPECT_EQ(tga_load_texture_2d(testing::TempDir().c_str(), TGA_BUILD_MIPMAPS_BIT), 0);
    EXPECT_EQ(level_param(0, GL_TEXTURE_WIDTH), 0);
}

// A FIFO without a writer would hold the open for ever: it, a device and a folder load nothing,
// at once. The loads run in a child, so a loader that waits fails the test instead of hanging it.
TEST_F(TextureFileTest, PathsThatAreNotRegularFilesLoadNothingAtOnce) {
    const std::string fifo = temp_path(".tga");
    ASSERT_TRUE(make_fifo(fifo));
    for (const std::string &path : {fifo, testing::TempDir(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        const ChildOutcome out = run_in_child(
            [&] {
                const int result = tga_load_texture_2d(path.c_str(), TGA_BUILD_MIPMAPS_BIT);
                return "result " + std::to_string(result) + " width " +
                       std::to_string(level_param(0, GL_TEXTURE_WIDTH));
            },
            20.0);
        EXPECT_TRUE(out.finished) << "the load waited on the file";
        EXPECT_EQ(out.report, "result 0 width 0");
    }
    std::remove(fifo.c_str());
}

// ----------------------------------------------------------------------------------------------
// Without a current context there is nothing to load into.
// ----------------------------------------------------------------------------------------------

TEST_F(TextureFileTest, NoCurrentContextLoadsNothing) {
    const std::vector<Rgba> image = pattern(4, 4);
    const std::string path = file_with(build_tga(raw32_top, 4, 4, image));
    GLFWwindow *current = glfwGetCurrentContext();
    ASSERT_NE(current, nullptr);

    glfwMakeContextCurrent(nullptr);
    const int without = tga_load_texture_2d(path.c_str(), TGA_BUILD_MIPMAPS_BIT);
    glfwMakeContextCurrent(current);

    EXPECT_EQ(without, 0);
    EXPECT_EQ(level_param(0, GL_TEXTURE_WIDTH), 0);
    // The same file loads once the context is back.
    EXPECT_EQ(tga_load_texture_2d(path.c_str(), TGA_BUILD_MIPMAPS_BIT), 1);
    expect_image(4, 4, image, 4);
}

} // namespace
