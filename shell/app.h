// The process: start-up, the paced frame loop, shutdown, and the state the shell shares.
#pragma once

#include "platform/sound.h"
#include "shell/options.h"

struct GLFWwindow;

// How the window was opened, from the start-up question. Written once by app_run().
enum WindowMode { WINDOW_MODE_FULLSCREEN, WINDOW_MODE_WINDOW };

// Frames per second the loop is paced to: the world's pull, damping and scroll act once a frame
// and were tuned for this rate.
constexpr double FRAME_RATE = 30.0;

// The longest step, in seconds, the screens and the world advance by in one frame. Without it a
// stall (a suspend, a debugger, SIGSTOP) would move the satellite by the whole stall at once;
// every frame rate from 10 per second up is unchanged.
constexpr double MAX_FRAME_TIME = 0.1;

// Shell state shared by the frame loop, the screens and the callbacks. Written once by app_run()
// at start-up; nothing resets them.
extern GLFWwindow *window;
extern WindowMode window_mode;
extern FMUSIC_MODULE *song;

// The frame time the screens and the world get for the seconds elapsed since the previous
// frame: the elapsed time, at most MAX_FRAME_TIME.
double bound_frame_time(double elapsed);

// Keeps the volume and the mode the game is in now for the next run of the program.
void app_keep_settings();

// Start-up, from the command line to the music playing: true when the frames may begin; false
// when the program ends here (help, version, a command line not understood, a failed start),
// with its exit status in *status.
bool app_start(const Options &options, int *status);

// Draws and advances one frame: the clock and the title, the screens, the swap and the events.
void app_frame();

// Whether the program ends after this frame: a stop signal, Esc down, or the window closed.
bool app_should_end();

// Shutdown after the last frame: a run still in play ends, the window and the music go; 0.
int app_finish();

// Does what the command line asks; for a run, the game from the start-up question to shutdown,
// app_frame() paced to FRAME_RATE until app_should_end().
// Returns the exit status: 0, 1 when the game cannot start, 2 for a command line not understood.
int app_run(const Options &options);
