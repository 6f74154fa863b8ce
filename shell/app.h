// The process: start-up, the paced frame loop, shutdown, and the state the shell shares.
#pragma once

#include "platform/sound.h"

struct GLFWwindow;

// How the window was opened, from the start-up question. Written once by app_run().
enum WindowMode { WINDOW_MODE_FULLSCREEN, WINDOW_MODE_WINDOW };

// Frames per second the loop is paced to: the world's pull, damping and scroll act once a frame
// and were tuned for this rate.
constexpr double FRAME_RATE = 30.0;

// Shell state shared by the frame loop, the screens and the callbacks. Written by app_run()
// (window, window_mode, song once at start-up; frame_time and title_text every frame); the
// screens set new_game_pending. Nothing resets them.
extern GLFWwindow *window;
extern WindowMode window_mode;
extern FMUSIC_MODULE *song;
extern double frame_time;
extern char title_text[256];
extern bool new_game_pending;

// Runs the game from the start-up question to shutdown; returns the exit status.
int app_run();
