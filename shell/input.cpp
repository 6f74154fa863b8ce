// Input callbacks: the pointer, the keys, the button, touch, the gamepad and the focus gathered
// for each frame, and the music's volume.

#include "shell/input.h"

#include "platform/sound.h"
#include "render/screen.h"
#include "shell/music.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "world/world.h"

#include <GLFW/glfw3.h> // Required for: key codes, callback registration, cursor and size calls
#include <cmath>        // Required for: std::floor, std::ceil, std::lround, std::fabs

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static constexpr int VOLUME_STEP = 3;
// The pad's stick moves the pointer at this speed, in pixels a second, at full deflection, and
// not at all within the dead zone, where a worn stick rests; linear in between.
static constexpr float PAD_POINTER_SPEED = 640.0f;
static constexpr float PAD_DEAD_ZONE = 0.2f;
// A shoulder held steps the volume again as a held key repeats: after a delay, then steadily.
static constexpr double PAD_REPEAT_DELAY = 0.5;
static constexpr double PAD_REPEAT_INTERVAL = 0.05;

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

// Steps the volume by delta within its bounds and sends it.
static void step_volume(int delta) {
    shell.volume = clamp_int(shell.volume + delta, 0, VOLUME_MAX);
    FMUSIC_SetMasterVolume(shell.song, music_level());
}

static bool key_down(int key) {
    return shell.window != nullptr && glfwGetKey(shell.window, key) == GLFW_PRESS;
}

static void on_cursor(GLFWwindow *, double x, double y) {
    const PointerPoint p = map_pointer(x, y);
    mouse_pos_callback(p.x, p.y);
}

// The pointer's speed along one axis of the stick, in pixels a second.
static float stick_speed(float axis) {
    const float deflection = std::fabs(axis) > 1.0f ? 1.0f : std::fabs(axis);
    if (deflection <= PAD_DEAD_ZONE) {
        return 0.0f;
    }
    const float speed = PAD_POINTER_SPEED * (deflection - PAD_DEAD_ZONE) / (1.0f - PAD_DEAD_ZONE);
    return axis < 0.0f ? -speed : speed;
}

// The whole pixels of a motion, what is left of it kept in *rest for the next frame's; a stick
// back in its dead zone drops the rest.
static int whole_pixels(float speed, double dt, float *rest) {
    if (speed == 0.0f) {
        *rest = 0.0f;
        return 0;
    }
    *rest += static_cast<float>(speed * dt);
    const int pixels = static_cast<int>(*rest);
    *rest -= static_cast<float>(pixels);
    return pixels;
}

// The shoulders step the volume once a press and again while held; with both held they cancel.
// True when they stepped it.
static bool pad_volume(const GamepadState &now, const GamepadState &before, double dt) {
    PadInput &pad = shell.pad;
    const bool left = now.buttons[GAMEPAD_LEFT_SHOULDER];
    const bool right = now.buttons[GAMEPAD_RIGHT_SHOULDER];
    const bool left_down = left && !before.buttons[GAMEPAD_LEFT_SHOULDER];
    const bool right_down = right && !before.buttons[GAMEPAD_RIGHT_SHOULDER];
    if (left_down || right_down) {
        step_volume(VOLUME_STEP * ((right_down ? 1 : 0) - (left_down ? 1 : 0)));
        pad.repeat_in = PAD_REPEAT_DELAY;
        return true;
    }
    if (left == right) {
        return false;
    }
    pad.repeat_in -= dt;
    bool stepped = false;
    for (; pad.repeat_in <= 0.0; pad.repeat_in += PAD_REPEAT_INTERVAL) {
        step_volume(right ? VOLUME_STEP : -VOLUME_STEP);
        stepped = true;
    }
    return stepped;
}

// The pad's part of a frame's input: A as the left button (and on the title as Space), Start as
// P, Back as an Esc that only ends runs, the shoulders as F1 and F2, the stick as the pointer.
static void pad_frame(ScreenInput *input, double dt) {
    PadInput &pad = shell.pad;
    // No pad connected reads as one with every button up: a pad leaving lets its buttons go.
    GamepadState now = {};
    pad.read(&now);
    const GamepadState &before = pad.before;
    const bool south_down = now.buttons[GAMEPAD_SOUTH] && !before.buttons[GAMEPAD_SOUTH];
    input->button = input->button || now.buttons[GAMEPAD_SOUTH];
    input->press = input->press || south_down;
    input->play_press = input->play_press || south_down;
    input->pause_key =
        input->pause_key || (now.buttons[GAMEPAD_START] && !before.buttons[GAMEPAD_START]);
    input->back = now.buttons[GAMEPAD_BACK];
    input->volume_step = pad_volume(now, before, dt) || input->volume_step;

    const int dx = whole_pixels(stick_speed(now.stick_x), dt, &pad.rest_x);
    const int dy = whole_pixels(stick_speed(now.stick_y), dt, &pad.rest_y);
    if (dx != 0 || dy != 0) {
        mouse_x = static_cast<float>(clamp_int(static_cast<int>(mouse_x) + dx, 0, window_width));
        mouse_y = static_cast<float>(clamp_int(static_cast<int>(mouse_y) + dy, 0, window_height));
    }
    bool used = stick_speed(now.stick_x) != 0.0f || stick_speed(now.stick_y) != 0.0f;
    for (int b = 0; b < GAMEPAD_BUTTON_COUNT; b++) {
        used = used || (now.buttons[b] && !before.buttons[b]);
    }
    if (used) {
        shell.aiming = AIM_PAD;
    }
    pad.before = now;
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
        } else if (key == GLFW_KEY_SPACE) {
            shell.kept.space = true;
        } else if (key == GLFW_KEY_ESCAPE) {
            shell.kept.escape = true;
        }
    }
    // Held keys arrive as repeats; they only count once the first press has turned repeat on.
    if (action == GLFW_REPEAT && !shell.key_repeat) {
        return;
    }
    shell.key_repeat = true;
    if (key == GLFW_KEY_F1 || key == GLFW_KEY_F2) {
        step_volume(key == GLFW_KEY_F1 ? -VOLUME_STEP : VOLUME_STEP);
        shell.kept.volume_step = true;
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
    // A press and its release between two frames leave the keys' and the button's state as it
    // was: the callbacks kept the press, and it counts in this frame as the key held would.
    ScreenInput input = shell.kept;
    shell.kept = {};
    input.space = input.space || key_down(GLFW_KEY_SPACE);
    input.escape = input.escape || key_down(GLFW_KEY_ESCAPE);
    input.button = shell.window != nullptr &&
                   glfwGetMouseButton(shell.window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
    pad_frame(&input, shell.clock.frame_time);
    shell.frame_escape = input.escape;
    return input;
}

bool input_escape() {
    return shell.frame_escape || key_down(GLFW_KEY_ESCAPE);
}

bool input_key_pressed() {
    // Key repeat comes on at the first press of any key.
    return shell.key_repeat;
}

void input_touch(double x, double y, bool began) {
    const PointerPoint p = map_pointer(x, y);
    mouse_pos_callback(p.x, p.y);
    shell.aiming = AIM_TOUCH;
    if (began) {
        shell.kept.play_press = true;
    }
}

void input_ask_pause() {
    shell.kept.pause_key = true;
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
    if (static_cast<float>(cx) != mouse_x || static_cast<float>(cy) != mouse_y) {
        shell.aiming = AIM_MOUSE;
    }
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
