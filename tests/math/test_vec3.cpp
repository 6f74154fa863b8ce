// Tests of the vector helpers: arithmetic, products, rotations and planar angles.
#include "math/vec3.h"

#include "math/pi.h"

#include <gtest/gtest.h>

#include <cmath>

// cos of the single-precision quarter turn: what a 90 degree rotation leaves where 0 belongs.
static const float QUARTER_COS = -4.37113883e-08f;

// Components are compared exactly, with no tolerance, so a wanted value must be the very float the
// helper yields. 0.0f and -0.0f still count as equal, while a NaN on either side fails. EXPECT
// lets the other components be reported after a mismatch.
static void expect_vec3_eq(const Vec3 &got, const Vec3 &want) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
}

TEST(Vec3, ComponentAccessAndArithmetic) {
    Vec3 v;
    vec3_set(&v, 1.0f, 2.0f, 3.0f);
    float x = 0, y = 0, z = 0;
    vec3_get(&v, &x, &y, &z);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(z, 3.0f);

    // Each step works on the result of the last, so their order matters: v plus d is (1.5, -2, 5),
    // taking v away leaves d, and scaling by -2 gives (-1, 8, -4). These values are all exact in
    // binary, which is why plain equality holds.
    Vec3 w;
    vec3_copy(&w, &v);
    expect_vec3_eq(w, {1.0f, 2.0f, 3.0f});
    const Vec3 d = {0.5f, -4.0f, 2.0f};
    vec3_add(&w, &d);
    expect_vec3_eq(w, {1.5f, -2.0f, 5.0f});
    vec3_sub(&w, &v);
    expect_vec3_eq(w, {0.5f, -4.0f, 2.0f});
    vec3_scale(&w, -2.0f);
    expect_vec3_eq(w, {-1.0f, 8.0f, -4.0f});

    EXPECT_EQ(vec3_dot(&v, &d), 0.5f - 8.0f + 6.0f);
    // 4 + 9 + 36 = 49, so the root is exactly 7.
    const Vec3 p = {2.0f, 3.0f, 6.0f};
    EXPECT_EQ(vec3_length(&p), 7.0f);
}

TEST(Vec3, DivideMultipliesByOneRoundedReciprocal) {
    Vec3 v = {5.0f, 7.0f, 10.0f};
    vec3_divide(&v, 3.0f);
    // 5 * (1/3) rounds differently from 5 / 3: the reciprocal is taken once.
    expect_vec3_eq(v, {1.66666675f, 2.33333349f, 3.33333349f});
    // Proves that the input tells the two methods apart; if both rounded alike, the check above
    // would also pass for a true division.
    EXPECT_NE(v.x, 5.0f / 3.0f);

    // The reciprocal of 0 is infinity, so the sign of each component survives, and 0 times
    // infinity gives NaN.
    Vec3 z = {1.0f, -2.0f, 0.0f};
    vec3_divide(&z, 0.0f);
    EXPECT_EQ(z.x, INFINITY);
    EXPECT_EQ(z.y, -INFINITY);
    EXPECT_TRUE(std::isnan(z.z));
}

TEST(Vec3, EqualIsExactComponentEquality) {
    struct Case {
        Vec3 a, b;
        int want;
    };
    // The second to fourth rows change one component each, the last by a single float step
    // (3.0000002f follows 3). The final two rows rule out a bytewise comparison: zeros of opposite
    // sign must match, and a NaN must not match itself.
    const Case cases[] = {
        {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, 1},
        {{1.0f, 2.0f, 3.0f}, {1.5f, 2.0f, 3.0f}, 0},
        {{1.0f, 2.0f, 3.0f}, {1.0f, 2.5f, 3.0f}, 0},
        {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0000002f}, 0},
        {{0.0f, 0.0f, 0.0f}, {-0.0f, -0.0f, -0.0f}, 1},
        {{NAN, 0.0f, 0.0f}, {NAN, 0.0f, 0.0f}, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(vec3_equal(&c.a, &c.b), c.want) << c.a.x << "," << c.a.y << "," << c.a.z << " vs "
                                                  << c.b.x << "," << c.b.y << "," << c.b.z;
    }
    Vec3 copy;
    vec3_copy(&copy, &cases[0].a);
    EXPECT_EQ(vec3_equal(&copy, &cases[0].a), 1);
}

TEST(Vec3, CrossMayWriteIntoEitherOperand) {
    struct Case {
        Vec3 a, b, want;
    };
    // Swapping the operands flips the sign, as the first two rows show. The third is (2*6 - 3*5,
    // 3*4 - 1*6, 1*5 - 2*4).
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
    };
    for (const Case &c : cases) {
        Vec3 out;
        vec3_cross(&out, &c.a, &c.b);
        expect_vec3_eq(out, c.want);

        // Output and first operand are the same object here. If x were stored before y was
        // computed, the third row would give y = 3*4 - (-3)*6 = 30 instead of 6.
        Vec3 a = c.a;
        vec3_cross(&a, &a, &c.b);
        expect_vec3_eq(a, c.want);

        Vec3 b = c.b;
        vec3_cross(&b, &c.a, &b);
        expect_vec3_eq(b, c.want);
    }
}

TEST(Vec3, NormalizeHasNoZeroGuard) {
    Vec3 v = {3.0f, 4.0f, 0.0f};
    vec3_normalize(&v);
    expect_vec3_eq(v, {0.6f, 0.8f, 0.0f});

    // The length is 0, so every component ends as NaN; a caller that may hold a zero vector has to
    // test for it first.
    Vec3 zero = {0.0f, 0.0f, 0.0f};
    vec3_normalize(&zero);
    EXPECT_TRUE(std::isnan(zero.x));
    EXPECT_TRUE(std::isnan(zero.y));
    EXPECT_TRUE(std::isnan(zero.z));
}

TEST(Vec3, QuarterTurnsKeepTheCosineResidue) {
    enum Axis { X, Y, Z };
    struct Case {
        Axis axis;
        Vec3 in;
        float degrees;
        Vec3 want;
    };
    // The component along the axis passes through untouched, here 5, 7 or -3. Where sine and
    // cosine meet, rounding is uneven: -1 + QUARTER_COS rounds back to -1, but 1 + QUARTER_COS
    // becomes 0.99999994f, because floats lie twice as dense just below 1 as just above it.
    const Case cases[] = {
        {Z, {1, 0, 5}, 90, {QUARTER_COS, 1, 5}},
        {Z, {1, 0, 5}, -90, {QUARTER_COS, -1, 5}},
        // Clockwise seen from +z: (x, y) becomes (y, -x).
        {Z, {0, 1, 0}, -90, {1, QUARTER_COS, 0}},
        {X, {7, 1, 0}, 90, {7, QUARTER_COS, 1}},
        {X, {7, 1, 0}, -90, {7, QUARTER_COS, -1}},
        {Y, {1, -3, 0}, 90, {QUARTER_COS, -3, -1}},
        {Y, {1, -3, 0}, -90, {QUARTER_COS, -3, 1}},
        // Both old components feed both new ones; writing one first would corrupt the other.
        {Z, {1, 1, 0}, 90, {-1, 0.99999994f, 0}},
        {X, {0, 1, 1}, 90, {0, -1, 0.99999994f}},
        {Y, {1, 0, 1}, 90, {0.99999994f, 0, -1}},
        {Z, {2, 3, 4}, 0, {2, 3, 4}},
    };
    for (const Case &c : cases) {
        // The rotation works in place, so it gets a copy and c.in stays intact for the trace
        // message.
        Vec3 v = c.in;
        switch (c.axis) {
            case X:
                vec3_rotate_x(&v, c.degrees);
                break;
            case Y:
                vec3_rotate_y(&v, c.degrees);
                break;
            case Z:
                vec3_rotate_z(&v, c.degrees);
                break;
        }
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << " by " << c.degrees << " of ("
                                        << c.in.x << ", " << c.in.y << ", " << c.in.z << ")");
        expect_vec3_eq(v, c.want);
    }
}

TEST(Vec3, RotationsTurnCounterClockwiseSeenFromTheAxis) {
    // A positive angle carries x towards y about z, y towards z about x, and z towards x about y.
    const float c = std::cos(30.0f * static_cast<float>(MATH_PI) / 180.0f);
    struct Case {
        void (*rotate)(Vec3 *, float);
        Vec3 in, want;
    };
    // Each row starts on the axis that the turn carries towards the next one, so a reversed
    // direction would show up as -0.5.
    const Case cases[] = {
        {vec3_rotate_z, {1, 0, 0}, {c, 0.5f, 0}},
        {vec3_rotate_x, {0, 1, 0}, {0, c, 0.5f}},
        {vec3_rotate_y, {0, 0, 1}, {0.5f, 0, c}},
    };
    for (const Case &k : cases) {
        Vec3 v = k.in;
        k.rotate(&v, 30.0f);
        // A tolerance is needed because the sine of a rounded 30 degrees need not be exactly 0.5.
        // Floats near 0.866 are about 6e-8 apart, so 1e-7 allows an error of one step.
        EXPECT_NEAR(v.x, k.want.x, 1e-7);
        EXPECT_NEAR(v.y, k.want.y, 1e-7);
        EXPECT_NEAR(v.z, k.want.z, 1e-7);
    }
}

TEST(Vec3, PlanarAngleXyCompassPointsWhateverZ) {
    struct Case {
        float x, y, want;
    };
    // The angle is 0 along +y and grows towards +x. Thus (-1, 1) stays at -45, while (-1, 0) would
    // be -90 and is reported as 270, and (-1, -1) turns from -135 into 225. The zero vector gives
    // 0.
    const Case cases[] = {
        {0, 1, 0},     {1, 0, 90}, {0, -1, 180}, {-1, 0, 270}, {-1, 1, -45}, {1, -1, 135},
        {-1, -1, 225}, {1, 1, 45}, {0, 0, 0},    {0, 2.5f, 0}, {-4, 0, 270}, {0, -0.25f, 180},
    };
    for (const float z : {0.0f, 7.0f, -3.0f}) {
        for (const Case &c : cases) {
            const Vec3 v = {c.x, c.y, z};
            EXPECT_EQ(vec3_angle_xy(&v), c.want) << "(" << c.x << ", " << c.y << ", " << z << ")";
        }
    }
}

TEST(Vec3, PlanarAngleXzAndYzPickTheirPair) {
    struct Case {
        Vec3 v;
        float want_xz, want_yz;
    };
    // The first component of each pair is measured from +z, and the one left out must not matter:
    // (0, 9, 1) is 0 in xz although y is 9. A pair of zeros gives 0 even if the third component is
    // not zero, as in (0, -1, 0) for xz.
    const Case cases[] = {
        {{1, 9, 0}, 90, 90},  {{0, 9, 1}, 0, 83.6598129f},
        {{3, 1, 0}, 90, 90},  {{0, 5, -1}, 180, 101.309929f},
        {{-1, 0, 1}, -45, 0}, {{0, -1, 0}, 0, 270},
        {{0, 0, 0}, 0, 0},    {{0, 5, 0}, 0, 90},
        {{5, 0, 0}, 90, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.v.x << ", " << c.v.y << ", " << c.v.z << ")");
        EXPECT_FLOAT_EQ(vec3_angle_xz(&c.v), c.want_xz);
        EXPECT_FLOAT_EQ(vec3_angle_yz(&c.v), c.want_yz);
    }
}

TEST(Vec3, PlanarAngleIsAtan2FoldedIntoItsRange) {
    // Every 5 degrees around the circle, at two radii: atan2(a, b), with 360 added at -90 and
    // below, so the result lies in (-90, 270].
    for (int step = 0; step < 72; step++) {
        const double t = step * 5.0 * MATH_PI / 180.0;
        for (const float radius : {1.0f, 250.0f}) {
            const Vec3 v = {radius * static_cast<float>(std::sin(t)), 0.0f,
                            radius * static_cast<float>(std::cos(t))};
            // Taken from the stored float components rather than from t, so rounding in the input
            // is not held against the function. At step 50 atan2 gives about -110, which becomes
            // 250; at step 60 it gives -60, which stays.
            double want = std::atan2(double{v.x}, double{v.z}) * 180.0 / MATH_PI;
            if (want <= -90.0) {
                want += 360.0;
            }
            const float got = vec3_angle_xz(&v);
            EXPECT_NEAR(got, want, 2e-3) << "step " << step << " radius " << radius;
            // The lower bound is strict and the upper one is not, since -90 itself must come out
            // as 270.
            EXPECT_GT(got, -90.0f);
            EXPECT_LE(got, 270.0f);
        }
    }
}
