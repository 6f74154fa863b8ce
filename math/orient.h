// Orientation frames: a 4x4 matrix in OpenGL's column-major layout, axes and position in columns.
#pragma once

#include "math/vec3.h"

// m[4 * c + r] is row r of column c: columns 0, 1, 2 are the frame's x, y, z axes, column 3 its
// position. Loads into and reads back from GL (glLoadMatrixf, glGetFloatv) without conversion.
struct OrientationFrame {
    float m[16];
};
static_assert(sizeof(OrientationFrame) == 16 * sizeof(float), "a frame is sixteen floats");

// f becomes the identity.
void orient_identity(OrientationFrame *f);

// f becomes GL's current modelview matrix; needs a current GL context.
void orient_get_modelview(OrientationFrame *f);

// f becomes GL's current projection matrix; needs a current GL context.
void orient_get_projection(OrientationFrame *f);

// f becomes modelview * projection, as GL currently holds them; needs a current GL context.
void orient_get_modelview_projection(OrientationFrame *f);

// f becomes the rotation by degrees about (ax, ay, az), as glRotatef builds it; a zero axis gives
// the identity.
void orient_from_axis_angle(OrientationFrame *f, float ax, float ay, float az, float degrees);

// dst becomes a copy of src.
void orient_copy(OrientationFrame *dst, const OrientationFrame *src);

// a becomes a * b; b must not be a.
void orient_multiply(OrientationFrame *a, const OrientationFrame *b);

// Transposes the 3x3 rotation and negates the position; the fourth row and m[15] stay.
void orient_invert_rotation(OrientationFrame *f);

// Transposes all sixteen elements.
void orient_transpose(OrientationFrame *f);

// Column 0 (the x axis) as a Vec3 in place.
Vec3 *orient_axis_x(OrientationFrame *f);

// Column 1 (the y axis) as a Vec3 in place.
Vec3 *orient_axis_y(OrientationFrame *f);

// Column 2 (the z axis) as a Vec3 in place.
Vec3 *orient_axis_z(OrientationFrame *f);

// Column 3 (the position) as a Vec3 in place.
Vec3 *orient_position(OrientationFrame *f);

// f becomes f * R, R built by GL's glRotatef for (ax, ay, az) in the frame's own coordinates.
// Leaves the modelview stack as it was and the matrix mode at GL_MODELVIEW; needs one free entry.
void orient_rotate_axis_gl(OrientationFrame *f, float ax, float ay, float az, float degrees);

// orient_rotate_axis_gl about the values of column 0 taken as frame coordinates.
void orient_turn_x_gl(OrientationFrame *f, float degrees);

// orient_rotate_axis_gl about the values of column 1 taken as frame coordinates.
void orient_turn_y_gl(OrientationFrame *f, float degrees);

// orient_rotate_axis_gl about the values of column 2 taken as frame coordinates.
void orient_turn_z_gl(OrientationFrame *f, float degrees);

// Turns the frame about its own x axis by degrees (mixes columns 1 and 2); position unchanged.
void orient_rotate_x(OrientationFrame *f, float degrees);

// Turns the frame about its own y axis by degrees (mixes columns 0 and 2); position unchanged.
void orient_rotate_y(OrientationFrame *f, float degrees);

// Turns the frame about its own z axis by degrees (mixes columns 0 and 1); position unchanged.
void orient_rotate_z(OrientationFrame *f, float degrees);

// Adds (dx, dy, dz) to the position.
void orient_translate(OrientationFrame *f, float dx, float dy, float dz);

// Scales rows 0, 1, 2 of the three axis columns by sx, sy, sz; the position is not touched.
void orient_scale(OrientationFrame *f, float sx, float sy, float sz);

// Normalises the x, y and z axis columns, in that order.
void orient_normalize_axes(OrientationFrame *f);

// Heading of the z axis in the xz plane, degrees in (-90, 270].
float orient_angle_xz(const OrientationFrame *f);

// Heading of the z axis in the yz plane, degrees in (-90, 270].
float orient_angle_yz(const OrientationFrame *f);

// Heading of the z axis in the xy plane, degrees in (-90, 270].
float orient_angle_xy(const OrientationFrame *f);
