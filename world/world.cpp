// The world of a run and its start: the layout of the planets and the satellite at rest.

#include "world/world.h"

#include "render/gl_state.h"
#include "render/screen.h"
#include "world/rng.h"

#include <cstdio> // Required for: std::printf

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

World world;

float mouse_x = 0.0f;
float mouse_y = 0.0f;

// Set by world_set_layout_log().
static bool log_layout = false;

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void world_set_layout_log(bool on) {
    log_layout = on;
}

void init_game_vars() {
    // Kept on purpose: the line the scripts find a run's start by.
    std::printf("Init Game Vars\n");

    Sprite &sat = world.sat_sprite;
    sprite_setup(&sat, TEX_SAT, 1.0f);
    sat.x = static_cast<float>(window_width / 2);
    sat.y = static_cast<float>(window_height / 1.5);

    world.orbit_planet = -1;
    world.sat_vx = 0.0f;
    world.sat_vy = 0.0f;

    // Four draws per planet, always in this order, so a seed fixes the whole column.
    for (int i = 1; i < PLANET_COUNT; i++) {
        Planet *p = &world.planets[i];
        const double r1 = rng_next();
        const double r2 = rng_next();
        const double r3 = rng_next();
        const double r4 = rng_next();

        p->size = static_cast<float>(static_cast<int>(r1 * 31.0) + 20);
        p->capture_radius = p->size + static_cast<float>(static_cast<int>(r2 * 21.0) + 10);
        int texture = TEX_JUPITER + static_cast<int>(r4 * (TEX_VENUS - TEX_JUPITER + 1));
        // A draw of 1 or more would pick the name past the planets, which holds no image.
        if (texture > TEX_VENUS) {
            texture = TEX_VENUS;
        }
        sprite_setup(&p->sprite, texture, 1.0f);
        p->sprite.x =
            static_cast<float>(static_cast<int>(r3 * ((window_width - 50) - 50.0 + 1.0)) + 50);
        p->sprite.y = static_cast<float>((window_height - 150) - i * (window_height / 2));
    }

    Planet *start = &world.planets[0];
    start->size = 20.0f;
    start->capture_radius = 30.0f;
    sprite_setup(&start->sprite, TEX_MARS, 1.0f);
    start->sprite.x = static_cast<float>(window_width / 2);
    start->sprite.y = static_cast<float>(window_height / 1.5);
}

void world_start_run(uint32_t seed) {
    rng_seed(seed);
    world.distance_run = 0.0f;
    init_game_vars();
    if (log_layout) {
        for (int i = 0; i < PLANET_COUNT; i++) {
            const Planet &p = world.planets[i];
            std::printf("planet %d %.9g %.9g %.9g\n", i, p.sprite.x, p.sprite.y, p.size);
        }
    }
}
