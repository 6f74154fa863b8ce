// The fixed window size every drawing works in, and the sky colours the overlays share.
#pragma once

// The window is opened at this size and held there; drawing never reads the real size back.
extern const int window_width;
extern const int window_height;

// Sky gradient, red/green/blue. Written once by world_setup_drawing() at start-up; never reset.
extern float gradient_top[3];
extern float gradient_bottom[3];
