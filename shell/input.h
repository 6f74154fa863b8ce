// Input callbacks: the pointer, the keys, the button, touch, the gamepad and the focus, kept in
// the shell's record for each frame's input, and the volume keys.
#pragma once

#include "render/screen.h"
#include "shell/shell.h"

// A pointer position in whole pixels, y downwards: in the window as GLFW reports it, or in the
// picture's own window_width x window_height pixels.
struct PointerPoint {
    int x, y;
};

// Turns key repeat off, as start-up does before the callbacks are registered.
void input_disable_key_repeat();

// Handles a key event (GLFW key code; GLFW_PRESS, GLFW_REPEAT or GLFW_RELEASE; GLFW modifier
// bits): F1/F2 step the volume by 3 and send it, repeats counting only once key repeat is on;
// a press of P, Space or Esc is kept for the next frame, one of F11 or Alt+Enter asks for the
// other mode.
void key_callback(int key, int action, int mods);

// Handles a button event at time now (seconds): a press of the left button is kept for the next
// frame unless the window gained the focus less than FOCUS_CLICK_SECONDS before, which makes it
// the press that gave the focus. Presses that come without a change of focus (a display without
// a window manager) all count.
void mouse_button_callback(int button, int action, double now);

// The window gained (true) or lost (false) the focus at time now; a loss of a focus it had is
// kept for the next frame.
void focus_callback(bool gained, double now);

// The window was iconified (true) or restored; an iconify is kept for the next frame as a loss
// of the focus.
void iconify_callback(bool iconified);

// The input of the frame about to be drawn: the keys and the button held now, the events kept
// since the previous call, which it clears, and the pad as shell.pad's reader gives it, its
// stick moving the pointer over shell.clock.frame_time.
ScreenInput input_frame();

// Whether Esc ends the program: it counted in the frame just drawn, or it is down now.
bool input_escape();

// Whether a key has been pressed since start-up.
bool input_key_pressed();

// A touch at (x, y) of the window, as the pointer reports it: the pointer goes there, and a
// touch that began (began true) is kept for the next frame. The button's press comes as the
// button's own.
void input_touch(double x, double y, bool began);

// Asks for the pause, or for the end of one, as a press of P does.
void input_ask_pause();

// True once after F11 or Alt+Enter asked for the other mode.
bool input_take_mode_switch();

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

// Registers the callbacks on the window, then reports the pointer's position and the focus the
// window has now, which GLFW does not report by itself.
void input_register_callbacks();
