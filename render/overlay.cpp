// 2D screen overlays: drift layers, bands, bars, debug lines, circles.

#include "render/overlay.h"

#include "math/pi.h"
#include "render/quad.h"
#include "render/screen.h"

#include <GL/gl.h> // Required for: immediate-mode lines, glBlendFunc, glViewport, glIsEnabled
#include <cassert> // Required for: assert
#include <cmath>   // Required for: std::sin, std::cos, std::sqrt

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// Layers are laid out in a space this wide and scaled to the real width when drawn.
static const float DRIFT_VIRTUAL_WIDTH = 640.0f;

// Pulling the texture window in keeps bilinear filtering from bleeding in the opposite edge.
static const float DRIFT_UV_LOW = 0.01f;
static const float DRIFT_UV_HIGH = 0.99f;

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

DriftLayer drift_layers[20];

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void draw_drift_layer(DriftLayer *layer, int screen_width, double frame_time) {
    assert(glIsEnabled(GL_TEXTURE_2D) && glIsEnabled(GL_BLEND));
    if (layer->visible == 0) {
        return;
    }
    const float k = static_cast<float>(screen_width) / DRIFT_VIRTUAL_WIDTH;

    if (layer->blend_mode == 1.0f) {
        glBlendFunc(GL_ONE, GL_ONE);
    } else {
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    }

    layer->alpha = static_cast<float>(layer->alpha + frame_time * layer->fade_speed);
    if (layer->alpha <= 0.0f) {
        layer->alpha = 0.0f;
    }
    if (layer->alpha >= 1.0f) {
        layer->alpha = 1.0f;
        layer->visible = 1;
    }

    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(layer->texture));
    const float a = layer->alpha;
    glColor4f(a, a, a, a);

    const float hx = 0.5f * layer->width * k;
    const float hy = 0.5f * layer->height * k;

    layer->x = static_cast<float>(layer->x + frame_time * layer->speed_x);
    layer->y = static_cast<float>(layer->y + frame_time * layer->speed_y);

    const float cx = k * layer->x;
    const float cy = k * layer->y;
    const float u1 = DRIFT_UV_HIGH * layer->u_repeat;
    const float v1 = DRIFT_UV_HIGH * layer->v_repeat;
    render_textured_quad(cx - hx, cy - hy, cx + hx, cy + hy, DRIFT_UV_LOW, DRIFT_UV_LOW, u1, v1);
}

void draw_band(int mode, int texture, int width, int height, int band_y, int band_height) {
    begin_2d();
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);

    const int top = band_y + band_height;
    if (mode == 1) {
        glDisable(GL_TEXTURE_2D);
        render_gradient_quad(0, band_y, width, top, gradient_bottom, gradient_top);
    } else {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        render_textured_quad(0, band_y, width, top, 0.0f, 0.0f, 1.0f, 1.0f);
        glDisable(GL_TEXTURE_2D);
    }

    glEnable(GL_DEPTH_TEST);
    end_2d();
}

void draw_fullscreen_texture(const Sprite *sprite, int width, int height) {
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(sprite->texture));
    const float a = sprite->alpha;
    glColor4f(a, a, a, a);
    render_textured_quad(0, 0, width, height, 0.0f, 0.0f, 1.0f, 1.0f);
}

void draw_letterbox_bars(int width, int height, int band_y, int band_height) {
    assert(!glIsEnabled(GL_TEXTURE_2D));
    const int top = band_y + band_height;
    glColor3f(0.0f, 0.0f, 0.0f);
    render_quad(0, 0, width, band_y);
    render_quad(0, top, width, height);
}

void draw_debug_segment(const DebugSegment *segment) {
    // The segment is kept with y down from the top edge; the pixel projection has y up.
    const float h = static_cast<float>(window_height);
    const Vec3 &s = segment->start;
    const Vec3 &e = segment->end;
    const Vec3 &d = segment->direction;

    glColor3f(1.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex2f(s.x, h - s.y);
    glVertex2f(e.x, h - e.y);
    glEnd();

    glColor3f(1.0f, 0.0f, 0.5f);
    glBegin(GL_LINES);
    glVertex2f(s.x, h - s.y);
    glVertex2f(s.x + 20.0f * d.x, h - (s.y + 20.0f * d.y));
    glEnd();
}

void draw_circle(float cx, float cy, float radius, int segments, float line_width) {
    glLoadIdentity();
    glLineWidth(line_width);
    glBegin(GL_LINE_LOOP);
    for (int i = 0; i < segments; i++) {
        // sin on x and cos on y: the loop starts at the top and runs clockwise on screen.
        const double angle = MATH_PI * 2.0 * i / segments;
        glVertex2d(cx + radius * std::sin(angle), cy + radius * std::cos(angle));
    }
    glEnd();
}

int point_near_segment(float ax, float ay, float bx, float by, float px, float py,
                       float max_distance) {
    const float dx = bx - ax;
    const float dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    // A zero-length segment is its start point.
    float t = 0.0f;
    if (len2 != 0.0f) {
        t = ((px - ax) * dx + (py - ay) * dy) / len2;
    }
    if (t < 0.0f) {
        t = 0.0f;
    }
    if (t > 1.0f) {
        t = 1.0f;
    }
    const float ex = px - (ax + t * dx);
    const float ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey) <= max_distance ? 1 : 0;
}
