// Start-up, the paced frame loop and shutdown.

#include "shell/app.h"

#include "platform/message_box.h"
#include "render/font.h"
#include "render/gl_state.h"
#include "render/screen.h"
#include "shell/input.h"
#include "shell/screens.h"
#include "world/world_draw.h"

#include <GL/gl.h>      // Required for: glFlush
#include <GLFW/glfw3.h> // Required for: the window, its context, the clock and events
#include <cstdio>       // Required for: std::printf, std::snprintf
#include <ctime>        // Required for: nanosleep

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

#define MEDIA_MUSIC(file) static const char MUSIC_FILE[] = file;
#include "render/media_files.inc"

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

GLFWwindow *window = nullptr;
WindowMode window_mode = WINDOW_MODE_FULLSCREEN;
FMUSIC_MODULE *song = nullptr;
double frame_time = 0.0;
char title_text[256] = "";
bool new_game_pending = false;

static bool running = false;
static double previous_frame_time = 0.0;
static double fps = 0.0;
static double fps_update_time = 0.0;
static int fps_frames = 0;
// When the next frame may start; the pacing keeps a running deadline so the average rate is
// exact even though each sleep overshoots a little.
static double next_frame_due = 0.0;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static bool open_window() {
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    GLFWmonitor *monitor =
        window_mode == WINDOW_MODE_FULLSCREEN ? glfwGetPrimaryMonitor() : nullptr;
    window = glfwCreateWindow(window_width, window_height, "Skerrow", monitor, nullptr);
    if (window == nullptr) {
        return false;
    }
    glfwMakeContextCurrent(window);
    if (window_mode == WINDOW_MODE_FULLSCREEN) {
        glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_HIDDEN);
    }
    return true;
}

static void sleep_until(double due) {
    const double wait = due - glfwGetTime();
    if (wait <= 0.0) {
        return;
    }
    timespec ts;
    ts.tv_sec = static_cast<time_t>(wait);
    ts.tv_nsec = static_cast<long>((wait - static_cast<double>(ts.tv_sec)) * 1e9);
    nanosleep(&ts, nullptr);
}

// Sleeps until the next frame is due. A loop that fell more than a frame behind (a stall, a
// dragged window) starts afresh instead of racing to catch up.
static void pace_frame() {
    const double period = 1.0 / FRAME_RATE;
    next_frame_due += period;
    const double now = glfwGetTime();
    if (next_frame_due < now - period) {
        next_frame_due = now;
    }
    sleep_until(next_frame_due);
}

static void start_up_screens() {
    world_setup_drawing();
    screens_setup_logo();
    new_game_pending = false;
}

static void frame() {
    const double now = glfwGetTime();
    frame_time = now - previous_frame_time;
    // The figure from before this frame's update: a new figure reaches the title a frame later.
    std::snprintf(title_text, sizeof title_text, "Skerrow (%.1f FPS)", fps);
    if (now - fps_update_time > 1.0) {
        fps = fps_frames / (now - fps_update_time);
        fps_update_time = now;
        fps_frames = 0;
    }
    fps_frames += 1;
    previous_frame_time = now;
    glfwSetWindowTitle(window, title_text);

    screens_frame(frame_time);

    glFlush();
    glfwSwapBuffers(window);
    glfwPollEvents();

    if (glfwGetKey(window, GLFW_KEY_ESCAPE) != GLFW_RELEASE) {
        running = false;
    } else {
        running = !glfwWindowShouldClose(window);
    }
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

int app_run() {
    if (MessageBoxA(nullptr, "Would You Like To Run In Fullscreen Mode?", "Start FullScreen?",
                    MB_YESNO | MB_ICONQUESTION) == IDNO) {
        window_mode = WINDOW_MODE_WINDOW;
    }

    glfwInit();
    if (!open_window()) {
        glfwTerminate();
        return 0;
    }

    if (FSOUND_Init(44100, 16, 0x8002) == 0) {
        std::printf("Error in Sound init\n");
    }
    song = FMUSIC_LoadSong(MUSIC_FILE);
    if (song == nullptr) {
        std::printf("bouuuh \n");
    }

    init_graphics();
    build_font(0);

    glfwSetInputMode(window, GLFW_STICKY_KEYS, GLFW_FALSE);
    input_disable_key_repeat();
    input_register_callbacks();

    running = true;
    fps = 0.0;
    fps_frames = 0;
    previous_frame_time = glfwGetTime();
    fps_update_time = previous_frame_time;
    next_frame_due = previous_frame_time;

    start_up_screens();
    FMUSIC_PlaySong(song);

    while (running) {
        frame();
        if (running) {
            pace_frame();
        }
    }

    glfwTerminate();
    FMUSIC_FreeSong(song);
    return 0;
}
