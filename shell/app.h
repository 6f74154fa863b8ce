// The process: start-up, the paced frame loop and shutdown.
#pragma once

#include "shell/options.h"

// Start-up, from the command line to the music playing: true when the frames may begin; false
// when the program ends here (help, version, a command line not understood, a failed start),
// with its exit status in *status.
bool app_start(const Options &options, int *status);

// Starts the frame clock on shell.clock: the first frame's time counts from now, and the title
// shows a frame rate of 0.0 until a second has passed. app_start() does it last but one.
void app_start_clock();

// Draws and advances one frame: the clock and the title, the screens, the swap and the events.
void app_frame();

// Whether the program ends after this frame: a stop signal, Esc down, the window closed, or a GL
// error nothing can be drawn past (out of memory, a lost context), which app_frame() said.
bool app_should_end();

// One frame of the paced loop: app_frame(), then, unless app_should_end(), a sleep on
// shell.clock until the next frame is due at FRAME_RATE; a loop that fell more than a frame
// behind starts afresh from now instead of racing to catch up. False when the program ends.
bool app_paced_frame();

// Shutdown after the last frame: a run still in play ends, its best and the settings are stored,
// the window and the music go; 0, or 1 after a GL error nothing could be drawn past.
int app_finish();

// Does what the command line asks; for a run, the game from the start-up question to shutdown,
// app_paced_frame() until it is false or a stop signal comes.
// Returns the exit status: 0, 1 when the game cannot start or its GL failed, 2 for a command line
// not understood.
int app_run(const Options &options);
