// Three-float vectors: in-place arithmetic, products, axis rotations and planar angles.
#pragma once

// Three single-precision floats and nothing more. Orientation frames view the first three floats
// of each matrix column as a Vec3 in place, so the compiler must not assume a Vec3 access cannot
// touch a plain float array: may_alias keeps those in-place views sound.
struct __attribute__((may_alias)) Vec3 {
    float x;
    float y;
    float z;
};
static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 is exactly three floats");

// v becomes (x, y, z).
void vec3_set(Vec3 *v, float x, float y, float z);

// Writes v.x, v.y, v.z to x, y, z, in that order.
void vec3_get(const Vec3 *v, float *x, float *y, float *z);

// dst becomes a copy of src.
void vec3_copy(Vec3 *dst, const Vec3 *src);

// v becomes v + w.
void vec3_add(Vec3 *v, const Vec3 *w);

// v becomes v - w.
void vec3_sub(Vec3 *v, const Vec3 *w);

// Multiplies every component of v by s.
void vec3_scale(Vec3 *v, float s);

// Multiplies every component of v by the single-precision reciprocal of d; d = 0 gives infinities.
void vec3_divide(Vec3 *v, float d);

// 1 when every component of v equals that of w exactly, otherwise 0.
int vec3_equal(const Vec3 *v, const Vec3 *w);

// The dot product of v and w.
float vec3_dot(const Vec3 *v, const Vec3 *w);

// The length of v.
float vec3_length(const Vec3 *v);

// out becomes a x b; out may be a or b.
void vec3_cross(Vec3 *out, const Vec3 *a, const Vec3 *b);

// Scales v to unit length; the zero vector becomes three NaNs.
void vec3_normalize(Vec3 *v);

// Rotates v about the x axis by degrees, counter-clockwise seen from +x.
void vec3_rotate_x(Vec3 *v, float degrees);

// Rotates v about the y axis by degrees, counter-clockwise seen from +y.
void vec3_rotate_y(Vec3 *v, float degrees);

// Rotates v about the z axis by degrees, counter-clockwise seen from +z.
void vec3_rotate_z(Vec3 *v, float degrees);

// Degrees from +z towards +x of (v.x, v.z), in (-90, 270]; 0 for a zero projection.
float vec3_angle_xz(const Vec3 *v);

// Degrees from +z towards +y of (v.y, v.z), in (-90, 270]; 0 for a zero projection.
float vec3_angle_yz(const Vec3 *v);

// Degrees from +y towards +x of (v.x, v.y), in (-90, 270]; 0 for a zero projection.
float vec3_angle_xy(const Vec3 *v);
