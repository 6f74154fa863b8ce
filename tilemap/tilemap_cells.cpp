// Tile-map cells, layers and block animations.
