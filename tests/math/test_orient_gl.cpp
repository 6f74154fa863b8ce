// Tests of the orientation frames against GL's own matrices, read back from a real context.
#include "math/orient.h"

#include "tests/support/gl_context.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

// GL computes its rotations with its own sine, cosine and normalisation: agreement is to a few
// single-precision steps, not bit for bit.
static const float GL_TOLERANCE = 2e-6f;

static OrientationFrame identity() {
    OrientationFrame f;
    orient_identity(&f);
    return f;
}

static OrientationFrame tilted() {
    OrientationFrame f;
    orient_from_axis_angle(&f, 1.0f, -2.0f, 0.5f, 55.0f);
    orient_translate(&f, 4.0f, 5.0f, -6.0f);
    return f;
}

static void expect_frame_near(const OrientationFrame &got, const OrientationFrame &want,
                              float tolerance) {
    for (int i = 0; i < 16; i++) {
        EXPECT_NEAR(got.m[i], want.m[i], tolerance) << "m[" << i << "]";
    }
}

static void expect_frame_eq(const OrientationFrame &got, const OrientationFrame &want) {
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(got.m[i], want.m[i]) << "m[" << i << "]";
    }
}

static GLint get_int(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

using OrientGl = GlTest;

TEST_F(OrientGl, AxisAngleAgreesWithGlRotate) {
    struct Case {
        float ax, ay, az, degrees;
    };
    // Axes such as (0, 0, 2) and (5, 5, 5) have to be normalised on both sides, and -720 comes
    // back to the identity. The sine of 0.001 degrees is about 1.7e-5, still well over the
    // tolerance, so a lost or reversed turn fails.
    const Case cases[] = {
        {1, 0, 0, 90},    {0, 1, 0, -90},     {0, 0, 2, 90},     {1, 1, 0, 45},
        {1, 2, 3, 37.5f}, {-2, 0.5f, 1, 200}, {0, 0, 1, 0},      {0.3f, -0.4f, 0.5f, -720},
        {0, -3, 0, 180},  {5, 5, 5, 120},     {-1, 0, 0, 1e-3f},
    };
    for (const Case &c : cases) {
        glMatrixMode(GL_MODELVIEW);
        // glRotatef multiplies onto the current matrix, so only from the identity does the
        // read-back hold the rotation alone.
        glLoadIdentity();
        glRotatef(c.degrees, c.ax, c.ay, c.az);
        OrientationFrame from_gl;
        // GL writes its matrices column by column, the layout of m, so no transpose is needed.
        glGetFloatv(GL_MODELVIEW_MATRIX, from_gl.m);

        OrientationFrame f;
        orient_from_axis_angle(&f, c.ax, c.ay, c.az, c.degrees);
        SCOPED_TRACE(testing::Message()
                     << "(" << c.ax << ", " << c.ay << ", " << c.az << ") by " << c.degrees);
        expect_frame_near(f, from_gl, GL_TOLERANCE);
    }
}

TEST_F(OrientGl, ReadsTheCurrentMatrices) {
    const OrientationFrame modelview = tilted();
    OrientationFrame projection = identity();
    orient_scale(&projection, 2.0f, 3.0f, 4.0f);
    // Puts a value in the fourth row, where a perspective projection has one and a rigid frame has
    // 0, so a read of only the upper rows fails.
    projection.m[11] = -1.0f;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.m);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelview.m);

    OrientationFrame f;
    orient_get_modelview(&f);
    // Exact, since a loaded matrix comes back without arithmetic; the two matrices differ, so
    // swapping them would show.
    expect_frame_eq(f, modelview);
    orient_get_projection(&f);
    expect_frame_eq(f, projection);
}

TEST_F(OrientGl, ModelviewProjectionIsModelviewTimesProjection) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScalef(2.0f, 3.0f, 4.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1.0f, 2.0f, 3.0f);

    OrientationFrame f;
    // The product is not the transform GL applies to vertices, which is projection * modelview and
    // would have 2, 6, 12 as its position.
    orient_get_modelview_projection(&f);
    // modelview * projection keeps the translation unscaled; projection * modelview would not.
    expect_frame_eq(f, {{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}});
}

TEST_F(OrientGl, RotateAxisGlIsRightProductAndRestoresTheStack) {
    struct Case {
        float ax, ay, az, degrees;
    };
    const Case cases[] = {{0, 1, 0, 30}, {1, 1, 1, -75}, {0, 0, 3, 90}};
    for (const Case &c : cases) {
        // A caller with a pushed modelview and the projection as its current mode.
        const OrientationFrame caller = tilted();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Raises the stack to depth 2 with a known matrix on top, so both an unmatched push and an
        // unmatched pop inside the call would show.
        glPushMatrix();
        glLoadMatrixf(caller.m);
        glMatrixMode(GL_PROJECTION);
        const GLint depth = get_int(GL_MODELVIEW_STACK_DEPTH);
        ASSERT_EQ(depth, 2);

        OrientationFrame f = tilted();
        orient_rotate_axis_gl(&f, c.ax, c.ay, c.az, c.degrees);

        OrientationFrame want = tilted();
        OrientationFrame r;
        orient_from_axis_angle(&r, c.ax, c.ay, c.az, c.degrees);
        orient_multiply(&want, &r);
        SCOPED_TRACE(testing::Message()
                     << "(" << c.ax << ", " << c.ay << ", " << c.az << ") by " << c.degrees);
        expect_frame_near(f, want, GL_TOLERANCE);

        EXPECT_EQ(get_int(GL_MODELVIEW_STACK_DEPTH), depth);
        // The mode is not put back: a caller in projection mode finds itself in modelview mode.
        // The glPopMatrix() at the end of the loop relies on that, and without that pop the next
        // case would not start from depth 2.
        EXPECT_EQ(get_int(GL_MATRIX_MODE), GL_MODELVIEW);
        OrientationFrame top;
        glGetFloatv(GL_MODELVIEW_MATRIX, top.m);
        expect_frame_eq(top, caller);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        glPopMatrix();
    }
}

TEST_F(OrientGl, TurnsUseAxisColumnValuesAsFrameCoordinates) {
    struct Case {
        const char *name;
        void (*turn)(OrientationFrame *, float);
        void (*rotate)(OrientationFrame *, float);
        int column;
    };
    const Case cases[] = {
        {"x", orient_turn_x_gl, orient_rotate_x, 0},
        {"y", orient_turn_y_gl, orient_rotate_y, 1},
        {"z", orient_turn_z_gl, orient_rotate_z, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // While the orientation is the identity, a turn is a turn about the frame's own axis.
        OrientationFrame f = identity();
        orient_translate(&f, 1.0f, 2.0f, 3.0f);
        OrientationFrame want = f;
        // Here the column is a unit vector along its own axis, (0, 1, 0) for y, so both calls turn
        // about the same axis.
        c.turn(&f, 35.0f);
        c.rotate(&want, 35.0f);
        expect_frame_near(f, want, GL_TOLERANCE);

        // Once turned, the column's world values are used as frame coordinates: a different axis.
        OrientationFrame g = tilted();
        // Points into g, so r has to be built before c.turn() changes the column.
        const float *axis = &g.m[4 * c.column];
        OrientationFrame want_g = g;
        OrientationFrame r;
        orient_from_axis_angle(&r, axis[0], axis[1], axis[2], 35.0f);
        orient_multiply(&want_g, &r);
        c.turn(&g, 35.0f);
        expect_frame_near(g, want_g, GL_TOLERANCE);
    }
    // GL's modelview stack starts at depth 1, so one push left over from the six turns would make
    // this fail.
    EXPECT_EQ(get_int(GL_MODELVIEW_STACK_DEPTH), 1);
}
