// The game window: its opening, its icon, its size limits and the full-screen switch.

#include "shell/window.h"

#include "platform/icon_file.h"
#include "render/screen.h"
#include "shell/shell.h"

#include <GLFW/glfw3.h> // Required for: window creation, icons, monitors and the cursor
#include <cstdio>       // Required for: std::printf

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

struct IconFile {
    int size;
    const char *path;
};

static constexpr IconFile icon_files[] = {
#define MEDIA_ICON(size, file) {size, file},
#include "render/media_files.inc"
};

static constexpr int ICON_COUNT = sizeof icon_files / sizeof icon_files[0];

static constexpr int icon_bytes_total() {
    int total = 0;
    for (const IconFile &icon : icon_files) {
        total += icon.size * icon.size * 4;
    }
    return total;
}

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

// The icons' pixels stay with the program: GLFW copies them, but nothing is allocated for them.
static unsigned char icon_pixels[icon_bytes_total()];

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// Gives the window every icon that reads; the desktop picks the size it shows. Without any the
// window keeps the desktop's own picture.
static void set_icon() {
    GLFWimage images[ICON_COUNT];
    unsigned char *pixels = icon_pixels;
    int icons_read = 0;
    for (const IconFile &icon : icon_files) {
        const bool read = icon_load_png(icon.path, icon.size, pixels);
        // Kept on purpose, as every debug line: worded as the texture lines.
        std::printf("icon:\t %s %i\n", icon.path, read ? 1 : 0);
        if (read) {
            images[icons_read++] = {icon.size, icon.size, pixels};
        }
        pixels += icon.size * icon.size * 4;
    }
    if (icons_read > 0) {
        glfwSetWindowIcon(shell.window, icons_read, images);
    }
}

static void show_pointer_for_mode() {
    glfwSetInputMode(shell.window, GLFW_CURSOR,
                     shell.window_mode == WINDOW_MODE_FULLSCREEN ? GLFW_CURSOR_HIDDEN
                                                                 : GLFW_CURSOR_NORMAL);
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool window_open() {
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    // No alpha: a compositor would show the window's background through the picture's alpha.
    glfwWindowHint(GLFW_ALPHA_BITS, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    GLFWmonitor *monitor =
        shell.window_mode == WINDOW_MODE_FULLSCREEN ? glfwGetPrimaryMonitor() : nullptr;
    GLFWwindow *window = glfwCreateWindow(window_width, window_height, "Skerrow", monitor, nullptr);
    if (window == nullptr) {
        return false;
    }
    shell.window = window;
    glfwMakeContextCurrent(window);
    // Past what the GL can draw, the driver fails: Mesa's picture of a window of 32767 x 32767
    // is too large for its transfer to the X server, which aborts the program.
    const PictureLimits limits = render_context_limits();
    render_set_limits(limits);
    glfwSetWindowSizeLimits(window, WINDOW_MIN_WIDTH, WINDOW_MIN_HEIGHT, limits.width,
                            limits.height);
    set_icon();
    show_pointer_for_mode();
    return true;
}

bool window_keep_within_limits(int width, int height) {
    const PictureLimits limits = render_limits();
    if (shell.window_mode != WINDOW_MODE_WINDOW ||
        (width <= limits.width && height <= limits.height)) {
        return false;
    }
    glfwSetWindowSize(shell.window, width < limits.width ? width : limits.width,
                      height < limits.height ? height : limits.height);
    return true;
}

void window_switch_mode() {
    GLFWwindow *window = shell.window;
    WindowPlace &windowed = shell.windowed;
    if (shell.window_mode == WINDOW_MODE_WINDOW) {
        glfwGetWindowPos(window, &windowed.x, &windowed.y);
        glfwGetWindowSize(window, &windowed.width, &windowed.height);
        windowed.known = true;
        GLFWmonitor *monitor = glfwGetPrimaryMonitor();
        const GLFWvidmode *mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
        if (mode == nullptr) {
            return;
        }
        // The desktop keeps its resolution; the picture is scaled into it.
        shell.window_mode = WINDOW_MODE_FULLSCREEN;
        glfwSetWindowMonitor(window, monitor, 0, 0, mode->width, mode->height, mode->refreshRate);
    } else {
        GLFWmonitor *monitor = glfwGetWindowMonitor(window);
        shell.window_mode = WINDOW_MODE_WINDOW;
        if (windowed.known) {
            glfwSetWindowMonitor(window, nullptr, windowed.x, windowed.y, windowed.width,
                                 windowed.height, GLFW_DONT_CARE);
        } else {
            // Started full screen: a window of the picture's size in the middle of the desktop,
            // whose resolution is back once the window has left full screen.
            glfwSetWindowMonitor(window, nullptr, 0, 0, window_width, window_height,
                                 GLFW_DONT_CARE);
            const GLFWvidmode *mode = monitor != nullptr ? glfwGetVideoMode(monitor) : nullptr;
            if (mode != nullptr) {
                glfwSetWindowPos(window, (mode->width - window_width) / 2,
                                 (mode->height - window_height) / 2);
            }
        }
    }
    show_pointer_for_mode();
}
