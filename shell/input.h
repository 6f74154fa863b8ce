// Input callbacks: pointer tracking, the window size hold, and the music volume keys.
#pragma once

#include "render/screen.h"

// A pointer position in whole pixels, y downwards: in the window as GLFW reports it, or in the
// picture's own window_width x window_height pixels.
struct PointerPoint {
    int x, y;
};

// Music master volume, 0..255; starts at 150. Written by key_callback; never reset.
extern int volume;

// Whether held keys repeat; off from start-up until the first key press. Written by
// input_disable_key_repeat() and key_callback.
extern bool key_repeat;

// Turns key repeat off, as start-up does before the callbacks are registered.
void input_disable_key_repeat();

// Handles a key event (GLFW key code; GLFW_PRESS, GLFW_REPEAT or GLFW_RELEASE): F1/F2 step the
// volume by 3 and send it; repeats count as presses only once key repeat is on.
void key_callback(int key, int action);

// Clamps the pointer (picture pixels) to the picture into mouse_x/mouse_y; in full screen writes
// the clamped position back to the system pointer, only when the clamp moved it.
void mouse_pos_callback(int x, int y);

// Tells the pointer mapping where the picture is shown (fit, in framebuffer pixels) on a
// framebuffer and a window of the given sizes; an empty framebuffer or window changes nothing.
void input_set_picture(const PictureFit &fit, int framebuffer_width, int framebuffer_height,
                       int window_w, int window_h);

// Maps a pointer position in the window into picture pixels, rounded down and not clamped.
PointerPoint map_pointer(double x, double y);

// The window position of a picture point, rounded to a whole pixel of the shown picture, so
// that map_pointer takes it back inside the picture.
PointerPoint unmap_pointer(int x, int y);

// Holds the window at 640 x 480, whatever size was reported.
void window_size_callback(int width, int height);

// Registers the three callbacks on the window and calls the pointer and size ones once.
void input_register_callbacks();
