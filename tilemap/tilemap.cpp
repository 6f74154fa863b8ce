// FMP tile-map reading into the one TileMap state.
