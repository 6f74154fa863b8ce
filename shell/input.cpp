// Input callbacks: the pointer position, the window size hold, and the music volume keys.

#include "shell/input.h"

#include "render/screen.h"
#include "shell/app.h"
#include "world/world.h"

#include <GLFW/glfw3.h> // Required for: key codes, callback registration, cursor and size calls
#include <cmath>        // Required for: std::floor

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static constexpr int VOLUME_STEP = 3;
static constexpr int VOLUME_MAX = 255;

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

int volume = 150;
bool key_repeat = false;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static int clamp_int(int v, int low, int high) {
    return v < low ? low : (v > high ? high : v);
}

static void on_key(GLFWwindow *, int key, int, int action, int) {
    key_callback(key, action);
}

static void on_cursor(GLFWwindow *, double x, double y) {
    mouse_pos_callback(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
}

static void on_size(GLFWwindow *, int width, int height) {
    window_size_callback(width, height);
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void input_disable_key_repeat() {
    key_repeat = false;
}

void key_callback(int key, int action) {
    if (action == GLFW_RELEASE) {
        return;
    }
    // Held keys arrive as repeats; they only count once the first press has turned repeat on.
    if (action == GLFW_REPEAT && !key_repeat) {
        return;
    }
    key_repeat = true;
    if (key == GLFW_KEY_F1) {
        volume = clamp_int(volume - VOLUME_STEP, 0, VOLUME_MAX);
        FMUSIC_SetMasterVolume(song, volume);
    } else if (key == GLFW_KEY_F2) {
        volume = clamp_int(volume + VOLUME_STEP, 0, VOLUME_MAX);
        FMUSIC_SetMasterVolume(song, volume);
    }
}

void mouse_pos_callback(int x, int y) {
    // Both ends are included: the pointer past the right edge reads 640, not 639.
    mouse_x = static_cast<float>(clamp_int(x, 0, window_width));
    mouse_y = static_cast<float>(clamp_int(y, 0, window_height));
    // In full screen the pointer is hidden; writing the clamped position back keeps GLFW's idea
    // of it inside the window, so moving back from beyond an edge takes effect at once.
    if (window_mode == WINDOW_MODE_FULLSCREEN && window != nullptr) {
        glfwSetCursorPos(window, static_cast<int>(mouse_x), static_cast<int>(mouse_y));
    }
}

void window_size_callback(int, int) {
    // Drawing assumes 640 x 480 throughout; a size that already matches leaves GLFW nothing to do.
    if (window != nullptr) {
        glfwSetWindowSize(window, window_width, window_height);
    }
}

void input_register_callbacks() {
    glfwSetKeyCallback(window, on_key);
    glfwSetCursorPosCallback(window, on_cursor);
    // GLFW 3 does not report the current state on registration; the world needs it from the start.
    double x = 0;
    double y = 0;
    glfwGetCursorPos(window, &x, &y);
    on_cursor(window, x, y);
    glfwSetWindowSizeCallback(window, on_size);
    int width = 0;
    int height = 0;
    glfwGetWindowSize(window, &width, &height);
    on_size(window, width, height);
}
