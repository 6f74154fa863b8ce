// Three-float vector arithmetic, rotations and planar angles.

#include "math/vec3.h"

#include "math/pi.h"

#include <cmath> // Required for: std::sqrt, std::sin, std::cos, std::acos

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// Sine and cosine of an angle in degrees, each rounded to single precision.
static void sin_cos_degrees(float degrees, float *s, float *c) {
    const float radians = MATH_PI_F * (2.0f * degrees) / 360.0f;
    *s = static_cast<float>(std::sin(static_cast<double>(radians)));
    *c = static_cast<float>(std::cos(static_cast<double>(radians)));
}

// Angle of the direction (a, b) from +b towards +a, in (-90, 270].
static float planar_angle(float a, float b) {
    const float r = std::sqrt(a * a + b * b);
    if (r == 0.0f) {
        return 0.0f;
    }
    if (b > 0.0f) {
        const float theta = std::acos(b / r);
        if (a < 0.0f) {
            return -180.0f * theta / MATH_PI_F;
        }
        return 180.0f * theta / MATH_PI_F;
    }
    const float theta = std::acos(-b / r);
    if (a < 0.0f) {
        return 180.0f * theta / MATH_PI_F + 180.0f;
    }
    return 180.0f - 180.0f * theta / MATH_PI_F;
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void vec3_set(Vec3 *v, float x, float y, float z) {
    v->x = x;
    v->y = y;
    v->z = z;
}

void vec3_get(const Vec3 *v, float *x, float *y, float *z) {
    *x = v->x;
    *y = v->y;
    *z = v->z;
}

void vec3_copy(Vec3 *dst, const Vec3 *src) {
    dst->x = src->x;
    dst->y = src->y;
    dst->z = src->z;
}

void vec3_add(Vec3 *v, const Vec3 *w) {
    v->x += w->x;
    v->y += w->y;
    v->z += w->z;
}

void vec3_sub(Vec3 *v, const Vec3 *w) {
    v->x -= w->x;
    v->y -= w->y;
    v->z -= w->z;
}

void vec3_scale(Vec3 *v, float s) {
    v->x *= s;
    v->y *= s;
    v->z *= s;
}

void vec3_divide(Vec3 *v, float d) {
    // One rounded reciprocal for all three, so the result can differ from dividing each by an ulp.
    const float r = 1.0f / d;
    v->x *= r;
    v->y *= r;
    v->z *= r;
}

int vec3_equal(const Vec3 *v, const Vec3 *w) {
    return (v->x == w->x && v->y == w->y && v->z == w->z) ? 1 : 0;
}

float vec3_dot(const Vec3 *v, const Vec3 *w) {
    return v->x * w->x + v->y * w->y + v->z * w->z;
}

float vec3_length(const Vec3 *v) {
    return std::sqrt(vec3_dot(v, v));
}

void vec3_cross(Vec3 *out, const Vec3 *a, const Vec3 *b) {
    // All three before any store: out may be one of the operands.
    const float x = a->y * b->z - a->z * b->y;
    const float y = a->z * b->x - a->x * b->z;
    const float z = a->x * b->y - a->y * b->x;
    out->x = x;
    out->y = y;
    out->z = z;
}

void vec3_normalize(Vec3 *v) {
    const float r = 1.0f / vec3_length(v);
    v->x *= r;
    v->y *= r;
    v->z *= r;
}

void vec3_rotate_x(Vec3 *v, float degrees) {
    float s, c;
    sin_cos_degrees(degrees, &s, &c);
    const float y = v->y;
    const float z = v->z;
    v->y = c * y - s * z;
    v->z = s * y + c * z;
}

void vec3_rotate_y(Vec3 *v, float degrees) {
    float s, c;
    sin_cos_degrees(degrees, &s, &c);
    const float x = v->x;
    const float z = v->z;
    v->x = c * x + s * z;
    v->z = c * z - s * x;
}

void vec3_rotate_z(Vec3 *v, float degrees) {
    float s, c;
    sin_cos_degrees(degrees, &s, &c);
    const float x = v->x;
    const float y = v->y;
    v->x = c * x - s * y;
    v->y = s * x + c * y;
}

float vec3_angle_xz(const Vec3 *v) {
    return planar_angle(v->x, v->z);
}

float vec3_angle_yz(const Vec3 *v) {
    return planar_angle(v->y, v->z);
}

float vec3_angle_xy(const Vec3 *v) {
    return planar_angle(v->x, v->y);
}
