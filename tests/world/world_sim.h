// Test helpers for the world: a saved copy of the world state, the frame order of play without
// drawing, and a guard that sends the per-frame debug line to /dev/null.
#pragma once

#include <cstdio>   // Required for: std::fflush
#include <cstring>  // Required for: std::memcpy
#include <fcntl.h>  // Required for: open
#include <unistd.h> // Required for: dup, dup2, close

#include "render/screen.h"
#include "world/flight.h"
#include "world/world.h"

// Everything a frame of play reads or writes, so a trial flight can be undone.
struct WorldSnapshot {
    Planet planets[PLANET_COUNT];
    Sprite sat_sprite;
    int orbit_planet;
    float orbit_angle, sat_vx, sat_vy, step_dy, scroll_speed, distance_run;
    float mouse_x, mouse_y;
};

inline void save_world(WorldSnapshot *s) {
    std::memcpy(s->planets, planets, sizeof planets);
    s->sat_sprite = sat_sprite;
    s->orbit_planet = orbit_planet;
    s->orbit_angle = orbit_angle;
    s->sat_vx = sat_vx;
    s->sat_vy = sat_vy;
    s->step_dy = step_dy;
    s->scroll_speed = scroll_speed;
    s->distance_run = distance_run;
    s->mouse_x = mouse_x;
    s->mouse_y = mouse_y;
}

inline void restore_world(const WorldSnapshot &s) {
    std::memcpy(planets, s.planets, sizeof planets);
    sat_sprite = s.sat_sprite;
    orbit_planet = s.orbit_planet;
    orbit_angle = s.orbit_angle;
    sat_vx = s.sat_vx;
    sat_vy = s.sat_vy;
    step_dy = s.step_dy;
    scroll_speed = s.scroll_speed;
    distance_run = s.distance_run;
    mouse_x = s.mouse_x;
    mouse_y = s.mouse_y;
}

// The rules of one play frame in the order world_frame applies them: the step, then the scroll
// of every planet.
inline void step_frame(float dt) {
    satellite_step(dt);
    for (int i = 0; i < PLANET_COUNT; i++) {
        planet_scroll(i);
    }
}

// The shell's launch on a left click while circling.
inline void launch_toward(float mx, float my) {
    mouse_x = mx;
    mouse_y = my;
    orbit_planet = -1;
    sat_vx = mouse_x - sat_sprite.x;
    sat_vy = (window_height - mouse_y) - sat_sprite.y;
}

// While alive, what is printed to standard output goes to /dev/null (the step prints a line a
// frame); the test framework's own output before and after is untouched.
class QuietStdout {
  public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = dup(1);
        const int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 1);
        close(null_fd);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }
    QuietStdout(const QuietStdout &) = delete;
    QuietStdout &operator=(const QuietStdout &) = delete;

  private:
    int saved_;
};
