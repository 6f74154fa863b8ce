// The bitmap font's display lists and text printing.
