// The bitmap font's 256 glyph display lists and text printing.

#include "render/font.h"

#include "render/quad.h"

#include <GL/gl.h> // Required for: display lists, glCallLists, matrix stacks
#include <cassert> // Required for: assert
#include <cstring> // Required for: std::strlen

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static constexpr int GLYPH_COUNT = 256;
static constexpr float CELL = 1.0f / 16.0f;
static constexpr int GLYPH_SIZE = 32;
// Less than the glyph size: neighbouring quads overlap so the sheet's glyphs sit close together.
static constexpr double GLYPH_ADVANCE = 28.0;

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

struct BitmapFont {
    int list_base; // first of the 256 display lists; glyph i is list_base + i
};

// The one font of the program. Written by build_font; never reset.
static BitmapFont font = {0};

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void build_font(int texture) {
    font.list_base = static_cast<int>(glGenLists(GLYPH_COUNT));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    for (int i = 0; i < GLYPH_COUNT; i++) {
        const float cx = static_cast<float>(i % 16) / 16.0f;
        const float cy = static_cast<float>(i / 16) / 16.0f;
        glNewList(static_cast<GLuint>(font.list_base + i), GL_COMPILE);
        render_textured_quad(0, 0, GLYPH_SIZE, GLYPH_SIZE, cx, 1 - cy - CELL, cx + CELL, 1 - cy);
        glTranslated(GLYPH_ADVANCE, 0, 0);
        glEndList();
    }
}

int font_list_base() {
    return font.list_base;
}

int text_width(const char *text) {
    const size_t n = std::strlen(text);
    return n == 0 ? 0 : static_cast<int>(GLYPH_ADVANCE) * static_cast<int>(n - 1) + GLYPH_SIZE;
}

void print_text(int x, int y, const char *text, int set) {
    assert(set >= 0);
    if (set > 1) {
        set = 1;
    }
    glDisable(GL_DEPTH_TEST);
    // Text lives in its own 1024 x 768 space, whatever the window size.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, TEXT_SPACE_WIDTH, 0, TEXT_SPACE_HEIGHT, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(x, y, 0);
    // Bytes are signed: printable characters start at list_base, high bytes fall below it.
    glListBase(static_cast<GLuint>(font.list_base - 32 + 128 * set));
    glCallLists(static_cast<GLsizei>(std::strlen(text)), GL_BYTE, text);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_DEPTH_TEST);
}

void delete_font() {
    glDeleteLists(static_cast<GLuint>(font.list_base), GLYPH_COUNT);
}
