// Drawing of the play screen and the sky behind it.
#pragma once

// How long a marker takes to fade in, in seconds of frame time.
constexpr float MARKER_FADE_SECONDS = 0.2f;

// Fills the ring and pointer sprites and the sky colours; the shell calls it once at start-up.
void world_setup_drawing();

// Draws the sky, aiming line and pointer, runs world_step(dt), draws the satellite and every
// planet with its ring that can reach the picture (draw_sprite_if_seen).
void world_frame(float dt);

// Draws, over the play picture, a marker for what the view has lost: the satellite wholly outside
// the picture (a copy of its sprite in a ring at the nearest edge, at its place along that edge),
// and while it circles the next planet up above the top edge (a fainter one at the top, at the
// planet's x). Each fades in over MARKER_FADE_SECONDS of dt while it shows. Markers stay below
// the height top (pixels, y upwards), where the picture has lines of its own. Leaves blending
// off and the pixel projection popped.
void world_draw_markers(float dt, float top);

// Draws the sky for the title screen and leaves the pixel projection pushed (caller ends it).
void draw_background();
