// Tile-map drawing: a rectangle of the current layer as flat quads or raised columns.

#include "tilemap/tilemap.h"

#include <cassert> // Required for: assert()
#include <cstddef> // Required for: ptrdiff_t

#include <GL/gl.h> // Required for: glBindTexture(), glBegin(), glTexCoord2f(), glVertex3f()

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// Texture coordinates of a flat quad's corners (top-left, top-right, bottom-right, bottom-left),
// indexed by the block's two flip bits; t = 0 is the graphic's top row.
static const float FLAT_TEXCOORDS[4][4][2] = {
    {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, // neither
    {{1, 0}, {0, 0}, {0, 1}, {1, 1}}, // BLOCK_FLIP_H
    {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, // BLOCK_FLIP_V
    {{1, 1}, {0, 1}, {0, 0}, {1, 0}}, // both
};

// Side faces ignore the flip bits.
static const float SIDE_TEXCOORDS[4][2] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};

// A side face of one raised level: its normal, and per corner whether it lies on the cell's
// right edge (else left), its bottom edge (else top) and the level's far end z1 (else z0).
struct SideFace {
    float normal[3];
    uint8_t corner[4][3];
};

static const SideFace SIDE_FACES[4] = {
    {{-1, 0, 0}, {{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}}, // left
    {{0, -1, 0}, {{1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}}}, // top
    {{1, 0, 0}, {{1, 1, 0}, {1, 1, 1}, {1, 0, 1}, {1, 0, 0}}},  // right
    {{0, 1, 0}, {{0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}}},  // bottom
};

enum DrawVariant { DRAW_BASE, DRAW_OVERLAY, DRAW_RAISED };

// ---------------------------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------------------------

// Graphic numbers come from the file: one outside the map's own graphics would name another
// texture, or overflow the sum below. Kept on purpose: graphic 0 is a graphic like any other for
// the base and overlay quads, while a raised side face or cap of graphic 0 is left out; stored
// maps are drawn by this rule.
static bool graphic_drawn(int32_t g) {
    return g >= 0 && g < tile_map.graphic_count;
}

static void bind_graphic(int32_t g) {
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(tile_map.texture_base + g));
}

static void flat_quad(int32_t g, const BlockRecord *b, float x, float y, float d, float cell_w,
                      float cell_h) {
    if (!graphic_drawn(g)) {
        return;
    }
    const float(*tc)[2] = FLAT_TEXCOORDS[(b->flags >> 6) & 3];
    bind_graphic(g);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, -1.0f);
    glTexCoord2f(tc[0][0], tc[0][1]);
    glVertex3f(x, y, d);
    glTexCoord2f(tc[1][0], tc[1][1]);
    glVertex3f(x + cell_w, y, d);
    glTexCoord2f(tc[2][0], tc[2][1]);
    glVertex3f(x + cell_w, y - cell_h, d);
    glTexCoord2f(tc[3][0], tc[3][1]);
    glVertex3f(x, y - cell_h, d);
    glEnd();
}

// One side face k (left, top, right, bottom) of a level spanning z0 to z1.
static void side_face(int k, int32_t g, float x, float y, float z0, float z1, float cell_w,
                      float cell_h) {
    if (!graphic_drawn(g)) {
        return;
    }
    const SideFace *face = &SIDE_FACES[k];
    glEnable(GL_TEXTURE_2D);
    bind_graphic(g);
    glBegin(GL_QUADS);
    glNormal3f(face->normal[0], face->normal[1], face->normal[2]);
    for (int i = 0; i < 4; i++) {
        const uint8_t *c = face->corner[i];
        glTexCoord2f(SIDE_TEXCOORDS[i][0], SIDE_TEXCOORDS[i][1]);
        glVertex3f(c[0] ? x + cell_w : x, c[1] ? y - cell_h : y, c[2] ? z1 : z0);
    }
    glEnd();
}

static void raised_cell(const BlockRecord *b, float x, float y, float depth, float cell_w,
                        float cell_h) {
    float h = 0.0f;
    // Only records of blocks can be raised: the empty record of an unloaded value is not.
    for (int level = 0; level < TILEMAP_MAX_RAISED_LEVELS && (b->flags & BLOCK_RAISED); level++) {
        const float z0 = depth + h;
        const float z1 = depth + h + cell_w;
        for (int k = 0; k < 4; k++) {
            if (b->graphic[k] != 0) {
                side_face(k, b->graphic[k], x, y, z0, z1, cell_w, cell_h);
            }
        }
        // A run that reaches the last record has nothing to cap it.
        if (b - tile_map.blocks + 1 >= tile_map.block_count) {
            return;
        }
        b++;
        h += cell_w;
    }
    if (b->graphic[1] != 0) {
        flat_quad(b->graphic[1], b, x, y, depth + h, cell_w, cell_h);
        h = 0.0f;
    }
    flat_quad(b->graphic[0], b, x, y, depth + h, cell_w, cell_h);
}

static int draw_rect(DrawVariant variant, int x0, int y0, int columns, int rows, float left,
                     float top, float depth, float cell_w, float cell_h) {
    assert(tile_map.current_cells != nullptr);
    assert(x0 >= 0 && y0 >= 0 && columns >= 0 && rows >= 0);
    assert(x0 + columns <= tile_map.map_width && y0 + rows <= tile_map.map_height);
    const int32_t *row =
        tile_map.current_cells + x0 + static_cast<ptrdiff_t>(y0) * tile_map.map_width;
    float y = top;
    for (int r = 0; r < rows; r++) {
        float x = left;
        for (int c = 0; c < columns; c++) {
            const BlockRecord *b = tilemap_block_of(row[c]);
            if (variant == DRAW_BASE) {
                flat_quad(b->graphic[0], b, x, y, depth, cell_w, cell_h);
            } else if (variant == DRAW_OVERLAY) {
                flat_quad(b->graphic[1], b, x, y, depth, cell_w, cell_h);
            } else {
                raised_cell(b, x, y, depth, cell_w, cell_h);
            }
            x += cell_w;
        }
        y -= cell_h;
        row += tile_map.map_width;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------------------------

int tilemap_draw_base(int x0, int y0, int columns, int rows, float left, float top, float depth,
                      float cell_w, float cell_h) {
    return draw_rect(DRAW_BASE, x0, y0, columns, rows, left, top, depth, cell_w, cell_h);
}

int tilemap_draw_overlay(int x0, int y0, int columns, int rows, float left, float top, float depth,
                         float cell_w, float cell_h) {
    return draw_rect(DRAW_OVERLAY, x0, y0, columns, rows, left, top, depth, cell_w, cell_h);
}

int tilemap_draw_raised(int x0, int y0, int columns, int rows, float left, float top, float depth,
                        float cell_w, float cell_h) {
    return draw_rect(DRAW_RAISED, x0, y0, columns, rows, left, top, depth, cell_w, cell_h);
}
