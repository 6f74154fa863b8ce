// Sprite drawing and fading, and the window's pixel projection.

#include "render/sprite.h"

#include "math/pi.h"
#include "render/quad.h"
#include "render/screen.h"

#include <GL/gl.h> // Required for: matrix stacks, blending, texture binding
#include <cmath>   // Required for: std::cos, std::sin, std::fabs

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// A quad this far beyond an edge reaches no pixel's centre, whatever GL rounds.
static constexpr float OUTSIDE_MARGIN = 1.0f;

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

// Whether draw_sprite_if_seen leaves out the sprites outside the picture. Written by
// sprite_set_skip_unseen (the page's address, the tests).
static bool skip_unseen = true;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// The fade of a visible sprite, one frame on.
static void advance_fade(Sprite *sprite, double frame_time) {
    sprite->alpha = static_cast<float>(sprite->alpha + frame_time * sprite->fade_speed);
    if (sprite->alpha < 0.0f) {
        sprite->alpha = 0.0f;
    }
    // Only an overshoot counts as a finished fade-in: landing exactly on 1 leaves visible alone.
    if (sprite->alpha > 1.0f) {
        sprite->alpha = 1.0f;
        sprite->visible = 1;
    }
}

// Whole-pixel half sizes keep the quad's edges on pixel boundaries; odd sizes lose a pixel.
static int half_size(float size) {
    return static_cast<int>(size / 2);
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void sprite_setup(Sprite *sprite, int texture, float alpha) {
    sprite->texture = texture;
    sprite->visible = 1;
    sprite->alpha = alpha;
    sprite->fade_speed = 0.0f;
    sprite->u_offset = 0.0f;
    sprite->v_offset = 0.0f;
    sprite->u_span = 1.0f;
    sprite->v_span = 1.0f;
}

void draw_sprite(Sprite *sprite, int blend, float x, float y, float width, float height,
                 float scale, double frame_time) {
    if (sprite->visible == 0) {
        return;
    }
    if (blend == 1) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(sprite->texture));

    advance_fade(sprite, frame_time);
    const float a = sprite->alpha;
    glColor4f(a, a, a, a);

    const int hw = half_size(width);
    const int hh = half_size(height);

    glLoadIdentity();
    glTranslatef(x, y, 0.0f);
    glRotated(sprite->angle, 0.0, 0.0, 1.0);
    glScalef(scale, scale, scale);

    const float u0 = sprite->u_offset;
    const float u1 = sprite->u_offset + sprite->u_span;
    render_textured_quad(-hw, -hh, hw, hh, u0, 0.0f, u1, 1.0f);

    glDisable(GL_BLEND);
}

bool sprite_outside_picture(const Sprite *sprite, float x, float y, float width, float height,
                            float scale) {
    const double turn = sprite->angle * (MATH_PI / 180.0);
    const double c = std::fabs(std::cos(turn));
    const double s = std::fabs(std::sin(turn));
    const double hw = half_size(width);
    const double hh = half_size(height);
    const double k = std::fabs(scale);
    // The turned quad's extent from its centre along each axis.
    const double reach_x = k * (hw * c + hh * s) + OUTSIDE_MARGIN;
    const double reach_y = k * (hw * s + hh * c) + OUTSIDE_MARGIN;
    return x + reach_x < 0.0 || x - reach_x > window_width || y + reach_y < 0.0 ||
           y - reach_y > window_height;
}

void draw_sprite_if_seen(Sprite *sprite, int blend, float x, float y, float width, float height,
                         float scale, double frame_time) {
    if (!skip_unseen || !sprite_outside_picture(sprite, x, y, width, height, scale)) {
        draw_sprite(sprite, blend, x, y, width, height, scale, frame_time);
        return;
    }
    if (sprite->visible != 0) {
        advance_fade(sprite, frame_time);
    }
}

void sprite_set_skip_unseen(bool skip) {
    skip_unseen = skip;
}

void begin_2d() {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, window_width, 0, window_height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void end_2d() {
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
