// Input callbacks: the pointer position, the window size hold, and the music volume keys.

#include "shell/input.h"

#include "render/screen.h"
#include "shell/app.h"
#include "world/world.h"

#include <GLFW/glfw3.h> // Required for: key codes, callback registration, cursor and size calls
#include <cmath>        // Required for: std::floor, std::ceil, std::lround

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

// Where the picture lies in the window, in window coordinates with y downwards; the whole window
// until the frame loop finds the framebuffer another size.
struct PictureView {
    double left, top, width, height;
};
static PictureView picture_view = {0.0, 0.0, static_cast<double>(window_width),
                                   static_cast<double>(window_height)};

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
    const PointerPoint p = map_pointer(x, y);
    mouse_pos_callback(p.x, p.y);
}

// Rounds a window coordinate to the nearest whole pixel that still lies on the shown picture.
static int inside_pixel(double v, double low, double length) {
    const double first = std::ceil(low);
    const double last = std::floor(low + length);
    double r = static_cast<double>(std::lround(v));
    r = r < first ? first : (r > last ? last : r);
    return static_cast<int>(r);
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
    const int cx = clamp_int(x, 0, window_width);
    const int cy = clamp_int(y, 0, window_height);
    mouse_x = static_cast<float>(cx);
    mouse_y = static_cast<float>(cy);
    // In full screen the pointer is hidden; putting it back on the picture when it strays onto
    // the bars keeps it from wandering off unseen, so moving back takes effect at once. Every
    // write-back makes a motion event of its own: it lands on the picture, where the clamp moves
    // nothing, so it is never written back again.
    if (window_mode == WINDOW_MODE_FULLSCREEN && window != nullptr && (cx != x || cy != y)) {
        const PointerPoint back = unmap_pointer(cx, cy);
        glfwSetCursorPos(window, back.x, back.y);
    }
}

void input_set_picture(const PictureFit &fit, int framebuffer_width, int framebuffer_height,
                       int window_w, int window_h) {
    if (framebuffer_width <= 0 || framebuffer_height <= 0 || window_w <= 0 || window_h <= 0) {
        return;
    }
    // GLFW reports the pointer in window coordinates, which need not be framebuffer pixels.
    const double sx = static_cast<double>(window_w) / framebuffer_width;
    const double sy = static_cast<double>(window_h) / framebuffer_height;
    picture_view.left = fit.x * sx;
    picture_view.top = (framebuffer_height - fit.y - fit.height) * sy;
    picture_view.width = fit.width * sx;
    picture_view.height = fit.height * sy;
}

PointerPoint map_pointer(double x, double y) {
    const double px = (x - picture_view.left) * window_width / picture_view.width;
    const double py = (y - picture_view.top) * window_height / picture_view.height;
    // Far outside any window a position stays far outside, without overflowing an int.
    const double limit = 1e9;
    return {static_cast<int>(std::floor(px < -limit ? -limit : (px > limit ? limit : px))),
            static_cast<int>(std::floor(py < -limit ? -limit : (py > limit ? limit : py)))};
}

PointerPoint unmap_pointer(int x, int y) {
    const double wx = picture_view.left + x * picture_view.width / window_width;
    const double wy = picture_view.top + y * picture_view.height / window_height;
    return {inside_pixel(wx, picture_view.left, picture_view.width),
            inside_pixel(wy, picture_view.top, picture_view.height)};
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
