// The fixed window size, the shared sky colours, and the kept copy of a frame.

#include "render/screen.h"

#include "render/gl_state.h"
#include "render/quad.h"
#include "render/sprite.h"

#include <GL/gl.h> // Required for: glCopyTexSubImage2D, texture and enable state

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// The frame copy's texture: the next power of two up from the window in each direction.
static constexpr int FRAME_COPY_WIDTH = 1024;
static constexpr int FRAME_COPY_HEIGHT = 512;

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

const int window_width = 640;
const int window_height = 480;

float gradient_top[3] = {0.0f, 0.0f, 0.0f};
float gradient_bottom[3] = {0.0f, 0.0f, 0.0f};

// What the back buffer holds after a swap is undefined, so a picture to be shown again is kept
// in a texture. The copy stays inside GL (glDrawPixels from client memory made Mesa's heap grow
// with every copy). The texture is made once, at the first copy.
static bool frame_copy_made = false;

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void render_keep_frame() {
    glBindTexture(GL_TEXTURE_2D, TEX_FRAME_COPY);
    if (!frame_copy_made) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, FRAME_COPY_WIDTH, FRAME_COPY_HEIGHT, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, nullptr);
        frame_copy_made = true;
    }
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, window_width, window_height);
}

void render_restore_frame() {
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, window_width, window_height);
    begin_2d();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, TEX_FRAME_COPY);
    glColor4f(1, 1, 1, 1);
    const float s = static_cast<float>(window_width) / FRAME_COPY_WIDTH;
    const float t = static_cast<float>(window_height) / FRAME_COPY_HEIGHT;
    render_textured_quad(0, 0, window_width, window_height, 0, 0, s, t);
    end_2d();
    glEnable(GL_DEPTH_TEST);
}
