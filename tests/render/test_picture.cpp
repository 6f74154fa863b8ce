// Tests of the picture shown on a framebuffer of another size: where it fits, and what is drawn.
#include "render/screen.h"
#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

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

} // namespace
