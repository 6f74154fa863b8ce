// Bitmap font: 256 display lists cut from the 16 x 16 glyph sheet.
#pragma once

// Creates the 256 glyph lists of the program's one font with the given texture bound.
void build_font(int texture);

// The first of the font's 256 display lists (glyph i is list i after it); 0 before build_font.
int font_list_base();

// Prints text at (x, y) of the 1024 x 768 text space with glyph set 0 or 1 (above 1 counts as 1).
void print_text(int x, int y, const char *text, int set);

// Deletes the 256 glyph lists.
void delete_font();
