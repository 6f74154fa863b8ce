// The plain, textured and gradient quads of the 2D drawing.

#include "render/quad.h"

#include <GL/gl.h> // Required for: immediate-mode quads

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void render_quad(float x0, float y0, float x1, float y1) {
    // No texture coordinate is sent, so with texturing enabled all four corners would sample the
    // same point; draw_letterbox_bars asserts that it is off.
    glBegin(GL_QUADS);
    glVertex2f(x0, y0);
    glVertex2f(x1, y0);
    glVertex2f(x1, y1);
    glVertex2f(x0, y1);
    glEnd();
}

void render_textured_quad(float x0, float y0, float x1, float y1, float s0, float t0, float s1,
                          float t1) {
    glBegin(GL_QUADS);
    // glVertex2f captures the coordinate current at that moment, so each glTexCoord2f must come
    // before its own corner.
    glTexCoord2f(s0, t0);
    glVertex2f(x0, y0);
    glTexCoord2f(s1, t0);
    glVertex2f(x1, y0);
    glTexCoord2f(s1, t1);
    glVertex2f(x1, y1);
    glTexCoord2f(s0, t1);
    glVertex2f(x0, y1);
    glEnd();
}

void render_gradient_quad(float x0, float y0, float x1, float y1, const float bottom[3],
                          const float top[3]) {
    glBegin(GL_QUADS);
    // Blending between the rows needs smooth shading: from 0.2 below to 0.6 above, halfway up
    // gives 0.4. glColor3d also sets alpha to 1.
    glColor3d(bottom[0], bottom[1], bottom[2]);
    glVertex2f(x0, y0);
    glColor3d(bottom[0], bottom[1], bottom[2]);
    glVertex2f(x1, y0);
    glColor3d(top[0], top[1], top[2]);
    glVertex2f(x1, y1);
    glColor3d(top[0], top[1], top[2]);
    glVertex2f(x0, y1);
    glEnd();
}
