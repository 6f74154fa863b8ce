// Bitmap font: 256 display lists cut from the 16 x 16 glyph sheet.
#pragma once

struct BitmapFont {
    int list_base; // first of the 256 display lists; glyph i is list_base + i
};

// The one font of the program. Written by build_font; never reset.
extern BitmapFont font;

// Creates the 256 glyph lists with the given texture bound.
void build_font(int texture);

// Prints text at (x, y) of the 1024 x 768 text space with glyph set 0 or 1 (above 1 counts as 1).
void print_text(int x, int y, const char *text, int set);

// Deletes the 256 glyph lists.
void delete_font();
