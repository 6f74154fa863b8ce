// Tests of the kept frame against real GL: the picture comes back pixel for pixel, over whatever
// state the frame before left.
#include <gtest/gtest.h>

#include <GL/gl.h> // Required for: clears through the scissor, state queries, glReadPixels

#include <vector> // Required for: std::vector

#include "render/screen.h"
#include "tests/support/gl_context.h"

namespace {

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
