// Test support: the hidden GL window shared by a test binary, and feedback capture.

#include "tests/support/gl_context.h"

#include <algorithm> // Required for: std::min, std::max

#include <GL/gl.h>      // Required for: glRenderMode, glFeedbackBuffer, glReadPixels
#include <GLFW/glfw3.h> // Required for: the hidden window and its context

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

static GLFWwindow *test_window = nullptr;

// Enough for the largest capture a test makes (512 sprites of two triangles each, and more).
static constexpr int FEEDBACK_FLOATS = 1 << 20;
// Holds one capture at a time: each feedback_capture overwrites it, so results are copied out into
// items. A triangle takes 38 floats (token, vertex count, 3 x 12), so 512 sprites of two triangles
// need 38912 of the 1048576.
static GLfloat feedback_buffer[FEEDBACK_FLOATS];

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool gl_context_open() {
    // Only a successful open sets test_window, so a failed attempt is tried again on the next
    // call.
    if (test_window != nullptr) {
        return true;
    }
    if (!glfwInit()) {
        return false;
    }
    // Hints act on the next glfwCreateWindow, so they have to come before it. The alpha bits let
    // read_pixel return the alpha that was drawn.
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    test_window = glfwCreateWindow(640, 480, "test", nullptr, nullptr);
    if (test_window == nullptr) {
        return false;
    }
    glfwMakeContextCurrent(test_window);
    return true;
}

std::vector<FeedbackItem> feedback_capture(const std::function<void()> &draw) {
    // GL rejects a change of feedback buffer while feedback mode is on, so it is set before the
    // switch.
    glFeedbackBuffer(FEEDBACK_FLOATS, GL_4D_COLOR_TEXTURE, feedback_buffer);
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written. It is negative when the buffer
    // overflowed; the loop below then does not run and the list comes back empty.
    const int count = glRenderMode(GL_RENDER);

    std::vector<FeedbackItem> items;
    auto vertex_at = [](int at) {
        const GLfloat *f = &feedback_buffer[at];
        return FeedbackVertex{f[0], f[1], f[2], f[3], f[4],  f[5],
                              f[6], f[7], f[8], f[9], f[10], f[11]};
    };
    constexpr int VERTEX_FLOATS = 12;
    int at = 0;
    while (at < count) {
        // Tokens are stored as floats in the same stream as the data. For a triangle at 0, the
        // token is at 0, its vertex count at 1, its vertices at 2, 14 and 26, and the next token
        // at 38.
        const int token = static_cast<int>(feedback_buffer[at++]);
        FeedbackItem item{FeedbackItem::POLYGON, {}, 0.0f};
        int vertices = 0;
        switch (token) {
            case GL_POLYGON_TOKEN:
                vertices = static_cast<int>(feedback_buffer[at++]);
                break;
            case GL_LINE_TOKEN:
            case GL_LINE_RESET_TOKEN:
                item.kind = FeedbackItem::LINE;
                vertices = 2;
                break;
            case GL_POINT_TOKEN:
            case GL_BITMAP_TOKEN:
            case GL_DRAW_PIXEL_TOKEN:
            case GL_COPY_PIXEL_TOKEN:
                item.kind = FeedbackItem::POINT;
                vertices = 1;
                break;
            case GL_PASS_THROUGH_TOKEN:
                item.kind = FeedbackItem::PASS_THROUGH;
                // A marker carries one float and no vertices, so the vertex loop below adds
                // nothing.
                item.value = feedback_buffer[at++];
                break;
            default:
                // The length of an unknown record is unknown too, so the next token cannot be
                // found; what was parsed so far is returned.
                ADD_FAILURE() << "unknown feedback token " << token;
                return items;
        }
        for (int i = 0; i < vertices; i++) {
            item.vertices.push_back(vertex_at(at));
            at += VERTEX_FLOATS;
        }
        items.push_back(item);
    }
    return items;
}

FeedbackBounds feedback_polygon_bounds(const std::vector<FeedbackItem> &items) {
    // Starts inside out so that the first vertex replaces all four bounds. Without a polygon, min
    // stays above max.
    FeedbackBounds b{1e30f, 1e30f, -1e30f, -1e30f};
    for (const FeedbackItem &item : items) {
        if (item.kind != FeedbackItem::POLYGON) {
            continue;
        }
        for (const FeedbackVertex &v : item.vertices) {
            b.min_x = std::min(b.min_x, v.x);
            b.min_y = std::min(b.min_y, v.y);
            b.max_x = std::max(b.max_x, v.x);
            b.max_y = std::max(b.max_y, v.y);
        }
    }
    return b;
}

void read_pixel(int x, int y, unsigned char rgba[4]) {
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void GlTest::SetUp() {
    // A failed assertion returns from SetUp, so no GL call below runs without a context.
    ASSERT_TRUE(gl_context_open()) << "no display: run under tests/support/with-display";
    // The context outlives each test, so state left by the previous one is undone here. With both
    // matrices at identity, x and y from -1 to 1 span the window: (0, 0) lands at (320, 240).
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
