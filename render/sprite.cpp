// Sprite drawing and the pixel projection.
