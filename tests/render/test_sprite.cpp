// Tests of sprite drawing and fading and of the pixel projection, against real GL.
#include <gtest/gtest.h>

#include <GL/gl.h> // Required for: feedback drawing, state queries, glReadPixels

#include <cmath>    // Required for: std::cos, std::sin
#include <cstring>  // Required for: std::memcmp
#include <iterator> // Required for: std::size
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

#include "math/pi.h"
#include "render/sprite.h"
#include "tests/support/gl_context.h"

namespace {

// A texture name of the tests' own, far from the game's table.
constexpr GLuint WHITE = 200;

// A sprite as the game's creators fill one, on the white test texture.
Sprite make_sprite(float alpha) {
    // Empty braces zero the fields not set here, so a test starts with no turn, no fade and no
    // texture offset, and sets only what it is about.
    Sprite s = {};
    s.texture = WHITE;
    s.visible = 1;
    s.alpha = alpha;
    s.u_span = 1.0f;
    s.v_span = 1.0f;
    return s;
}

// The arguments draw_sprite takes for its place: x and y are the centre, w and h the full sizes
// before halving. Scale multiplies the half size after it has been cut to a whole number, so w = 5
// at scale 10 reaches 20 pixels, not 25.
struct Quad {
    float x, y, w, h, scale;
};

// Draws in feedback mode, where GL hands back transformed vertices and lights no pixels. The
// sprite itself is still changed, since draw_sprite advances its fade by frame_time; pass 0 to
// hold the level.
std::vector<FeedbackItem> capture_sprite(Sprite *s, int blend, const Quad &q, double frame_time) {
    return feedback_capture([&] {
        begin_2d();
        draw_sprite(s, blend, q.x, q.y, q.w, q.h, q.scale, frame_time);
        end_2d();
    });
}

// One drawn quad is expected as two polygons and a skipped one as none. Other kinds, such as the
// points some tests add, are not counted.
int polygon_count(const std::vector<FeedbackItem> &items) {
    int n = 0;
    for (const FeedbackItem &item : items) {
        n += item.kind == FeedbackItem::POLYGON;
    }
    return n;
}

// Gives the sprite tests a plain white texture, so what they read back comes from the sprite's own
// colour and not from a picture.
class SpriteTest : public GlTest {
  protected:
    // The base set-up goes first, because the GL calls below need a current context.
    void SetUp() override {
        GlTest::SetUp();
        const unsigned char white[2 * 2 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                                255, 255, 255, 255, 255, 255, 255, 255};
        glBindTexture(GL_TEXTURE_2D, WHITE);
        // The default minifying filter wants mipmaps. Only level 0 is uploaded, so without this
        // line the texture would be incomplete and GL would draw as if texturing were off.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        // Modulating white by the current colour gives that colour, so a sprite at alpha 0.5
        // writes 0.5 in each component when nothing is blended.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // Leaves no texture bound, so a test that later finds WHITE bound knows the draw did it.
        glBindTexture(GL_TEXTURE_2D, 0);
    }
};

// ----------------------------------------------------------------------------------------------
// Where the quad lands.
// ----------------------------------------------------------------------------------------------

struct CoverCase {
    // Becomes part of the test's name, so it must be unique within the suite and hold only
    // letters, digits and underscores.
    const char *name;
    Quad quad;
    float angle;
    bool caller_transform; // the caller left a translation on the modelview matrix
    // Expected bounds of the quad in window pixels, with y counted upwards from the bottom.
    float min_x, max_x, min_y, max_y;
};

class SpriteCoverTest : public SpriteTest, public testing::WithParamInterface<CoverCase> {};

// Compares the bounding box of the captured polygons with the expected one. The frame time is 0
// and the alpha 1, so the fade plays no part.
TEST_P(SpriteCoverTest, QuadCoversItsHalfSizesAboutTheCentre) {
    const CoverCase &c = GetParam();
    Sprite s = make_sprite(1.0f);
    s.angle = c.angle;
    const std::vector<FeedbackItem> items = feedback_capture([&] {
        begin_2d();
        // Set after begin_2d, so it sits on the very matrix the sprite is drawn with. Were it
        // kept, the centre (100, 50) would land at 300 + 3 * 100 = 600 and 200 + 3 * 50 = 350.
        if (c.caller_transform) {
            glTranslatef(300.0f, 200.0f, 0.0f);
            glScalef(3.0f, 3.0f, 1.0f);
        }
        draw_sprite(&s, 1, c.quad.x, c.quad.y, c.quad.w, c.quad.h, c.quad.scale, 0.0);
        end_2d();
    });
    // Stops here when nothing was drawn, as bounds taken from no polygons would say nothing.
    ASSERT_EQ(polygon_count(items), 2);
    const FeedbackBounds b = feedback_polygon_bounds(items);
    EXPECT_NEAR(b.min_x, c.min_x, 1e-3);
    EXPECT_NEAR(b.max_x, c.max_x, 1e-3);
    EXPECT_NEAR(b.min_y, c.min_y, 1e-3);
    EXPECT_NEAR(b.max_y, c.max_y, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Covers, SpriteCoverTest,
    testing::Values(
        CoverCase{"square_20", {100, 50, 20, 20, 1}, 0, false, 90, 110, 40, 60},
        // Half sizes are whole numbers, cut toward zero: odd sizes lose a pixel.
        CoverCase{"width_5", {100, 50, 5, 5, 1}, 0, false, 98, 102, 48, 52},
        CoverCase{"width_373", {320, 240, 373, 7, 1}, 0, false, 134, 506, 237, 243},
        CoverCase{"fractional_19_9", {100, 50, 19.9f, 21.9f, 1}, 0, false, 91, 109, 40, 60},
        CoverCase{"scaled_2", {100, 50, 20, 20, 2}, 0, false, 80, 120, 30, 70},
        CoverCase{"scaled_after_cut", {100, 50, 5, 5, 10}, 0, false, 80, 120, 30, 70},
        CoverCase{"scaled_half", {100, 50, 20, 20, 0.5f}, 0, false, 95, 105, 45, 55},
        CoverCase{"turned_90", {100, 50, 40, 20, 1}, 90, false, 90, 110, 30, 70},
        CoverCase{"turned_45",
                  {100, 50, 20, 20, 1},
                  45,
                  false,
                  100 - 14.142136f,
                  100 + 14.142136f,
                  50 - 14.142136f,
                  50 + 14.142136f},
        // The position is absolute: whatever the caller had on the modelview matrix goes.
        CoverCase{"caller_transform_dropped", {100, 50, 20, 20, 1}, 0, true, 90, 110, 40, 60}),
    [](const testing::TestParamInfo<CoverCase> &i) { return std::string(i.param.name); });

// Pixels lit along the row through the sprite's centre: what really shows on screen.
struct WidthCase {
    float width;
    float x;
    // Number of columns expected to light. It is even in every case, since both sides of the
    // centre get the same whole half width.
    int lit;
    int first; // first lit column
};

class SpriteWidthTest : public SpriteTest, public testing::WithParamInterface<WidthCase> {};

// Draws for real instead of through feedback, so GL's own rule for which pixels a quad covers is
// part of the result. Row 50 runs through the middle of the 20 pixel high sprite.
TEST_P(SpriteWidthTest, LightsTwiceTheTruncatedHalfWidth) {
    const WidthCase &c = GetParam();
    Sprite s = make_sprite(1.0f);
    begin_2d();
    draw_sprite(&s, 0, c.x, 50, c.width, 20, 1, 0.0);
    end_2d();
    unsigned char row[640 * 4];
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 50, 640, 1, GL_RGBA, GL_UNSIGNED_BYTE, row);
    int lit = 0;
    // Stays -1 when no column lights, which is what the width 1 case expects.
    int first = -1;
    for (int col = 0; col < 640; col++) {
        if (row[col * 4] > 128) {
            lit++;
            if (first < 0) {
                first = col;
            }
        }
    }
    EXPECT_EQ(lit, c.lit);
    EXPECT_EQ(first, c.first);
}

// GL lights a pixel when its centre lies inside the quad. Width 3 has half size 1 and spans 99 to
// 101, so columns 99 and 100 light, with centres 99.5 and 100.5. Width 1 is cut to half size 0, a
// quad without area, and lights nothing.
INSTANTIATE_TEST_SUITE_P(Widths, SpriteWidthTest,
                         testing::Values(WidthCase{1, 100, 0, -1}, WidthCase{2, 100, 2, 99},
                                         WidthCase{3, 100, 2, 99}, WidthCase{5, 100, 4, 98},
                                         WidthCase{20, 100, 20, 90},
                                         WidthCase{373, 320, 372, 134}));

// ----------------------------------------------------------------------------------------------
// The corners: texture window, t from bottom to top, rotation and scale about the centre.
// ----------------------------------------------------------------------------------------------

struct CornerCase {
    const char *name;
    float angle;
    float scale;
    // Left edge of the texture window and its width. A negative span mirrors the picture: 0.75
    // with -0.5 runs from 0.75 on the left to 0.25 on the right.
    float u_offset, u_span;
};

class SpriteCornerTest : public SpriteTest, public testing::WithParamInterface<CornerCase> {};

// Works out where each corner should land and looks for a captured vertex there, then checks the
// texture coordinate it carries. Wrong turning shows as a missing vertex, wrong mapping as a wrong
// s or t.
TEST_P(SpriteCornerTest, EachCornerCarriesItsTextureCoordinate) {
    const CornerCase &c = GetParam();
    Sprite s = make_sprite(1.0f);
    s.angle = c.angle;
    s.u_offset = c.u_offset;
    s.u_span = c.u_span;
    // Fields draw_sprite leaves to their owners.
    s.v_offset = 0.3f;
    s.v_span = 0.2f;
    // Odd values on purpose: had draw_sprite used them, t would run from 0.3 to 0.5 and the quad
    // would land far from (200, 150).
    s.x = -999.0f;
    s.y = 12345.0f;
    const float cx = 200, cy = 150;
    // Half of the 40 by 20 drawn below. Both are even, so no pixel is cut and the corners are
    // exact before scaling.
    const int hw = 20, hh = 10;
    const std::vector<FeedbackItem> items = capture_sprite(&s, 0, {cx, cy, 40, 20, c.scale}, 0);
    ASSERT_EQ(polygon_count(items), 2);

    // Corner of the quad in its own space, and the texture coordinate it carries.
    struct Corner {
        float px, py, s, t;
    };
    const float u0 = c.u_offset, u1 = c.u_offset + c.u_span;
    // The lower corners carry t = 0 and the upper ones t = 1, whatever v_offset and v_span hold.
    const Corner corners[4] = {
        {-hw, -hh, u0, 0}, {hw, -hh, u1, 0}, {hw, hh, u1, 1}, {-hw, hh, u0, 1}};
    const double a = c.angle * MATH_PI / 180.0;
    for (const Corner &k : corners) {
        // Counter-clockwise on screen for a positive angle, y up.
        const double wx = cx + c.scale * (k.px * std::cos(a) - k.py * std::sin(a));
        // Scale and turn go about the centre. At 90 degrees and scale 1 the lower left corner
        // (-20, -10) lands at 200 + 10 = 210 and 150 - 20 = 130.
        const double wy = cy + c.scale * (k.px * std::sin(a) + k.py * std::cos(a));
        int found = 0;
        for (const FeedbackItem &item : items) {
            for (const FeedbackVertex &v : item.vertices) {
                // Vertices are matched by place and not by index, so the test does not depend on
                // the order in which GL returns them or on how the quad is split.
                if (std::fabs(v.x - wx) < 1e-2 && std::fabs(v.y - wy) < 1e-2) {
                    found++;
                    EXPECT_FLOAT_EQ(v.s, k.s) << "corner (" << k.px << ", " << k.py << ")";
                    EXPECT_FLOAT_EQ(v.t, k.t) << "corner (" << k.px << ", " << k.py << ")";
                }
            }
        }
        // The two polygons share some corners, so a corner may be found more than once; at least
        // once is all that can be asked.
        EXPECT_GE(found, 1) << "no vertex at (" << wx << ", " << wy << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Corners, SpriteCornerTest,
    testing::Values(CornerCase{"whole_texture", 0, 1, 0, 1},
                    CornerCase{"middle_half", 0, 1, 0.25f, 0.5f},
                    // The textures repeat, so a window outside 0..1 is passed on as it is.
                    CornerCase{"beyond_one", 0, 1, 1.5f, 2.0f},
                    CornerCase{"mirrored", 0, 1, 0.75f, -0.5f},
                    CornerCase{"turned_30_scaled", 30, 1.5f, 0.125f, 0.25f},
                    CornerCase{"turned_90", 90, 1, 0, 1}, CornerCase{"turned_180", 180, 1, 0, 1},
                    CornerCase{"turned_back_45", -45, 2, 0, 1}),
    [](const testing::TestParamInfo<CornerCase> &i) { return std::string(i.param.name); });

// ----------------------------------------------------------------------------------------------
// Fading.
// ----------------------------------------------------------------------------------------------

struct FadeCase {
    const char *name;
    int visible;
    float alpha;
    // Change of alpha per unit of frame_time; negative fades out. In part_way, 0.2 + 0.5 * 0.25
    // gives 0.325.
    float fade_speed;
    double frame_time;
    float alpha_after;
    int visible_after;
};

class SpriteFadeTest : public SpriteTest, public testing::WithParamInterface<FadeCase> {};

// Draws one frame and checks the new level, the visibility, the colour that reached GL and that
// the rest of the sprite is unchanged.
TEST_P(SpriteFadeTest, AdvancesAndClampsTheFade) {
    const FadeCase &c = GetParam();
    Sprite s = make_sprite(c.alpha);
    s.visible = c.visible;
    s.fade_speed = c.fade_speed;
    const Sprite before = s;
    const std::vector<FeedbackItem> items =
        capture_sprite(&s, 1, {100, 50, 20, 20, 1}, c.frame_time);

    EXPECT_FLOAT_EQ(s.alpha, c.alpha_after);
    EXPECT_EQ(s.visible, c.visible_after);
    if (c.visible == 0) {
        EXPECT_EQ(polygon_count(items), 0);
    } else {
        // Drawn, even fully transparent, with the new level in all four colour components.
        ASSERT_EQ(polygon_count(items), 2);
        for (const FeedbackItem &item : items) {
            for (const FeedbackVertex &v : item.vertices) {
                // Feedback returns the vertex colour before texturing, so this is the colour
                // draw_sprite set. It must be the level after the fade step, not the one the
                // sprite came in with.
                EXPECT_FLOAT_EQ(v.r, c.alpha_after);
                EXPECT_FLOAT_EQ(v.g, c.alpha_after);
                EXPECT_FLOAT_EQ(v.b, c.alpha_after);
                EXPECT_FLOAT_EQ(v.a, c.alpha_after);
            }
        }
    }
    // Nothing but the fade level and visibility changes.
    Sprite rest = s;
    // Puts the two fields that may change back to their old values, so the byte comparison covers
    // whatever else the struct holds.
    rest.alpha = before.alpha;
    rest.visible = before.visible;
    EXPECT_EQ(std::memcmp(&rest, &before, sizeof(Sprite)), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Fades, SpriteFadeTest,
    testing::Values(FadeCase{"fade_in_saturates", 1, 0.9f, 0.3f, 0.5, 1.0f, 1},
                    // Saturation sets visible to 1 whatever non-zero value it held.
                    FadeCase{"saturation_from_visible_2", 2, 0.9f, 0.3f, 0.5, 1.0f, 1},
                    FadeCase{"saturation_from_negative", -3, 0.9f, 0.3f, 0.5, 1.0f, 1},
                    // Landing exactly on 1 is no overshoot.
                    FadeCase{"landing_on_one", 2, 0.5f, 1.0f, 0.5, 1.0f, 2},
                    FadeCase{"fade_out_clamps", 1, 0.3f, -2.0f, 0.5, 0.0f, 1},
                    FadeCase{"fade_out_keeps_visible", 2, 0.3f, -2.0f, 0.5, 0.0f, 2},
                    FadeCase{"caller_alpha_above_one", 1, 1.5f, 0.0f, 0.1, 1.0f, 1},
                    FadeCase{"caller_alpha_above_one_visible_5", 5, 1.5f, 0.0f, 0.1, 1.0f, 1},
                    FadeCase{"caller_alpha_below_zero", 3, -0.5f, 0.0f, 0.1, 0.0f, 3},
                    FadeCase{"holds", 3, 0.4f, 0.0f, 1.0, 0.4f, 3},
                    FadeCase{"part_way", 1, 0.2f, 0.5f, 0.25, 0.325f, 1},
                    FadeCase{"no_frame_time", 1, 0.6f, 4.0f, 0.0, 0.6f, 1},
                    FadeCase{"long_frame", 4, 0.0f, 0.5f, 100.0, 1.0f, 1},
                    // Not visible: nothing drawn, the fade frozen, even where it would saturate.
                    FadeCase{"invisible", 0, 0.5f, 1.0f, 0.5, 0.5f, 0},
                    FadeCase{"invisible_would_saturate", 0, 0.9f, 1.0f, 1.0, 0.9f, 0}),
    [](const testing::TestParamInfo<FadeCase> &i) { return std::string(i.param.name); });

// Each frame adds 0.5 * 0.25 = 0.125, which a float holds exactly, so the levels can be compared
// with plain equality. Starting with visible at 2 makes the frame on which it turns to 1 stand
// out.
TEST_F(SpriteTest, FadeInReachesExactlyOneOnTheEighthFrame) {
    Sprite s = make_sprite(0.0f);
    s.visible = 2;
    s.fade_speed = 0.5f;
    for (int frame = 1; frame <= 8; frame++) {
        capture_sprite(&s, 1, {100, 50, 20, 20, 1}, 0.25);
        EXPECT_EQ(s.alpha, 0.125f * frame) << "frame " << frame;
        EXPECT_EQ(s.visible, 2) << "frame " << frame;
    }
    // The ninth frame overshoots to 1.125: cut to 1, and now the fade-in counts as done.
    for (int frame = 9; frame <= 10; frame++) {
        capture_sprite(&s, 1, {100, 50, 20, 20, 1}, 0.25);
        EXPECT_EQ(s.alpha, 1.0f) << "frame " << frame;
        EXPECT_EQ(s.visible, 1) << "frame " << frame;
    }
}

// Level 0 is reached on frame 8, as 1 - 8 * 0.125. Later frames would go negative and are cut to
// 0, yet the sprite stays visible and its quad is still sent to GL.
TEST_F(SpriteTest, FadeOutStaysAtZeroAndVisible) {
    Sprite s = make_sprite(1.0f);
    s.fade_speed = -0.5f;
    for (int frame = 1; frame <= 12; frame++) {
        const std::vector<FeedbackItem> items = capture_sprite(&s, 1, {100, 50, 20, 20, 1}, 0.25);
        EXPECT_EQ(s.alpha, frame <= 8 ? 1.0f - 0.125f * frame : 0.0f) << "frame " << frame;
        EXPECT_EQ(s.visible, 1);
        EXPECT_EQ(polygon_count(items), 2);
    }
}

// Sets state that a drawn sprite would change, draws the invisible one and expects all the checked
// state back untouched.
TEST_F(SpriteTest, InvisibleSpriteTouchesNoGlState) {
    Sprite s = make_sprite(0.25f);
    s.visible = 0;
    s.fade_speed = 3.0f;
    begin_2d();
    glTranslatef(7.0f, 8.0f, 0.0f);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    // One step would add 3.0 * 0.5 = 1.5 and saturate the fade, so a level still at 0.25 proves it
    // is frozen.
    for (int frame = 0; frame < 5; frame++) {
        draw_sprite(&s, 1, 100, 50, 20, 20, 1, 0.5);
    }
    EXPECT_EQ(s.alpha, 0.25f);
    EXPECT_EQ(s.visible, 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0, dst = 0, bound = -1;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(src, GL_ONE);
    EXPECT_EQ(dst, GL_ONE);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(bound, 0);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.1f);
    EXPECT_FLOAT_EQ(colour[3], 0.4f);
    GLfloat after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_EQ(std::memcmp(modelview, after, sizeof after), 0);
    // Comes after the checks, because it takes away the modelview matrix they compare.
    end_2d();
}

// ----------------------------------------------------------------------------------------------
// Sprites wholly outside the picture: left out, with GL's agreement that they draw nothing.
// ----------------------------------------------------------------------------------------------

struct OutsideCase {
    const char *name;
    Quad quad;
    float angle;
    bool outside; // sprite_outside_picture's answer
    // Kept apart from the field above because the two may differ: a sprite that only touches the
    // edge is not called outside, yet lights nothing. The reverse, outside but drawn, must not
    // occur, or a sprite on show would be left out.
    bool drawn;   // GL lights pixels of the picture with it
};

class SpriteOutsideTest : public SpriteTest, public testing::WithParamInterface<OutsideCase> {};

// Asks the function for its answer, then draws the sprite with draw_sprite regardless, so GL's
// pixels serve as the independent check.
TEST_P(SpriteOutsideTest, OnlyWhatCannotReachThePictureIsOutside) {
    const OutsideCase &c = GetParam();
    Sprite s = make_sprite(1.0f);
    s.angle = c.angle;
    EXPECT_EQ(sprite_outside_picture(&s, c.quad.x, c.quad.y, c.quad.w, c.quad.h, c.quad.scale),
              c.outside);
    // Clears to black so that any red above 128 comes from the white sprite.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    begin_2d();
    draw_sprite(&s, 0, c.quad.x, c.quad.y, c.quad.w, c.quad.h, c.quad.scale, 0.0);
    end_2d();
    std::vector<unsigned char> rgba(640 * 480 * 4);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int lit = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        lit += rgba[i] > 128;
    }
    EXPECT_EQ(lit > 0, c.drawn) << lit << " pixels lit";
}

// Along the top edge, 512 - 30 = 482 is clear of 480, 510 - 30 = 480 just touches and 509 - 30 =
// 479 covers one row. Turned by 45 degrees the reach grows to 30 * 1.414 = 42.4, so 515 comes in
// at 472.6 and 525 stays out at 482.6. A scale of -2 reaches as far as 2 does: 539 - 60 = 479.
INSTANTIATE_TEST_SUITE_P(
    Edges, SpriteOutsideTest,
    testing::Values(
        // A 60 x 60 planet's ring around each edge: its quad reaches 30 pixels from the centre.
        OutsideCase{"two_pixels_above", {320, 512, 60, 60, 1}, 0, true, false},
        OutsideCase{"on_the_top_edge", {320, 510, 60, 60, 1}, 0, false, false},
        OutsideCase{"a_row_over_the_top_edge", {320, 509, 60, 60, 1}, 0, false, true},
        OutsideCase{"two_pixels_below", {320, -32, 60, 60, 1}, 0, true, false},
        OutsideCase{"a_row_over_the_bottom_edge", {320, -29, 60, 60, 1}, 0, false, true},
        OutsideCase{"two_pixels_left", {-32, 240, 60, 60, 1}, 0, true, false},
        OutsideCase{"a_column_over_the_left_edge", {-29, 240, 60, 60, 1}, 0, false, true},
        OutsideCase{"two_pixels_right", {672, 240, 60, 60, 1}, 0, true, false},
        OutsideCase{"a_column_over_the_right_edge", {669, 240, 60, 60, 1}, 0, false, true},
        OutsideCase{"beyond_a_corner", {-32, -32, 60, 60, 1}, 0, true, false},
        OutsideCase{"far_above", {320, 60000, 60, 60, 1}, 0, true, false},
        // Odd sizes lose a pixel, as the quad does.
        OutsideCase{"odd_side_cut", {320, 511.2f, 61, 61, 1}, 0, true, false},
        // Turned, the square's corner reaches past half its side.
        OutsideCase{"turned_corner_reaches_in", {320, 515, 60, 60, 1}, 45, false, true},
        OutsideCase{"turned_clear", {320, 525, 60, 60, 1}, 45, true, false},
        OutsideCase{"scaled_reaches_in", {320, 539, 60, 60, 2}, 0, false, true},
        OutsideCase{"scaled_clear", {320, 542, 60, 60, 2}, 0, true, false},
        OutsideCase{"mirrored_reaches_in", {320, 539, 60, 60, -2}, 0, false, true},
        OutsideCase{"covering_the_picture", {320, 240, 2000, 2000, 1}, 0, false, true},
        OutsideCase{"inside", {320, 240, 60, 60, 1}, 0, false, true}),
    [](const testing::TestParamInfo<OutsideCase> &i) { return std::string(i.param.name); });

// A sprite left out touches no GL state, and its fade goes on frame by frame as if drawn; with
// the skip off it is handed to GL like any other.
TEST_F(SpriteTest, SpriteLeftOutFadesAsIfDrawn) {
    // The lower edge lies at 600 - 30 = 570, well above the 480 rows of the picture.
    const Quad above = {320, 600, 60, 60, 1};
    for (const int visible : {1, 0}) {
        SCOPED_TRACE(visible);
        Sprite left_out = make_sprite(0.0f);
        left_out.visible = visible;
        left_out.fade_speed = 1.5f;
        // A twin that goes through the plain draw, as the measure of what the fade should do.
        Sprite drawn = left_out;
        begin_2d();
        // Each step adds 1.5 * 0.25 = 0.375, so the levels are 0.375, 0.75 and then 1.125 cut to
        // 1. Four frames thus cover the rise, the overshoot and the frame after it.
        for (int frame = 1; frame <= 4; frame++) {
            // Reset on each pass, since the twin's draw at the end of the last one may have left
            // its own texture and colour.
            glBindTexture(GL_TEXTURE_2D, 0);
            glColor4f(0.1f, 0.2f, 0.3f, 0.4f);
            draw_sprite_if_seen(&left_out, 1, above.x, above.y, above.w, above.h, above.scale,
                                0.25);
            GLint bound = -1;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ(bound, 0);
            GLfloat colour[4];
            glGetFloatv(GL_CURRENT_COLOR, colour);
            EXPECT_FLOAT_EQ(colour[0], 0.1f);
            draw_sprite(&drawn, 1, above.x, above.y, above.w, above.h, above.scale, 0.25);
            EXPECT_EQ(std::memcmp(&left_out, &drawn, sizeof(Sprite)), 0) << "frame " << frame;
        }
        end_2d();
    }

    sprite_set_skip_unseen(false);
    Sprite s = make_sprite(1.0f);
    begin_2d();
    glBindTexture(GL_TEXTURE_2D, 0);
    draw_sprite_if_seen(&s, 1, above.x, above.y, above.w, above.h, above.scale, 0.0);
    end_2d();
    // The switch outlives this test, so it goes back on before the check; otherwise later tests
    // would run with skipping off.
    sprite_set_skip_unseen(true);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(WHITE));
}

// ----------------------------------------------------------------------------------------------
// Blending: switched on only by blend 1, off after every drawn sprite.
// ----------------------------------------------------------------------------------------------

struct BlendCase {
    const char *name;
    bool caller_blend; // the caller had blending on, with GL_ONE, GL_ONE
    int blend;
    // Red is read because the texture is white and the sprite's components are equal, so one
    // channel tells the whole result.
    int pixel; // red of the pixel under a white sprite at alpha 0.5 on a 0.2 grey
};

class SpriteBlendTest : public SpriteTest, public testing::WithParamInterface<BlendCase> {};

// The pixel tells which blending was in force during the draw, the state queries what is left
// after it. With blend other than 1 the caller's blending still acts on this sprite and is off
// afterwards.
TEST_P(SpriteBlendTest, BlendsOnlyWhenAskedAndSwitchesBlendingOff) {
    const BlendCase &c = GetParam();
    glClearColor(0.2f, 0.2f, 0.2f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (c.caller_blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
    }
    Sprite s = make_sprite(0.5f);
    begin_2d();
    draw_sprite(&s, c.blend, 100, 50, 20, 20, 1, 0.0);
    end_2d();

    unsigned char px[4];
    read_pixel(100, 50, px);
    // Two steps of slack allow for rounding in the colour buffer, far less than the gap between
    // the expected values.
    EXPECT_NEAR(px[0], c.pixel, 2);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    // The blend factors are checked only where the test knows them: set by the sprite for blend 1,
    // or else set by the caller and expected to survive.
    if (c.blend == 1) {
        EXPECT_EQ(src, GL_SRC_ALPHA);
        EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    } else if (c.caller_blend) {
        EXPECT_EQ(src, GL_ONE);
        EXPECT_EQ(dst, GL_ONE);
    }
}

// 0.5 over 0.2: alpha blending 0.5 * 0.5 + 0.2 * 0.5 = 0.35 (89), none 0.5 (128), the caller's
// additive blending 0.7 (179).
INSTANTIATE_TEST_SUITE_P(Blends, SpriteBlendTest,
                         testing::Values(BlendCase{"blend_on_caller_off", false, 1, 89},
                                         BlendCase{"blend_on_over_callers_own", true, 1, 89},
                                         BlendCase{"blend_0_caller_off", false, 0, 128},
                                         BlendCase{"blend_0_keeps_callers_blending", true, 0, 179},
                                         BlendCase{"blend_2_keeps_callers_blending", true, 2, 179},
                                         BlendCase{"blend_negative_caller_off", false, -1, 128}),
                         [](const testing::TestParamInfo<BlendCase> &i) {
                             return std::string(i.param.name);
                         });

// ----------------------------------------------------------------------------------------------
// What a drawn sprite leaves behind.
// ----------------------------------------------------------------------------------------------

TEST_F(SpriteTest, LeavesItsTextureColourAndTransform) {
    Sprite s = make_sprite(0.75f);
    s.angle = 30.0f;
    const std::vector<FeedbackItem> items = feedback_capture([&] {
        begin_2d();
        draw_sprite(&s, 1, 100, 50, 20, 20, 2, 0.0);
        // Drawn with the modelview matrix the sprite left: its translate, rotate and scale.
        glBegin(GL_POINTS);
        // The sprite's scale of 2 takes this point 20 pixels from the centre, and its turn of 30
        // degrees puts it at about (117.3, 60).
        glVertex2f(10.0f, 0.0f);
        glEnd();
        end_2d();
    });
    // The sprite's two polygons come first and the point after them, hence index 2 below.
    ASSERT_EQ(items.size(), 3u);
    ASSERT_EQ(items[2].kind, FeedbackItem::POINT);
    const double a = 30.0 * MATH_PI / 180.0;
    EXPECT_NEAR(items[2].vertices[0].x, 100 + 20 * std::cos(a), 1e-3);
    EXPECT_NEAR(items[2].vertices[0].y, 50 + 20 * std::sin(a), 1e-3);

    // Asked after end_2d, which drops the matrices but must leave texture and colour as the sprite
    // set them.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(WHITE));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    for (float component : colour) {
        EXPECT_FLOAT_EQ(component, 0.75f);
    }
}

// ----------------------------------------------------------------------------------------------
// The pixel projection.
// ----------------------------------------------------------------------------------------------

// Some other projection and view than the pixel space, as a 3D scene would leave them.
void set_scene_matrices() {
    // Both matrices are far from identity, so a begin_2d that failed to replace one, or an end_2d
    // that failed to bring it back, would show. Ends with the modelview matrix current.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1.0, 1.0, -0.75, 0.75, 1.0, 100.0);
    glTranslatef(0.5f, -0.25f, -3.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(33.0f, 0.3f, 1.0f, 0.2f);
    glTranslatef(1.0f, 2.0f, -7.0f);
}

TEST_F(SpriteTest, PixelSpaceHasItsOriginLowerLeft) {
    set_scene_matrices();
    struct Point {
        float x, y;
    };
    // The corners and centre alone could hide a mistake that maps them onto each other. (17, 401)
    // has no such symmetry: flipped, its y would come back as 79.
    const Point points[] = {{0, 0}, {640, 480}, {640, 0}, {0, 480}, {320, 240}, {17, 401}};
    const std::vector<FeedbackItem> items = feedback_capture([&] {
        begin_2d();
        glBegin(GL_POINTS);
        for (const Point &p : points) {
            glVertex2f(p.x, p.y);
        }
        glEnd();
        end_2d();
    });
    ASSERT_EQ(items.size(), std::size(points));
    for (size_t i = 0; i < items.size(); i++) {
        EXPECT_NEAR(items[i].vertices[0].x, points[i].x, 1e-3) << i;
        EXPECT_NEAR(items[i].vertices[0].y, points[i].y, 1e-3) << i;
    }
}

class SpriteProjectionTest : public SpriteTest, public testing::WithParamInterface<GLenum> {};

// Runs with a different matrix mode current each time. The pair must work from any of them and
// keep the scene's matrices, but it ends in modelview mode and does not bring the caller's mode
// back.
TEST_P(SpriteProjectionTest, EndRestoresBothMatricesExactly) {
    set_scene_matrices();
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    GLint projection_depth = 0, modelview_depth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projection_depth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &modelview_depth);
    // Set last, just before begin_2d, as this is the mode under test.
    glMatrixMode(GetParam());

    begin_2d();
    GLint mode = 0, depth = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, projection_depth + 1);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, modelview_depth + 1);
    Sprite s = make_sprite(1.0f);
    s.angle = 12.0f;
    // Changes the modelview matrix between begin and end, so that restoring it has something to
    // undo.
    draw_sprite(&s, 1, 300, 200, 64, 32, 1.5f, 0.0);
    end_2d();

    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat projection_after[16], modelview_after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection_after);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview_after);
    // Compared byte for byte: a matrix popped from the stack comes back exactly, while one rebuilt
    // by calculation could differ in its last bits.
    EXPECT_EQ(std::memcmp(projection, projection_after, sizeof projection), 0);
    EXPECT_EQ(std::memcmp(modelview, modelview_after, sizeof modelview), 0);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, projection_depth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, modelview_depth);
    // Popping too often or pushing too deep raises a GL error, which would show here.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Whichever matrix the caller had current.
INSTANTIATE_TEST_SUITE_P(Modes, SpriteProjectionTest,
                         testing::Values(GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE));

} // namespace
