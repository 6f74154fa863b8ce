// Tests of the orientation frames that need no GL: construction, products, rotations, read-outs.
#include "math/orient.h"

#include <gtest/gtest.h>

// Single-precision cosine of 90 degrees: the float nearest pi/2 lies slightly above it, so the
// result is a tiny negative number and not 0.
static const float QUARTER_COS = -4.37113883e-08f;

static OrientationFrame identity() {
    OrientationFrame f;
    orient_identity(&f);
    return f;
}

// Sixteen distinct values: any misplaced element shows.
static OrientationFrame numbered() {
    OrientationFrame f;
    for (int i = 0; i < 16; i++) {
        // Gives 1, -1, 3, -2, 5, -3 and so on to 15, -8: odd numbers at even indices, negated
        // halves at odd ones, all exact in a float.
        f.m[i] = static_cast<float>(i + 1) * (i % 2 == 0 ? 1.0f : -0.5f);
    }
    return f;
}

// A turned frame with a position, the shape frames usually have.
static OrientationFrame tilted() {
    OrientationFrame f;
    // Must come first, as it sets the whole frame; orient_translate() then adds to a position of
    // zero.
    orient_from_axis_angle(&f, 1.0f, 2.0f, 3.0f, 40.0f);
    orient_translate(&f, 1.0f, 2.0f, 3.0f);
    return f;
}

static void expect_frame_eq(const OrientationFrame &got, const OrientationFrame &want) {
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(got.m[i], want.m[i]) << "m[" << i << "]";
    }
}

static void expect_frame_near(const OrientationFrame &got, const OrientationFrame &want,
                              float tolerance) {
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(got.m[i], want.m[i], tolerance) << "m[" << i << "]";
    }
}

TEST(Orient, IdentityIsGlLayout) {
    const OrientationFrame f = identity();
    const OrientationFrame want = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
    expect_frame_eq(f, want);
}

TEST(Orient, ZeroAxisGivesIdentityAtAnyAngle) {
    for (const float degrees : {0.0f, 45.0f, 90.0f, -270.0f, 1000.0f}) {
        // Starting from a frame with no zeros shows any element left unwritten.
        OrientationFrame f = numbered();
        orient_from_axis_angle(&f, 0.0f, 0.0f, 0.0f, degrees);
        SCOPED_TRACE(degrees);
        expect_frame_eq(f, identity());
    }
}

TEST(Orient, AxisAngleQuarterTurnAboutUnnormalisedZ) {
    OrientationFrame f = numbered();
    // The axis has length 2, so a missing normalisation would show. With c about -4.4e-8, 1 - c is
    // nearer to 1 than to the next float up, which is 1.2e-7 away; 1 + c falls between 0.99999994
    // and 1 and is nearer to the former.
    orient_from_axis_angle(&f, 0.0f, 0.0f, 2.0f, 90.0f);
    // t = 1 - c rounds to 1, so the z diagonal is 1 + c, one step below 1.
    const OrientationFrame want = {
        {QUARTER_COS, 1, 0, 0, -1, QUARTER_COS, 0, 0, 0, 0, 0.99999994f, 0, 0, 0, 0, 1}};
    expect_frame_eq(f, want);
}

// Each own-axis rotation beside the axis it turns about, for comparing with axis-angle frames.
struct OwnAxis {
    void (*rotate)(OrientationFrame *, float);
    float ax, ay, az;
};
static const OwnAxis OWN_AXES[] = {
    {orient_rotate_x, 1, 0, 0},
    {orient_rotate_y, 0, 1, 0},
    {orient_rotate_z, 0, 0, 1},
};

TEST(Orient, OwnAxisRotationsOfIdentityMatchAxisAngle) {
    for (const OwnAxis &c : OWN_AXES) {
        for (const float degrees : {90.0f, -90.0f, 30.0f, 200.0f}) {
            OrientationFrame got = identity();
            c.rotate(&got, degrees);
            OrientationFrame want;
            orient_from_axis_angle(&want, c.ax, c.ay, c.az, degrees);
            SCOPED_TRACE(testing::Message() << "axis " << c.ax << c.ay << c.az << " " << degrees);
            // Just over one single-precision step at 1, which is about 1.19e-7, so elements near 1
            // may differ by one step at most.
            expect_frame_near(got, want, 1.2e-7f);
        }
    }
}

TEST(Orient, OwnAxisRotationIsRightProductAndKeepsPosition) {
    for (const OwnAxis &c : OWN_AXES) {
        const float degrees = 25.0f;
        OrientationFrame got = tilted();
        c.rotate(&got, degrees);
        OrientationFrame want = tilted();
        OrientationFrame r;
        orient_from_axis_angle(&r, c.ax, c.ay, c.az, degrees);
        // Frame times rotation turns about the frame's own axis. Rotation times frame would swing
        // the position (1, 2, 3) round the origin as well.
        orient_multiply(&want, &r);
        SCOPED_TRACE(testing::Message() << "axis " << c.ax << c.ay << c.az);
        expect_frame_near(got, want, 2e-7f);
        EXPECT_EQ(got.m[12], 1.0f);
        EXPECT_EQ(got.m[13], 2.0f);
        EXPECT_EQ(got.m[14], 3.0f);
        EXPECT_EQ(got.m[15], 1.0f);
    }
}

TEST(Orient, MultiplyWithIdentityEitherSide) {
    const OrientationFrame id = identity();
    OrientationFrame a = numbered();
    orient_multiply(&a, &id);
    expect_frame_eq(a, numbered());

    OrientationFrame b = identity();
    const OrientationFrame n = numbered();
    orient_multiply(&b, &n);
    expect_frame_eq(b, numbered());
}

TEST(Orient, MultiplyIsColumnMajorProduct) {
    OrientationFrame translation = identity();
    orient_translate(&translation, 1.0f, 2.0f, 3.0f);
    OrientationFrame scaling = identity();
    orient_scale(&scaling, 2.0f, 3.0f, 4.0f);

    // Translation times scaling: scale first, then move; the translation is not scaled.
    OrientationFrame ts = translation;
    orient_multiply(&ts, &scaling);
    expect_frame_eq(ts, {{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}});

    OrientationFrame st = scaling;
    orient_multiply(&st, &translation);
    expect_frame_eq(st, {{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1}});

    // A general product, element by element: P[4c + r] = sum over k of A[4k + r] * B[4c + k].
    OrientationFrame p = numbered();
    const OrientationFrame b = tilted();
    orient_multiply(&p, &b);
    // The product has overwritten p, so the left factor is built again.
    const OrientationFrame a = numbered();
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            double want = 0.0;
            for (int k = 0; k < 4; k++) {
                // Summed in double to keep the reference's own rounding out. The position column
                // has large sums: P[12] is 1 * 1 + 5 * 2 + 9 * 3 + 13 * 1 = 51, where one float
                // step is about 3.8e-6, so the tolerance of 1e-5 allows under three steps.
                want += static_cast<double>(a.m[4 * k + r]) * b.m[4 * c + k];
            }
            EXPECT_NEAR(p.m[4 * c + r], want, 1e-5) << "row " << r << " column " << c;
        }
    }
}

TEST(Orient, InvertRotationTransposesAndNegatesPosition) {
    OrientationFrame f = tilted();
    // Values an ordinary frame does not have in its fourth row: with 0, 0, 0, 1 there, a call that
    // reset the row would look the same as one that left it.
    f.m[3] = 0.25f;
    f.m[7] = 0.5f;
    f.m[11] = 0.75f;
    f.m[15] = 2.0f;
    const OrientationFrame before = f;

    orient_invert_rotation(&f);
    for (int c = 0; c < 3; c++) {
        for (int r = 0; r < 3; r++) {
            EXPECT_EQ(f.m[4 * c + r], before.m[4 * r + c]) << "row " << r << " column " << c;
        }
    }
    // The position is negated, not rotated.
    EXPECT_EQ(f.m[12], -1.0f);
    EXPECT_EQ(f.m[13], -2.0f);
    EXPECT_EQ(f.m[14], -3.0f);
    EXPECT_EQ(f.m[3], 0.25f);
    EXPECT_EQ(f.m[7], 0.5f);
    EXPECT_EQ(f.m[11], 0.75f);
    EXPECT_EQ(f.m[15], 2.0f);

    // Transposing and negating each undo themselves without rounding, so a second call gives the
    // first frame back exactly.
    orient_invert_rotation(&f);
    expect_frame_eq(f, before);
}

TEST(Orient, InvertedRotationUndoesTheRotation) {
    // The check holds for a frame with no position: with one, the negated position would be
    // rotated by r before r's own is added, and the two would not cancel in general.
    OrientationFrame r;
    orient_from_axis_angle(&r, -2.0f, 0.5f, 1.0f, 130.0f);
    OrientationFrame inverse = r;
    orient_invert_rotation(&inverse);
    orient_multiply(&r, &inverse);
    expect_frame_near(r, identity(), 3e-7f);
}

TEST(Orient, TransposeSwapsEveryElement) {
    OrientationFrame f = numbered();
    orient_transpose(&f);
    const OrientationFrame n = numbered();
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            EXPECT_EQ(f.m[4 * c + r], n.m[4 * r + c]);
        }
    }
    orient_transpose(&f);
    expect_frame_eq(f, numbered());
}

TEST(Orient, ScaleTouchesOnlyTheAxisRows) {
    OrientationFrame f = identity();
    orient_scale(&f, 2.0f, 3.0f, 4.0f);
    expect_frame_eq(f, {{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}});

    // Row r of each axis column by the r-th factor; position column and fourth row untouched.
    OrientationFrame g = numbered();
    orient_scale(&g, 2.0f, 3.0f, 4.0f);
    const OrientationFrame n = numbered();
    // The 1 keeps the fourth row, and c < 3 keeps the position, which a left product with a
    // scaling matrix would scale too. So m[5] goes from -3 to -9 while m[12] stays 13.
    const float factor[4] = {2.0f, 3.0f, 4.0f, 1.0f};
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            const float want = c < 3 ? n.m[4 * c + r] * factor[r] : n.m[4 * c + r];
            EXPECT_EQ(g.m[4 * c + r], want) << "row " << r << " column " << c;
        }
    }
}

TEST(Orient, TranslateAndCopy) {
    OrientationFrame f = numbered();
    // The offsets are added as they are, without going through the frame's axes as glTranslatef
    // would: m[12] goes from 13 to 23, m[13] from -7 to -27.
    orient_translate(&f, 10.0f, -20.0f, 0.5f);
    const OrientationFrame n = numbered();
    EXPECT_EQ(f.m[12], n.m[12] + 10.0f);
    EXPECT_EQ(f.m[13], n.m[13] - 20.0f);
    EXPECT_EQ(f.m[14], n.m[14] + 0.5f);
    EXPECT_EQ(f.m[15], n.m[15]);

    OrientationFrame g = identity();
    orient_copy(&g, &f);
    expect_frame_eq(g, f);
}

TEST(Orient, ColumnsAreVectorsInPlace) {
    OrientationFrame f = identity();
    Vec3 *columns[4] = {orient_axis_x(&f), orient_axis_y(&f), orient_axis_z(&f),
                        orient_position(&f)};
    for (int c = 0; c < 4; c++) {
        EXPECT_EQ(reinterpret_cast<float *>(columns[c]), &f.m[4 * c]);
        // Twelve different values, 1 to 3, 11 to 13, 21 to 23 and 31 to 33, so a column that
        // overlaps another shows.
        vec3_set(columns[c], 10.0f * c + 1, 10.0f * c + 2, 10.0f * c + 3);
    }
    for (int c = 0; c < 4; c++) {
        EXPECT_EQ(f.m[4 * c], 10.0f * c + 1);
        EXPECT_EQ(f.m[4 * c + 1], 10.0f * c + 2);
        EXPECT_EQ(f.m[4 * c + 2], 10.0f * c + 3);
    }
    // The fourth row sits between the vectors and is never written through them.
    EXPECT_EQ(f.m[3], 0.0f);
    EXPECT_EQ(f.m[7], 0.0f);
    EXPECT_EQ(f.m[11], 0.0f);
    EXPECT_EQ(f.m[15], 1.0f);
}

TEST(Orient, NormalizeAxesLeavesPositionAndFourthRow) {
    // The axis lengths are 5, 5 and 2, from three elements each; counting the 7 in the first
    // column would give about 8.6 instead of 5.
    OrientationFrame f = {{3, 4, 0, 7, 0, 0, 5, 8, 0, 2, 0, 9, 11, 12, 13, 14}};
    orient_normalize_axes(&f);
    expect_frame_eq(f, {{0.6f, 0.8f, 0, 7, 0, 0, 1, 8, 0, 1, 0, 9, 11, 12, 13, 14}});
}

TEST(Orient, HeadingReadsTheZAxis) {
    struct Case {
        const char *name;
        void (*build)(OrientationFrame *);
        // Expected angles in degrees. xy wraps into 0 to 360, so y by -45 gives 270, while xz and
        // yz keep their sign, as in -45 and -30.
        float xy, xz, yz;
    };
    // Where a component is only the cosine residue, its sign decides between 0 and 180: y by 90
    // leaves z at about -4.4e-8, so yz is 180.
    const Case cases[] = {
        {"identity", [](OrientationFrame *) {}, 0, 0, 0},
        // The z axis then points along +y, with the cosine residue left in z.
        {"x by -90", [](OrientationFrame *f) { orient_rotate_x(f, -90); }, 0, 180, 90},
        {"y by 90", [](OrientationFrame *f) { orient_rotate_y(f, 90); }, 90, 90, 180},
        {"y by -45", [](OrientationFrame *f) { orient_rotate_y(f, -45); }, 270, -45, 0},
        {"z by 70", [](OrientationFrame *f) { orient_rotate_z(f, 70); }, 0, 0, 0},
        {"x by 30", [](OrientationFrame *f) { orient_rotate_x(f, 30); }, 180, 0, -30},
    };
    for (const Case &c : cases) {
        OrientationFrame f = identity();
        c.build(&f);
        // Moving the frame does not change its heading.
        orient_translate(&f, 5.0f, -6.0f, 7.0f);
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(orient_angle_xy(&f), c.xy, 1e-4);
        EXPECT_NEAR(orient_angle_xz(&f), c.xz, 1e-4);
        EXPECT_NEAR(orient_angle_yz(&f), c.yz, 1e-4);
    }
}
