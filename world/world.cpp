// World state and the layout of a new run.

#include "world/world.h"

#include "render/gl_state.h"
#include "render/screen.h"
#include "world/rng.h"

#include <cstdio> // Required for: std::printf

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

Planet planets[PLANET_COUNT] = {};
Sprite sat_sprite = {};
int orbit_planet = -1;
float orbit_angle = 0.0f;
const float orbit_speed = 40.0f;
const float speed_factor = 1.0f;
float sat_vx = 0.0f;
float sat_vy = 0.0f;
float step_dy = 0.0f;
float scroll_speed = 0.0f;
float distance_run = 0.0f;
Sprite planet_scratch = {};

float mouse_x = 0.0f;
float mouse_y = 0.0f;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// Full strength, whole texture; position and texture are the caller's.
static void fill_sprite(Sprite *sprite) {
    sprite->visible = 1;
    sprite->alpha = 1.0f;
    sprite->u_offset = 0.0f;
    sprite->v_offset = 0.0f;
    sprite->u_span = 1.0f;
    sprite->v_span = 1.0f;
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void init_game_vars() {
    std::printf("Init Game Vars\n");

    sat_sprite.texture = TEX_SAT;
    sat_sprite.fade_speed = 0.0f;
    fill_sprite(&sat_sprite);
    sat_sprite.x = static_cast<float>(window_width / 2);
    sat_sprite.y = static_cast<float>(window_height / 1.5);

    orbit_planet = -1;
    sat_vx = 0.0f;
    sat_vy = 0.0f;

    // Four draws per planet, always in this order, so a seed fixes the whole column.
    for (int i = 1; i < PLANET_COUNT; i++) {
        Planet *p = &planets[i];
        const double r1 = rng_next();
        const double r2 = rng_next();
        const double r3 = rng_next();
        const double r4 = rng_next();

        p->size = static_cast<float>(static_cast<int>(r1 * 31.0) + 20);
        p->capture_radius = p->size + static_cast<float>(static_cast<int>(r2 * 21.0) + 10);
        p->sprite.x =
            static_cast<float>(static_cast<int>(r3 * ((window_width - 50) - 50.0 + 1.0)) + 50);
        p->sprite.y = static_cast<float>((window_height - 150) - i * (window_height / 2));
        p->sprite.alpha = 1.0f;
        int texture = TEX_JUPITER + static_cast<int>(r4 * (TEX_VENUS - TEX_JUPITER + 1));
        // A draw of 1 or more would pick the name past the planets, which holds no image.
        if (texture > TEX_VENUS) {
            texture = TEX_VENUS;
        }
        p->sprite.texture = texture;
        fill_sprite(&p->sprite);
    }

    Planet *start = &planets[0];
    start->size = 20.0f;
    start->capture_radius = 30.0f;
    start->sprite.x = static_cast<float>(window_width / 2);
    start->sprite.y = static_cast<float>(window_height / 1.5);
    start->sprite.texture = TEX_MARS;
    fill_sprite(&start->sprite);
}
