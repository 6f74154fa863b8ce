// The design of the sample map and mesh that mkmedia writes for the viewers; the viewers' tests
// read the same design to know what the pictures must show.
#pragma once

#include <cstdint> // Required for: uint8_t

// The sample map: 48 x 36 cells of 32 x 32 pixel blocks, 16 bits per pixel, an island in a sea.
constexpr int SAMPLE_MAP_WIDTH = 48;
constexpr int SAMPLE_MAP_HEIGHT = 36;
constexpr int SAMPLE_BLOCK_SIZE = 32;
constexpr int SAMPLE_MAP_LAYERS = 3; // BODY, LYR1 (trees and rocks), LYR2 (signposts)

// Block graphics, in BGFX order. Graphic 0 is all transparent.
enum SampleGraphic {
    SG_EMPTY,
    SG_WATER,
    SG_SAND,
    SG_GRASS,
    SG_STONE,
    SG_DIRT,
    SG_LAMP_RED, // the four frames every animation steps through
    SG_LAMP_YELLOW,
    SG_LAMP_GREEN,
    SG_LAMP_BLUE,
    SG_WALL, // the side faces of the raised towers
    SG_ROOF,
    SG_TREE,
    SG_ROCK,
    SG_ARROW,
    SG_FLOWERS,
    SG_COUNT,
};

// Block records, in BKDT order.
enum SampleBlock {
    SB_EMPTY,
    SB_WATER,
    SB_SAND,
    SB_GRASS,
    SB_STONE,
    SB_DIRT,
    SB_LAMP_RED,
    SB_LAMP_YELLOW,
    SB_LAMP_GREEN,
    SB_LAMP_BLUE,
    SB_TOWER,      // raised, one level; SB_TOWER_CAP ends it
    SB_TOWER_CAP,  // stone ground, roof cap
    SB_KEEP,       // raised, two levels: SB_KEEP and SB_KEEP_UPPER, ended by SB_KEEP_CAP
    SB_KEEP_UPPER, //
    SB_KEEP_CAP,   // dirt ground, roof cap
    SB_TREE,
    SB_ROCK,
    SB_ARROW, // pointing right; the next three flipped horizontally, vertically, both
    SB_ARROW_H,
    SB_ARROW_V,
    SB_ARROW_HV,
    SB_MEADOW, // grass with flowers as its overlay graphic
    SB_COUNT,
};

// One animation per mode, ANIM_STILL (0) to ANIM_ONCE_DONE (9), all over the four lamp frames.
constexpr int SAMPLE_ANIM_COUNT = 10;
constexpr int SAMPLE_ANIM_DELAY = 2;
// Animation n sits in layer 0 at column SAMPLE_ANIM_COLUMN + n of row SAMPLE_ANIM_ROW.
constexpr int SAMPLE_ANIM_ROW = 8;
constexpr int SAMPLE_ANIM_COLUMN = 5;

struct SampleColour {
    uint8_t r, g, b;
};

// The colour that fills the middle of each opaque ground graphic (its edges are shaded).
constexpr SampleColour SAMPLE_GRAPHIC_COLOURS[SG_COUNT] = {
    {255, 0, 255}, {40, 96, 200},   {224, 200, 128}, {72, 160, 64},  {136, 136, 144}, {136, 96, 56},
    {224, 40, 32}, {240, 216, 40},  {48, 200, 72},   {48, 112, 240}, {168, 88, 64},   {120, 40, 40},
    {32, 112, 40}, {112, 112, 120}, {248, 248, 248}, {232, 96, 200},
};

// How far cell (x, y) lies from the nearer island's middle: below 1 is land. A large island
// fills the map's upper left, a small one lies off its lower right.
inline float sample_island_distance(int x, int y) {
    const float dx = (static_cast<float>(x) - 19.5f) / 17.0f;
    const float dy = (static_cast<float>(y) - 15.5f) / 12.5f;
    const float ex = (static_cast<float>(x) - 38.5f) / 6.0f;
    const float ey = (static_cast<float>(y) - 28.5f) / 4.5f;
    // A wobble keeps the coasts from being plain ellipses.
    const float wobble = 0.08f * static_cast<float>((x * 7 + y * 13) % 5) / 4.0f;
    const float big = dx * dx + dy * dy, small = ex * ex + ey * ey;
    return (big < small ? big : small) + wobble;
}

// The block of layer 0 at cell (x, y): sea, beach, grass with a dirt road, a stony hill,
// towers, a meadow; animated cells are not part of it (see sample_cell).
inline int sample_ground(int x, int y) {
    const float d = sample_island_distance(x, y);
    if (d >= 1.0f) {
        return SB_WATER;
    }
    if (d >= 0.78f) {
        return SB_SAND;
    }
    const int hx = x - 26, hy = y - 19;
    if (hx * hx + hy * hy <= 10) {
        return SB_STONE;
    }
    if (y == 14 || x == 12) {
        return SB_DIRT;
    }
    if ((x == 16 && y == 6) || (x == 7 && y == 11)) {
        return SB_TOWER;
    }
    if (x == 20 && y == 11) {
        return SB_KEEP;
    }
    if (x >= 23 && x <= 27 && y >= 9 && y <= 12) {
        return SB_MEADOW;
    }
    return SB_GRASS;
}

// The value of cell (x, y) in a layer as the map reader gives it: a block index, or -n - 1 for
// animation n.
inline int sample_cell(int layer, int x, int y) {
    if (layer == 0) {
        const int n = x - SAMPLE_ANIM_COLUMN;
        if (y == SAMPLE_ANIM_ROW && n >= 0 && n < SAMPLE_ANIM_COUNT) {
            return -n - 1;
        }
        return sample_ground(x, y);
    }
    const int ground = sample_ground(x, y);
    if (layer == 1) {
        if (ground == SB_GRASS && (x * 5 + y * 3) % 11 == 0) {
            return SB_TREE;
        }
        if ((ground == SB_SAND || ground == SB_STONE) && (x * 3 + y * 7) % 13 == 0) {
            return SB_ROCK;
        }
        return SB_EMPTY;
    }
    // Signposts along the road, each pointing away from the crossing.
    if (ground == SB_DIRT && (x + y) % 4 == 0) {
        if (y == 14) {
            return x < 12 ? SB_ARROW_H : SB_ARROW;
        }
        return y < 14 ? SB_ARROW_V : SB_ARROW_HV;
    }
    return SB_EMPTY;
}

// The sample mesh: a ringed planet, one object of this name, with mapping coordinates.
constexpr const char *SAMPLE_MESH_NAME = "Ringed planet";
// Its two materials, by name and diffuse colour: the planet's faces smooth among themselves (group
// 1), each side of the ring among its own (groups 2 and 3).
constexpr const char *SAMPLE_PLANET_MATERIAL = "Planet";
constexpr const char *SAMPLE_RING_MATERIAL = "Ring";
constexpr SampleColour SAMPLE_PLANET_DIFFUSE = {196, 120, 64};
constexpr SampleColour SAMPLE_RING_DIFFUSE = {150, 190, 230};
constexpr float SAMPLE_PLANET_RADIUS = 1.0f;
constexpr float SAMPLE_RING_INNER = 1.4f;
constexpr float SAMPLE_RING_OUTER = 2.2f;
