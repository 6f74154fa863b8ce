// Copies of the fixed-size picture: shown scaled on a framebuffer of another size (fitted,
// centred, barred), and kept to be put back pixel for pixel.

#include "render/gl_state.h"
#include "render/quad.h"
#include "render/screen.h"
#include "render/sprite.h"

#include <GL/gl.h> // Required for: glCopyTexSubImage2D, the matrix and attribute stacks, state
#include <cassert> // Required for: assert
#include <climits> // Required for: INT_MAX

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// The copies' textures: the next power of two up from the picture in each direction.
static constexpr int COPY_WIDTH = 1024;
static constexpr int COPY_HEIGHT = 512;

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

// What the back buffer holds after a swap is undefined, so a picture to be shown again is kept
// in a texture. The copies stay inside GL (glDrawPixels from client memory made Mesa's heap grow
// with every copy). Each texture is made once, at its first copy.
static bool scaled_copy_made = false;
static bool kept_copy_made = false;
// The draw size the kept frame was copied at.
static int kept_width = 640;
static int kept_height = 480;
// What the picture is fitted within, from the window's GL context.
static PictureLimits limits = {INT_MAX, INT_MAX};

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// Copies the picture from the back buffer into texture, which is made at the first call with
// filter for both directions; leaves texture bound.
static void copy_picture(int texture, bool *made, GLint filter) {
    glBindTexture(GL_TEXTURE_2D, texture);
    if (!*made) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, COPY_WIDTH, COPY_HEIGHT, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     nullptr);
        *made = true;
    }
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, draw_width, draw_height);
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

PictureLimits render_context_limits() {
    GLint viewport[2] = {0, 0};
    GLint texture = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    return {viewport[0] < texture ? viewport[0] : texture,
            viewport[1] < texture ? viewport[1] : texture};
}

void render_set_limits(const PictureLimits &given) {
    assert(given.width > 0 && given.height > 0);
    limits = given;
}

PictureLimits render_limits() {
    return limits;
}

PictureFit fit_picture(int framebuffer_width, int framebuffer_height) {
    if (framebuffer_width <= 0 || framebuffer_height <= 0) {
        return {0, 0, window_width, window_height};
    }
    // Compared in integers so a framebuffer of exactly the picture's shape has no bars at all.
    int width = framebuffer_width < limits.width ? framebuffer_width : limits.width;
    int height = framebuffer_height < limits.height ? framebuffer_height : limits.height;
    if (static_cast<long>(width) * window_height > static_cast<long>(height) * window_width) {
        width = static_cast<int>(static_cast<long>(height) * window_width / window_height);
    } else {
        height = static_cast<int>(static_cast<long>(width) * window_height / window_width);
    }
    return {(framebuffer_width - width) / 2, (framebuffer_height - height) / 2, width, height};
}

void render_set_framebuffer(int framebuffer_width, int framebuffer_height) {
    if (framebuffer_width <= 0 || framebuffer_height <= 0) {
        return;
    }
    // Drawn beyond the framebuffer, the picture would be cut; drawn larger than itself, every
    // copy of it would grow with the screen. The fit keeps the shape, so one test serves.
    const PictureFit fit = fit_picture(framebuffer_width, framebuffer_height);
    const bool smaller = fit.width < window_width || fit.height < window_height;
    draw_width = smaller ? fit.width : window_width;
    draw_height = smaller ? fit.height : window_height;
}

void present_picture(const PictureFit &fit, int framebuffer_width, int framebuffer_height) {
    assert(fit.width > 0 && fit.height > 0);
    if (framebuffer_width == window_width && framebuffer_height == window_height &&
        fit.width == window_width && fit.height == window_height) {
        return;
    }
    glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT |
                 GL_CURRENT_BIT | GL_TRANSFORM_BIT | GL_PIXEL_MODE_BIT);
    copy_picture(TEX_PICTURE_COPY, &scaled_copy_made, GL_LINEAR);

    // The clear reaches the whole framebuffer; a viewport no larger than the picture's place, as
    // one across a framebuffer beyond the context's limits would be cut down to them.
    glViewport(fit.x, fit.y, fit.width, fit.height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(fit.x, fit.x + fit.width, fit.y, fit.y + fit.height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    // Scaled, inset by half a texel, so the filter never reaches the unused part of the copy;
    // moved at its own size, texel for pixel.
    const float inset = fit.width == draw_width && fit.height == draw_height ? 0.0f : 0.5f;
    const float s0 = inset / COPY_WIDTH;
    const float t0 = inset / COPY_HEIGHT;
    const float s1 = (draw_width - inset) / COPY_WIDTH;
    const float t1 = (draw_height - inset) / COPY_HEIGHT;
    render_textured_quad(static_cast<float>(fit.x), static_cast<float>(fit.y),
                         static_cast<float>(fit.x + fit.width),
                         static_cast<float>(fit.y + fit.height), s0, t0, s1, t1);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glPopAttrib();
}

void render_make_opaque() {
    GLint alpha_bits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alpha_bits);
    if (alpha_bits == 0) {
        return;
    }
    // Blended sprites leave their own alpha behind them; only the alpha channel is written.
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glPopAttrib();
}

void render_keep_frame() {
    copy_picture(TEX_FRAME_COPY, &kept_copy_made, GL_NEAREST);
    kept_width = draw_width;
    kept_height = draw_height;
}

void render_restore_frame() {
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, draw_width, draw_height);
    begin_2d();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, TEX_FRAME_COPY);
    // A window resized since the copy: the frame scaled to the new size, smoothly.
    const GLint filter =
        kept_width == draw_width && kept_height == draw_height ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glColor4f(1, 1, 1, 1);
    const float s = static_cast<float>(kept_width) / COPY_WIDTH;
    const float t = static_cast<float>(kept_height) / COPY_HEIGHT;
    render_textured_quad(0, 0, window_width, window_height, 0, 0, s, t);
    end_2d();
    glEnable(GL_DEPTH_TEST);
}
