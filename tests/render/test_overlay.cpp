// Tests of the screen overlays against real GL: feedback for geometry, pixel reads for colour.
#include "render/overlay.h"

#include "render/screen.h"
#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// Window coordinates come back through the projection in single precision.
static const float POS_TOLERANCE = 1e-3f;

// A 1x1 white texture, so the drawn colour is the vertex colour.
static const GLuint WHITE_TEXTURE = 91;

// Each channel is a whole byte over 255: 59 and 111 here, 248, 251 and 252 in the bottom colour.
// The tolerances in the pixel checks therefore only have to absorb interpolation and rounding.
static const float SKY_TOP[3] = {0.0f, 0.23137255f, 0.43529412f};
static const float SKY_BOTTOM[3] = {0.97254902f, 0.98431373f, 0.98823529f};

// Only for names that hold a single value: glGetIntegerv writes as many integers as the name has,
// so GL_VIEWPORT, which has four, is read into an array where it is needed.
static GLint get_int(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Needs a current GL context and leaves the texture bound. The minifying filter has to be set
// because GL's default one uses mipmaps; with level 0 alone the texture would be incomplete and
// would not be applied.
static void make_white_texture() {
    const unsigned char white[4] = {255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, WHITE_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
}

// Every polygon vertex of a capture, in the order GL reported them.
static std::vector<FeedbackVertex> polygon_vertices(const std::vector<FeedbackItem> &items) {
    std::vector<FeedbackVertex> out;
    for (const FeedbackItem &item : items) {
        if (item.kind == FeedbackItem::POLYGON) {
            out.insert(out.end(), item.vertices.begin(), item.vertices.end());
        }
    }
    return out;
}

// The captured vertex at window position (x, y); fails the test when there is none.
static FeedbackVertex vertex_at(const std::vector<FeedbackItem> &items, float x, float y) {
    // The first match wins. Where several polygons share a corner, the colour and texture
    // coordinates of the later ones are not looked at.
    for (const FeedbackVertex &v : polygon_vertices(items)) {
        if (std::fabs(v.x - x) <= POS_TOLERANCE && std::fabs(v.y - y) <= POS_TOLERANCE) {
            return v;
        }
    }
    // ADD_FAILURE does not stop the test, so the caller carries on with a zeroed vertex and may
    // report further mismatches after this one.
    ADD_FAILURE() << "no vertex at (" << x << ", " << y << ")";
    return FeedbackVertex{};
}

// Compares the outermost edges of all captured polygons together; a gap inside them would not show
// here.
static void expect_bounds(const std::vector<FeedbackItem> &items, float x0, float y0, float x1,
                          float y1) {
    const FeedbackBounds b = feedback_polygon_bounds(items);
    EXPECT_NEAR(b.min_x, x0, POS_TOLERANCE);
    EXPECT_NEAR(b.min_y, y0, POS_TOLERANCE);
    EXPECT_NEAR(b.max_x, x1, POS_TOLERANCE);
    EXPECT_NEAR(b.max_y, y1, POS_TOLERANCE);
}

// Checks the polygons cover (x0, y0)-(x1, y1) with the whole texture once, (0, 0) at the lower
// left; returns the four corner vertices for the caller's colour checks.
static std::vector<FeedbackVertex> expect_texture_spans(const std::vector<FeedbackItem> &items,
                                                        float x0, float y0, float x1, float y1) {
    // The bounds rule out anything drawn beyond the rectangle, then the corners pin down which way
    // round the texture lies. Positions get a tolerance, but the coordinates 0 and 1 must match
    // exactly.
    expect_bounds(items, x0, y0, x1, y1);
    const struct {
        float x, y, s, t;
    } corners[] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
    std::vector<FeedbackVertex> out;
    for (const auto &corner : corners) {
        const FeedbackVertex v = vertex_at(items, corner.x, corner.y);
        EXPECT_EQ(v.s, corner.s) << "corner (" << corner.x << ", " << corner.y << ")";
        EXPECT_EQ(v.t, corner.t) << "corner (" << corner.x << ", " << corner.y << ")";
        out.push_back(v);
    }
    return out;
}

// The tolerance is in byte steps, with 0 asking for an exact match. Alpha is read but not
// compared.
static void expect_pixel_near(int x, int y, const float rgb[3], int tolerance) {
    unsigned char p[4];
    read_pixel(x, y, p);
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(p[i], rgb[i] * 255.0f, tolerance)
            << "pixel (" << x << ", " << y << ") channel " << i;
    }
}

// A steady, fully faded-in layer 60 x 40 units centred at (100, 80).
static DriftLayer steady_layer() {
    DriftLayer layer;
    // Zeroing first leaves both speeds and the fade speed at 0, so a test sees movement or fading
    // only where it sets one. At a screen width of 640 the edges are 100 - 30 = 70, 100 + 30 =
    // 130, 80 - 20 = 60 and 80 + 20 = 100, which the cases below rely on.
    std::memset(&layer, 0, sizeof layer);
    layer.texture = static_cast<int32_t>(WHITE_TEXTURE);
    layer.visible = 1;
    layer.alpha = 1.0f;
    layer.blend_mode = 1.0f;
    layer.x = 100.0f;
    layer.y = 80.0f;
    layer.u_repeat = 1.0f;
    layer.v_repeat = 1.0f;
    layer.width = 60.0f;
    layer.height = 40.0f;
    return layer;
}

// Draws the layer as a caller would: pixel projection, texturing and blending on.
static std::vector<FeedbackItem> capture_layer(DriftLayer *layer, int screen_width,
                                               double frame_time) {
    // The projection is set up inside the capture, so the vertices come back in window
    // coordinates. The layer is passed by pointer because drawing also advances it: callers
    // inspect its alpha, visibility and position afterwards.
    return feedback_capture([&] {
        begin_2d();
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        draw_drift_layer(layer, screen_width, frame_time);
        end_2d();
    });
}

// Puts the white texture and the gradient colours in place before each test. The base SetUp has to
// run first, since creating the texture needs its GL context. The two gradient arrays are shared
// with the code under test, and the band test expects exactly these colours from them.
class Overlay : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        make_white_texture();
        std::memcpy(gradient_top, SKY_TOP, sizeof gradient_top);
        std::memcpy(gradient_bottom, SKY_BOTTOM, sizeof gradient_bottom);
    }
};

TEST_F(Overlay, DriftLayerScalesWithScreenWidth) {
    struct Case {
        int screen_width;
        float x0, y0, x1, y1;
    };
    // The scale is screen width / 640 and applies to the vertical direction too. At 960 it is 1.5:
    // x runs from 70 * 1.5 = 105 to 130 * 1.5 = 195, y from 60 * 1.5 = 90 to 100 * 1.5 = 150.
    const Case cases[] = {
        {640, 70, 60, 130, 100},
        // Twice the virtual width: every size and position twice as large.
        {1280, 140, 120, 260, 200},
        {960, 105, 90, 195, 150},
        {320, 35, 30, 65, 50},
    };
    for (const Case &c : cases) {
        DriftLayer layer = steady_layer();
        const auto items = capture_layer(&layer, c.screen_width, 0.0);
        SCOPED_TRACE(c.screen_width);
        expect_bounds(items, c.x0, c.y0, c.x1, c.y1);
        // The layer's own record stays in virtual units.
        EXPECT_EQ(layer.x, 100.0f);
        EXPECT_EQ(layer.width, 60.0f);
    }
}

TEST_F(Overlay, DriftLayerFadesBeforeDrawing) {
    struct Case {
        float alpha, fade_speed;
        double frame_time;
        int32_t visible;
        float want_alpha;
        int32_t want_visible;
    };
    // The new alpha is alpha + speed * time, held within 0 to 1. 0.9 + 0.3 * 0.5 = 1.05 becomes 1
    // and resets visible from 2 to 1; 0.3 - 2 * 0.5 = -0.7 becomes 0. At alpha 0 with no fade,
    // visible keeps its 5. The last case shows that the upper limit applies even with a fade speed
    // of 0.
    const Case cases[] = {
        {0.5f, 0.25f, 1.0, 1, 0.75f, 1},
        // Landing exactly on 1 counts as a finished fade-in.
        {0.5f, 1.0f, 0.5, 3, 1.0f, 1},
        {0.9f, 0.3f, 0.5, 2, 1.0f, 1},
        {0.3f, -2.0f, 0.5, 1, 0.0f, 1},
        {0.0f, 0.0f, 0.5, 5, 0.0f, 5},
        {1.5f, 0.0f, 0.1, 7, 1.0f, 1},
    };
    for (const Case &c : cases) {
        DriftLayer layer = steady_layer();
        layer.alpha = c.alpha;
        layer.fade_speed = c.fade_speed;
        layer.visible = c.visible;
        const auto items = capture_layer(&layer, 640, c.frame_time);
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " speed " << c.fade_speed);
        EXPECT_FLOAT_EQ(layer.alpha, c.want_alpha);
        EXPECT_EQ(layer.visible, c.want_visible);
        const auto vertices = polygon_vertices(items);
        // Without this an empty capture would pass the loop below unnoticed. It also shows that a
        // layer faded down to alpha 0 is still submitted as geometry.
        ASSERT_FALSE(vertices.empty());
        // Red, green and blue carry the alpha as well. The blend functions the layer uses take no
        // factor from source alpha, so the fade has to be in the colour itself.
        for (const FeedbackVertex &v : vertices) {
            EXPECT_FLOAT_EQ(v.r, c.want_alpha);
            EXPECT_FLOAT_EQ(v.g, c.want_alpha);
            EXPECT_FLOAT_EQ(v.b, c.want_alpha);
            EXPECT_FLOAT_EQ(v.a, c.want_alpha);
        }
    }
}

TEST_F(Overlay, DriftLayerMovesThenDrawsAtTheNewCentre) {
    DriftLayer layer = steady_layer();
    layer.speed_x = 10.0f;
    layer.speed_y = -20.0f;
    // Half a second moves the centre by (5, -10) to (105, 70). The screen is twice the virtual
    // width, so the edges are (105 - 30) * 2 = 150, (105 + 30) * 2 = 270, (70 - 20) * 2 = 100 and
    // (70 + 20) * 2 = 180. The second frame continues from the stored position.
    auto items = capture_layer(&layer, 1280, 0.5);
    EXPECT_EQ(layer.x, 105.0f);
    EXPECT_EQ(layer.y, 70.0f);
    expect_bounds(items, 150, 100, 270, 180);

    items = capture_layer(&layer, 1280, 0.5);
    EXPECT_EQ(layer.x, 110.0f);
    EXPECT_EQ(layer.y, 60.0f);
    expect_bounds(items, 160, 80, 280, 160);
    // The quad moves; the texture window stays put on it.
    EXPECT_FLOAT_EQ(vertex_at(items, 160, 80).s, 0.01f);
    EXPECT_FLOAT_EQ(vertex_at(items, 280, 160).s, 0.99f);
}

TEST_F(Overlay, HiddenDriftLayerIsNeitherDrawnNorAdvanced) {
    DriftLayer layer = steady_layer();
    layer.visible = 0;
    layer.alpha = 0.5f;
    layer.fade_speed = 1.0f;
    layer.speed_x = 30.0f;
    layer.speed_y = 30.0f;
    // Neither of the layer's own blend functions, so the check at the end would notice if a hidden
    // layer set one.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Were the layer advanced, each frame would add 7.5 to x and y and 0.25 to alpha, so the exact
    // comparisons after the loop would fail.
    for (int frame = 0; frame < 3; frame++) {
        const auto items = capture_layer(&layer, 640, 0.25);
        EXPECT_TRUE(items.empty());
    }
    EXPECT_EQ(layer.alpha, 0.5f);
    EXPECT_EQ(layer.x, 100.0f);
    EXPECT_EQ(layer.y, 80.0f);
    EXPECT_EQ(layer.visible, 0);
    EXPECT_EQ(get_int(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(get_int(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(Overlay, DriftLayerTextureWindowIsInset) {
    struct Case {
        float u_repeat, v_repeat, s1, t1;
    };
    // The near edge stays at 0.01 whatever the repeat, while the far edge is 0.99 times the
    // repeat: 3 * 0.99 = 2.97 and 2 * 0.99 = 1.98.
    const Case cases[] = {{1, 1, 0.99f, 0.99f}, {3, 2, 2.97f, 1.98f}, {0.5f, 4, 0.495f, 3.96f}};
    for (const Case &c : cases) {
        DriftLayer layer = steady_layer();
        layer.u_repeat = c.u_repeat;
        layer.v_repeat = c.v_repeat;
        const auto items = capture_layer(&layer, 640, 0.0);
        SCOPED_TRACE(testing::Message() << c.u_repeat << " x " << c.v_repeat);
        const struct {
            float x, y, s, t;
        } corners[] = {
            {70, 60, 0.01f, 0.01f},
            {130, 60, c.s1, 0.01f},
            {130, 100, c.s1, c.t1},
            {70, 100, 0.01f, c.t1},
        };
        for (const auto &corner : corners) {
            const FeedbackVertex v = vertex_at(items, corner.x, corner.y);
            EXPECT_FLOAT_EQ(v.s, corner.s) << "at " << corner.x << ", " << corner.y;
            EXPECT_FLOAT_EQ(v.t, corner.t) << "at " << corner.x << ", " << corner.y;
        }
    }
}

TEST_F(Overlay, OnlyExactlyOneIsAdditive) {
    struct Case {
        float blend_mode;
        GLint src, dst;
        int pixel;
    };
    // Grey 0.5 under a layer of alpha 0.5: adding gives white, darkening halves it.
    const Case cases[] = {
        {1.0f, GL_ONE, GL_ONE, 255},
        {0.999f, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, 64},
        {1.0001f, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, 64},
        {0.0f, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, 64},
        {2.0f, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, 64},
    };
    for (const Case &c : cases) {
        // Cleared for each case because the result depends on what is already there; otherwise the
        // second layer would blend over the first.
        glClearColor(0.5f, 0.5f, 0.5f, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT);
        DriftLayer layer = steady_layer();
        layer.alpha = 0.5f;
        layer.blend_mode = c.blend_mode;
        begin_2d();
        glEnable(GL_TEXTURE_2D);
        glEnable(GL_BLEND);
        draw_drift_layer(&layer, 640, 0.0);
        end_2d();
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);

        SCOPED_TRACE(c.blend_mode);
        // Read after end_2d: the blend function the layer chose stays in force once it has been
        // drawn.
        EXPECT_EQ(get_int(GL_BLEND_SRC), c.src);
        EXPECT_EQ(get_int(GL_BLEND_DST), c.dst);
        unsigned char inside[4], outside[4];
        read_pixel(100, 80, inside);
        read_pixel(300, 300, outside);
        // Adding gives 0.5 + 0.5 = 1, or 255. Darkening gives 0.5 * (1 - 0.5) = 0.25, or 63.75 in
        // bytes, hence the tolerance. The outside pixel lies well clear of the layer and must
        // still show the clear colour.
        EXPECT_NEAR(inside[0], c.pixel, 2);
        EXPECT_NEAR(outside[0], 128, 1);
    }
}

TEST_F(Overlay, GradientBandBetweenLetterboxBars) {
    const float red[3] = {1, 0, 0};
    const float black[3] = {0, 0, 0};
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The band starts at row 60 and is 360 high, so its last row is 419. Red occurs in neither the
    // gradient nor the bars, so a pixel that was not drawn over stands out. These reads must come
    // before the bars, which cover the red rows.
    draw_band(1, 0, 640, 480, 60, 360);

    // Bottom colour along y 60, top colour along y 420, linear in between; outside untouched.
    for (const int x : {0, 320, 639}) {
        expect_pixel_near(x, 60, SKY_BOTTOM, 1);
        expect_pixel_near(x, 419, SKY_TOP, 1);
        const float middle[3] = {(SKY_TOP[0] + SKY_BOTTOM[0]) / 2, (SKY_TOP[1] + SKY_BOTTOM[1]) / 2,
                                 (SKY_TOP[2] + SKY_BOTTOM[2]) / 2};
        expect_pixel_near(x, 240, middle, 2);
        expect_pixel_near(x, 59, red, 0);
        expect_pixel_near(x, 420, red, 0);
    }

    begin_2d();
    draw_letterbox_bars(640, 480, 60, 360);
    end_2d();
    for (const int x : {0, 320, 639}) {
        for (const int y : {0, 30, 59, 420, 450, 479}) {
            expect_pixel_near(x, y, black, 0);
        }
        expect_pixel_near(x, 60, SKY_BOTTOM, 1);
        expect_pixel_near(x, 419, SKY_TOP, 1);
    }
}

TEST_F(Overlay, BandLeavesItsStateBehind) {
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Neither matrix is the identity, so a band that merely reset them would not pass for one that
    // restored them.
    glScalef(0.5f, 0.5f, 0.5f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3.0f, 4.0f, 0.0f);
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);

    for (const int mode : {1, 0, 2}) {
        SCOPED_TRACE(mode);
        draw_band(mode, static_cast<int>(WHITE_TEXTURE), 320, 240, 10, 20);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(viewport[2], 320);
        EXPECT_EQ(viewport[3], 240);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        EXPECT_EQ(get_int(GL_MATRIX_MODE), GL_MODELVIEW);
        GLfloat p[16], m[16];
        glGetFloatv(GL_PROJECTION_MATRIX, p);
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        // Compared byte for byte, with no tolerance: the caller's matrices must come back
        // unchanged, not recomputed.
        EXPECT_EQ(std::memcmp(p, projection, sizeof p), 0);
        EXPECT_EQ(std::memcmp(m, modelview, sizeof m), 0);
        // The band leaves texturing off, so it is switched on again for the next mode to have
        // something to turn off.
        glEnable(GL_TEXTURE_2D);
    }
}

TEST_F(Overlay, TexturedBandSpansTheTextureOnce) {
    // Mode 1 is the gradient; 0, 2 and a negative value all draw the texture.
    for (const int mode : {0, 2, -1}) {
        const auto items = feedback_capture(
            [&] { draw_band(mode, static_cast<int>(WHITE_TEXTURE), 640, 480, 60, 360); });
        SCOPED_TRACE(mode);
        for (const FeedbackVertex &v : expect_texture_spans(items, 0, 60, 640, 420)) {
            EXPECT_EQ(v.r, 1.0f) << "corner (" << v.x << ", " << v.y << ")";
            EXPECT_EQ(v.a, 1.0f) << "corner (" << v.x << ", " << v.y << ")";
        }
    }
}

TEST_F(Overlay, FullscreenTextureUsesSpriteAlphaAndTouchesNoEnables) {
    Sprite sprite;
    std::memset(&sprite, 0, sizeof sprite);
    sprite.texture = static_cast<int32_t>(WHITE_TEXTURE);
    // Hidden and fading: neither matters to this drawing.
    sprite.visible = 0;
    sprite.alpha = 0.25f;
    sprite.fade_speed = 3.0f;
    // Both starting states are tried, since a drawing that forced blending or texturing on, or
    // off, would still pass one of them.
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        if (enabled) {
            glEnable(GL_BLEND);
            glEnable(GL_TEXTURE_2D);
        } else {
            glDisable(GL_BLEND);
            glDisable(GL_TEXTURE_2D);
        }
        // Unbinds the texture so that the binding check below proves the drawing bound it.
        glBindTexture(GL_TEXTURE_2D, 0);
        const auto items = feedback_capture([&] {
            begin_2d();
            draw_fullscreen_texture(&sprite, 320, 200);
            end_2d();
        });
        for (const FeedbackVertex &v : expect_texture_spans(items, 0, 0, 320, 200)) {
            EXPECT_EQ(v.g, 0.25f) << "corner (" << v.x << ", " << v.y << ")";
            EXPECT_EQ(v.a, 0.25f) << "corner (" << v.x << ", " << v.y << ")";
        }
        EXPECT_EQ(static_cast<bool>(glIsEnabled(GL_BLEND)), enabled);
        EXPECT_EQ(static_cast<bool>(glIsEnabled(GL_TEXTURE_2D)), enabled);
        EXPECT_EQ(get_int(GL_TEXTURE_BINDING_2D), static_cast<GLint>(WHITE_TEXTURE));
    }
    EXPECT_EQ(sprite.alpha, 0.25f);
    EXPECT_EQ(sprite.visible, 0);
}

TEST_F(Overlay, DebugSegmentFlipsYAndShowsDirection) {
    // y is flipped as 480 - y: 50 becomes 430 and 200 becomes 280. The second line starts at the
    // same point and runs 20 units along the direction: x is 100 + 0.6 * 20 = 112, y is 480 - (50
    // + 0.8 * 20) = 414. The third components are non-zero to show that they do not affect the
    // result.
    const DebugSegment segment = {{100, 50, 9}, {300, 200, -9}, {0.6f, 0.8f, 5}};
    const auto items = feedback_capture([&] {
        begin_2d();
        draw_debug_segment(&segment);
        end_2d();
    });
    // Stops the test here if the count differs, because the loop indexes both items.
    ASSERT_EQ(items.size(), 2u);
    const struct {
        float x0, y0, x1, y1, r, g, b;
    } lines[] = {
        {100, 430, 300, 280, 1, 1, 1},
        {100, 430, 112, 414, 1, 0, 0.5f},
    };
    for (size_t i = 0; i < 2; i++) {
        SCOPED_TRACE(i);
        ASSERT_EQ(items[i].kind, FeedbackItem::LINE);
        const FeedbackVertex &a = items[i].vertices[0];
        const FeedbackVertex &b = items[i].vertices[1];
        EXPECT_NEAR(a.x, lines[i].x0, POS_TOLERANCE);
        EXPECT_NEAR(a.y, lines[i].y0, POS_TOLERANCE);
        EXPECT_NEAR(b.x, lines[i].x1, POS_TOLERANCE);
        EXPECT_NEAR(b.y, lines[i].y1, POS_TOLERANCE);
        EXPECT_EQ(a.r, lines[i].r);
        EXPECT_EQ(a.g, lines[i].g);
        EXPECT_EQ(a.b, lines[i].b);
    }
}

TEST_F(Overlay, CircleStartsAtTheTopAndRunsClockwise) {
    const auto items = feedback_capture([&] {
        begin_2d();
        // The circle loads its own identity: a caller's transformation does not move it.
        glTranslatef(50.0f, 50.0f, 0.0f);
        draw_circle(100.0f, 100.0f, 10.0f, 4, 3.0f);
        end_2d();
    });
    // Centre (100, 100) and radius 10 with y pointing up: top, right, bottom, left. Had the
    // caller's translation counted, every point would be off by 50.
    const float want[4][2] = {{100, 110}, {110, 100}, {100, 90}, {90, 100}};
    ASSERT_EQ(items.size(), 4u);
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        ASSERT_EQ(items[i].kind, FeedbackItem::LINE);
        const FeedbackVertex &a = items[i].vertices[0];
        const FeedbackVertex &b = items[i].vertices[1];
        EXPECT_NEAR(a.x, want[i][0], POS_TOLERANCE);
        EXPECT_NEAR(a.y, want[i][1], POS_TOLERANCE);
        // A closed loop: each line ends where the next begins, the last back at the first.
        EXPECT_NEAR(b.x, want[(i + 1) % 4][0], POS_TOLERANCE);
        EXPECT_NEAR(b.y, want[(i + 1) % 4][1], POS_TOLERANCE);
    }
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 3.0f);
    // The circle's line width outlasts the drawing, so it is put back to GL's default of 1.
    glLineWidth(1.0f);
}

// Plain arithmetic with no GL calls, so it does without the fixture and its context.
TEST(PointNearSegment, MeasuresToTheNearestPointOfTheSegment) {
    struct Case {
        float ax, ay, bx, by, px, py, limit;
        int want;
    };
    // The distances come from 3-4-5 triangles: (13, 4) is 3 across and 4 up from the end (10, 0),
    // so 5 away. For the segment to (6, 8), the point (4, -3) gives 4 * 6 - 3 * 8 = 0, which puts
    // the nearest point at the start, again 5 away. Limits just under 5 must fail.
    const Case cases[] = {
        // Exactly at the limit counts as near.
        {0, 0, 10, 0, 5, 3, 3, 1},
        {0, 0, 10, 0, 5, 3, 2.999f, 0},
        {0, 0, 10, 0, 5, -3, 3, 1},
        // Past an end the distance is to that end point, not to the line.
        {0, 0, 10, 0, 13, 4, 4.9f, 0},
        {0, 0, 10, 0, 13, 4, 5, 1},
        {0, 0, 10, 0, -3, -4, 4.9f, 0},
        {0, 0, 10, 0, -3, -4, 5, 1},
        {10, 0, 0, 0, 13, 4, 5, 1},
        // A segment of zero length is its single point.
        {2, 2, 2, 2, 5, 6, 5, 1},
        {2, 2, 2, 2, 5, 6, 4.99f, 0},
        {2, 2, 2, 2, 2, 2, 0, 1},
        {0, 0, 6, 8, 4, -3, 5, 1},
        {0, 0, 6, 8, 4, -3, 4.99f, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(point_near_segment(c.ax, c.ay, c.bx, c.by, c.px, c.py, c.limit), c.want)
            << "(" << c.ax << ", " << c.ay << ")-(" << c.bx << ", " << c.by << ") point (" << c.px
            << ", " << c.py << ") limit " << c.limit;
    }
}
