// Orientation frames computed without GL.

#include "math/orient.h"

#include "math/pi.h"

#include <cassert> // Required for: assert
#include <cmath>   // Required for: std::sqrt, std::sin, std::cos

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static void sin_cos_degrees(float degrees, float *s, float *c) {
    const float radians = MATH_PI_F * degrees / 180.0f;
    *s = static_cast<float>(std::sin(static_cast<double>(radians)));
    *c = static_cast<float>(std::cos(static_cast<double>(radians)));
}

// Mirrors the top-left n x n block of f across its diagonal, in place.
static void transpose_leading(OrientationFrame *f, int n) {
    float *m = f->m;
    for (int c = 0; c < n; c++) {
        for (int r = c + 1; r < n; r++) {
            const float t = m[4 * c + r];
            m[4 * c + r] = m[4 * r + c];
            m[4 * r + c] = t;
        }
    }
}

// Columns p and q of f become c * p + s * q and -s * p + c * q, all four rows, from a copy.
static void mix_columns(OrientationFrame *f, int p, int q, float s, float c) {
    const OrientationFrame old = *f;
    for (int r = 0; r < 4; r++) {
        f->m[4 * p + r] = c * old.m[4 * p + r] + s * old.m[4 * q + r];
        f->m[4 * q + r] = -s * old.m[4 * p + r] + c * old.m[4 * q + r];
    }
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void orient_identity(OrientationFrame *f) {
    for (int i = 0; i < 16; i++) {
        f->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
}

void orient_from_axis_angle(OrientationFrame *f, float ax, float ay, float az, float degrees) {
    float s, c;
    sin_cos_degrees(degrees, &s, &c);
    const float l = std::sqrt(ax * ax + ay * ay + az * az);
    if (l == 0.0f) {
        orient_identity(f);
        return;
    }
    const float r = 1.0f / l;
    ax *= r;
    ay *= r;
    az *= r;
    const float t = 1.0f - c;

    float *m = f->m;
    m[0] = ax * ax * t + c;
    m[1] = ax * ay * t + az * s;
    m[2] = az * ax * t - ay * s;
    m[3] = 0.0f;
    m[4] = ax * ay * t - az * s;
    m[5] = ay * ay * t + c;
    m[6] = ay * az * t + ax * s;
    m[7] = 0.0f;
    m[8] = az * ax * t + ay * s;
    m[9] = ay * az * t - ax * s;
    m[10] = az * az * t + c;
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

void orient_copy(OrientationFrame *dst, const OrientationFrame *src) {
    *dst = *src;
}

void orient_multiply(OrientationFrame *a, const OrientationFrame *b) {
    // The product is written into a while b is still read.
    assert(a != b);
    const OrientationFrame old = *a;
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            float sum = 0.0f;
            for (int k = 0; k < 4; k++) {
                sum += old.m[4 * k + r] * b->m[4 * c + k];
            }
            a->m[4 * c + r] = sum;
        }
    }
}

void orient_invert_rotation(OrientationFrame *f) {
    transpose_leading(f, 3);
    float *m = f->m;
    // Only right for a pure rotation with no translation mixed in: the position is not rotated.
    m[12] = -m[12];
    m[13] = -m[13];
    m[14] = -m[14];
}

void orient_transpose(OrientationFrame *f) {
    transpose_leading(f, 4);
}

Vec3 *orient_axis_x(OrientationFrame *f) {
    return reinterpret_cast<Vec3 *>(&f->m[0]);
}

Vec3 *orient_axis_y(OrientationFrame *f) {
    return reinterpret_cast<Vec3 *>(&f->m[4]);
}

Vec3 *orient_axis_z(OrientationFrame *f) {
    return reinterpret_cast<Vec3 *>(&f->m[8]);
}

Vec3 *orient_position(OrientationFrame *f) {
    return reinterpret_cast<Vec3 *>(&f->m[12]);
}

void orient_rotate_x(OrientationFrame *f, float degrees) {
    float s, c;
    sin_cos_degrees(degrees, &s, &c);
    mix_columns(f, 1, 2, s, c);
}

void orient_rotate_y(OrientationFrame *f, float degrees) {
    float s, c;
    sin_cos_degrees(degrees, &s, &c);
    // The y rotation carries the sine the other way round: col0 = c*col0 - s*col2.
    mix_columns(f, 0, 2, -s, c);
}

void orient_rotate_z(OrientationFrame *f, float degrees) {
    float s, c;
    sin_cos_degrees(degrees, &s, &c);
    mix_columns(f, 0, 1, s, c);
}

void orient_translate(OrientationFrame *f, float dx, float dy, float dz) {
    f->m[12] += dx;
    f->m[13] += dy;
    f->m[14] += dz;
}

void orient_scale(OrientationFrame *f, float sx, float sy, float sz) {
    for (int c = 0; c < 3; c++) {
        f->m[4 * c] *= sx;
        f->m[4 * c + 1] *= sy;
        f->m[4 * c + 2] *= sz;
    }
}

void orient_normalize_axes(OrientationFrame *f) {
    vec3_normalize(orient_axis_x(f));
    vec3_normalize(orient_axis_y(f));
    vec3_normalize(orient_axis_z(f));
}

float orient_angle_xz(const OrientationFrame *f) {
    return vec3_angle_xz(reinterpret_cast<const Vec3 *>(&f->m[8]));
}

float orient_angle_yz(const OrientationFrame *f) {
    return vec3_angle_yz(reinterpret_cast<const Vec3 *>(&f->m[8]));
}

float orient_angle_xy(const OrientationFrame *f) {
    return vec3_angle_xy(reinterpret_cast<const Vec3 *>(&f->m[8]));
}
