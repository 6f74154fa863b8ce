// PNG icons read into memory, for the window's icon.
#pragma once

// The largest icon file read: a 256 x 256 PNG of ours takes a few tens of kilobytes, and even
// stored without compression it stays below this.
constexpr long long ICON_MAX_FILE_BYTES = 1LL << 20;

// Reads the size x size PNG at path into rgba (size * size * 4 bytes, top row first, left to
// right, red, green, blue, alpha); false when it is missing, no regular file, larger than
// ICON_MAX_FILE_BYTES, no PNG, or a picture of another size. Nothing waits on a FIFO.
bool icon_load_png(const char *path, int size, unsigned char *rgba);
