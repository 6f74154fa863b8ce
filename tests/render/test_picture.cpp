// Tests of the picture shown on a framebuffer of another size (where it fits, what is drawn) and
// of the kept frame put back.
#include "render/screen.h"
#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <algorithm> // Required for: std::max
#include <utility>   // Required for: std::pair
#include <gtest/gtest.h>
#include <vector>

namespace {

struct FitCase {
    int framebuffer_width, framebuffer_height;
    PictureFit fit;
};

class FitPictureTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitPictureTest, FitsThePictureCentredWithItsShapeKept) {
    const FitCase &c = GetParam();
    const PictureFit fit = fit_picture(c.framebuffer_width, c.framebuffer_height);
    EXPECT_EQ(fit.x, c.fit.x);
    EXPECT_EQ(fit.y, c.fit.y);
    EXPECT_EQ(fit.width, c.fit.width);
    EXPECT_EQ(fit.height, c.fit.height);
}

INSTANTIATE_TEST_SUITE_P(
    Framebuffers, FitPictureTest,
    testing::Values(FitCase{640, 480, {0, 0, 640, 480}},
                    // The picture's own shape: scaled, no bars.
                    FitCase{1024, 768, {0, 0, 1024, 768}}, FitCase{320, 240, {0, 0, 320, 240}},
                    // Wider: bars left and right; taller: bars above and below.
                    FitCase{1920, 1080, {240, 0, 1440, 1080}},
                    FitCase{1366, 768, {171, 0, 1024, 768}},
                    FitCase{1280, 1024, {0, 32, 1280, 960}}, FitCase{640, 240, {160, 0, 320, 240}},
                    FitCase{640, 720, {0, 120, 640, 480}},
                    // A minimised window has no framebuffer: the picture as it is.
                    FitCase{0, 0, {0, 0, 640, 480}}, FitCase{640, 0, {0, 0, 640, 480}}));

// A framebuffer beyond what the GL context can show the picture across (a window manager that
// ignores the window's limits, a screen larger than them): the picture is fitted within the
// limits, centred in the framebuffer, with bars all round.
struct LimitedFitCase {
    PictureLimits limits;
    int framebuffer_width, framebuffer_height;
    PictureFit fit;
};

class LimitedFitTest : public testing::TestWithParam<LimitedFitCase> {
  protected:
    void TearDown() override {
        render_set_limits({16384, 16384});
    }
};

TEST_P(LimitedFitTest, FitsThePictureWithinTheLimits) {
    const LimitedFitCase &c = GetParam();
    render_set_limits(c.limits);
    const PictureFit fit = fit_picture(c.framebuffer_width, c.framebuffer_height);
    EXPECT_EQ(fit.x, c.fit.x);
    EXPECT_EQ(fit.y, c.fit.y);
    EXPECT_EQ(fit.width, c.fit.width);
    EXPECT_EQ(fit.height, c.fit.height);
}

INSTANTIATE_TEST_SUITE_P(
    Framebuffers, LimitedFitTest,
    testing::Values(LimitedFitCase{{16384, 16384}, 32767, 32767, {8191, 10239, 16384, 12288}},
                    LimitedFitCase{{16384, 16384}, 20000, 1000, {9333, 0, 1333, 1000}},
                    LimitedFitCase{{1024, 768}, 2000, 1000, {488, 116, 1024, 768}},
                    LimitedFitCase{{4096, 600}, 2000, 1000, {600, 200, 800, 600}},
                    // Within the limits: as if there were none.
                    LimitedFitCase{{1024, 768}, 1024, 768, {0, 0, 1024, 768}},
                    LimitedFitCase{{320, 240}, 640, 480, {160, 120, 320, 240}}));

struct DrawSizeCase {
    int framebuffer_width, framebuffer_height;
    int draw_width, draw_height;
};

class DrawSizeTest : public testing::TestWithParam<DrawSizeCase> {
  protected:
    void TearDown() override {
        render_set_framebuffer(window_width, window_height);
    }
};

// A frame is drawn at the picture's own size where the framebuffer holds it, and at the
// picture's fit where it does not, so nothing of it is cut away.
TEST_P(DrawSizeTest, DrawsAtThePicturesSizeOrTheFitOfASmallerFramebuffer) {
    const DrawSizeCase &c = GetParam();
    render_set_framebuffer(c.framebuffer_width, c.framebuffer_height);
    EXPECT_EQ(draw_width, c.draw_width);
    EXPECT_EQ(draw_height, c.draw_height);
    // Where it is drawn is never beyond the framebuffer, nor beyond the fit it is shown at.
    const PictureFit fit = fit_picture(c.framebuffer_width, c.framebuffer_height);
    EXPECT_LE(draw_width, c.framebuffer_width);
    EXPECT_LE(draw_height, c.framebuffer_height);
    EXPECT_LE(draw_width, std::max(fit.width, window_width));
}

INSTANTIATE_TEST_SUITE_P(
    Framebuffers, DrawSizeTest,
    testing::Values(DrawSizeCase{640, 480, 640, 480}, DrawSizeCase{1920, 1080, 640, 480},
                    DrawSizeCase{640, 1000, 640, 480},
                    // Smaller either way: the fit, shape kept.
                    DrawSizeCase{320, 240, 320, 240}, DrawSizeCase{700, 400, 533, 400},
                    DrawSizeCase{400, 900, 400, 300}, DrawSizeCase{639, 480, 639, 479}));

TEST(DrawSize, AnEmptyFramebufferKeepsTheLastSize) {
    render_set_framebuffer(320, 240);
    render_set_framebuffer(0, 0);
    render_set_framebuffer(640, 0);
    EXPECT_EQ(draw_width, 320);
    EXPECT_EQ(draw_height, 240);
    render_set_framebuffer(window_width, window_height);
}

// ----------------------------------------------------------------------------------------------
// present_picture on the test's 640 x 480 window, told that the framebuffer is smaller, so the
// whole scaled result can be read back.
// ----------------------------------------------------------------------------------------------

class PresentPictureTest : public GlTest {
  protected:
    void TearDown() override {
        render_set_framebuffer(window_width, window_height);
    }
    // The picture, drawn where frames are drawn: red left half, green right half, a blue top row
    // band.
    void draw_test_picture() {
        glViewport(0, 0, draw_width, draw_height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, window_width, 0, window_height, -1, 1);
        glBegin(GL_QUADS);
        glColor3f(1, 0, 0);
        glVertex2i(0, 0);
        glVertex2i(320, 0);
        glVertex2i(320, 400);
        glVertex2i(0, 400);
        glColor3f(0, 1, 0);
        glVertex2i(320, 0);
        glVertex2i(640, 0);
        glVertex2i(640, 400);
        glVertex2i(320, 400);
        glColor3f(0, 0, 1);
        glVertex2i(0, 400);
        glVertex2i(640, 400);
        glVertex2i(640, 480);
        glVertex2i(0, 480);
        glEnd();
        glMatrixMode(GL_MODELVIEW);
    }
    void expect_pixel(int x, int y, unsigned char r, unsigned char g, unsigned char b) {
        unsigned char rgba[4];
        read_pixel(x, y, rgba);
        EXPECT_EQ(rgba[0], r) << "at " << x << ", " << y;
        EXPECT_EQ(rgba[1], g) << "at " << x << ", " << y;
        EXPECT_EQ(rgba[2], b) << "at " << x << ", " << y;
    }
};

TEST_F(PresentPictureTest, ScalesThePictureIntoItsPlaceWithBlackBars) {
    draw_test_picture();
    // 640 x 240: half size, between bars of 160 pixels on either side.
    present_picture(fit_picture(640, 240), 640, 240);
    expect_pixel(170, 10, 255, 0, 0);
    expect_pixel(310, 190, 255, 0, 0);
    expect_pixel(330, 10, 0, 255, 0);
    expect_pixel(470, 190, 0, 255, 0);
    expect_pixel(200, 230, 0, 0, 255);
    expect_pixel(470, 230, 0, 0, 255);
    // The bars, and everything outside the framebuffer it was told of, are black.
    expect_pixel(0, 0, 0, 0, 0);
    expect_pixel(159, 120, 0, 0, 0);
    expect_pixel(480, 120, 0, 0, 0);
    expect_pixel(639, 239, 0, 0, 0);
    expect_pixel(320, 300, 0, 0, 0);
}

// On a framebuffer smaller than the picture the frame is drawn at its fit's size and moved into
// place texel for pixel: the colours' edges stay sharp.
TEST_F(PresentPictureTest, MovesAFrameDrawnSmallerIntoItsPlace) {
    render_set_framebuffer(600, 240);
    ASSERT_EQ(draw_width, 320);
    draw_test_picture();
    present_picture(fit_picture(600, 240), 600, 240);
    // 320 x 240 from x = 140; the halves meet at x = 300, the band starts at y = 200.
    for (int y : {0, 100, 199}) {
        expect_pixel(140, y, 255, 0, 0);
        expect_pixel(299, y, 255, 0, 0);
        expect_pixel(300, y, 0, 255, 0);
        expect_pixel(459, y, 0, 255, 0);
    }
    expect_pixel(140, 200, 0, 0, 255);
    expect_pixel(459, 239, 0, 0, 255);
    expect_pixel(139, 100, 0, 0, 0);
    expect_pixel(460, 100, 0, 0, 0);
    expect_pixel(300, 240, 0, 0, 0);
}

// Limits smaller than the framebuffer: drawn at the fit, which stays within them, and shown in
// the middle of the framebuffer with black all round.
TEST_F(PresentPictureTest, ShowsThePictureWithinTheLimitsOfALargerFramebuffer) {
    render_set_limits({320, 240});
    render_set_framebuffer(640, 480);
    EXPECT_EQ(draw_width, 320);
    draw_test_picture();
    present_picture(fit_picture(640, 480), 640, 480);
    render_set_limits({16384, 16384});
    // 320 x 240 from (160, 120): the halves meet at x = 320, the band starts at y = 320.
    for (int y : {120, 220, 319}) {
        expect_pixel(160, y, 255, 0, 0);
        expect_pixel(319, y, 255, 0, 0);
        expect_pixel(320, y, 0, 255, 0);
        expect_pixel(479, y, 0, 255, 0);
    }
    expect_pixel(160, 320, 0, 0, 255);
    expect_pixel(479, 359, 0, 0, 255);
    for (const auto &bar :
         {std::pair<int, int>{159, 200}, {480, 200}, {320, 119}, {320, 360}, {0, 0}, {639, 479}}) {
        expect_pixel(bar.first, bar.second, 0, 0, 0);
    }
}

TEST_F(PresentPictureTest, LeavesThePictureAloneOnAFramebufferOfItsOwnSize) {
    draw_test_picture();
    present_picture(fit_picture(640, 480), 640, 480);
    expect_pixel(10, 10, 255, 0, 0);
    expect_pixel(630, 10, 0, 255, 0);
    expect_pixel(630, 470, 0, 0, 255);
}

TEST_F(PresentPictureTest, LeavesTheGlStateAsItFoundIt) {
    draw_test_picture();
    glViewport(0, 0, window_width, window_height);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 12);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 10, 0, 10, -1, 1);
    GLfloat projection_before[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection_before);
    glMatrixMode(GL_MODELVIEW);
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);

    present_picture(fit_picture(1920, 1080), 1920, 1080);

    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], window_width);
    EXPECT_EQ(viewport[3], window_height);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[2], 0.75f);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint value = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(value, 12);
    glGetIntegerv(GL_MATRIX_MODE, &value);
    EXPECT_EQ(value, GL_MODELVIEW);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(projection[i], projection_before[i]) << i;
    }
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.5f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glClearColor(0, 0, 0, 0);
}

// Whatever alpha the frame's blending left, the framebuffer reaches the compositor opaque, with
// its colours and the caller's GL state untouched.
TEST_F(PresentPictureTest, MakesTheFramebufferOpaque) {
    GLint alpha_bits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alpha_bits);
    ASSERT_GT(alpha_bits, 0) << "the test window has no alpha to make opaque";
    glClearColor(0.2f, 0.4f, 0.6f, 0.25f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 10, 10);
    render_make_opaque();
    for (auto [x, y] : {std::pair{0, 0}, {320, 240}, {639, 479}}) {
        unsigned char rgba[4];
        read_pixel(x, y, rgba);
        EXPECT_EQ(rgba[3], 255) << x << ", " << y;
        EXPECT_EQ(rgba[0], 51) << x << ", " << y;
        EXPECT_EQ(rgba[2], 153) << x << ", " << y;
    }
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    GLboolean mask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[3], 0.25f);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
}

// ----------------------------------------------------------------------------------------------
// The kept frame: the picture comes back pixel for pixel, over whatever state the frame before
// left.
// ----------------------------------------------------------------------------------------------

// Stripes of eight colours with a colour of its own in each corner pixel, so a shift, a flip or
// a filtered copy shows.
void paint_picture(int seed) {
    glEnable(GL_SCISSOR_TEST);
    for (int i = 0; i < 8; i++) {
        glScissor(i * 80, 0, 80, 480);
        glClearColor((i * 32 + seed) % 256 / 255.0f, (255 - i * 32) / 255.0f,
                     (i * 97 + seed) % 256 / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    const int corners[4][2] = {{0, 0}, {639, 0}, {0, 479}, {639, 479}};
    for (int c = 0; c < 4; c++) {
        glScissor(corners[c][0], corners[c][1], 1, 1);
        glClearColor(c / 4.0f, 1.0f - c / 4.0f, seed % 2, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
}

std::vector<unsigned char> picture() {
    std::vector<unsigned char> rgb(640 * 480 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// What a play frame leaves on: additive text blending, the alpha test, a dim colour.
void leave_frame_state() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.5f);
    glColor4f(0.2f, 0.2f, 0.2f, 0.2f);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

class KeptFrame : public GlTest {
  protected:
    void TearDown() override {
        render_set_framebuffer(window_width, window_height);
    }
};

TEST_F(KeptFrame, ComesBackPixelForPixel) {
    for (int seed : {0, 77}) {
        SCOPED_TRACE(seed);
        paint_picture(seed);
        const std::vector<unsigned char> kept = picture();
        render_keep_frame();
        leave_frame_state();
        ASSERT_NE(picture(), kept);

        // Twice: the lost screen puts the frame back every frame it shows.
        for (int frame = 0; frame < 2; frame++) {
            render_restore_frame();
            EXPECT_EQ(picture(), kept) << "frame " << frame;
        }
    }
}

TEST_F(KeptFrame, ComesBackAfterTheScaledPicture) {
    // On a larger screen each frame is also shown scaled through a texture of its own: the lost
    // screen still puts back the very frame it kept.
    paint_picture(5);
    const std::vector<unsigned char> kept = picture();
    render_keep_frame();
    present_picture(fit_picture(320, 240), 320, 240);
    ASSERT_NE(picture(), kept);
    render_restore_frame();
    EXPECT_EQ(picture(), kept);
}

// A window resized while the frame is kept (the lost or the paused screen): the frame comes back
// scaled to the new size, each stripe in its place.
TEST_F(KeptFrame, ComesBackScaledAfterAResize) {
    paint_picture(9);
    const std::vector<unsigned char> kept = picture();
    render_keep_frame();
    leave_frame_state();
    render_set_framebuffer(320, 240);
    render_restore_frame();
    const std::vector<unsigned char> shown = picture();
    for (int stripe = 0; stripe < 8; stripe++) {
        const size_t was = (static_cast<size_t>(240) * 640 + stripe * 80 + 40) * 3;
        const size_t now = (static_cast<size_t>(120) * 640 + stripe * 40 + 20) * 3;
        for (int c = 0; c < 3; c++) {
            EXPECT_EQ(shown[now + c], kept[was + c]) << "stripe " << stripe;
        }
    }
    // And at the old size again, pixel for pixel.
    render_set_framebuffer(window_width, window_height);
    render_restore_frame();
    EXPECT_EQ(picture(), kept);
}

TEST_F(KeptFrame, RestoreLeavesItsState) {
    paint_picture(3);
    render_keep_frame();
    leave_frame_state();
    render_restore_frame();
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLint depth = 0;
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
