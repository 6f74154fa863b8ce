// Modal message boxes on SDL2.
