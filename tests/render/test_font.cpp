// Tests of the bitmap font against real GL: glyph quads by feedback, sampled cells by pixels.
#include <gtest/gtest.h>

#include <GL/gl.h> // Required for: feedback drawing, state queries, textures

#include <algorithm> // Required for: std::min, std::max
#include <cstring>   // Required for: std::memcmp
#include <string>    // Required for: std::string
#include <vector>    // Required for: std::vector

#include "render/font.h"
#include "tests/support/gl_context.h"

namespace {

// The text space is 1024 x 768 on the 640 x 480 window: 0.625 pixels a unit both ways.
constexpr float PX = 640.0f / 1024.0f;
constexpr float CELL = 1.0f / 16.0f;
// A 16 x 16 texture of the tests' own whose texels tell their column and row.
constexpr GLuint CELLS = 201;

// One drawn glyph: its quad in text space, and the texture coordinates at its corners.
struct Glyph {
    float min_x, max_x, min_y, max_y;
    float s_left, s_right, t_bottom, t_top;
};

// Mesa splits each glyph quad into two triangles; pairs of polygons are glyphs.
std::vector<Glyph> capture_text(int x, int y, const char *text, int set) {
    const std::vector<FeedbackItem> items = feedback_capture([&] { print_text(x, y, text, set); });
    std::vector<Glyph> glyphs;
    std::vector<FeedbackVertex> corners;
    for (const FeedbackItem &item : items) {
        EXPECT_EQ(item.kind, FeedbackItem::POLYGON);
        corners.insert(corners.end(), item.vertices.begin(), item.vertices.end());
        if (corners.size() < 6) {
            continue;
        }
        Glyph g = {1e9f, -1e9f, 1e9f, -1e9f, 0, 0, 0, 0};
        for (const FeedbackVertex &v : corners) {
            g.min_x = std::min(g.min_x, v.x / PX);
            g.max_x = std::max(g.max_x, v.x / PX);
            g.min_y = std::min(g.min_y, v.y / PX);
            g.max_y = std::max(g.max_y, v.y / PX);
        }
        // Each edge's texture coordinate, read at the vertices on that edge.
        for (const FeedbackVertex &v : corners) {
            if (std::abs(v.x / PX - g.min_x) < 1e-3f) {
                g.s_left = v.s;
            } else {
                g.s_right = v.s;
            }
            if (std::abs(v.y / PX - g.min_y) < 1e-3f) {
                g.t_bottom = v.t;
            } else {
                g.t_top = v.t;
            }
        }
        glyphs.push_back(g);
        corners.clear();
    }
    EXPECT_TRUE(corners.empty()) << "a glyph drawn as something else than two triangles";
    return glyphs;
}

// Glyph g of the sheet: column g mod 16 from the left, row g div 16 from the top.
void expect_cell(const Glyph &g, int glyph, int index) {
    const float s = static_cast<float>(glyph % 16) / 16.0f;
    const float top = 1.0f - static_cast<float>(glyph / 16) / 16.0f;
    EXPECT_NEAR(g.s_left, s, 1e-6) << "glyph " << glyph << " drawn " << index;
    EXPECT_NEAR(g.s_right, s + CELL, 1e-6) << "glyph " << glyph << " drawn " << index;
    EXPECT_NEAR(g.t_bottom, top - CELL, 1e-6) << "glyph " << glyph << " drawn " << index;
    EXPECT_NEAR(g.t_top, top, 1e-6) << "glyph " << glyph << " drawn " << index;
}

void expect_placed(const Glyph &g, float x, float y, int index) {
    EXPECT_NEAR(g.min_x, x, 1e-2) << "glyph drawn " << index;
    EXPECT_NEAR(g.max_x, x + 32, 1e-2) << "glyph drawn " << index;
    EXPECT_NEAR(g.min_y, y, 1e-2) << "glyph drawn " << index;
    EXPECT_NEAR(g.max_y, y + 32, 1e-2) << "glyph drawn " << index;
}

class FontTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        if (font_list_base() == 0) {
            build_font(0);
        }
        // Texel (column, row from the bottom) = (16 column + 8, 16 row + 8, 77).
        unsigned char texels[16 * 16 * 4];
        for (int row = 0; row < 16; row++) {
            for (int col = 0; col < 16; col++) {
                unsigned char *t = &texels[(row * 16 + col) * 4];
                t[0] = static_cast<unsigned char>(16 * col + 8);
                t[1] = static_cast<unsigned char>(16 * row + 8);
                t[2] = 77;
                t[3] = 255;
            }
        }
        glBindTexture(GL_TEXTURE_2D, CELLS);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
};

// ----------------------------------------------------------------------------------------------
// Placement and glyph cells.
// ----------------------------------------------------------------------------------------------

TEST_F(FontTest, TitlePromptAdvances28UnitsAGlyph) {
    const char *text = "Press Space to play";
    const std::vector<Glyph> glyphs = capture_text(75, 300, text, 0);
    ASSERT_EQ(glyphs.size(), 19u);
    for (size_t k = 0; k < glyphs.size(); k++) {
        expect_placed(glyphs[k], 75.0f + 28.0f * k, 300.0f, static_cast<int>(k));
        expect_cell(glyphs[k], text[k] - 32, static_cast<int>(k));
    }
    // The last quad ends at 611 in text space, 381.875 pixels into the window.
    EXPECT_NEAR(glyphs.back().max_x, 611.0f, 1e-2);
    const FeedbackBounds b =
        feedback_polygon_bounds(feedback_capture([&] { print_text(75, 300, text, 0); }));
    EXPECT_NEAR(b.min_x, 75 * PX, 1e-3);
    EXPECT_NEAR(b.max_x, 611 * PX, 1e-3);
    EXPECT_NEAR(b.min_y, 300 * PX, 1e-3);
    EXPECT_NEAR(b.max_y, 332 * PX, 1e-3);
}

struct MappingCase {
    const char *name;
    const char *text;
    int set;
    std::vector<int> glyphs; // glyphs drawn, in order
};

class FontMappingTest : public FontTest, public testing::WithParamInterface<MappingCase> {};

TEST_P(FontMappingTest, DrawsTheGlyphsOfItsSetAndSkipsTheRest) {
    const MappingCase &c = GetParam();
    const std::vector<Glyph> glyphs = capture_text(100, 200, c.text, c.set);
    ASSERT_EQ(glyphs.size(), c.glyphs.size());
    for (size_t k = 0; k < glyphs.size(); k++) {
        // Skipped bytes do not move the origin: drawn glyphs sit 28 units apart.
        expect_placed(glyphs[k], 100.0f + 28.0f * k, 200.0f, static_cast<int>(k));
        expect_cell(glyphs[k], c.glyphs[k], static_cast<int>(k));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Mapping, FontMappingTest,
    testing::Values(
        // The space is glyph 0 of its set: the sheet's top-left cell, or the first of row 8.
        MappingCase{"space_set_0", " ", 0, {0}}, MappingCase{"space_set_1", " ", 1, {128}},
        MappingCase{"spaces_advance", "  A", 0, {0, 0, 33}},
        MappingCase{"printable_ends_set_0", "!~\x7f", 0, {1, 94, 95}},
        MappingCase{"same_text_set_1", "Hi!", 1, {168, 201, 129}},
        MappingCase{"set_5_as_set_1", "Hi!", 5, {168, 201, 129}},
        MappingCase{"set_2_as_set_1", "~", 2, {222}},
        // Set 0: control and high bytes name no list of the font.
        MappingCase{"control_byte_set_0", "A\nB", 0, {33, 34}},
        MappingCase{"high_byte_set_0",
                    "A\xc8"
                    "B",
                    0,
                    {33, 34}},
        MappingCase{"only_unmapped_set_0", "\x01\x1f\x80\xff", 0, {}},
        // Set 1: control bytes reach glyphs 96-127, bytes 160-255 the set-0 glyphs.
        MappingCase{"control_bytes_set_1", "\x01\x1f", 1, {97, 127}},
        MappingCase{"bytes_128_159_set_1", "\x80\x9f", 1, {}},
        MappingCase{"bytes_160_255_set_1", "\xa0\xc1\xff", 1, {0, 33, 95}},
        MappingCase{"empty", "", 0, {}}),
    [](const testing::TestParamInfo<MappingCase> &i) { return std::string(i.param.name); });

// Printing binds nothing: the glyph quads sample whatever texture the caller bound.
struct SampleCase {
    const char *name;
    const char *text;
    int set;
    int glyph;
};

class FontSampleTest : public FontTest, public testing::WithParamInterface<SampleCase> {};

TEST_P(FontSampleTest, ShowsTheCellOfTheBoundTexture) {
    const SampleCase &c = GetParam();
    glBindTexture(GL_TEXTURE_2D, CELLS);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    print_text(320, 384, c.text, c.set);

    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(CELLS));
    // The middle of the glyph quad: 16 units in from its lower-left corner.
    unsigned char px[4];
    read_pixel(static_cast<int>((320 + 16) * PX), static_cast<int>((384 + 16) * PX), px);
    const int column = c.glyph % 16;
    const int row_from_bottom = 15 - c.glyph / 16;
    EXPECT_EQ(px[0], 16 * column + 8);
    EXPECT_EQ(px[1], 16 * row_from_bottom + 8);
    EXPECT_EQ(px[2], 77);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, FontSampleTest,
    testing::Values(SampleCase{"space", " ", 0, 0}, SampleCase{"A_set_0", "A", 0, 33},
                    SampleCase{"A_set_1", "A", 1, 161}, SampleCase{"tilde", "~", 0, 94},
                    SampleCase{"high_byte_set_1", "\xf0", 1, 80}),
    [](const testing::TestParamInfo<SampleCase> &i) { return std::string(i.param.name); });

// ----------------------------------------------------------------------------------------------
// State around a print.
// ----------------------------------------------------------------------------------------------

struct DepthCase {
    const char *name;
    const char *text;
    bool depth_before;
};

class FontDepthTest : public FontTest, public testing::WithParamInterface<DepthCase> {};

TEST_P(FontDepthTest, LeavesTheDepthTestOnAndTheMatricesAsTheyWere) {
    const DepthCase &c = GetParam();
    glMatrixMode(GL_PROJECTION);
    glFrustum(-1, 1, -1, 1, 1, 10);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(3, 4, -5);
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    if (c.depth_before) {
        glEnable(GL_DEPTH_TEST);
    }
    glEnable(GL_BLEND);
    glColor4f(0.5f, 0.25f, 0.125f, 0.75f);
    // The caller's matrix mode does not survive: printing ends on the modelview matrix.
    glMatrixMode(GL_PROJECTION);

    print_text(10, 20, c.text, 0);

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat projection_after[16], modelview_after[16], colour[4];
    glGetFloatv(GL_PROJECTION_MATRIX, projection_after);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview_after);
    EXPECT_EQ(std::memcmp(projection, projection_after, sizeof projection), 0);
    EXPECT_EQ(std::memcmp(modelview, modelview_after, sizeof modelview), 0);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[1], 0.25f);
    EXPECT_FLOAT_EQ(colour[3], 0.75f);
    GLint depth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Depth, FontDepthTest,
                         testing::Values(DepthCase{"empty_depth_off", "", false},
                                         DepthCase{"empty_depth_on", "", true},
                                         DepthCase{"text_depth_off", "Lost in Space !", false},
                                         DepthCase{"text_depth_on", "Lost in Space !", true}),
                         [](const testing::TestParamInfo<DepthCase> &i) {
                             return std::string(i.param.name);
                         });

TEST_F(FontTest, PrintsThroughADepthTestThatPassesNothing) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_NEVER);
    glBindTexture(GL_TEXTURE_2D, CELLS);
    glEnable(GL_TEXTURE_2D);
    print_text(320, 384, "A", 0);
    glDepthFunc(GL_LESS);
    unsigned char px[4];
    read_pixel(static_cast<int>((320 + 16) * PX), static_cast<int>((384 + 16) * PX), px);
    EXPECT_EQ(px[0], 16 * 1 + 8);
    EXPECT_EQ(px[2], 77);
}

TEST_F(FontTest, BuildBindsTheTextureAndDeleteFreesEveryList) {
    const int base = font_list_base();
    for (int i = 0; i < 256; i++) {
        ASSERT_TRUE(glIsList(base + i)) << i;
    }
    delete_font();
    for (int i = 0; i < 256; i++) {
        EXPECT_FALSE(glIsList(base + i)) << i;
    }

    build_font(CELLS);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(CELLS));
    for (int i = 0; i < 256; i++) {
        EXPECT_TRUE(glIsList(font_list_base() + i)) << i;
    }
    // The binding is not part of the lists: printing with another texture bound keeps it.
    glBindTexture(GL_TEXTURE_2D, 0);
    print_text(0, 0, "x", 0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    const std::vector<Glyph> glyphs = capture_text(0, 0, "x", 0);
    ASSERT_EQ(glyphs.size(), 1u);
    expect_cell(glyphs[0], 'x' - 32, 0);
}

} // namespace
