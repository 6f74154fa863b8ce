// Title, play, paused and lost screens: the game's top-level state machine and its texts.
#pragma once

#include "shell/shell.h"

// Fills the title logo's sprite; start-up calls it once after the world's sprites.
void screens_setup_logo();

// Sets a line the title screen shows at its top, in the game's font, until it is set again; null
// for none, as at start.
void screens_set_title_notice(const char *text);

// Sets the title's prompt in place of "Press Space to play" until it is set again; null for that
// one, as at start.
void screens_set_title_prompt(const char *text);

// Does one frame of screen work with dt seconds of frame time and the frame's input: a pending
// new game first, then the current screen's frame.
void screens_frame(double dt, const ScreenInput &input);

// The current screen.
GameScreen screens_current();

// Ends the frames' debug line, which ends in a carriage return, with a newline: before another
// line and when the program ends. Does nothing when no frame line is open.
void screens_end_debug_line();
