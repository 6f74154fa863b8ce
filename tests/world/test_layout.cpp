// Tests of a run's layout: the satellite's start, the fixed start planet and the planet column.
#include <gtest/gtest.h>

#include <cstdint> // Required for: uint32_t
#include <cstring> // Required for: std::memcmp
#include <set>     // Required for: std::set
#include <string>  // Required for: std::string

#include "render/gl_state.h"
#include "tests/world/rng_inverse.h"
#include "tests/world/quiet_stdout.h"
#include "world/rng.h"
#include "world/world.h"

namespace {

void lay_out(uint32_t seed) {
    rng_seed(seed);
    QuietStdout quiet;
    init_game_vars();
}

// Filled as a creator fills a sprite: visible at full strength, no fade, the whole texture.
void expect_ready(const Sprite &s, int texture) {
    EXPECT_EQ(s.texture, texture);
    EXPECT_EQ(s.visible, 1);
    EXPECT_EQ(s.alpha, 1.0f);
    EXPECT_EQ(s.fade_speed, 0.0f);
    EXPECT_EQ(s.u_offset, 0.0f);
    EXPECT_EQ(s.u_span, 1.0f);
    EXPECT_EQ(s.v_span, 1.0f);
}

TEST(Layout, LogsOneLinePerRun) {
    rng_seed(5);
    testing::internal::CaptureStdout();
    init_game_vars();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Init Game Vars\n");
}

TEST(Layout, SameSeedSamePlanets) {
    static Planet first[PLANET_COUNT];
    lay_out(4242);
    std::memcpy(first, world.planets, sizeof world.planets);
    lay_out(4242);
    EXPECT_EQ(std::memcmp(first, world.planets, sizeof world.planets), 0);

    // Seed 0 lets the generator run on, so the next layout is another one.
    lay_out(0);
    EXPECT_NE(std::memcmp(first, world.planets, sizeof world.planets), 0);
}

TEST(Layout, UsesFourDrawsPerPlanet) {
    rng_seed(99);
    for (int i = 0; i < 4 * (PLANET_COUNT - 1); i++) {
        rng_next();
    }
    const uint32_t after_1016 = rng_state();
    lay_out(99);
    EXPECT_EQ(rng_state(), after_1016);
}

TEST(Layout, StartPlanetIsFixed) {
    for (uint32_t seed : {1u, 2u, 1804289383u, 4000000000u}) {
        SCOPED_TRACE(seed);
        lay_out(seed);
        const Planet &p = world.planets[0];
        EXPECT_EQ(p.size, 20.0f);
        EXPECT_EQ(p.capture_radius, 30.0f);
        EXPECT_EQ(p.sprite.x, 320.0f);
        EXPECT_EQ(p.sprite.y, 320.0f);
        expect_ready(p.sprite, TEX_MARS);
        EXPECT_EQ(p.sprite.angle, 0.0f);
    }
}

TEST(Layout, PlanetsStandOneEvery240Pixels) {
    for (uint32_t seed : {3u, 77777u}) {
        lay_out(seed);
        EXPECT_EQ(world.planets[1].sprite.y, 90.0f);
        EXPECT_EQ(world.planets[2].sprite.y, -150.0f);
        EXPECT_EQ(world.planets[3].sprite.y, -390.0f);
        for (int i = 1; i < PLANET_COUNT; i++) {
            ASSERT_EQ(world.planets[i].sprite.y, static_cast<float>(330 - 240 * i))
                << "planet " << i;
        }
    }
}

// Over many seeds every value of each range turns up and nothing falls outside it.
TEST(Layout, DrawsCoverTheirRanges) {
    std::set<int> sizes, margins, xs, textures;
    for (uint32_t seed = 1; seed <= 100; seed++) {
        lay_out(seed * 2654435761u);
        for (int i = 1; i < PLANET_COUNT; i++) {
            const Planet &p = world.planets[i];
            ASSERT_EQ(p.size, static_cast<float>(static_cast<int>(p.size)));
            ASSERT_EQ(p.capture_radius, static_cast<float>(static_cast<int>(p.capture_radius)));
            ASSERT_EQ(p.sprite.x, static_cast<float>(static_cast<int>(p.sprite.x)));
            sizes.insert(static_cast<int>(p.size));
            margins.insert(static_cast<int>(p.capture_radius - p.size));
            xs.insert(static_cast<int>(p.sprite.x));
            textures.insert(p.sprite.texture);
            ASSERT_EQ(p.sprite.visible, 1);
            ASSERT_EQ(p.sprite.alpha, 1.0f);
            ASSERT_EQ(p.sprite.u_span, 1.0f);
        }
    }
    EXPECT_EQ(sizes.size(), 31u);
    EXPECT_EQ(*sizes.begin(), 20);
    EXPECT_EQ(*sizes.rbegin(), 50);
    EXPECT_EQ(margins.size(), 21u);
    EXPECT_EQ(*margins.begin(), 10);
    EXPECT_EQ(*margins.rbegin(), 30);
    EXPECT_EQ(xs.size(), 541u);
    EXPECT_EQ(*xs.begin(), 50);
    EXPECT_EQ(*xs.rbegin(), 590);
    EXPECT_EQ(textures, (std::set<int>{TEX_JUPITER, TEX_MARS, TEX_MERCURY, TEX_NEPTUNE, TEX_PLUTO,
                                       TEX_VENUS}));
}

TEST(Layout, SeedOneFirstPlanetSize) {
    // The first draw after seeding with 1 is 0.3698830718289631: trunc(11.47) + 20.
    lay_out(1);
    EXPECT_EQ(world.planets[1].size, 31.0f);
}

// A draw of 1 or more comes from the five states M and up. The seeds are found by walking the
// generator back from such a state to the draw that sets the field.
TEST(Layout, DrawsOfOneOrMore) {
    enum Field { SIZE, MARGIN, X, TEXTURE };
    struct Case {
        int planet;
        Field field;
    };
    const Case cases[] = {
        {1, SIZE}, {1, MARGIN}, {1, X}, {1, TEXTURE}, {2, SIZE}, {7, TEXTURE}, {12, X},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("planet " + std::to_string(c.planet) + " field " + std::to_string(c.field));
        const int draw = 4 * (c.planet - 1) + c.field;
        uint32_t seed = 0;
        for (uint32_t state = 4294967291u; seed == 0 && state != 0; state++) {
            seed = rng_seed_reaching(state, draw + 1);
        }
        ASSERT_NE(seed, 0u) << "no seed reaches a state from M up";
        lay_out(seed);
        const Planet &p = world.planets[c.planet];
        switch (c.field) {
            case SIZE:
                EXPECT_EQ(p.size, 51.0f);
                break;
            case MARGIN:
                EXPECT_EQ(p.capture_radius - p.size, 31.0f);
                break;
            case X:
                EXPECT_EQ(p.sprite.x, 591.0f);
                break;
            case TEXTURE:
                // The name past the planet textures has no image: the draw is held to the last.
                EXPECT_EQ(p.sprite.texture, TEX_VENUS);
                break;
        }
    }
}

TEST(Layout, RunStartsAtRestAboveTheStartPlanet) {
    // Leftovers of an earlier run, which a new run resets or keeps as they are.
    world.orbit_planet = 12;
    world.sat_vx = 55.0f;
    world.sat_vy = -3.0f;
    world.sat_sprite = {};
    world.sat_sprite.angle = 123.0f;
    world.sat_sprite.x = 17.0f;
    world.orbit_angle = 45.0f;
    world.scroll_speed = 2.5f;
    world.step_dy = -1.25f;
    lay_out(8);

    EXPECT_EQ(world.sat_sprite.x, 320.0f);
    EXPECT_EQ(world.sat_sprite.y, 320.0f);
    expect_ready(world.sat_sprite, TEX_SAT);
    EXPECT_EQ(world.orbit_planet, -1);
    EXPECT_EQ(world.sat_vx, 0.0f);
    EXPECT_EQ(world.sat_vy, 0.0f);

    EXPECT_EQ(world.sat_sprite.angle, 123.0f);
    EXPECT_EQ(world.orbit_angle, 45.0f);
    EXPECT_EQ(world.scroll_speed, 2.5f);
    EXPECT_EQ(world.step_dy, -1.25f);
}

} // namespace
