// Tests of the picture shown on a framebuffer of another size (where it fits, what is drawn) and
// of the kept frame put back.
#include "render/screen.h"
#include "tests/support/gl_context.h"

#include <GL/gl.h>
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

// ----------------------------------------------------------------------------------------------
// present_picture on the test's 640 x 480 window, told that the framebuffer is smaller, so the
// whole scaled result can be read back.
// ----------------------------------------------------------------------------------------------

class PresentPictureTest : public GlTest {
  protected:
    // The picture: red left half, green right half, a blue top row band.
    void draw_test_picture() {
        glViewport(0, 0, window_width, window_height);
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

class KeptFrame : public GlTest {};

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
