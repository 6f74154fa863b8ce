// The rules of a run in motion: the launch, free flight, capture, circling, the planet scroll
// and the loss.

#include "world/flight.h"

#include "math/pi.h"
#include "render/screen.h"
#include "world/world.h"

#include <cassert> // Required for: assert
#include <cmath>   // Required for: std::atan, sin, cos, sqrt, fmod, trunc, fabs
#include <cstdio>  // Required for: std::printf

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// Kept on purpose: the damping, the pull and the scroll act once per frame, while positions move
// by velocity times the frame's time, so a flight is the one the game was tuned for only at the
// shell's 30 frames a second; made per second, every launch would fly another path.
static constexpr double DAMPING_X = 0.99; // sideways damping, once per free-flight frame
static constexpr double PULL_Y = 0.999;   // downward pull, once per free-flight frame
static constexpr float FLOOR_Y = 100.0f;
static constexpr float SCROLL_DIVISOR = 50.0f;
// The run is lost once the net height falls below this; exactly this is not yet a loss.
static constexpr float LOSS_DEPTH = -200.0f;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// The planet's centre in pixel coordinates (y upwards).
static float centre_y(const Planet &p) {
    return window_height - p.sprite.y;
}

// Every planet whose disc strictly contains the satellite takes the index in turn, so the
// highest qualifying index wins; with none, orbit_planet keeps its value.
static void capture_scan() {
    for (int i = 0; i < PLANET_COUNT; i++) {
        const Planet &p = world.planets[i];
        const float d =
            planar_distance(world.sat_sprite.x, world.sat_sprite.y, p.sprite.x, centre_y(p));
        if (p.capture_radius > d) {
            world.orbit_planet = i;
        }
    }
}

// The orbit angle that matches the satellite's direction from planet c's centre.
static float capture_angle(int c) {
    const Planet &p = world.planets[c];
    const float a = planar_angle(p.sprite.x - world.sat_sprite.x, centre_y(p) - world.sat_sprite.y);
    return wrap_degrees(-1.0 * a - 90.0);
}

// True when v truncates to an int without undefined behaviour (false for NaN and infinities).
static bool fits_int(float v) {
    return v >= -2147483648.0f && v < 2147483648.0f;
}

static void circle_step(float dt) {
    assert(world.orbit_planet < PLANET_COUNT);
    world.orbit_angle = world.orbit_angle + dt * orbit_speed;
    world.orbit_angle = wrap_degrees(world.orbit_angle);

    const Planet &c = world.planets[world.orbit_planet];
    const float t = MATH_PI_F * world.orbit_angle / 180.0f;
    const float r = c.capture_radius;
    const float ox = std::sin(t) * r + c.sprite.x;
    const float oy = centre_y(c) + std::cos(t) * r;
    // A satellite exactly at a centre has no angle: it stays where it was for this frame.
    if (fits_int(ox) && fits_int(oy)) {
        world.sat_sprite.x = static_cast<float>(static_cast<int>(ox));
        world.sat_sprite.y = static_cast<float>(static_cast<int>(oy));
    }

    capture_scan();
    const float shown = capture_angle(world.orbit_planet);
    const Planet &held = world.planets[world.orbit_planet];
    world.scroll_speed = (centre_y(held) - window_height / 3) / SCROLL_DIVISOR;
    // Kept on purpose, as every debug line: its words and its carriage return are what the
    // end-to-end scripts and the page's tests read the log by.
    std::printf("angle:\t %f \r", static_cast<double>(shown));
}

static void free_flight_step(float dt) {
    world.sat_vx = static_cast<float>(DAMPING_X * world.sat_vx);
    world.sat_vy = static_cast<float>(world.sat_vy - PULL_Y);
    const float dx = dt * speed_factor * world.sat_vx;
    world.step_dy = dt * speed_factor * world.sat_vy;
    world.sat_sprite.x += dx;
    world.sat_sprite.y += world.step_dy;
    world.distance_run += world.step_dy;

    capture_scan();
    if (world.orbit_planet != -1) {
        world.orbit_angle = capture_angle(world.orbit_planet);
        world.sat_sprite.angle = world.orbit_angle;
    }
    std::printf("angle:\t %f \r", static_cast<double>(world.orbit_angle));

    world.scroll_speed = (world.sat_sprite.y - window_height / 3) / SCROLL_DIVISOR;
    // The floor holds the drawn satellite only; step_dy and distance_run keep falling.
    if (FLOOR_Y > world.sat_sprite.y) {
        world.sat_sprite.y = FLOOR_Y;
    }
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

float planar_angle(float x, float y) {
    int quadrant = 0;
    if (x < 0) {
        x = -x;
        quadrant += 1;
    }
    if (y < 0) {
        y = -y;
        quadrant += 2;
    }
    // x = 0 gives +inf and so 90 degrees; x = y = 0 gives NaN.
    const float q = y / x;
    const float d = std::atan(q) * 180.0f / MATH_PI_F;
    switch (quadrant) {
        case 1:
            return static_cast<float>(180.0 - d);
        case 2:
            return static_cast<float>(360.0 - d);
        case 3:
            return static_cast<float>(d + 180.0);
        default:
            return d;
    }
}

float planar_distance(float x1, float y1, float x2, float y2) {
    const float dx = x1 - x2;
    const float dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

float wrap_degrees(double v) {
    if (v > 0) {
        return static_cast<float>(std::fmod(v, 360.0));
    }
    // The fraction is dropped, and angles at or below -360 are not brought into range. Done in
    // double so NaN and angles beyond the int range pass through instead of overflowing.
    return static_cast<float>(360.0 - std::fabs(std::trunc(v)));
}

float planar_angle_wrapped(float x, float y) {
    return wrap_degrees(planar_angle(x, y));
}

void satellite_step(float dt) {
    if (world.orbit_planet >= 0) {
        circle_step(dt);
    } else {
        free_flight_step(dt);
    }
}

void world_launch(float pointer_x, float pointer_y) {
    if (world.orbit_planet == -1) {
        return;
    }
    world.orbit_planet = -1;
    world.sat_vx = pointer_x - world.sat_sprite.x;
    world.sat_vy = (window_height - pointer_y) - world.sat_sprite.y;
}

void world_step(float dt) {
    satellite_step(dt);
    // Both terms are per frame; step_dy keeps acting while circling, until the next free flight.
    // Kept on purpose: the view settles where they cancel, 160 - 50 x step_dy pixels above the
    // bottom edge, not at 160, so a satellite caught falling settles higher than one caught
    // rising; every run's view, and what a launch from it can reach, rest on that.
    for (Planet &p : world.planets) {
        p.sprite.y = p.sprite.y + (world.scroll_speed + world.step_dy);
    }
}

bool world_lost() {
    return world.distance_run < LOSS_DEPTH;
}
