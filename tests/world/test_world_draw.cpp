// Tests of the play screen and the sky against real GL: feedback for geometry, pixels for the
// picture, and the GL state each drawing leaves.
#include <gtest/gtest.h>

#include <GL/gl.h> // Required for: feedback drawing, state queries, textures of the tests' own

#include <cmath>   // Required for: std::atan, std::fabs
#include <cstdint> // Required for: uint32_t
#include <cstring> // Required for: std::memcmp
#include <vector>  // Required for: std::vector

#include "render/gl_state.h"
#include "render/screen.h"
#include "render/sprite.h"
#include "tests/support/gl_context.h"
#include "tests/world/quiet_stdout.h"
#include "world/world.h"
#include "world/world_draw.h"

namespace {

struct Rgb {
    int r, g, b;
};

// Plain colours per image, so each sprite is told apart by its pixels: planets red, the
// satellite blue, the pointer magenta; the ring a green border around a clear middle.
void make_texture(GLuint name, int size, Rgb colour, int border) {
    std::vector<unsigned char> pixels(static_cast<size_t>(size * size * 4));
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            unsigned char *p = &pixels[static_cast<size_t>((y * size + x) * 4)];
            const bool edge = x < border || y < border || x >= size - border || y >= size - border;
            const bool opaque = border == 0 || edge;
            p[0] = static_cast<unsigned char>(colour.r);
            p[1] = static_cast<unsigned char>(colour.g);
            p[2] = static_cast<unsigned char>(colour.b);
            p[3] = opaque ? 255 : 0;
        }
    }
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
}

// Window-space bounds of one drawn quad (two feedback triangles) and its first vertex's colour.
struct DrawnQuad {
    FeedbackBounds bounds;
    float alpha;
};

// The captured items of one kind, in the order GL reported them.
std::vector<FeedbackItem> items_of_kind(const std::vector<FeedbackItem> &items,
                                        FeedbackItem::Kind kind) {
    std::vector<FeedbackItem> out;
    for (const FeedbackItem &item : items) {
        if (item.kind == kind) {
            out.push_back(item);
        }
    }
    return out;
}

std::vector<DrawnQuad> quads_of(const std::vector<FeedbackItem> &items) {
    const std::vector<FeedbackItem> polygons = items_of_kind(items, FeedbackItem::POLYGON);
    EXPECT_EQ(polygons.size() % 2, 0u) << "a quad was cut by the window's edge";
    std::vector<DrawnQuad> quads;
    for (size_t i = 0; i + 1 < polygons.size(); i += 2) {
        quads.push_back(
            {feedback_polygon_bounds({polygons[i], polygons[i + 1]}), polygons[i].vertices[0].a});
    }
    return quads;
}

void expect_square(const DrawnQuad &q, float cx, float cy, float side) {
    EXPECT_NEAR(q.bounds.min_x, cx - side / 2, 1e-3f);
    EXPECT_NEAR(q.bounds.max_x, cx + side / 2, 1e-3f);
    EXPECT_NEAR(q.bounds.min_y, cy - side / 2, 1e-3f);
    EXPECT_NEAR(q.bounds.max_y, cy + side / 2, 1e-3f);
}

Rgb pixel(int x, int y) {
    unsigned char rgba[4];
    read_pixel(x, y, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

void expect_colour(int x, int y, Rgb expected, int tolerance) {
    const Rgb got = pixel(x, y);
    EXPECT_NEAR(got.r, expected.r, tolerance) << "at " << x << ", " << y;
    EXPECT_NEAR(got.g, expected.g, tolerance) << "at " << x << ", " << y;
    EXPECT_NEAR(got.b, expected.b, tolerance) << "at " << x << ", " << y;
}

const Rgb SKY_TOP = {0, 59, 111};
const Rgb SKY_BOTTOM = {248, 251, 252};
const Rgb RED = {255, 0, 0};
const Rgb GREEN = {0, 255, 0};
const Rgb BLUE = {0, 0, 255};
const Rgb MAGENTA = {255, 0, 255};

// The sky's colour along row y, from the bottom colour at the lower edge to the top colour.
Rgb sky_at(int y) {
    const float f = (y + 0.5f) / 480.0f;
    return {static_cast<int>(SKY_BOTTOM.r + (SKY_TOP.r - SKY_BOTTOM.r) * f + 0.5f),
            static_cast<int>(SKY_BOTTOM.g + (SKY_TOP.g - SKY_BOTTOM.g) * f + 0.5f),
            static_cast<int>(SKY_BOTTOM.b + (SKY_TOP.b - SKY_BOTTOM.b) * f + 0.5f)};
}

// The ring's green border at half strength over the sky of row y.
Rgb ring_over_sky(int y) {
    const Rgb sky = sky_at(y);
    return {sky.r / 2, GREEN.g / 4 + sky.g / 2, sky.b / 2};
}

class WorldDraw : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        world_setup_drawing();
        for (int t = TEX_JUPITER; t <= TEX_VENUS; t++) {
            make_texture(static_cast<GLuint>(t), 8, RED, 0);
        }
        make_texture(TEX_SAT, 8, BLUE, 0);
        make_texture(TEX_MOUSE, 8, MAGENTA, 0);
        make_texture(TEX_RING, 16, GREEN, 1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glShadeModel(GL_SMOOTH);
        mouse_x = 100.0f;
        mouse_y = 100.0f;
    }

    // The first game of every run of the program: planet 1 stands at x 174, clear of the
    // satellite.
    static void start_first_game() {
        QuietStdout quiet;
        world_start_run(1804289383u);
    }

    // Every planet out of sight and the satellite still at (100, 160), where the view holds.
    static void empty_sky() {
        start_first_game();
        for (Planet &p : world.planets) {
            p.sprite.x = -100000.0f;
        }
        world.sat_sprite.x = 100.0f;
        world.sat_sprite.y = 160.0f;
        world.step_dy = 0.0f;
    }

    static void frame(float dt) {
        QuietStdout quiet;
        world_frame(dt);
    }
};

TEST_F(WorldDraw, FirstFrameGeometry) {
    start_first_game();
    const Planet p1 = world.planets[1];
    ASSERT_EQ(p1.sprite.x, 174.0f);
    const std::vector<FeedbackItem> items = feedback_capture([] { frame(0.0f); });
    const std::vector<DrawnQuad> q = quads_of(items);
    // Sky, pointer, satellite, then planets 0 and 1 each before its ring; the rest are clipped.
    ASSERT_EQ(q.size(), 7u);
    EXPECT_EQ(q[0].bounds.min_x, 0.0f);
    EXPECT_EQ(q[0].bounds.max_x, 640.0f);
    EXPECT_EQ(q[0].bounds.min_y, 0.0f);
    EXPECT_EQ(q[0].bounds.max_y, 480.0f);
    expect_square(q[1], 108, 372, 16);
    expect_square(q[2], 320, 320, 20);
    // The frame's scroll, (320 - 160) / 50 with the satellite still, has moved every planet
    // 3.2 pixels down from the laid-out (320, 160) and (174, 390).
    expect_square(q[3], 320, 160 - 3.2f, 40);
    expect_square(q[4], 320, 160 - 3.2f, 60);
    expect_square(q[5], 174, 390 - 3.2f, 2 * p1.size);
    expect_square(q[6], 174, 390 - 3.2f, 2 * p1.capture_radius);
    EXPECT_EQ(q[3].alpha, 1.0f);
    EXPECT_EQ(q[4].alpha, 0.5f);
    EXPECT_EQ(q[6].alpha, 0.5f);

    // The planets' own records are untouched by the drawing's fade write-back.
    EXPECT_EQ(world.planets[0].sprite.alpha, 1.0f);
}

TEST_F(WorldDraw, FirstFramePicture) {
    start_first_game();
    frame(0.0f);
    // The sky's corners.
    expect_colour(0, 0, SKY_BOTTOM, 2);
    expect_colour(639, 0, SKY_BOTTOM, 2);
    expect_colour(0, 479, SKY_TOP, 2);
    expect_colour(639, 479, SKY_TOP, 2);
    // Planet 0 (x 300..340, y 136.8..176.8) inside the clear middle of its ring.
    expect_colour(320, 157, RED, 0);
    expect_colour(339, 157, RED, 0);
    expect_colour(301, 140, RED, 0);
    expect_colour(340, 157, sky_at(157), 2);
    // The ring's border lies over the sky at its outer edge (x 290..350), and stops there.
    expect_colour(349, 157, ring_over_sky(157), 3);
    expect_colour(290, 157, ring_over_sky(157), 3);
    expect_colour(351, 157, sky_at(157), 2);
    expect_colour(320, 186, ring_over_sky(186), 3);
    expect_colour(320, 187, sky_at(187), 2);
    // The satellite, 20 x 20 centred at (320, 320).
    expect_colour(320, 320, BLUE, 0);
    expect_colour(310, 310, BLUE, 0);
    expect_colour(329, 329, BLUE, 0);
    expect_colour(330, 320, sky_at(320), 2);
    expect_colour(320, 309, sky_at(309), 2);
}

TEST_F(WorldDraw, BigPlanetInsideItsRing) {
    empty_sky();
    Planet &p = world.planets[3];
    p.sprite.x = 320.0f;
    p.sprite.y = window_height - 240.0f;
    p.size = 50.0f;
    p.capture_radius = 80.0f;
    const std::vector<FeedbackItem> items = feedback_capture([] { frame(0.0f); });
    const std::vector<DrawnQuad> q = quads_of(items);
    ASSERT_EQ(q.size(), 5u);
    expect_square(q[3], 320, 240, 100);
    expect_square(q[4], 320, 240, 160);

    frame(0.0f);
    expect_colour(271, 240, RED, 0);
    expect_colour(368, 240, RED, 0);
    expect_colour(372, 240, sky_at(240), 2);
    expect_colour(398, 240, ring_over_sky(240), 3);
    expect_colour(241, 240, ring_over_sky(240), 3);
    expect_colour(401, 240, sky_at(240), 2);
}

// The pointer position is the sprite's upper-left corner; the aiming line ends there and starts
// at the satellite as the previous frame left it, less that frame's scroll.
TEST_F(WorldDraw, PointerAndAimingLine) {
    struct Case {
        float mx, my;
    };
    const Case cases[] = {{1, 1}, {200, 100}, {600, 450}, {320.5f, 240.25f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mx << ", " << c.my);
        empty_sky();
        mouse_x = c.mx;
        mouse_y = c.my;
        world.scroll_speed = 2.0f;
        const std::vector<FeedbackItem> items = feedback_capture([] { frame(0.0f); });
        const std::vector<DrawnQuad> q = quads_of(items);
        ASSERT_EQ(q.size(), 3u);
        EXPECT_NEAR(q[1].bounds.min_x, c.mx, 1e-3f);
        EXPECT_NEAR(q[1].bounds.max_y, window_height - c.my, 1e-3f);
        EXPECT_NEAR(q[1].bounds.max_x - q[1].bounds.min_x, 16.0f, 1e-3f);
        EXPECT_NEAR(q[1].bounds.max_y - q[1].bounds.min_y, 16.0f, 1e-3f);

        const std::vector<FeedbackItem> lines = items_of_kind(items, FeedbackItem::LINE);
        ASSERT_EQ(lines.size(), 1u);
        const FeedbackVertex &a = lines[0].vertices[0];
        const FeedbackVertex &b = lines[0].vertices[1];
        EXPECT_NEAR(a.x, 100.0f, 1e-3f);
        EXPECT_NEAR(a.y, 158.0f, 1e-3f);
        EXPECT_NEAR(b.x, c.mx, 1e-3f);
        EXPECT_NEAR(b.y, window_height - c.my, 1e-3f);
        EXPECT_EQ(a.r, 1.0f);
        EXPECT_EQ(a.g, 1.0f);
        EXPECT_EQ(a.b, 1.0f);
    }
}

// The whole picture as the back buffer holds it.
std::vector<unsigned char> picture() {
    std::vector<unsigned char> rgba(static_cast<size_t>(window_width * window_height * 4));
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, window_width, window_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// Leaving out the planets and rings that lie outside the picture changes nothing: along a run
// that climbs (the pointer above, the button held, so every capture launches again), planets
// cross the top and the bottom edge; at every checkpoint the frame drawn from the same world
// with every sprite handed to GL is the same picture, and leaves the same world.
TEST_F(WorldDraw, FramesWithAndWithoutTheSkipAreTheSame) {
    start_first_game();
    mouse_x = 330.0f;
    mouse_y = 0.0f;
    constexpr float DT = 1.0f / 30;
    constexpr int FRAMES = 600;
    constexpr int CHECK_EVERY = 20;
    int highest = -1;
    int edge_crossings = 0;
    for (int n = 0; n <= FRAMES; n++) {
        {
            QuietStdout quiet;
            world_launch(mouse_x, mouse_y);
        }
        if (n % CHECK_EVERY != 0) {
            frame(DT);
            continue;
        }
        SCOPED_TRACE(testing::Message() << "frame " << n);
        const World before = world;
        frame(DT);
        const std::vector<unsigned char> skipped = picture();
        const World after = world;
        world = before;
        sprite_set_skip_unseen(false);
        frame(DT);
        sprite_set_skip_unseen(true);
        EXPECT_TRUE(picture() == skipped);
        EXPECT_EQ(std::memcmp(&world, &after, sizeof(World)), 0);
        for (const Planet &p : world.planets) {
            const float centre_y = window_height - p.sprite.y;
            edge_crossings += std::fabs(centre_y - window_height) < p.capture_radius ||
                              std::fabs(centre_y) < p.capture_radius;
        }
        highest = world.orbit_planet > highest ? world.orbit_planet : highest;
    }
    // The run went up the column, with rings across the edges at some checkpoints.
    EXPECT_GE(highest, 2);
    EXPECT_GT(edge_crossings, 0);
}

// A perspective as GL holds it, read back from the projection matrix: the vertical field of
// view in degrees, the width-to-height ratio and the two clip planes' distances.
struct Perspective {
    double field_of_view, aspect, near_plane, far_plane;
};

// Decodes the current projection matrix; a matrix that is no perspective fails the test.
Perspective current_perspective() {
    double m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    // Column-major: only the diagonal, the depth terms and the -1 that divides by depth are set.
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) {
        EXPECT_EQ(m[i], 0.0) << "entry " << i << " of a perspective";
    }
    EXPECT_EQ(m[11], -1.0);
    const double to_degrees = 180.0 / 3.14159265358979323846;
    const double near_plane = m[14] / (m[10] - 1.0);
    const double far_plane = m[14] / (m[10] + 1.0);
    return {2.0 * std::atan(1.0 / m[5]) * to_degrees, m[5] / m[0], near_plane, far_plane};
}

int get_int(GLenum what) {
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
}

TEST_F(WorldDraw, BackgroundLeavesThePixelProjectionPushed) {
    draw_background();
    EXPECT_EQ(get_int(GL_PROJECTION_STACK_DEPTH), 2);
    EXPECT_EQ(get_int(GL_MODELVIEW_STACK_DEPTH), 2);
    EXPECT_EQ(get_int(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // What the caller draws now is in window pixels.
    const std::vector<FeedbackItem> items = feedback_capture([] {
        glBegin(GL_QUADS);
        glVertex2f(10, 20);
        glVertex2f(630, 20);
        glVertex2f(630, 470);
        glVertex2f(10, 470);
        glEnd();
    });
    const FeedbackBounds b = feedback_polygon_bounds(items);
    EXPECT_NEAR(b.min_x, 10.0f, 1e-3f);
    EXPECT_NEAR(b.max_x, 630.0f, 1e-3f);
    EXPECT_NEAR(b.min_y, 20.0f, 1e-3f);
    EXPECT_NEAR(b.max_y, 470.0f, 1e-3f);

    end_2d();
    EXPECT_EQ(get_int(GL_PROJECTION_STACK_DEPTH), 1);
    // Beneath it, a perspective of the picture's shape that sees the whole sky's depth.
    const Perspective p = current_perspective();
    EXPECT_NEAR(p.aspect, static_cast<double>(window_width) / window_height, 1e-6);
    EXPECT_GT(p.field_of_view, 0.0);
    EXPECT_LT(p.field_of_view, 180.0);
    EXPECT_GT(p.near_plane, 0.0);
    EXPECT_GT(p.far_plane, p.near_plane);
}

TEST_F(WorldDraw, FrameLeavesItsState) {
    empty_sky();
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    frame(1.0f / 30);
    EXPECT_EQ(get_int(GL_PROJECTION_STACK_DEPTH), 1);
    EXPECT_EQ(get_int(GL_MODELVIEW_STACK_DEPTH), 1);
    EXPECT_EQ(get_int(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_EQ(get_int(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Each drawing installs its perspective afresh: a second frame leaves the same one as the
// first, not the two multiplied, and the play screen's sees as wide as the title's.
TEST_F(WorldDraw, EachSkyInstallsItsPerspectiveAfresh) {
    draw_background();
    end_2d();
    const Perspective title = current_perspective();
    draw_background();
    end_2d();
    const Perspective title_again = current_perspective();
    EXPECT_DOUBLE_EQ(title_again.field_of_view, title.field_of_view);
    EXPECT_DOUBLE_EQ(title_again.far_plane, title.far_plane);

    empty_sky();
    frame(1.0f / 30);
    const Perspective play = current_perspective();
    frame(1.0f / 30);
    const Perspective play_again = current_perspective();
    EXPECT_DOUBLE_EQ(play_again.field_of_view, play.field_of_view);
    EXPECT_DOUBLE_EQ(play_again.far_plane, play.far_plane);

    EXPECT_NEAR(play.field_of_view, title.field_of_view, 1e-6);
    EXPECT_NEAR(play.aspect, title.aspect, 1e-6);
    EXPECT_NEAR(play.near_plane, title.near_plane, 1e-6);
}

// The title's sky and the play screen's sky are the same picture.
TEST_F(WorldDraw, TitleSkyMatchesPlaySky) {
    draw_background();
    end_2d();
    expect_colour(0, 0, SKY_BOTTOM, 2);
    expect_colour(639, 479, SKY_TOP, 2);
    std::vector<int> title;
    for (int y = 0; y < window_height; y++) {
        const Rgb p = pixel(630, y);
        title.insert(title.end(), {p.r, p.g, p.b});
    }
    empty_sky();
    frame(0.0f);
    std::vector<int> play;
    for (int y = 0; y < window_height; y++) {
        const Rgb p = pixel(630, y);
        play.insert(play.end(), {p.r, p.g, p.b});
    }
    EXPECT_EQ(title, play);
    // A gradient: the middle lies between the two edge colours.
    const Rgb mid = pixel(630, 240);
    EXPECT_NEAR(mid.r, (248 + 0) / 2, 2);
    EXPECT_NEAR(mid.g, (251 + 59) / 2, 2);
    EXPECT_NEAR(mid.b, (252 + 111) / 2, 2);
}

} // namespace
