// Sprite drawing and fading, and the window's pixel projection.

#include "render/sprite.h"

#include "render/quad.h"
#include "render/screen.h"

#include <GL/gl.h> // Required for: matrix stacks, blending, texture binding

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

    sprite->alpha = static_cast<float>(sprite->alpha + frame_time * sprite->fade_speed);
    if (sprite->alpha < 0.0f) {
        sprite->alpha = 0.0f;
    }
    // Only an overshoot counts as a finished fade-in: landing exactly on 1 leaves visible alone.
    if (sprite->alpha > 1.0f) {
        sprite->alpha = 1.0f;
        sprite->visible = 1;
    }
    const float a = sprite->alpha;
    glColor4f(a, a, a, a);

    // Whole-pixel half sizes keep the quad's edges on pixel boundaries; odd sizes lose a pixel.
    const int hw = static_cast<int>(width / 2);
    const int hh = static_cast<int>(height / 2);

    glLoadIdentity();
    glTranslatef(x, y, 0.0f);
    glRotated(sprite->angle, 0.0, 0.0, 1.0);
    glScalef(scale, scale, scale);

    const float u0 = sprite->u_offset;
    const float u1 = sprite->u_offset + sprite->u_span;
    render_textured_quad(-hw, -hh, hw, hh, u0, 0.0f, u1, 1.0f);

    glDisable(GL_BLEND);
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
