// Drawing of the play screen and the sky behind it.
#pragma once

// Fills the ring and pointer sprites and the sky colours; the shell calls it once at start-up.
void world_setup_drawing();

// Draws the sky, aiming line and pointer, runs world_step(dt), draws the satellite and every
// planet with its ring that can reach the picture (draw_sprite_if_seen).
void world_frame(float dt);

// Draws the sky for the title screen and leaves the pixel projection pushed (caller ends it).
void draw_background();
