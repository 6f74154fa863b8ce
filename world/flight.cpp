// Satellite flight, orbit capture and circling, and the planet scroll.

#include "world/flight.h"

#include "render/screen.h"
#include "world/world.h"

#include <cmath>  // Required for: std::atan, sin, cos, sqrt, fmod, trunc, fabs
#include <cstdio> // Required for: std::printf

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static constexpr float PI_F = 3.1415927f;
static constexpr double DAMPING_X = 0.99; // sideways damping, once per free-flight frame
static constexpr double PULL_Y = 0.999;   // downward pull, once per free-flight frame
static constexpr float FLOOR_Y = 100.0f;
static constexpr float SCROLL_DIVISOR = 50.0f;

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
        const Planet &p = planets[i];
        const float d = planar_distance(sat_sprite.x, sat_sprite.y, p.sprite.x, centre_y(p));
        if (p.capture_radius > d) {
            orbit_planet = i;
        }
    }
}

// The orbit angle that matches the satellite's direction from planet c's centre.
static float capture_angle(int c) {
    const Planet &p = planets[c];
    const float a = planar_angle(p.sprite.x - sat_sprite.x, centre_y(p) - sat_sprite.y);
    return wrap_degrees(-1.0 * a - 90.0);
}

// True when v truncates to an int without undefined behaviour (false for NaN and infinities).
static bool fits_int(float v) {
    return v >= -2147483648.0f && v < 2147483648.0f;
}

static void circle_step(float dt) {
    orbit_angle = orbit_angle + dt * orbit_speed;
    orbit_angle = wrap_degrees(orbit_angle);

    const Planet &c = planets[orbit_planet];
    const float t = PI_F * orbit_angle / 180.0f;
    const float r = c.capture_radius;
    const float ox = std::sin(t) * r + c.sprite.x;
    const float oy = centre_y(c) + std::cos(t) * r;
    // A satellite exactly at a centre has no angle: it stays where it was for this frame.
    if (fits_int(ox) && fits_int(oy)) {
        sat_sprite.x = static_cast<float>(static_cast<int>(ox));
        sat_sprite.y = static_cast<float>(static_cast<int>(oy));
    }

    capture_scan();
    const float shown = capture_angle(orbit_planet);
    const Planet &held = planets[orbit_planet];
    scroll_speed = (centre_y(held) - window_height / 3) / SCROLL_DIVISOR;
    std::printf("angle:\t %f \r", static_cast<double>(shown));
}

static void free_flight_step(float dt) {
    sat_vx = static_cast<float>(DAMPING_X * sat_vx);
    sat_vy = static_cast<float>(sat_vy - PULL_Y);
    const float dx = dt * speed_factor * sat_vx;
    step_dy = dt * speed_factor * sat_vy;
    sat_sprite.x += dx;
    sat_sprite.y += step_dy;
    distance_run += step_dy;

    capture_scan();
    if (orbit_planet != -1) {
        orbit_angle = capture_angle(orbit_planet);
        sat_sprite.angle = orbit_angle;
    }
    std::printf("angle:\t %f \r", static_cast<double>(orbit_angle));

    scroll_speed = (sat_sprite.y - window_height / 3) / SCROLL_DIVISOR;
    // The floor holds the drawn satellite only; step_dy and distance_run keep falling.
    if (FLOOR_Y > sat_sprite.y) {
        sat_sprite.y = FLOOR_Y;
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
    const float d = std::atan(q) * 180.0f / PI_F;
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
    if (orbit_planet >= 0) {
        circle_step(dt);
    } else {
        free_flight_step(dt);
    }
}

void planet_scroll(int i) {
    planets[i].sprite.y = planets[i].sprite.y + (scroll_speed + step_dy);
}
