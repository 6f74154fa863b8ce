// The sample FMP map for the map viewer: 16-bit block graphics, three layers, raised towers and
// an animation in every mode.

#include "mkmedia.h"
#include "tilemap/tilemap.h"
#include "tools/formats/fmp_writer.h"
#include "tools/mkmedia/samples.h"

#include <cmath>   // Required for: std::sqrt
#include <cstdlib> // Required for: std::abs

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static constexpr int B = SAMPLE_BLOCK_SIZE;
// put_pixel16 compares against these same three numbers, so the two must change together.
static constexpr SampleColour TRANSPARENT = {255, 0, 255};

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

using Graphic = SampleColour[B][B];

// Scales each component by k, cuts the result at 255 and drops the fraction: 224 at 1.15 gives
// 257.6 and is stored as 255. There is no lower bound, so k must not be negative; the painters
// here pass 0.5 to about 1.31.
static SampleColour shade(SampleColour c, float k) {
    auto f = [k](uint8_t v) {
        const float x = static_cast<float>(v) * k;
        return static_cast<uint8_t>(x > 255.0f ? 255.0f : x);
    };
    return {f(c.r), f(c.g), f(c.b)};
}

// A ground tile: its colour in the middle, a pattern of its own towards the edges, a darker rim,
// so cell edges show and the middle 16 x 16 pixels keep the exact colour.
static void paint_ground(Graphic &g, int graphic) {
    const SampleColour base = SAMPLE_GRAPHIC_COLOURS[graphic];
    for (int y = 0; y < B; y++) {
        for (int x = 0; x < B; x++) {
            const bool middle = x >= 8 && x < 24 && y >= 8 && y < 24;
            SampleColour c = base;
            if (!middle) {
                // Diagonal stripes: wave runs 0 to 8, where 0 and 1 are lightened, 7 and 8
                // darkened and the rest keep the base colour. The graphic's number shifts the
                // phase, so the tiles do not share one pattern.
                const int wave = (x + 2 * y + graphic * 5) % 9;
                c = shade(base, wave < 2 ? 1.15f : (wave > 6 ? 0.9f : 1.0f));
            }
            // The rim comes last because it must replace the stripe colour already chosen for
            // these pixels.
            if (x == 0 || y == 0 || x == B - 1 || y == B - 1) {
                c = shade(base, 0.8f);
            }
            g[y][x] = c;
        }
    }
}

static void paint_transparent(Graphic &g) {
    for (auto &row : g) {
        for (SampleColour &c : row) {
            c = TRANSPARENT;
        }
    }
}

// A round shape on transparency: the tree's crown, a rock, a lamp.
static void paint_disc(Graphic &g, SampleColour c, float cx, float cy, float r) {
    for (int y = 0; y < B; y++) {
        for (int x = 0; x < B; x++) {
            // Distances are taken from the pixel's centre, hence the half.
            const float dx = static_cast<float>(x) + 0.5f - cx;
            const float dy = static_cast<float>(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            // Pixels outside the radius are left as they are, so the caller has to paint the
            // background first. Inside, dx + dy runs from about -1.41 r to 1.41 r, which takes the
            // brightness from about 1.31 down to 0.89.
            if (d <= r) {
                // Lit from the upper left.
                g[y][x] = shade(c, 1.1f - 0.3f * (dx + dy) / (2.0f * r));
            }
        }
    }
}

static void paint_lamp(Graphic &g, int graphic) {
    // The surround is stone whatever the lamp's colour, so the four animation frames differ only
    // inside the lamp.
    paint_ground(g, SG_STONE);
    const SampleColour c = SAMPLE_GRAPHIC_COLOURS[graphic];
    for (int y = 4; y < B - 4; y++) {
        for (int x = 4; x < B - 4; x++) {
            // A darker frame four pixels wide encloses columns and rows 8 to 23, which keep the
            // exact table colour just as the middle of a ground tile does.
            g[y][x] = (x < 8 || y < 8 || x >= B - 8 || y >= B - 8) ? shade(c, 0.7f) : c;
        }
    }
}

static void paint_wall(Graphic &g) {
    const SampleColour c = SAMPLE_GRAPHIC_COLOURS[SG_WALL];
    for (int y = 0; y < B; y++) {
        for (int x = 0; x < B; x++) {
            // Bricks of 8 x 16 with offset courses and light mortar.
            const int course = y / 8;
            // Even courses have their joints at x = 0 and 16, odd ones at x = 8 and 24. Four
            // courses of 8 rows and two bricks of 16 columns fill the tile exactly, so the pattern
            // continues across neighbouring tiles.
            const bool mortar = y % 8 == 0 || (x + (course % 2) * 8) % 16 == 0;
            g[y][x] = mortar ? SampleColour{200, 190, 170} : shade(c, 0.9f + 0.05f * (course % 3));
        }
    }
}

static void paint_roof(Graphic &g) {
    const SampleColour c = SAMPLE_GRAPHIC_COLOURS[SG_ROOF];
    for (int y = 0; y < B; y++) {
        for (int x = 0; x < B; x++) {
            // A pyramid roof: each quarter lit differently.
            const int dx = x - B / 2, dy = y - B / 2;
            // The larger offset from the centre picks the quarter: left 1.2, right 0.8, top 1.0,
            // bottom 0.7. On the diagonals the offsets are equal and the top or bottom value
            // applies.
            float k = std::abs(dx) > std::abs(dy) ? (dx < 0 ? 1.2f : 0.8f) : (dy < 0 ? 1.0f : 0.7f);
            if (x == 0 || y == 0 || x == B - 1 || y == B - 1) {
                k = 0.5f;
            }
            g[y][x] = shade(c, k);
        }
    }
}

// An arrow pointing to the upper right, so each flip shows.
static void paint_arrow(Graphic &g) {
    paint_transparent(g);
    const SampleColour c = SAMPLE_GRAPHIC_COLOURS[SG_ARROW];
    const SampleColour edge = {40, 40, 40};
    for (int y = 0; y < B; y++) {
        for (int x = 0; x < B; x++) {
            const int u = x, v = B - 1 - y; // v up
            // A band five pixels wide along the rising diagonal u = v.
            const bool shaft = std::abs(u - v) <= 2 && u >= 6 && u <= 24;
            // A triangle with its right angle at (25, 25), the tip. For example (24, 15) is off
            // the shaft, but its sum of 39 puts it in the head.
            const bool head = u <= 25 && v <= 25 && u + v >= 38 && u >= 14 && v >= 14;
            if (shaft || head) {
                g[y][x] = c;
            } else if (std::abs(u - v) <= 3 && u >= 5 && u <= 25) {
                // Reached only where neither shaft nor head was drawn, so the dark edge lines the
                // shaft's sides and lower end without cutting into the head.
                g[y][x] = edge;
            }
        }
    }
}

static void paint_flowers(Graphic &g) {
    paint_transparent(g);
    // Centres of the blossoms; each lies more than the 2.5 pixel radius from the tile's border, so
    // none is cut off.
    static const int spots[][2] = {{6, 7}, {20, 5}, {12, 16}, {25, 19}, {7, 25}, {19, 26}};
    for (const auto &s : spots) {
        paint_disc(g, SAMPLE_GRAPHIC_COLOURS[SG_FLOWERS], static_cast<float>(s[0]),
                   static_cast<float>(s[1]), 2.5f);
    }
}

// Each branch has to set every pixel of g, because write_sample_map reuses one tile and would
// otherwise carry over parts of the previous graphic.
static void paint_graphic(Graphic &g, int graphic) {
    switch (graphic) {
        case SG_EMPTY:
            paint_transparent(g);
            break;
        case SG_LAMP_RED:
        case SG_LAMP_YELLOW:
        case SG_LAMP_GREEN:
        case SG_LAMP_BLUE:
            paint_lamp(g, graphic);
            break;
        case SG_WALL:
            paint_wall(g);
            break;
        case SG_ROOF:
            paint_roof(g);
            break;
        case SG_TREE:
            paint_transparent(g);
            // The trunk goes first: it spans y 21 to 27 and the crown reaches down to 25, so the
            // crown covers the trunk's top.
            paint_disc(g, {90, 60, 30}, 16.0f, 24.0f, 3.0f);
            paint_disc(g, SAMPLE_GRAPHIC_COLOURS[SG_TREE], 16.0f, 14.0f, 11.0f);
            break;
        case SG_ROCK:
            paint_transparent(g);
            paint_disc(g, SAMPLE_GRAPHIC_COLOURS[SG_ROCK], 15.0f, 18.0f, 9.0f);
            break;
        case SG_ARROW:
            paint_arrow(g);
            break;
        case SG_FLOWERS:
            paint_flowers(g);
            break;
        default:
            paint_ground(g, graphic);
            break;
    }
}

// Five bits of red, six of green, five of blue, most significant byte first. No opaque colour
// may come out as the transparent magenta.
static void put_pixel16(Bytes &out, SampleColour c) {
    // Adding 127 before dividing rounds to the nearest step: 136 gives 4343 / 255 = 17.
    const unsigned r = (c.r * 31u + 127u) / 255u;
    unsigned g = (c.g * 63u + 127u) / 255u;
    const unsigned b = (c.b * 31u + 127u) / 255u;
    const bool transparent = c.r == 255 && c.g == 0 && c.b == 255;
    // A near-magenta such as {252, 1, 253} rounds to 31, 0, 31, the same as the transparent
    // colour; one step of green keeps it apart.
    if (!transparent && r == 31 && g == 0 && b == 31) {
        g = 1;
    }
    const unsigned v = r << 11 | g << 5 | b;
    // The transparent colour comes out as F8 1F. This order is fixed here and does not follow the
    // writer's little setting.
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

static std::vector<FmpBlock> sample_blocks() {
    // Sized by SB_COUNT and filled by index, so the records keep the enum's order, which the cell
    // values rely on. SB_EMPTY is not assigned below and keeps the defaults of FmpBlock.
    std::vector<FmpBlock> blocks(SB_COUNT);
    auto ground = [&](int block, int graphic, int overlay = SG_EMPTY) {
        blocks[block].graphic[0] = graphic;
        blocks[block].graphic[1] = overlay;
    };
    ground(SB_WATER, SG_WATER);
    ground(SB_SAND, SG_SAND);
    ground(SB_GRASS, SG_GRASS);
    ground(SB_STONE, SG_STONE);
    ground(SB_DIRT, SG_DIRT);
    ground(SB_LAMP_RED, SG_LAMP_RED);
    ground(SB_LAMP_YELLOW, SG_LAMP_YELLOW);
    ground(SB_LAMP_GREEN, SG_LAMP_GREEN);
    ground(SB_LAMP_BLUE, SG_LAMP_BLUE);
    // Raised levels carry the wall in all four graphics. The caps set below do not get the raised
    // flag, and each must directly follow its last level in the enum.
    for (int level : {SB_TOWER, SB_KEEP, SB_KEEP_UPPER}) {
        for (int k = 0; k < 4; k++) {
            blocks[level].graphic[k] = SG_WALL;
        }
        blocks[level].flags = BLOCK_RAISED;
    }
    ground(SB_TOWER_CAP, SG_STONE, SG_ROOF);
    ground(SB_KEEP_CAP, SG_DIRT, SG_ROOF);
    ground(SB_TREE, SG_TREE);
    ground(SB_ROCK, SG_ROCK);
    // One graphic serves four records; since the arrow is diagonal, each combination of flips
    // looks different.
    for (int arrow : {SB_ARROW, SB_ARROW_H, SB_ARROW_V, SB_ARROW_HV}) {
        ground(arrow, SG_ARROW);
    }
    blocks[SB_ARROW_H].flags = BLOCK_FLIP_H;
    blocks[SB_ARROW_V].flags = BLOCK_FLIP_V;
    blocks[SB_ARROW_HV].flags = BLOCK_FLIP_H | BLOCK_FLIP_V;
    ground(SB_MEADOW, SG_GRASS, SG_FLOWERS);
    return blocks;
}

// Animation n runs in mode n. The bounces' and the backward loop's returning phases start
// where a restart would put them; the finished one-shot sits on its first frame.
static std::vector<FmpAnim> sample_anims() {
    std::vector<FmpAnim> anims;
    for (int mode = 0; mode < SAMPLE_ANIM_COUNT; mode++) {
        FmpAnim a;
        a.mode = mode;
        a.delay = SAMPLE_ANIM_DELAY;
        a.countdown = SAMPLE_ANIM_DELAY;
        a.first = 0;
        // One past the last frame: the frames are 0 to 3, indices into the lamp list that
        // write_sample_map passes along.
        a.end = 4;
        const bool from_end = mode == ANIM_LOOP_BACKWARD || mode == ANIM_PINGPONG_DOWN ||
                              mode == ANIM_PINGPONG_UP_RETURNING;
        // Modes that begin by running backwards start on the last frame, 3; the returning downward
        // bounce starts on 1 and the others on 0.
        a.current = from_end ? 3 : (mode == ANIM_PINGPONG_DOWN_RETURNING ? 1 : 0);
        anims.push_back(a);
    }
    return anims;
}

static Bytes sample_layer(const FmpWriter &w, int layer) {
    std::vector<uint16_t> cells;
    for (int y = 0; y < SAMPLE_MAP_HEIGHT; y++) {
        for (int x = 0; x < SAMPLE_MAP_WIDTH; x++) {
            const int v = sample_cell(layer, x, y);
            // Undoes the encoding of sample_cell: column 8 of the animation row holds -4, which
            // becomes animation 3.
            cells.push_back(v < 0 ? fmp_anim_cell(-v - 1) : fmp_block_cell(v));
        }
    }
    return w.cells(cells);
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool write_sample_map(const std::string &path) {
    FmpWriter w;
    // Set before the first chunk is built, so that one byte order setting holds for the whole
    // file.
    w.little = true;
    FmpHeader h;
    h.map_width = SAMPLE_MAP_WIDTH;
    h.map_height = SAMPLE_MAP_HEIGHT;
    h.block_width = B;
    h.block_height = B;
    h.block_depth = 16;
    h.block_count = SB_COUNT;
    h.graphic_count = SG_COUNT;
    w.chunk("MPHD", w.header(h));
    // Application data that the tile map stores but does not read.
    w.chunk("ATHR", Bytes{'S', 'k', 'e', 'r', 'r', 'o', 'w', 0});

    // Two bytes per pixel as put_pixel16 writes them, 2048 for a graphic; this must agree with the
    // block size and depth in the header.
    const int graphic_bytes = B * B * 2;
    w.chunk("BKDT", w.blocks(sample_blocks(), graphic_bytes));
    // The frames are named by block number, not by graphic number.
    w.chunk("ANDT",
            w.anims({SB_LAMP_RED, SB_LAMP_YELLOW, SB_LAMP_GREEN, SB_LAMP_BLUE}, sample_anims()));
    Bytes pixels;
    for (int graphic = 0; graphic < SG_COUNT; graphic++) {
        // Static storage keeps one tile for the whole loop, so its old contents are still there
        // when the next graphic is painted.
        static Graphic g;
        paint_graphic(g, graphic);
        for (const auto &row : g) {
            for (SampleColour c : row) {
                put_pixel16(pixels, c);
            }
        }
    }
    w.chunk("BGFX", pixels);
    w.chunk("BODY", sample_layer(w, 0));
    w.chunk("LYR1", sample_layer(w, 1));
    w.chunk("LYR2", sample_layer(w, 2));

    // The path is first used here, after the whole map has been built in memory; the result is
    // that of the file write.
    return write_file(path, w.image());
}
