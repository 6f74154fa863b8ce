// Playability without a display: runs of the rules at a steady frame rate, and a scripted player
// that climbs the column of planets by trying the aims the window allows.
#include <gtest/gtest.h>

#include <algorithm> // Required for: std::sort
#include <cmath>     // Required for: std::fabs
#include <cstdint>   // Required for: uint32_t
#include <cstdio>    // Required for: std::printf
#include <vector>    // Required for: std::vector

#include "platform/glibc_random.h"
#include "render/screen.h"
#include "tests/world/quiet_stdout.h"
#include "world/flight.h"
#include "world/world.h"

namespace {

// A new run as the shell starts one.
void start_run(uint32_t seed) {
    QuietStdout quiet;
    world_start_run(seed);
}

struct Outcome {
    int frames;
    int caught_by; // -1: not caught
    bool lost;
};

// Free flight from the current state until a capture or a loss, at most max_frames frames.
Outcome fly(float dt, int max_frames) {
    Outcome out{0, -1, false};
    while (out.frames < max_frames) {
        world_step(dt);
        out.frames++;
        if (world.orbit_planet != -1) {
            out.caught_by = world.orbit_planet;
            return out;
        }
        if (world_lost()) {
            out.lost = true;
            return out;
        }
    }
    return out;
}

// The first game of every run of the program, whose planet 1 stands well to the side: at 30
// frames per second the satellite falls faster than planet 0 drifts down.
TEST(Play, StartAt30FpsIsCaughtByTheStartPlanet) {
    start_run(1804289383u);
    QuietStdout quiet;
    const Outcome out = fly(1.0f / 30, 1000);
    EXPECT_EQ(out.caught_by, 0);
    EXPECT_FALSE(out.lost);
    EXPECT_NEAR(out.frames, 101, 3);
}

// The pull and the scroll act per frame: at 60 frames per second planet 0 drifts away faster
// than the satellite falls, and the run is lost.
TEST(Play, StartAt60FpsIsLost) {
    start_run(1804289383u);
    QuietStdout quiet;
    const Outcome out = fly(1.0f / 60, 1000);
    EXPECT_EQ(out.caught_by, -1);
    EXPECT_TRUE(out.lost);
    EXPECT_NEAR(out.frames, 155, 3);
}

// The pointer is clamped to the window in whole pixels, so these are the aims a player has.
struct Aim {
    int x, y;
};

constexpr int AIM_GRID = 8;
constexpr int FLIGHT_FRAMES = 1500;

// Looks for an aim whose flight from the present state, circling planet k, is caught by a
// planet above k. The aims are tried on a grid, nearest to the next planet's centre first; the
// world is put back as it was after each trial.
bool find_aim(int k, float dt, Aim *aim) {
    const World before = world;
    std::vector<Aim> aims;
    for (int x = 0; x <= window_width; x += AIM_GRID) {
        for (int y = 0; y <= window_height; y += AIM_GRID) {
            aims.push_back({x, y});
        }
    }
    // A planet's y is measured down from the top edge, as the pointer's is.
    const Planet &next = world.planets[k + 1];
    const float tx = next.sprite.x;
    const float ty = next.sprite.y;
    std::sort(aims.begin(), aims.end(), [&](const Aim &a, const Aim &b) {
        return planar_distance(a.x, a.y, tx, ty) < planar_distance(b.x, b.y, tx, ty);
    });
    for (const Aim &a : aims) {
        world_launch(a.x, a.y);
        const Outcome out = fly(dt, FLIGHT_FRAMES);
        world = before;
        if (out.caught_by > k) {
            *aim = a;
            return true;
        }
    }
    return false;
}

struct Climb {
    int highest;  // the planet circled at the end
    int launches; // every one caught by a higher planet
    bool stuck;   // two turns on the ring gave no aim that climbs
};

// From the start of a run, launches from each planet it circles, `goal` times.
Climb climb(uint32_t seed, float dt, int goal) {
    start_run(seed);
    QuietStdout quiet;
    Climb result{-1, 0, false};
    // Planet 1 comes down with the scroll and may catch the falling satellite before planet 0.
    result.highest = fly(dt, 1000).caught_by;
    if (result.highest < 0) {
        return result;
    }
    const int turn_frames = static_cast<int>(360.0f / orbit_speed / dt);
    while (result.launches < goal && result.highest < PLANET_COUNT - 1) {
        const int k = result.highest;
        Aim aim{};
        bool found = false;
        // Aims are looked for once the view has nearly settled, from the upper half of the ring,
        // where a launch upwards leaves the disc at once; with none, the satellite circles on a
        // little, for up to two turns.
        int next_try = 0;
        for (int waited = 0; waited < 2 * turn_frames && !found; waited++) {
            const float centre_y = window_height - world.planets[k].sprite.y;
            const bool settled = std::fabs(world.scroll_speed + world.step_dy) < 0.5f;
            if (waited >= next_try && settled && world.sat_sprite.y > centre_y) {
                found = find_aim(k, dt, &aim);
                next_try = waited + 10;
            }
            if (!found) {
                world_step(dt);
            }
        }
        if (!found) {
            result.stuck = true;
            return result;
        }
        world_launch(aim.x, aim.y);
        const Outcome out = fly(dt, FLIGHT_FRAMES);
        if (out.caught_by <= k) {
            return result;
        }
        result.highest = out.caught_by;
        result.launches++;
    }
    return result;
}

// Ten launches in a row, each caught by a planet above the one it left, with no loss between.
TEST(Play, ScriptedPlayerClimbsTenPlanetsInARow) {
    // The first games of every run of the program (the shell's seeds are the sequence of glibc's
    // unseeded rand(), which is glibc's generator seeded with 1), and two more.
    std::vector<uint32_t> seeds;
    GlibcRandom shell_seeds;
    glibc_random_seed(&shell_seeds, 1);
    for (int i = 0; i < 3; i++) {
        seeds.push_back(static_cast<uint32_t>(glibc_random_next(&shell_seeds)));
    }
    seeds.push_back(1u);
    seeds.push_back(2024u);
    for (uint32_t seed : seeds) {
        SCOPED_TRACE(seed);
        const Climb c = climb(seed, 1.0f / 30, 10);
        EXPECT_FALSE(c.stuck);
        EXPECT_EQ(c.launches, 10);
        EXPECT_GE(c.highest, 10);
        std::printf("seed %u: %d launches, up to planet %d\n", seed, c.launches, c.highest);
    }
}

} // namespace
