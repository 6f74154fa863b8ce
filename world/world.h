// World state of a run: the planets, the satellite, and the layout of a new run.
#pragma once

#include "render/sprite.h"

constexpr int PLANET_COUNT = 255;

// A planet: its sprite (x, y = centre, y measured down from the top edge), radius and capture radius.
struct Planet {
    Sprite sprite;
    float size;
    float capture_radius;
};

// All world state below lives for the whole process; init_game_vars() lays out a new run and
// world_frame() / the shell's launch change it during play. Nothing else resets it.
extern Planet planets[PLANET_COUNT];
extern Sprite sat_sprite;       // the satellite; x, y in pixels with y upwards
extern int orbit_planet;        // index of the circled planet, -1 in free flight
extern float orbit_angle;       // degrees on the circled planet's ring
extern const float orbit_speed; // degrees per second while circling
extern const float speed_factor;
extern float sat_vx;            // free-flight velocity, pixels per second, y upwards
extern float sat_vy;
extern float step_dy;           // y displacement of the latest free-flight step
extern float scroll_speed;      // pixels per frame the view scrolls
extern float distance_run;      // net height gained in free flight
extern Sprite planet_scratch;   // the copy each planet is drawn through

// Pointer position in window pixels, y downwards, clamped to 0..640 / 0..480.
// Written by the shell's cursor callback; never reset.
extern float mouse_x;
extern float mouse_y;

// Starts a run: logs "Init Game Vars", puts the satellite at rest at (320, 320), lays out planets.
void init_game_vars();
