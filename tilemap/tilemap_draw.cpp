// Tile-map drawing as flat and raised quads.
