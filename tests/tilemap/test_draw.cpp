// Tests of the tile-map drawing against real GL: geometry through feedback mode, the texture of
// each quad through pixel reads of solid-colour block graphics.

#include "tilemap/tilemap.h"

#include "tests/support/gl_context.h"
#include "tools/formats/fmp_writer.h"

#include <GL/gl.h>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int TEXTURE_BASE = 600;
constexpr int GRAPHICS = 8;

// Graphic g is one pixel of COLOURS[g] (24-bit, so none may be magenta).
const uint8_t COLOURS[GRAPHICS][3] = {
    {40, 40, 40},  {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
    {255, 255, 0}, {0, 255, 255}, {200, 0, 200}, {255, 128, 0},
};

// The scene is seen through an orthographic box of 16 x 12 units (40 pixels each) and z from
// -10 to 10, sheared by (shear_x, shear_y) per unit of z so that side faces show as areas.
struct View {
    float shear_x = 0.5f, shear_y = 0.25f;
};

void set_view(const View &v) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-8, 8, -6, 6, -10, 10);
    const GLfloat shear[16] = {1, 0, 0, 0, 0, 1, 0, 0, v.shear_x, v.shear_y, 1, 0, 0, 0, 0, 1};
    glMultMatrixf(shear);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

struct Point {
    float x, y, z;
};

Point to_scene(const View &v, const FeedbackVertex &f) {
    const float z = (0.5f - f.z) * 20.0f;
    return {f.x / 40.0f - 8.0f - v.shear_x * z, f.y / 40.0f - 6.0f - v.shear_y * z, z};
}

void window_of(const View &v, Point p, int *x, int *y) {
    *x = static_cast<int>(std::floor((p.x + v.shear_x * p.z + 8.0f) * 40.0f));
    *y = static_cast<int>(std::floor((p.y + v.shear_y * p.z + 6.0f) * 40.0f));
}

struct Quad {
    Point corner[4];
    float tc[4][2];
};

// Mesa reports a quad v0 v1 v2 v3 as the triangles (v0, v1, v3) and (v1, v2, v3).
std::vector<Quad> captured_quads(const View &v, const std::vector<FeedbackItem> &items) {
    std::vector<Quad> quads;
    std::vector<const FeedbackItem *> polygons;
    for (const FeedbackItem &item : items) {
        if (item.kind == FeedbackItem::POLYGON) {
            polygons.push_back(&item);
        }
    }
    if (polygons.size() % 2 != 0) {
        ADD_FAILURE() << "odd number of triangles: " << polygons.size();
        return quads;
    }
    for (size_t i = 0; i < polygons.size(); i += 2) {
        const std::vector<FeedbackVertex> &a = polygons[i]->vertices;
        const std::vector<FeedbackVertex> &b = polygons[i + 1]->vertices;
        if (a.size() != 3 || b.size() != 3 || a[1].x != b[0].x || a[1].y != b[0].y ||
            a[2].x != b[2].x || a[2].y != b[2].y) {
            ADD_FAILURE() << "triangles " << i << " and " << i + 1 << " are not one quad";
            return quads;
        }
        const FeedbackVertex *corners[4] = {&a[0], &a[1], &b[1], &a[2]};
        Quad q;
        for (int k = 0; k < 4; k++) {
            q.corner[k] = to_scene(v, *corners[k]);
            q.tc[k][0] = corners[k]->s;
            q.tc[k][1] = corners[k]->t;
        }
        quads.push_back(q);
    }
    return quads;
}

// The flat quad the drawing should emit for a cell at (x, y), at depth d, with coordinate set s.
Quad flat(float x, float y, float d, float w, float h, int set) {
    static const float SETS[4][4][2] = {
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
        {{1, 0}, {0, 0}, {0, 1}, {1, 1}},
        {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
        {{1, 1}, {0, 1}, {0, 0}, {1, 0}},
    };
    Quad q = {{{x, y, d}, {x + w, y, d}, {x + w, y - h, d}, {x, y - h, d}}, {}};
    for (int k = 0; k < 4; k++) {
        q.tc[k][0] = SETS[set][k][0];
        q.tc[k][1] = SETS[set][k][1];
    }
    return q;
}

// Side face k (left, top, right, bottom) of a level spanning z0 to z1.
Quad side(int k, float x, float y, float z0, float z1, float w, float h) {
    const float r = x + w, b = y - h;
    const Point corners[4][4] = {
        {{x, y, z0}, {x, y, z1}, {x, b, z1}, {x, b, z0}},
        {{r, y, z0}, {r, y, z1}, {x, y, z1}, {x, y, z0}},
        {{r, b, z0}, {r, b, z1}, {r, y, z1}, {r, y, z0}},
        {{x, b, z0}, {x, b, z1}, {r, b, z1}, {r, b, z0}},
    };
    Quad q = {{corners[k][0], corners[k][1], corners[k][2], corners[k][3]},
              {{0, 1}, {0, 0}, {1, 0}, {1, 1}}};
    return q;
}

void expect_quads(const std::vector<Quad> &got, const std::vector<Quad> &expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i++) {
        for (int k = 0; k < 4; k++) {
            SCOPED_TRACE(testing::Message() << "quad " << i << " corner " << k);
            EXPECT_NEAR(got[i].corner[k].x, expected[i].corner[k].x, 1e-3);
            EXPECT_NEAR(got[i].corner[k].y, expected[i].corner[k].y, 1e-3);
            EXPECT_NEAR(got[i].corner[k].z, expected[i].corner[k].z, 1e-3);
            EXPECT_EQ(got[i].tc[k][0], expected[i].tc[k][0]);
            EXPECT_EQ(got[i].tc[k][1], expected[i].tc[k][1]);
        }
    }
}

class TileMapDraw : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        set_view(view);
        glEnable(GL_TEXTURE_2D);
    }
    void TearDown() override {
        tilemap_clear();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
    }

    // Loads a map of the given blocks and cells (values as the tile map stores them), with the
    // graphics of COLOURS, frames and animations.
    void load(int width, int height, const std::vector<FmpBlock> &blocks,
              const std::vector<int32_t> &cells, const std::vector<int> &frames = {},
              const std::vector<FmpAnim> &anims = {}) {
        FmpWriter w;
        FmpHeader h;
        h.map_width = width;
        h.map_height = height;
        h.block_depth = 24;
        h.block_count = static_cast<int>(blocks.size());
        h.graphic_count = GRAPHICS;
        w.chunk("MPHD", w.header(h));
        w.chunk("BKDT", w.blocks(blocks, 3));
        if (!anims.empty()) {
            w.chunk("ANDT", w.anims(frames, anims));
        }
        w.chunk("BGFX", Bytes(&COLOURS[0][0], &COLOURS[0][0] + 3 * GRAPHICS));
        std::vector<uint16_t> stored;
        for (int32_t c : cells) {
            stored.push_back(c >= 0 ? fmp_block_cell(c) : fmp_anim_cell(-c - 1));
        }
        w.chunk("BODY", w.cells(stored));
        ASSERT_EQ(tilemap_parse(w.image().data(), TEXTURE_BASE), 0);
    }

    std::vector<Quad> capture(const std::function<void()> &draw) {
        return captured_quads(view, feedback_capture(draw));
    }

    // Expects graphic g's colour on the pixel showing scene point p.
    void expect_graphic_at(Point p, int g) {
        int x, y;
        window_of(view, p, &x, &y);
        unsigned char rgba[4];
        read_pixel(x, y, rgba);
        SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y << " graphic " << g);
        EXPECT_NEAR(rgba[0], COLOURS[g][0], 2);
        EXPECT_NEAR(rgba[1], COLOURS[g][1], 2);
        EXPECT_NEAR(rgba[2], COLOURS[g][2], 2);
    }

    View view;
};

FmpBlock block(int base, int overlay, uint8_t flags = 0) {
    FmpBlock b;
    b.graphic[0] = base;
    b.graphic[1] = overlay;
    b.flags = flags;
    return b;
}

FmpBlock raised(int left, int top, int right, int bottom, uint8_t flags = BLOCK_RAISED) {
    FmpBlock b;
    b.graphic[0] = left;
    b.graphic[1] = top;
    b.graphic[2] = right;
    b.graphic[3] = bottom;
    b.flags = flags;
    return b;
}

using DrawFn = int (*)(int, int, int, int, float, float, float, float, float);
const struct {
    const char *name;
    DrawFn draw;
} DRAWS[] = {
    {"base", tilemap_draw_base},
    {"overlay", tilemap_draw_overlay},
    {"raised", tilemap_draw_raised},
};

TEST_F(TileMapDraw, ZeroColumnsOrRowsDrawNothing) {
    load(2, 2, {block(1, 2), raised(1, 2, 3, 4), block(5, 6)}, {0, 1, 0, 1});
    const struct { int columns, rows; } sizes[] = {{0, 0}, {0, 2}, {2, 0}};
    for (const auto &d : DRAWS) {
        for (const auto &s : sizes) {
            SCOPED_TRACE(testing::Message() << d.name << " " << s.columns << "x" << s.rows);
            int result = -1;
            const std::vector<FeedbackItem> items =
                feedback_capture([&] { result = d.draw(0, 0, s.columns, s.rows, 0, 0, 0, 1, 1); });
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(items.empty());
        }
    }
}

TEST_F(TileMapDraw, TwoByOneRectangleIsTwoQuads) {
    load(2, 1, {block(1, 2), block(3, 4)}, {0, 1});
    for (const auto &d : DRAWS) {
        if (d.draw == tilemap_draw_raised) {
            continue;
        }
        SCOPED_TRACE(d.name);
        int result = -1;
        const std::vector<Quad> quads =
            capture([&] { result = d.draw(0, 0, 2, 1, 0, 0, 0, 1, 1); });
        EXPECT_EQ(result, 0);
        expect_quads(quads, {flat(0, 0, 0, 1, 1, 0), flat(1, 0, 0, 1, 1, 0)});
    }
    // Raised drawing of ordinary blocks without overlays is the same picture.
    load(2, 1, {block(1, 0), block(3, 0)}, {0, 1});
    int result = -1;
    const std::vector<Quad> quads =
        capture([&] { result = tilemap_draw_raised(0, 0, 2, 1, 0, 0, 0, 1, 1); });
    EXPECT_EQ(result, 0);
    expect_quads(quads, {flat(0, 0, 0, 1, 1, 0), flat(1, 0, 0, 1, 1, 0)});
}

// A 3 x 2 window into a 5 x 4 map: positions step by the cell size, cells by the map width.
TEST_F(TileMapDraw, RectangleWalksRowsOfTheMap) {
    std::vector<FmpBlock> blocks;
    for (int b = 0; b < GRAPHICS; b++) {
        blocks.push_back(block(b, (b + 3) % GRAPHICS));
    }
    std::vector<int32_t> cells;
    for (int i = 0; i < 20; i++) {
        cells.push_back(i % GRAPHICS);
    }
    load(5, 4, blocks, cells);
    const float left = -3, top = 2, depth = 1.5f, w = 1.5f, h = 1.25f;
    for (int overlay = 0; overlay < 2; overlay++) {
        SCOPED_TRACE(overlay ? "overlay" : "base");
        DrawFn draw = overlay ? tilemap_draw_overlay : tilemap_draw_base;
        std::vector<Quad> expected;
        for (int r = 0; r < 2; r++) {
            for (int c = 0; c < 3; c++) {
                expected.push_back(flat(left + c * w, top - r * h, depth, w, h, 0));
            }
        }
        expect_quads(capture([&] { draw(1, 1, 3, 2, left, top, depth, w, h); }), expected);

        glClear(GL_COLOR_BUFFER_BIT);
        draw(1, 1, 3, 2, left, top, depth, w, h);
        for (int r = 0; r < 2; r++) {
            for (int c = 0; c < 3; c++) {
                const int b = (1 + c + 5 * (1 + r)) % GRAPHICS;
                expect_graphic_at({left + (c + 0.5f) * w, top - (r + 0.5f) * h, depth},
                                  overlay ? (b + 3) % GRAPHICS : b);
            }
        }
    }
}

TEST_F(TileMapDraw, FlipFlagsChooseTheTextureCoordinates) {
    const struct {
        const char *name;
        uint8_t flags;
        int set;
    } cases[] = {
        {"none", 0, 0},
        {"horizontal", BLOCK_FLIP_H, 1},
        {"vertical", BLOCK_FLIP_V, 2},
        {"both", BLOCK_FLIP_H | BLOCK_FLIP_V, 3},
        {"unused bits", 0x1F, 0},
        {"horizontal with unused bits", BLOCK_FLIP_H | 0x1F, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        load(1, 1, {block(1, 2, c.flags)}, {0});
        const Quad q = flat(-1, 1, 0, 2, 2, c.set);
        expect_quads(capture([] { tilemap_draw_base(0, 0, 1, 1, -1, 1, 0, 2, 2); }), {q});
        expect_quads(capture([] { tilemap_draw_overlay(0, 0, 1, 1, -1, 1, 0, 2, 2); }), {q});
        expect_quads(capture([] { tilemap_draw_raised(0, 0, 1, 1, -1, 1, 0, 2, 2); }), {q, q});
    }
}

// Graphic 0 is drawn by the base and overlay variants like any other graphic.
TEST_F(TileMapDraw, GraphicZeroIsDrawnFlat) {
    load(2, 1, {block(0, 0), block(3, 0)}, {0, 1});
    glClear(GL_COLOR_BUFFER_BIT);
    tilemap_draw_overlay(0, 0, 2, 1, 0, 0, 0, 1, 1);
    expect_graphic_at({0.5f, -0.5f, 0}, 0);
    expect_graphic_at({1.5f, -0.5f, 0}, 0);
    tilemap_draw_base(0, 0, 2, 1, 0, 0, 0, 1, 1);
    expect_graphic_at({0.5f, -0.5f, 0}, 0);
    expect_graphic_at({1.5f, -0.5f, 0}, 3);
}

TEST_F(TileMapDraw, AnimatedCellShowsItsCurrentFrame) {
    load(2, 1, {block(1, 0), block(2, 0), block(3, 0), block(4, 0)}, {-1, 0}, {2, 3, 1},
         {{ANIM_LOOP_FORWARD, 0, 0, 0, 0, 0, 3}});
    const int shown[] = {3, 4, 2, 3};
    for (int t = 0; t < 4; t++) {
        SCOPED_TRACE(testing::Message() << "tick " << t);
        for (const auto &d : DRAWS) {
            if (d.draw == tilemap_draw_overlay) {
                continue;
            }
            SCOPED_TRACE(d.name);
            glClear(GL_COLOR_BUFFER_BIT);
            d.draw(0, 0, 2, 1, 0, 0, 0, 1, 1);
            expect_graphic_at({0.5f, -0.5f, 0}, shown[t]);
            expect_graphic_at({1.5f, -0.5f, 0}, 1);
        }
        tilemap_step_anims();
    }
}

TEST_F(TileMapDraw, RaisedColumnsTableOfBlocks) {
    // One cell at (x, y) = (1, 2), map plane at depth 0.5, cells 1 wide (and deep) by 0.75 high.
    const float x = 1, y = 2, d = 0.5f, w = 1, h = 0.75f;
    auto faces = [&](std::vector<int> ks, float level) {
        std::vector<Quad> q;
        for (int k : ks) {
            q.push_back(side(k, x, y, d + level * w, d + (level + 1) * w, w, h));
        }
        return q;
    };
    auto join = [](std::vector<std::vector<Quad>> parts) {
        std::vector<Quad> all;
        for (auto &p : parts) {
            all.insert(all.end(), p.begin(), p.end());
        }
        return all;
    };
    struct Case {
        const char *name;
        std::vector<FmpBlock> blocks;
        int32_t cell;
        std::vector<Quad> quads;
    };
    const Case cases[] = {
        {"ordinary without overlay", {block(1, 0)}, 0, {flat(x, y, d, w, h, 0)}},
        {"ordinary graphic 0", {block(0, 0)}, 0, {flat(x, y, d, w, h, 0)}},
        {"ordinary with overlay",
         {block(1, 2)},
         0,
         {flat(x, y, d, w, h, 0), flat(x, y, d, w, h, 0)}},
        {"raised, then a record with an overlay",
         {raised(1, 2, 3, 4), block(5, 6)},
         0,
         join({faces({0, 1, 2, 3}, 0), {flat(x, y, d + w, w, h, 0), flat(x, y, d, w, h, 0)}})},
        {"raised, then a record without an overlay",
         {raised(1, 2, 3, 4), block(5, 0)},
         0,
         join({faces({0, 1, 2, 3}, 0), {flat(x, y, d + w, w, h, 0)}})},
        {"raised with graphic-0 faces skipped",
         {raised(0, 2, 0, 4), block(5, 6)},
         0,
         join({faces({1, 3}, 0), {flat(x, y, d + w, w, h, 0), flat(x, y, d, w, h, 0)}})},
        {"raised with every face graphic 0",
         {raised(0, 0, 0, 0), block(5, 0)},
         0,
         {flat(x, y, d + w, w, h, 0)}},
        {"two levels",
         {raised(1, 2, 3, 4), raised(1, 0, 0, 7), block(5, 6)},
         0,
         join({faces({0, 1, 2, 3}, 0),
               faces({0, 3}, 1),
               {flat(x, y, d + 2 * w, w, h, 0), flat(x, y, d, w, h, 0)}})},
        {"column starting at the second record",
         {raised(1, 2, 3, 4), raised(1, 0, 0, 7), block(5, 6)},
         1,
         join({faces({0, 3}, 0), {flat(x, y, d + w, w, h, 0), flat(x, y, d, w, h, 0)}})},
        {"run reaching the last record",
         {block(1, 2), raised(1, 2, 3, 4)},
         1,
         faces({0, 1, 2, 3}, 0)},
        {"flip flags: sides ignore them, the cap and ground use the next record's",
         {raised(1, 2, 3, 4, BLOCK_RAISED | BLOCK_FLIP_H), block(5, 6, BLOCK_FLIP_V)},
         0,
         join({faces({0, 1, 2, 3}, 0), {flat(x, y, d + w, w, h, 2), flat(x, y, d, w, h, 2)}})},
        {"animated cell",
         {block(1, 0), raised(1, 2, 3, 4), block(5, 0)},
         -1,
         join({faces({0, 1, 2, 3}, 0), {flat(x, y, d + w, w, h, 0)}})},
        {"value naming no block", {raised(1, 2, 3, 4), block(5, 6)}, 9, {flat(x, y, d, w, h, 0)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(1, 1, c.blocks, {c.cell}, {1}, {{ANIM_STILL, 0, 0, 0, 0, 0, 1}});
        int result = -1;
        expect_quads(capture([&] { result = tilemap_draw_raised(0, 0, 1, 1, x, y, d, w, h); }),
                     c.quads);
        EXPECT_EQ(result, 0);
    }
}

// Each face, cap and ground shows its own graphic: seen from two sides with depth testing, every
// side face, the cap and (with the sides skipped) the ground can be sampled at its centre.
TEST_F(TileMapDraw, RaisedFacesShowTheirGraphics) {
    const float x = -1, y = 1, d = 0, w = 1, h = 1;
    struct Sample {
        Point p;
        int graphic;
    };
    const struct {
        const char *name;
        std::vector<FmpBlock> blocks;
        View view;
        std::vector<Sample> samples;
    } cases[] = {
        {"left, bottom and cap",
         {raised(1, 2, 3, 4), block(5, 6)},
         {0.5f, 0.25f},
         {{{x, y - h / 2, d + w / 2}, 1},
          {{x + w / 2, y - h, d + w / 2}, 4},
          {{x + w / 2, y - h / 2, d + w}, 6}}},
        {"right, top and cap",
         {raised(1, 2, 3, 4), block(5, 6)},
         {-0.5f, -0.25f},
         {{{x + w, y - h / 2, d + w / 2}, 3},
          {{x + w / 2, y, d + w / 2}, 2},
          {{x + w / 2, y - h / 2, d + w}, 6}}},
        {"ground beside the cap",
         {raised(0, 0, 0, 0), block(5, 6)},
         {0.5f, 0.25f},
         {{{x + 0.2f, y - 0.6f, d}, 5}, {{x + w / 2, y - h / 2, d + w}, 6}}},
        {"base as the cap",
         {raised(1, 0, 0, 0), block(5, 0)},
         {0.5f, 0.25f},
         {{{x, y - h / 2, d + w / 2}, 1}, {{x + w / 2, y - h / 2, d + w}, 5}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        load(1, 1, c.blocks, {0});
        view = c.view;
        set_view(view);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        tilemap_draw_raised(0, 0, 1, 1, x, y, d, w, h);
        for (const Sample &s : c.samples) {
            expect_graphic_at(s.p, s.graphic);
        }
    }
}

TEST_F(TileMapDraw, RaisedSideFacesEnableTexturing) {
    load(1, 1, {raised(0, 2, 0, 0), block(5, 0)}, {0});
    glDisable(GL_TEXTURE_2D);
    tilemap_draw_raised(0, 0, 1, 1, 0, 0, 0, 1, 1);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A chain of raised records longer than the level limit is drawn up to the limit, then capped
// by the record it has reached, at that height: however long the chain, a cell costs a bounded
// number of quads.
TEST_F(TileMapDraw, RaisedChainsStopAtTheLevelLimit) {
    const float x = 0, y = 0, d = 0, w = 0.1f, h = 0.1f;
    const struct {
        const char *name;
        int raised; // raised records in the chain, then one ordinary record
        int levels; // levels drawn
    } cases[] = {
        {"one level below the limit", TILEMAP_MAX_RAISED_LEVELS - 1, TILEMAP_MAX_RAISED_LEVELS - 1},
        {"at the limit", TILEMAP_MAX_RAISED_LEVELS, TILEMAP_MAX_RAISED_LEVELS},
        {"one past the limit", TILEMAP_MAX_RAISED_LEVELS + 1, TILEMAP_MAX_RAISED_LEVELS},
        {"as long as a map can hold", 65534, TILEMAP_MAX_RAISED_LEVELS},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FmpBlock> blocks(static_cast<size_t>(c.raised), raised(1, 2, 3, 4));
        blocks.push_back(block(5, 6));
        load(1, 1, blocks, {0});
        std::vector<Quad> expected;
        for (int level = 0; level < c.levels; level++) {
            for (int k = 0; k < 4; k++) {
                expected.push_back(side(k, x, y, d + level * w, d + (level + 1) * w, w, h));
            }
        }
        // The record reached caps the column: its overlay (past the limit, a raised record's
        // top face graphic) at the top, its base as the ground.
        expected.push_back(flat(x, y, d + c.levels * w, w, h, 0));
        expected.push_back(flat(x, y, d, w, h, 0));
        expect_quads(capture([&] { tilemap_draw_raised(0, 0, 1, 1, x, y, d, w, h); }), expected);
    }

    // A rectangle of cells on the longest chain: at most the limit's share of quads per cell.
    std::vector<FmpBlock> chain(65534, raised(1, 2, 3, 4));
    chain.push_back(block(5, 6));
    load(4, 3, chain, std::vector<int32_t>(12, 0));
    const std::vector<Quad> quads =
        capture([&] { tilemap_draw_raised(0, 0, 4, 3, -1, 1, 0, 0.1f, 0.1f); });
    EXPECT_EQ(quads.size(), 12u * (4 * TILEMAP_MAX_RAISED_LEVELS + 2));
}

// Graphic numbers come from the file, as large or as negative as 32 bits hold: one outside the
// map's graphics draws nothing, and no sum with the texture base overflows (the sanitizer build
// would stop at one).
TEST_F(TileMapDraw, GraphicsOutsideTheMapDrawNothing) {
    // One-byte graphics (1 x 1 at 8 bits), so a block's offsets name any graphic number.
    auto load_8bit = [](const std::vector<FmpBlock> &blocks) {
        FmpWriter w;
        FmpHeader h;
        h.block_depth = 8;
        h.block_count = static_cast<int>(blocks.size());
        h.graphic_count = 3;
        w.chunk("MPHD", w.header(h));
        w.chunk("CMAP", {10, 20, 30, 40, 50, 60, 70, 80, 90});
        w.chunk("BKDT", w.blocks(blocks, 1));
        w.chunk("BGFX", {0, 1, 2});
        w.chunk("BODY", w.cells({fmp_block_cell(0)}));
        ASSERT_EQ(tilemap_parse(w.image().data(), 100), 0);
    };
    const int32_t LARGEST = 2147483647, SMALLEST = -2147483647 - 1;
    const struct {
        const char *name;
        FmpBlock block;
        size_t base, overlay, raised; // quads drawn
    } cases[] = {
        {"in range", block(2, 1), 1, 1, 2},
        {"one past the last graphic", block(3, 3), 0, 0, 0},
        {"the largest number", block(LARGEST, LARGEST), 0, 0, 0},
        {"negative", block(-1, SMALLEST), 0, 0, 0},
        {"overlay out of range over a base in range", block(1, LARGEST), 1, 0, 1},
        {"raised faces out of range", raised(LARGEST, -1, 2, 3), 0, 0, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        load_8bit({c.block, block(1, 0)});
        for (const auto &d : DRAWS) {
            SCOPED_TRACE(d.name);
            const size_t expected = d.draw == tilemap_draw_base      ? c.base
                                    : d.draw == tilemap_draw_overlay ? c.overlay
                                                                     : c.raised;
            EXPECT_EQ(capture([&] { d.draw(0, 0, 1, 1, 0, 0, 0, 1, 1); }).size(), expected);
        }
    }
}

#ifndef NDEBUG
// The cell and drawing calls trust their callers for speed; debug builds stop at a call outside
// the current layer, as the header asks of callers.
TEST(TileMapPreconditions, CallsOutsideTheCurrentLayerStopDebugBuilds) {
    FmpWriter w;
    FmpHeader h;
    h.map_width = 2;
    h.map_height = 2;
    w.chunk("MPHD", w.header(h));
    w.chunk("BODY", w.cells(std::vector<uint16_t>(4, fmp_block_cell(0))));
    const Bytes image = w.image();
    ASSERT_EQ(tilemap_parse(image.data(), TEXTURE_BASE), 0);
    EXPECT_DEATH(tilemap_block_at(2, 0), "Assertion");
    EXPECT_DEATH(tilemap_block_at(0, -1), "Assertion");
    EXPECT_DEATH(tilemap_put_cell(-1, 1, 0), "Assertion");
    EXPECT_DEATH(tilemap_put_cell(0, 2, 0), "Assertion");
    EXPECT_DEATH(tilemap_draw_base(1, 0, 2, 1, 0, 0, 0, 1, 1), "Assertion");
    EXPECT_DEATH(tilemap_draw_overlay(0, 1, 1, 2, 0, 0, 0, 1, 1), "Assertion");
    EXPECT_DEATH(tilemap_draw_raised(-1, 0, 1, 1, 0, 0, 0, 1, 1), "Assertion");
    tilemap_clear();
    EXPECT_DEATH(tilemap_block_at(0, 0), "Assertion") << "no layer is current";
}
#endif

} // namespace
