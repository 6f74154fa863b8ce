// Test support: one hidden 640 x 480 GL window per test binary, and GL feedback capture.
#pragma once

#include <functional>
#include <gtest/gtest.h>
#include <vector>

// A vertex as GL feedback mode reports it: window coordinates, colour, texture coordinate.
struct FeedbackVertex {
    float x, y, z, w;
    float r, g, b, a;
    float s, t, p, q;
};

// One primitive of a feedback capture: a polygon (Mesa splits quads into two triangles),
// a line, a point, or a glPassThrough marker (then value holds the token).
struct FeedbackItem {
    enum Kind { POLYGON, LINE, POINT, PASS_THROUGH } kind;
    std::vector<FeedbackVertex> vertices;
    float value;
};

// Window-space bounds of a set of feedback items.
struct FeedbackBounds {
    float min_x, min_y, max_x, max_y;
};

// Opens the hidden window and makes its context current (once); false without a display.
bool gl_context_open();

// Runs draw in GL_FEEDBACK mode (GL_4D_COLOR_TEXTURE) and returns what it drew.
std::vector<FeedbackItem> feedback_capture(const std::function<void()> &draw);

// Bounds over every vertex of the polygons in items.
FeedbackBounds feedback_polygon_bounds(const std::vector<FeedbackItem> &items);

// Reads one RGBA pixel of the back buffer (window coordinates, origin lower left).
void read_pixel(int x, int y, unsigned char rgba[4]);

// Fixture for GL tests: opens the context and resets the state tests commonly change.
class GlTest : public ::testing::Test {
  protected:
    void SetUp() override;
};
