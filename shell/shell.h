// The shell's state in one record, Shell shell: the window and its mode, the music's handle and
// volume, what the input callbacks keep for the next frame, the frame clock and its pacing, and
// the screens; with the rules that read nothing but the record.
#pragma once

#include "platform/sound.h"
#include "render/screen.h"
#include "render/sprite.h"
#include "shell/settings.h"

struct GLFWwindow;

// Frames per second the loop is paced to. Kept on purpose: the world's pull, damping and scroll
// act once a frame and were tuned for this rate, so a faster loop would play another game.
constexpr double FRAME_RATE = 30.0;

// The longest step, in seconds, the screens and the world advance by in one frame. Without it a
// stall (a suspend, a debugger, SIGSTOP) would move the satellite by the whole stall at once;
// every frame rate from 10 per second up is unchanged.
constexpr double MAX_FRAME_TIME = 0.1;

// How long after the window gains the focus a press still counts as the one that gave it.
constexpr double FOCUS_CLICK_SECONDS = 0.25;

// How the window is shown: full screen or a window.
enum WindowMode { WINDOW_MODE_FULLSCREEN, WINDOW_MODE_WINDOW };

// The top-level screens. Kept on purpose: the numbers are the game's own, even and with gaps;
// nothing stores them or counts with them, so a tidier numbering would gain nothing, and a new
// screen takes the next even number.
enum GameScreen {
    SCREEN_TITLE = 0,
    SCREEN_PLAY = 2,
    SCREEN_LOST = 4,
    SCREEN_PAUSED = 6,
};

// Everything the screens read of the keyboard, the mouse and the window in one frame. The frame
// loop fills it from the window (input_frame()); the tests fill it themselves.
struct ScreenInput {
    bool space;      // Space is down
    bool escape;     // Esc is down
    bool button;     // the left mouse button is down
    bool press;      // the left button went down since the previous frame; the press that gave
                     // the window its focus is none
    bool pause_key;  // P went down since the previous frame
    bool lost_focus; // the window lost the focus it had, or was iconified, since the previous frame
};

// The window's focus as its events told it: whether it has had the focus at all, whether it has
// it now, and since when (seconds).
struct WindowFocus {
    bool ever, now;
    double since;
};

// Where the picture is shown: the framebuffer and window sizes it was last fitted to (0 until
// the first frame), its place on the framebuffer (framebuffer pixels, y upwards) and in the
// window (window coordinates, y downwards), which the pointer is mapped through; the whole
// window until the frame loop finds another size.
struct PictureShown {
    int framebuffer_width = 0, framebuffer_height = 0;
    int window_w = 0, window_h = 0;
    PictureFit fit = {0, 0, window_width, window_height};
    double left = 0.0, top = 0.0;
    double width = window_width, height = window_height;
};

// The window's place and size before it went full screen; known once it has been a window.
struct WindowPlace {
    bool known;
    int x, y, width, height;
};

// The clock GLFW keeps, in seconds, and a sleep until a time on it: the frame clock's own.
double shell_glfw_time();
void shell_glfw_sleep_until(double due);

// The frame clock, all in seconds on the clock now() reads; sleep_until() returns once due has
// passed. A test puts a clock of its own in their place.
struct FrameClock {
    double (*now)() = shell_glfw_time;
    void (*sleep_until)(double due) = shell_glfw_sleep_until;
    double previous = 0.0;   // the previous frame's clock reading
    double frame_time = 0.0; // the step this frame's screens and world take, at most
                             // MAX_FRAME_TIME
    double fps = 0.0;        // the frame rate the title shows
    double fps_since = 0.0;  // when the frame rate was last figured
    int fps_frames = 0;      // frames since then
    // When the next frame may start: a running deadline, so the average rate is exact even
    // though each sleep overshoots a little.
    double next_due = 0.0;
};

// The screens' state machine and what its texts need.
struct ScreensState {
    GameScreen screen = SCREEN_TITLE;
    // Set when a game starts (2.5 s) and when it is lost (3 s); counts down each frame.
    float banner_timer = 0.0f;
    // The level banner's number. Kept on purpose: 1, and nothing changes it; the banner and its
    // fade time are what players know of a run's start.
    int level = 1;
    // Set by the title screen, consumed at the start of the next frame.
    bool new_game_pending = false;
    // The title logo; filled once by screens_setup_logo() at start-up.
    Sprite logo_sprite = {};
    // The title's notice line, or null.
    const char *title_notice = nullptr;
    // The left button is held from a press that may launch: one that began in a window with the
    // focus, not during a pause. Cleared when the button is up and when a pause begins.
    bool launch_held = false;
    // Set when a pause ends; the next play frame takes one ordinary frame's step and clears it.
    bool resume_pending = false;
    // A play frame printed the satellite's line, which ends in a carriage return, and no line
    // has ended it since.
    bool debug_line_open = false;
};

// Everything the shell keeps between frames. Nothing resets it while the program runs; a test
// starts from a fresh one (shell = Shell{}).
struct Shell {
    // The game window: opened by window_open(), null until then.
    GLFWwindow *window = nullptr;
    // Written by app_start() from the start-up question or the command line, and by
    // window_switch_mode() on F11 and Alt+Enter; read by the pointer's write-back.
    WindowMode window_mode = WINDOW_MODE_FULLSCREEN;
    // Written by window_switch_mode() as the window goes full screen.
    WindowPlace windowed = {};
    // Written by the frame loop when the framebuffer or the window changes size, the place in
    // the window by input_set_picture().
    PictureShown picture;

    // The loaded music, written by music_start(); null when it did not load, and every music
    // call then does nothing.
    FMUSIC_MODULE *song = nullptr;
    // Music master volume, 0 to VOLUME_MAX: the kept setting, written by app_start(), then
    // stepped by key_callback() on F1 and F2.
    int volume = VOLUME_DEFAULT;
    // Written by music_lower(): the music plays at a third of the volume while the game is
    // paused.
    bool music_lowered = false;

    // Whether held keys repeat: off from start-up (input_disable_key_repeat()) until the first
    // key press turns it on in key_callback().
    bool key_repeat = false;
    // Written by focus_callback().
    WindowFocus focus = {false, false, 0.0};
    // The presses and focus losses the callbacks kept since the previous frame; input_frame()
    // hands them over and clears them.
    ScreenInput kept = {};
    // Set by key_callback() on F11 or Alt+Enter, taken by input_take_mode_switch(): the frame
    // loop switches outside the callbacks.
    bool mode_switch_asked = false;

    // Written by app_start_clock(), app_frame() and the pacing of app_paced_frame().
    FrameClock clock;
    // The window title, formatted by app_frame() every frame.
    char title_text[256] = "";

    // Written by the screens (shell/screens.cpp).
    ScreensState screens;
};

// The one shell. Lives for the whole process; written by the shell's files (each field names its
// writer), read by them and by the tests.
extern Shell shell;

// The frame time the screens and the world get for the seconds elapsed since the previous
// frame: the elapsed time, at most MAX_FRAME_TIME.
double bound_frame_time(double elapsed);

// Keeps the volume and the mode the game is in now for the next run of the program: during the
// frames only if their lock is free now (else at the next chance), at the end waiting a while.
void shell_keep_settings(StoredWhen when);

// The run in play ended during the frames (lost, or back to the title): its best is stored, and
// the settings if a held lock put them off, each only if its lock is free now.
void shell_end_run();

// The program ends, however it ends: the run in play ends, and its best and the settings are
// stored, each waiting a while for its lock.
void shell_store_at_exit();
