// Input callbacks: pointer tracking, the window size hold, and the music volume keys.
#pragma once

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

// Clamps the pointer to the window into mouse_x/mouse_y; in full screen writes it back.
void mouse_pos_callback(int x, int y);

// Holds the window at 640 x 480, whatever size was reported.
void window_size_callback(int width, int height);

// Registers the three callbacks on the window and calls the pointer and size ones once.
void input_register_callbacks();
