// Orientation frames computed through GL's matrix stack.

#include "math/orient.h"

#include <GL/gl.h> // Required for: glGetFloatv, glMatrixMode, glPushMatrix, glLoadMatrixf, glRotatef
#include <cassert> // Required for: assert

// Reads GL's current matrices into frames and rotates a frame by borrowing the modelview stack, so
// a GL context must be current.
void orient_get_modelview(OrientationFrame *f) {
    glGetFloatv(GL_MODELVIEW_MATRIX, f->m);
}

void orient_get_projection(OrientationFrame *f) {
    glGetFloatv(GL_PROJECTION_MATRIX, f->m);
}

void orient_get_modelview_projection(OrientationFrame *f) {
    OrientationFrame projection;
    orient_get_modelview(f);
    orient_get_projection(&projection);
    orient_multiply(f, &projection);
}

void orient_rotate_axis_gl(OrientationFrame *f, float ax, float ay, float az, float degrees) {
    // Push, load, rotate and pop act on the selected stack; modelview stays selected on return.
    glMatrixMode(GL_MODELVIEW);
#ifndef NDEBUG
    GLint depth = 0;
    GLint max_depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &max_depth);
    // A push onto a full stack fails, and the pop below would then remove the caller's matrix.
    assert(depth < max_depth);
#endif
    glPushMatrix();
    glLoadMatrixf(f->m);
    // GL multiplies on the right: f becomes f * R, with the axis normalized by GL.
    glRotatef(degrees, ax, ay, az);
    glGetFloatv(GL_MODELVIEW_MATRIX, f->m);
    glPopMatrix();
}

void orient_turn_x_gl(OrientationFrame *f, float degrees) {
    orient_rotate_axis_gl(f, f->m[0], f->m[1], f->m[2], degrees);
}

void orient_turn_y_gl(OrientationFrame *f, float degrees) {
    orient_rotate_axis_gl(f, f->m[4], f->m[5], f->m[6], degrees);
}

// Passes the third column, m[8] to m[10], by value before f is overwritten.
void orient_turn_z_gl(OrientationFrame *f, float degrees) {
    orient_rotate_axis_gl(f, f->m[8], f->m[9], f->m[10], degrees);
}
