// Input callbacks: the pointer, the keys, the button and the focus gathered for each frame, and
// the music's volume.

#include "shell/input.h"

#include "platform/sound.h"
#include "render/screen.h"
#include "shell/music.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "world/world.h"

#include <GLFW/glfw3.h> // Required for: key codes, callback registration, cursor and size calls
#include <cmath>        // Required for: std::floor, std::ceil, std::lround

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static constexpr int VOLUME_STEP = 3;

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
    mouse_button_callback(button, action, shell.clock.now());
}

static void on_focus(GLFWwindow *, int gained) {
    focus_callback(gained == GLFW_TRUE, shell.clock.now());
}

static void on_iconify(GLFWwindow *, int iconified) {
    iconify_callback(iconified == GLFW_TRUE);
}

static bool key_down(int key) {
    return shell.window != nullptr && glfwGetKey(shell.window, key) == GLFW_PRESS;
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
    shell.key_repeat = false;
}

void key_callback(int key, int action, int mods) {
    if (action == GLFW_RELEASE) {
        return;
    }
    // The pause and the mode switch act once per press, however long the key is held.
    if (action == GLFW_PRESS) {
        const bool enter = key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER;
        if (key == GLFW_KEY_F11 || (enter && (mods & GLFW_MOD_ALT) != 0)) {
            shell.mode_switch_asked = true;
        } else if (key == GLFW_KEY_P) {
            shell.kept.pause_key = true;
        }
    }
    // Held keys arrive as repeats; they only count once the first press has turned repeat on.
    if (action == GLFW_REPEAT && !shell.key_repeat) {
        return;
    }
    shell.key_repeat = true;
    if (key == GLFW_KEY_F1) {
        shell.volume = clamp_int(shell.volume - VOLUME_STEP, 0, VOLUME_MAX);
        FMUSIC_SetMasterVolume(shell.song, music_level());
    } else if (key == GLFW_KEY_F2) {
        shell.volume = clamp_int(shell.volume + VOLUME_STEP, 0, VOLUME_MAX);
        FMUSIC_SetMasterVolume(shell.song, music_level());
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
    const WindowFocus &f = shell.focus;
    if (!(f.now && now - f.since < FOCUS_CLICK_SECONDS)) {
        shell.kept.press = true;
    }
}

void focus_callback(bool gained, double now) {
    WindowFocus &f = shell.focus;
    if (gained) {
        if (!f.now) {
            f.since = now;
        }
        f.now = true;
        f.ever = true;
        return;
    }
    if (f.now) {
        shell.kept.lost_focus = true;
    }
    f.now = false;
}

void iconify_callback(bool iconified) {
    if (iconified) {
        shell.kept.lost_focus = true;
    }
}

ScreenInput input_frame() {
    ScreenInput input = shell.kept;
    shell.kept = {};
    input.space = key_down(GLFW_KEY_SPACE);
    input.escape = key_down(GLFW_KEY_ESCAPE);
    input.button = shell.window != nullptr &&
                   glfwGetMouseButton(shell.window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
    return input;
}

bool input_take_mode_switch() {
    const bool asked = shell.mode_switch_asked;
    shell.mode_switch_asked = false;
    return asked;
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
    if (shell.window_mode == WINDOW_MODE_FULLSCREEN && shell.window != nullptr &&
        (cx != x || cy != y)) {
        const PointerPoint back = unmap_pointer(cx, cy);
        glfwSetCursorPos(shell.window, back.x, back.y);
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
    PictureShown &shown = shell.picture;
    shown.left = fit.x * sx;
    shown.top = (framebuffer_height - fit.y - fit.height) * sy;
    shown.width = fit.width * sx;
    shown.height = fit.height * sy;
}

PointerPoint map_pointer(double x, double y) {
    const PictureShown &shown = shell.picture;
    const double px = (x - shown.left) * window_width / shown.width;
    const double py = (y - shown.top) * window_height / shown.height;
    // Far outside any window a position stays far outside, without overflowing an int.
    const double limit = 1e9;
    return {static_cast<int>(std::floor(px < -limit ? -limit : (px > limit ? limit : px))),
            static_cast<int>(std::floor(py < -limit ? -limit : (py > limit ? limit : py)))};
}

PointerPoint unmap_pointer(int x, int y) {
    const PictureShown &shown = shell.picture;
    const double wx = shown.left + x * shown.width / window_width;
    const double wy = shown.top + y * shown.height / window_height;
    return {inside_pixel(wx, shown.left, shown.width), inside_pixel(wy, shown.top, shown.height)};
}

void input_register_callbacks() {
    GLFWwindow *window = shell.window;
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
