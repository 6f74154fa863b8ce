// Play-screen and sky drawing: the ring and pointer sprites and the sky colours.

#include "world/world_draw.h"

#include "render/gl_state.h"
#include "render/quad.h"
#include "render/screen.h"
#include "world/world.h"

#include <GL/gl.h>  // Required for: the aiming line, matrix and enable state
#include <GL/glu.h> // Required for: gluPerspective

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static constexpr double FIELD_OF_VIEW = 65.0;
static constexpr float CURSOR_SIDE = 16.0f;
static constexpr float SAT_SIDE = 20.0f;

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

// Capture ring and mouse pointer; filled once by world_setup_drawing(), never reset.
static Sprite ring_sprite = {};
static Sprite cursor_sprite = {};
// The copy each planet is drawn through.
static Sprite planet_scratch = {};

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// Clears, sets the perspective that remains once the pixel projection is popped, opens the pixel
// projection and fills the window with the gradient. The depth test is left disabled.
static void draw_sky(float clear_red, double far_plane) {
    glViewport(0, 0, draw_width, draw_height);
    glClearColor(clear_red, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FIELD_OF_VIEW, static_cast<double>(window_width) / window_height, 1.0,
                   far_plane);
    glDisable(GL_DEPTH_TEST);
    begin_2d();
    glDisable(GL_TEXTURE_2D);

    render_gradient_quad(0, 0, window_width, window_height, gradient_bottom, gradient_top);
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void world_setup_drawing() {
    sprite_setup(&ring_sprite, TEX_RING, 0.5f);
    sprite_setup(&cursor_sprite, TEX_MOUSE, 1.0f);
    gradient_top[0] = 0.0f / 255.0f;
    gradient_top[1] = 59.0f / 255.0f;
    gradient_top[2] = 111.0f / 255.0f;
    gradient_bottom[0] = 248.0f / 255.0f;
    gradient_bottom[1] = 251.0f / 255.0f;
    gradient_bottom[2] = 252.0f / 255.0f;
}

void world_frame(float dt) {
    // The clear colour never shows: the gradient covers every pixel.
    draw_sky(1.0f, 200.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // From where the previous frame left the satellite to the pointer.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor3f(1, 1, 1);
    glBegin(GL_LINES);
    glVertex2f(world.sat_sprite.x, world.sat_sprite.y - world.scroll_speed);
    glVertex2f(mouse_x, window_height - mouse_y);
    glEnd();

    glEnable(GL_ALPHA_TEST);
    // The pointer position is the sprite's upper left corner.
    draw_sprite(&cursor_sprite, 1, mouse_x + 8.0f, window_height - (mouse_y + 8.0f), CURSOR_SIDE,
                CURSOR_SIDE, 1.0f, dt);

    // The rules move the planets as well; drawing each planet reads only its own record, so
    // every planet is drawn where this frame's scroll has put it.
    world_step(dt);
    Sprite &sat = world.sat_sprite;
    draw_sprite(&sat, 1, sat.x, sat.y, SAT_SIDE, SAT_SIDE, 1.0f, dt);

    // A planet or ring wholly outside the picture is not handed to GL, which would only clip it
    // away: a few of the 255 can be seen, and each costs the page a call into WebGL. The rest
    // are drawn in their order, so the picture is the one drawing them all gives. The scratch
    // copy takes the fade write-back, so the planets' own records stay as laid out.
    for (const Planet &p : world.planets) {
        planet_scratch = p.sprite;
        const float cx = p.sprite.x;
        const float cy = window_height - p.sprite.y;
        draw_sprite_if_seen(&planet_scratch, 1, cx, cy, 2.0f * p.size, 2.0f * p.size, 1.0f, dt);
        draw_sprite_if_seen(&ring_sprite, 1, cx, cy, 2.0f * p.capture_radius,
                            2.0f * p.capture_radius, 1.0f, dt);
    }

    end_2d();
}

void draw_background() {
    draw_sky(0.0f, 1000.0);
    glEnable(GL_DEPTH_TEST);
}
