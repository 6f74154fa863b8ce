// 2D screen overlays: drift layers, bands, bars, debug lines, circles.
