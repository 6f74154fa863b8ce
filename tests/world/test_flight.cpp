// Tests of the flight rules frame by frame: angles, free flight, capture, circling and scroll.
#include <gtest/gtest.h>

#include <cmath>  // Required for: std::isnan, std::atan2, std::fabs, NAN
#include <string> // Required for: std::string

#include "math/pi.h"
#include "render/screen.h"
#include "tests/world/quiet_stdout.h"
#include "world/flight.h"
#include "world/rng.h"
#include "world/world.h"

namespace {

TEST(Angles, WrapDegrees) {
    struct Case {
        double v;
        float expected;
    };
    const Case cases[] = {
        {0.0, 360.0f},    {720.5, 0.5f},   {-0.9, 360.0f},   {-400.0, -40.0f},
        {-100.7, 260.0f}, {-0.5, 360.0f},  {-390.0, -30.0f}, {360.0, 0.0f},
        {359.5, 359.5f},  {45.25, 45.25f}, {-360.0, 0.0f},   {1e-9, 1e-9f},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(wrap_degrees(c.v), c.expected) << "v = " << c.v;
    }
    EXPECT_TRUE(std::isnan(wrap_degrees(NAN)));
}

TEST(Angles, PlanarAngleOfTheEightDirections) {
    struct Case {
        float x, y;
        float expected;
    };
    const Case cases[] = {
        {1, 1, 45}, {-1, 1, 135}, {-1, -1, 225}, {1, -1, 315},
        {0, 1, 90}, {0, -1, 270}, {-1, 0, 180},  {1, 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(planar_angle(c.x, c.y), c.expected) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(planar_angle(3 * c.x, 3 * c.y), c.expected) << 3 * c.x << ", " << 3 * c.y;
    }
    EXPECT_NEAR(planar_angle(10, 17), 59.53446f, 1e-4f);
    EXPECT_TRUE(std::isnan(planar_angle(0, 0)));

    EXPECT_EQ(planar_angle_wrapped(1, 0), 360.0f);
    EXPECT_FLOAT_EQ(planar_angle_wrapped(0, 1), 90.0f);
    EXPECT_FLOAT_EQ(planar_angle_wrapped(1, -1), 315.0f);
}

TEST(Angles, PlanarDistance) {
    EXPECT_EQ(planar_distance(3, 4, 0, 0), 5.0f);
    EXPECT_EQ(planar_distance(-1, 2, 5, -6), 10.0f);
    EXPECT_EQ(planar_distance(7, 7, 7, 7), 0.0f);
}

// A world with every planet far off to the left, the satellite at rest at (320, 320) and the
// view still; each test places the planets it needs.
class Flight : public ::testing::Test {
  protected:
    void SetUp() override {
        rng_seed(1);
        {
            QuietStdout quiet;
            init_game_vars();
        }
        for (Planet &p : world.planets) {
            p.sprite.x = -100000.0f;
        }
        world.orbit_angle = 0.0f;
        world.sat_sprite.angle = 0.0f;
        world.scroll_speed = 0.0f;
        world.step_dy = 0.0f;
        world.distance_run = 0.0f;
    }

    // Planet i centred at (x, up) in pixel coordinates, y upwards.
    static void place(int i, float x, float up, float size, float ring) {
        world.planets[i].sprite.x = x;
        world.planets[i].sprite.y = window_height - up;
        world.planets[i].size = size;
        world.planets[i].capture_radius = ring;
    }

    static void put_satellite(float x, float y) {
        world.sat_sprite.x = x;
        world.sat_sprite.y = y;
    }

    static void steps(int n, float dt) {
        QuietStdout quiet;
        for (int i = 0; i < n; i++) {
            world_step(dt);
        }
    }

    static std::string printed_step(float dt) {
        testing::internal::CaptureStdout();
        satellite_step(dt);
        return testing::internal::GetCapturedStdout();
    }
};

// Damping and pull act once per frame before the move; the scroll follows the new height and
// the floor holds the satellite only after the scroll is set.
TEST_F(Flight, FreeFlightStep) {
    struct Case {
        const char *name;
        float dt, vx, vy, y;
        float expect_x, expect_y, expect_dy, expect_vx, expect_vy, expect_scroll;
    };
    const Case cases[] = {
        {"rising", 0.5f, 100, 50, 320, 369.5f, 344.5005f, 24.5005f, 99, 49.001f, 3.69001f},
        {"dt 0", 0.0f, 10, 5, 320, 320, 320, 0, 9.9f, 4.001f, 3.2f},
        {"onto the floor", 0.5f, 0, -60, 110, 320, 100, -30.4995f, 0, -60.999f, -1.60999f},
        {"at rest", 1.0f / 30, 0, 0, 320, 320, 319.9667f, -0.0333f, 0, -0.999f, 3.19933f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        put_satellite(320, c.y);
        world.sat_vx = c.vx;
        world.sat_vy = c.vy;
        world.distance_run = 10.0f;
        place(5, 320, 2000, 20, 30);
        const float planet_y = world.planets[5].sprite.y;
        steps(1, c.dt);
        EXPECT_EQ(world.orbit_planet, -1);
        EXPECT_FLOAT_EQ(world.sat_sprite.x, c.expect_x);
        EXPECT_NEAR(world.sat_sprite.y, c.expect_y, 1e-4f);
        EXPECT_NEAR(world.step_dy, c.expect_dy, 1e-4f);
        EXPECT_FLOAT_EQ(world.distance_run, 10.0f + world.step_dy);
        EXPECT_FLOAT_EQ(world.sat_vx, c.expect_vx);
        EXPECT_FLOAT_EQ(world.sat_vy, c.expect_vy);
        EXPECT_NEAR(world.scroll_speed, c.expect_scroll, 1e-4f);
        // The planets move by the scroll and by the satellite's own rise.
        EXPECT_FLOAT_EQ(world.planets[5].sprite.y, planet_y + world.scroll_speed + world.step_dy);
    }
}

TEST_F(Flight, DebugLineShowsTheAngle) {
    put_satellite(320, 320);
    world.orbit_angle = 12.5f;
    EXPECT_EQ(printed_step(0.0f), "angle:\t 12.500000 \r");

    // Circling, the line shows the direction towards the centre, turned as at a capture.
    place(3, 200, 200, 20, 30);
    world.orbit_planet = 3;
    world.orbit_angle = 90.0f;
    EXPECT_EQ(printed_step(0.0f), "angle:\t 90.000000 \r");
}

TEST_F(Flight, CaptureIsStrict) {
    struct Case {
        float x, y;
        bool captured;
    };
    // Planet 4 at (300, 200) with a ring of 30.
    const Case cases[] = {
        {330, 200, false}, {329.9f, 200, true}, {318, 224, false}, {317.9f, 223.9f, true},
        {300, 170, false}, {300, 170.1f, true}, {270, 200, false}, {300, 200, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        place(4, 300, 200, 20, 30);
        world.orbit_planet = -1;
        put_satellite(c.x, c.y);
        world.sat_vx = world.sat_vy = 0.0f;
        steps(1, 0.0f);
        EXPECT_EQ(world.orbit_planet, c.captured ? 4 : -1);
    }
}

TEST_F(Flight, HighestIndexWins) {
    struct Case {
        int low, high;
        bool circling;
    };
    const Case cases[] = {{3, 7, false}, {0, 254, false}, {3, 7, true}, {7, 200, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.low << " and " << c.high << (c.circling ? " circling" : ""));
        SetUp();
        // Overlapping discs, which the layout never makes, both holding the satellite.
        place(c.low, 300, 200, 20, 40);
        place(c.high, 330, 200, 20, 40);
        if (c.circling) {
            // On low's ring at angle 90: (340, 200), 10 pixels from high's centre.
            world.orbit_planet = c.low;
            world.orbit_angle = 90.0f - 40.0f * 0.25f;
            steps(1, 0.25f);
            EXPECT_EQ(world.sat_sprite.x, 340.0f);
            EXPECT_EQ(world.sat_sprite.y, 200.0f);
        } else {
            put_satellite(315, 200);
            steps(1, 0.0f);
        }
        EXPECT_EQ(world.orbit_planet, c.high);
    }
}

// The orbit angle put on the satellite at a capture: its direction from the centre, clockwise
// from straight up, rounded up to a whole degree, and below 0 in the last quarter.
TEST_F(Flight, CaptureSetsTheOrbitAngle) {
    struct Case {
        float dx, dy; // satellite from the planet's centre
        float expected;
    };
    const Case cases[] = {
        {0, 20, 0}, {20, 0, 90}, {0, -20, 180}, {-20, 0, 270}, {10, 17, 31}, {-15, 10, -56},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        place(2, 300, 250, 20, 30);
        world.orbit_planet = -1;
        put_satellite(300 + c.dx, 250 + c.dy);
        world.sat_vx = world.sat_vy = 0.0f;
        steps(1, 0.0f);
        ASSERT_EQ(world.orbit_planet, 2);
        EXPECT_EQ(world.orbit_angle, c.expected);
        EXPECT_EQ(world.sat_sprite.angle, c.expected);
    }
}

// The satellite clockwise from straight up around (cx, cy), in degrees 0 to 360.
float clockwise_from_up(float x, float y, float cx, float cy) {
    const float a = std::atan2(x - cx, y - cy) * 180.0f / MATH_PI_F;
    return a < 0 ? a + 360.0f : a;
}

TEST_F(Flight, CaptureThenCircleAt40DegreesPerSecond) {
    // Falling straight down onto planet 1 from above: caught at the top of the ring.
    place(1, 400, 240, 25, 45);
    put_satellite(400, 300);
    world.sat_vx = 0.0f;
    world.sat_vy = -300.0f;
    int frames = 0;
    while (world.orbit_planet == -1 && frames < 100) {
        steps(1, 0.05f);
        frames++;
    }
    ASSERT_EQ(world.orbit_planet, 1);
    EXPECT_EQ(world.orbit_angle, 0.0f);
    const float drawn_angle = world.sat_sprite.angle;

    // Still the view so the ring stays put: the circling's scroll would move it.
    for (int frame = 1; frame <= 90; frame++) {
        SCOPED_TRACE(frame);
        place(1, 400, 240, 25, 45);
        world.step_dy = 0.0f;
        steps(1, 0.05f);
        ASSERT_EQ(world.orbit_planet, 1);
        const float expected = std::fmod(2.0f * frame, 360.0f);
        ASSERT_NEAR(world.orbit_angle, expected == 0 ? 360.0f : expected, 1e-3f);
        // On the ring in whole pixels (cut towards zero, so up to a pixel off each way), at the
        // orbit angle.
        EXPECT_EQ(world.sat_sprite.x, std::trunc(world.sat_sprite.x));
        EXPECT_EQ(world.sat_sprite.y, std::trunc(world.sat_sprite.y));
        const float r = planar_distance(world.sat_sprite.x, world.sat_sprite.y, 400, 240);
        EXPECT_GT(r, 45.0f - 1.5f);
        EXPECT_LT(r, 45.0f + 1.5f);
        const float at = clockwise_from_up(world.sat_sprite.x, world.sat_sprite.y, 400, 240);
        EXPECT_LT(std::fabs(std::remainder(at - world.orbit_angle, 360.0f)), 2.0f);
        EXPECT_EQ(world.sat_sprite.angle, drawn_angle);
    }

    // Nine seconds make one turn.
    world.orbit_angle = 0.0f;
    for (int frame = 0; frame < 270; frame++) {
        place(1, 400, 240, 25, 45);
        steps(1, 1.0f / 30);
    }
    EXPECT_NEAR(std::remainder(world.orbit_angle, 360.0f), 0.0f, 0.05f);
}

TEST_F(Flight, FreeFlightWithoutCaptureKeepsTheAngles) {
    world.orbit_angle = 77.0f;
    world.sat_sprite.angle = 33.0f;
    world.sat_vx = 20.0f;
    steps(5, 1.0f / 30);
    EXPECT_EQ(world.orbit_planet, -1);
    EXPECT_EQ(world.orbit_angle, 77.0f);
    EXPECT_EQ(world.sat_sprite.angle, 33.0f);
}

TEST_F(Flight, RestingOnTheFloor) {
    put_satellite(320, 100);
    world.sat_vx = world.sat_vy = 0.0f;
    place(6, 320, 400, 20, 30);
    float last_dy = 0.0f;
    float last_distance = world.distance_run;
    float last_planet_y = world.planets[6].sprite.y;
    float last_scroll = 0.0f;
    for (int frame = 0; frame < 60; frame++) {
        SCOPED_TRACE(frame);
        steps(1, 1.0f / 30);
        EXPECT_EQ(world.sat_sprite.y, 100.0f);
        EXPECT_LT(world.step_dy, last_dy);
        EXPECT_FLOAT_EQ(world.distance_run, last_distance + world.step_dy);
        // The scroll is set before the floor holds the satellite, from the height it fell to:
        // it keeps falling, where a scroll from the held height would stay the same.
        if (frame > 0) {
            EXPECT_LT(world.scroll_speed, last_scroll);
        }
        // The planets rise on the screen faster every frame.
        const float planet_y = world.planets[6].sprite.y;
        EXPECT_LT(planet_y - last_planet_y, 0.0f);
        last_dy = world.step_dy;
        last_distance = world.distance_run;
        last_planet_y = planet_y;
        last_scroll = world.scroll_speed;
    }
}

TEST_F(Flight, CirclingScrollSettlesThePlanet) {
    struct Case {
        float step_dy;
        float settles_at;
    };
    const Case cases[] = {{0.0f, 160.0f}, {-2.0f, 260.0f}, {1.5f, 85.0f}, {-0.5f, 185.0f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step_dy);
        place(9, 250, 380, 30, 50);
        world.orbit_planet = 9;
        world.orbit_angle = 0.0f;
        world.step_dy = c.step_dy;
        steps(1500, 1.0f / 30);
        EXPECT_NEAR(window_height - world.planets[9].sprite.y, c.settles_at, 0.01f);
        EXPECT_NEAR(world.scroll_speed + world.step_dy, 0.0f, 1e-3f);
        EXPECT_EQ(world.step_dy, c.step_dy);
        EXPECT_EQ(world.orbit_planet, 9);
    }
}

// A satellite exactly at a centre has no direction: it keeps its place until launched.
TEST_F(Flight, SatelliteAtTheCentreStaysPut) {
    place(3, 280, 260, 20, 30);
    put_satellite(280, 260);
    world.sat_vx = world.sat_vy = 0.0f;
    steps(1, 0.0f);
    ASSERT_EQ(world.orbit_planet, 3);
    EXPECT_TRUE(std::isnan(world.orbit_angle));
    for (int frame = 0; frame < 5; frame++) {
        place(3, 280, 260, 20, 30);
        steps(1, 1.0f / 30);
        EXPECT_EQ(world.orbit_planet, 3);
        EXPECT_EQ(world.sat_sprite.x, 280.0f);
        EXPECT_EQ(world.sat_sprite.y, 260.0f);
    }
    world_launch(280, 0);
    steps(1, 0.5f);
    EXPECT_EQ(world.orbit_planet, -1);
    EXPECT_GT(world.sat_sprite.y, 260.0f);
}

// The launch aims from the satellite at the pointer (y downwards) with the pointer's distance as
// the speed, and only a circling satellite can be launched.
TEST_F(Flight, LaunchTowardsThePointer) {
    world.orbit_planet = 0;
    put_satellite(300, 200);
    world_launch(380, 220);
    EXPECT_EQ(world.orbit_planet, -1);
    EXPECT_EQ(world.sat_vx, 80.0f);
    EXPECT_EQ(world.sat_vy, 60.0f);

    world_launch(0, 0);
    EXPECT_EQ(world.sat_vx, 80.0f);
    EXPECT_EQ(world.sat_vy, 60.0f);
}

// The run ends only once the net height has fallen past 200 pixels; exactly 200 still plays.
TEST_F(Flight, LostBelowTheLossDepth) {
    const struct {
        float distance_run;
        bool lost;
    } cases[] = {
        {0.0f, false}, {-199.5f, false}, {-200.0f, false}, {-200.01f, true}, {-5000.0f, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.distance_run);
        world.distance_run = c.distance_run;
        EXPECT_EQ(world_lost(), c.lost);
    }
}

} // namespace
