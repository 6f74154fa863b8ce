// The game window: opening it with its icon and its smallest size, and the switch between a
// window and full screen.
#pragma once

// The smallest window the player can resize the game to; the picture is scaled down into it.
constexpr int WINDOW_MIN_WIDTH = 320;
constexpr int WINDOW_MIN_HEIGHT = 240;

// Opens shell.window in shell.window_mode (full screen at the picture's size, or a resizable
// window of it), makes its context current, gives it the game's icon where the icon files read,
// and hides the pointer in full screen; its largest size is what its context can show the
// picture across (render_context_limits()), which the picture is fitted within too. False, with
// nothing opened, when GLFW cannot open it.
bool window_open();

// Asks a window (not full screen) of width x height that is larger than its size limits back
// within them; true when it asked. A window manager that honours the limits never lets it grow
// so, but without one any size goes through.
bool window_keep_within_limits(int width, int height);

// Switches between the window and full screen at the desktop's own resolution: the window comes
// back at the size and place it had. Updates shell.window_mode. Does nothing where the monitor
// has no video mode to take: a web page, whose full screen is the page's own.
void window_switch_mode();
