// Bitmap font: 256 display lists cut from the 16 x 16 glyph sheet.
#pragma once

// The space text is placed in, whatever the window's size: x to the right, y upwards.
constexpr int TEXT_SPACE_WIDTH = 1024;
constexpr int TEXT_SPACE_HEIGHT = 768;

// Creates the 256 glyph lists of the program's one font with the given texture bound.
void build_font(int texture);

// The first of the font's 256 display lists (glyph i is list i after it); 0 before build_font.
int font_list_base();

// The width in text units of the glyph quads print_text() draws for printable text: each glyph
// advances 28 units, and the last one's quad is 32 wide.
int text_width(const char *text);

// Prints text at (x, y) of the 1024 x 768 text space with glyph set 0 or 1 (above 1 counts as 1).
void print_text(int x, int y, const char *text, int set);

// Deletes the 256 glyph lists.
void delete_font();
