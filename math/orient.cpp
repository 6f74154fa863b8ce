// Orientation frames computed without GL.
