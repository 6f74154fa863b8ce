// The world of a run: the planets and the satellite, and the rules that start, steer and end it.
#pragma once

#include "render/sprite.h"

#include <cstdint>

constexpr int PLANET_COUNT = 255;
// Degrees per second by which orbit_angle grows while the satellite circles.
constexpr float orbit_speed = 40.0f;
// Factor on the velocity in free flight.
constexpr float speed_factor = 1.0f;

// A planet: its sprite (x, y = centre, y measured down from the top edge), radius and capture
// radius.
struct Planet {
    Sprite sprite;
    float size;
    float capture_radius;
};

// Everything a run is made of. A copy of the record is a snapshot of the run: assigning it back
// puts the world where it was.
struct World {
    Planet planets[PLANET_COUNT] = {};
    Sprite sat_sprite = {};    // the satellite; x, y in pixels with y upwards
    int orbit_planet = -1;     // index of the circled planet, -1 in free flight
    float orbit_angle = 0.0f;  // degrees on the circled planet's ring
    float sat_vx = 0.0f;       // free-flight velocity, pixels per second, y upwards
    float sat_vy = 0.0f;       //
    float step_dy = 0.0f;      // y displacement of the latest free-flight step
    float scroll_speed = 0.0f; // pixels per frame the view scrolls
    float distance_run = 0.0f; // net height gained in free flight
};

// The one world, as above at program start. Lives for the whole process; changed only by the
// rule functions below and world_frame(), read by the shell's screens. Nothing else resets it.
extern World world;

// Pointer position in window pixels, y downwards, clamped to 0..640 / 0..480: the launch aims
// at it and the play screen draws it. Written by the shell's mouse_pos_callback(); never reset.
extern float mouse_x;
extern float mouse_y;

// Whether world_start_run() writes the new layout on standard output, one line per planet,
// "planet I X Y SIZE", for a test to compare runs across builds. Off unless a test asks for it.
void world_set_layout_log(bool on);

// Lays out a new run: logs "Init Game Vars", puts the satellite at rest at (320, 320), lays out
// the planets with four draws each; leaves orbit_angle, scroll_speed, step_dy and the angle alone.
// Kept on purpose without the world_ prefix: the name is its log line's, so a reader of the log
// finds it by the words, and the end-to-end scripts, the soak and the page's tests find a run's
// start by that line.
void init_game_vars();

// Starts a run as the shell does: seeds the generator, zeroes distance_run, init_game_vars();
// then the layout's lines when world_set_layout_log(true) asked for them.
void world_start_run(uint32_t seed);

// While the satellite circles, launches it towards the pointer (window pixels, y downwards) at
// the pointer's distance per second; does nothing in free flight.
void world_launch(float pointer_x, float pointer_y);

// Advances the satellite by one frame of dt seconds (circling or free flight, capture, scroll
// speed) and prints the debug angle line.
void satellite_step(float dt);

// One frame of the rules: satellite_step(dt), then every planet scrolled by scroll_speed + step_dy.
void world_step(float dt);

// True once distance_run has fallen below -200, which ends the run.
bool world_lost();
