// Drawing of the play screen and the sky behind it.
#pragma once

#include "render/sprite.h"

// Capture ring and mouse pointer sprites. Filled once by world_setup_drawing(); never reset.
extern Sprite ring_sprite;
extern Sprite cursor_sprite;

// Fills ring_sprite, cursor_sprite and the sky colours; the shell calls it once at start-up.
void world_setup_drawing();

// Draws the sky, aiming line and pointer, steps the satellite, draws it and every planet.
void world_frame(float dt);

// Draws the sky for the title screen and leaves the pixel projection pushed (caller ends it).
void draw_background();
