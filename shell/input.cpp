// Input callbacks: the pointer, the keys, the button and the focus gathered for each frame, and
// the music's volume.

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
// While the game is paused the music plays at this fraction of the volume.
static constexpr int VOLUME_LOWERED_DIVISOR = 3;

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

int volume = VOLUME_DEFAULT;
bool key_repeat = false;

// The events kept for the next frame; input_frame() hands them over and clears them.
static ScreenInput kept_events = {};
static bool mode_switch_asked = false;
static bool music_lowered = false;
WindowFocus window_focus = {false, false, 0.0};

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

static void on_key(GLFWwindow *, int key, int, int action, int mods) {
    key_callback(key, action, mods);
}

static void on_button(GLFWwindow *, int button, int action, int) {
    mouse_button_callback(button, action, glfwGetTime());
}

static void on_focus(GLFWwindow *, int gained) {
    focus_callback(gained == GLFW_TRUE, glfwGetTime());
}

static void on_iconify(GLFWwindow *, int iconified) {
    iconify_callback(iconified == GLFW_TRUE);
}

static bool key_down(int key) {
    return window != nullptr && glfwGetKey(window, key) == GLFW_PRESS;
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

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void input_disable_key_repeat() {
    key_repeat = false;
}

void key_callback(int key, int action, int mods) {
    if (action == GLFW_RELEASE) {
        return;
    }
    // The pause and the mode switch act once per press, however long the key is held.
    if (action == GLFW_PRESS) {
        const bool enter = key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER;
        if (key == GLFW_KEY_F11 || (enter && (mods & GLFW_MOD_ALT) != 0)) {
            mode_switch_asked = true;
        } else if (key == GLFW_KEY_P) {
            kept_events.pause_key = true;
        }
    }
    // Held keys arrive as repeats; they only count once the first press has turned repeat on.
    if (action == GLFW_REPEAT && !key_repeat) {
        return;
    }
    key_repeat = true;
    if (key == GLFW_KEY_F1) {
        volume = clamp_int(volume - VOLUME_STEP, 0, VOLUME_MAX);
        FMUSIC_SetMasterVolume(song, music_level());
    } else if (key == GLFW_KEY_F2) {
        volume = clamp_int(volume + VOLUME_STEP, 0, VOLUME_MAX);
        FMUSIC_SetMasterVolume(song, music_level());
    }
}

void mouse_button_callback(int button, int action, double now) {
    if (button != GLFW_MOUSE_BUTTON_LEFT || action != GLFW_PRESS) {
        return;
    }
    // The window manager hands the click that focused the window on to it, just after the focus
    // (in the same batch of events or the next): that click only brings the game back. A press
    // that reaches a window without the focus changing (no window manager, the keyboard's focus
    // on the root) is the player's own.
    const WindowFocus &f = window_focus;
    if (!(f.now && now - f.since < FOCUS_CLICK_SECONDS)) {
        kept_events.press = true;
    }
}

void focus_callback(bool gained, double now) {
    if (gained) {
        if (!window_focus.now) {
            window_focus.since = now;
        }
        window_focus.now = true;
        window_focus.ever = true;
        return;
    }
    if (window_focus.now) {
        kept_events.lost_focus = true;
    }
    window_focus.now = false;
}

void iconify_callback(bool iconified) {
    if (iconified) {
        kept_events.lost_focus = true;
    }
}

ScreenInput input_frame() {
    ScreenInput input = kept_events;
    kept_events = {};
    input.space = key_down(GLFW_KEY_SPACE);
    input.escape = key_down(GLFW_KEY_ESCAPE);
    input.button =
        window != nullptr && glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
    return input;
}

bool input_take_mode_switch() {
    const bool asked = mode_switch_asked;
    mode_switch_asked = false;
    return asked;
}

void input_lower_music(bool lowered) {
    music_lowered = lowered;
    FMUSIC_SetMasterVolume(song, music_level());
}

int music_level() {
    return music_lowered ? volume / VOLUME_LOWERED_DIVISOR : volume;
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

void input_register_callbacks() {
    glfwSetKeyCallback(window, on_key);
    glfwSetCursorPosCallback(window, on_cursor);
    glfwSetMouseButtonCallback(window, on_button);
    glfwSetWindowFocusCallback(window, on_focus);
    glfwSetWindowIconifyCallback(window, on_iconify);
    // GLFW 3 does not report the current state on registration; the world needs the pointer from
    // the start, and the focus rules need to know whether the window has the focus already.
    double x = 0;
    double y = 0;
    glfwGetCursorPos(window, &x, &y);
    on_cursor(window, x, y);
    if (glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE) {
        on_focus(window, GLFW_TRUE);
    }
}
