// The viewers' shared frame: command line, window and input, layout, status band, PNG output.

#include "tools/viewers/viewer.h"

#include "platform/replace_file.h"
#include "platform/texture_file.h"
#include "render/font.h"
#include "render/overlay.h"
#include "render/screen.h"
#include "render/sprite.h"

#include <GL/gl.h>           // Required for: viewport, matrices, glReadPixels, texture state
#include <GLFW/glfw3.h>      // Required for: the window, its context and events
#include <algorithm>         // Required for: std::min, std::max
#include <cassert>           // Required for: assert
#include <climits>           // Required for: PATH_MAX
#include <cerrno>            // Required for: errno
#include <cstdio>            // Required for: std::fprintf, std::printf
#include <cstdlib>           // Required for: realpath
#include <cstring>           // Required for: std::strcmp, std::strrchr, std::strerror
#include <fcntl.h>           // Required for: open, O_WRONLY, O_NOCTTY, O_CLOEXEC
#include <stb_image_write.h> // Required for: stbi_write_png_to_func
#include <sys/stat.h>        // Required for: stat
#include <unistd.h>          // Required for: readlink, close
#include <vector>            // Required for: std::vector

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// The viewers' own texture name for the glyph sheet; the map's block graphics start far above.
static constexpr int FONT_TEXTURE = 1;
// A picture that moves by itself is drawn this often; a still one only when input comes.
static constexpr double FRAME_SECONDS = 1.0 / 30.0;
static constexpr int TEXT_LEFT = 12;
// Baselines of the band's three lines, top first, in the font's 1024 x 768 space.
static const int TEXT_Y[3] = {68, 36, 4};
static const float TEXT_COLOURS[3][3] = {
    {0.95f, 0.85f, 0.45f}, {0.8f, 0.85f, 0.95f}, {0.8f, 0.85f, 0.95f}};

static const float BAND_TOP[3] = {0.16f, 0.20f, 0.32f};
static const float BAND_BOTTOM[3] = {0.04f, 0.05f, 0.10f};

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

ViewerInput viewer_input = {};

static const char *glfw_error = "";

// The layout's design space and its band, in layout pixels (viewer_set_design).
static int design_width = 640;
static int design_height = 480;
static int design_band = VIEWER_BAND_HEIGHT;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static void on_glfw_error(int, const char *description) {
    glfw_error = description;
}

static void on_key(GLFWwindow *, int key, int, int action, int) {
    if (action == GLFW_RELEASE) {
        return;
    }
    if (key == GLFW_KEY_ESCAPE) {
        viewer_input.close_requested = true;
    }
    if (viewer_input.key_count < static_cast<int>(sizeof viewer_input.keys / sizeof(int))) {
        viewer_input.keys[viewer_input.key_count++] = key;
    }
}

static void on_cursor(GLFWwindow *, double x, double y) {
    if (viewer_input.dragging) {
        viewer_input.drag_dx += x - viewer_input.pointer_x;
        viewer_input.drag_dy += y - viewer_input.pointer_y;
    }
    viewer_input.pointer_x = x;
    viewer_input.pointer_y = y;
    viewer_input.pointer_inside = true;
}

static void on_enter(GLFWwindow *, int entered) {
    viewer_input.pointer_inside = entered != 0;
}

static void on_button(GLFWwindow *, int button, int action, int) {
    if (button != GLFW_MOUSE_BUTTON_LEFT) {
        return;
    }
    viewer_input.dragging = action == GLFW_PRESS;
    if (viewer_input.dragging) {
        viewer_input.drag_start_x = viewer_input.pointer_x;
        viewer_input.drag_start_y = viewer_input.pointer_y;
    }
}

// Reads a whole number of low to high, decimal digits only, up to the character stop; the text
// after it, or null.
static const char *parse_number(const char *text, char stop, long low, long high, long *number) {
    long value = 0;
    const char *p = text;
    for (; *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        if (value > high) {
            return nullptr;
        }
    }
    if (p == text || *p != stop || value < low) {
        return nullptr;
    }
    *number = value;
    return p;
}

static const char *parse_side(const char *text, char stop, int *side) {
    long value = 0;
    const char *rest = parse_number(text, stop, 1, VIEWER_MAX_SIZE, &value);
    *side = static_cast<int>(value);
    return rest;
}

// Parses WxH; false unless it is two decimal numbers of 1 to VIEWER_MAX_SIZE around an x, and
// nothing else (no sign, space or other character).
static bool parse_size(const char *text, int *w, int *h) {
    int width = 0;
    int height = 0;
    const char *rest = parse_side(text, 'x', &width);
    if (rest == nullptr || parse_side(rest + 1, '\0', &height) == nullptr) {
        return false;
    }
    *w = width;
    *h = height;
    return true;
}

// Gathers what the PNG encoder writes.
static void append_bytes(void *context, void *data, int size) {
    std::vector<unsigned char> *bytes = static_cast<std::vector<unsigned char> *>(context);
    const unsigned char *p = static_cast<const unsigned char *>(data);
    bytes->insert(bytes->end(), p, p + size);
}

// Writes bytes into what already stands at path and is no regular file (a device, a FIFO):
// there is nothing to replace, only to write into.
static bool write_into(const char *path, const std::vector<unsigned char> &bytes,
                       const char **why) {
    const int fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    int fault = platform_write_all(fd, bytes.data(), bytes.size()) ? 0 : errno;
    if (close(fd) != 0 && fault == 0) {
        fault = errno;
    }
    if (fault != 0) {
        *why = std::strerror(fault);
        return false;
    }
    return true;
}

// Writes bytes to path. A regular file, or a new one, is replaced whole only once every byte is
// on disk, so a failure leaves what was there; an existing file keeps its permissions, a new one
// gets those the umask allows, and a symbolic link stays, with the file it leads to replaced (a
// link another user could have aimed is refused).
static bool write_output(const char *path, const std::vector<unsigned char> &bytes,
                         const char **why) {
    PlatformTarget target;
    platform_find_target(path, &target);
    if (target.refused != nullptr) {
        *why = target.refused;
        return false;
    }
    if (!target.regular) {
        return write_into(path, bytes, why);
    }
    return platform_replace_file(target.path, bytes.data(), bytes.size(), target.mode, why);
}

// The first of two folders, each relative to the executable's own or absolute, that holds the
// regular file named by entry (a path from the folder), or that is a folder when entry is null;
// resolved, or empty when neither does. Installed, the folder lies where the install layout puts
// it; in the build tree, the game folder holds it.
static std::string installed_dir(const char *installed, const char *in_build, const char *entry) {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        return "";
    }
    exe[n] = '\0';
    std::string dir(exe);
    dir.erase(dir.rfind('/'));
    for (const char *relative : {installed, in_build}) {
        const std::string candidate =
            relative[0] == '/' ? std::string(relative) : dir + "/" + relative;
        struct stat st;
        char resolved[PATH_MAX];
        const bool found =
            entry != nullptr
                ? stat((candidate + "/" + entry).c_str(), &st) == 0 && S_ISREG(st.st_mode)
                : stat(candidate.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        if (found && realpath(candidate.c_str(), resolved) != nullptr) {
            return resolved;
        }
    }
    return "";
}

static int usage_error(const char *program, const char *what, const char *arg) {
    std::fprintf(stderr, "%s: %s%s\nTry '%s --help'.\n", program, what, arg, program);
    return 2;
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

int viewer_parse_args(int argc, char **argv, const char *help, ViewerProgram program,
                      ViewerOptions *options) {
    const std::string program_name = viewer_base_name(argv[0]);
    const char *name = program_name.c_str();
    const bool map = program == VIEWER_MAP;
    bool options_ended = false;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (options_ended || arg[0] != '-' || arg[1] == '\0') {
            if (options->file != nullptr) {
                return usage_error(name, "one file only, not also ", arg);
            }
            options->file = arg;
        } else if (std::strcmp(arg, "--") == 0) {
            options_ended = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::printf("%s", help);
            const std::string samples = viewer_samples_dir();
            if (!samples.empty()) {
                std::printf("\nSample files: %s\n", samples.c_str());
            }
            return 0;
        } else if (std::strcmp(arg, "--info") == 0) {
            options->info = true;
        } else if (!map && std::strcmp(arg, "--quiet") == 0) {
            options->quiet = true;
        } else if (!map && std::strcmp(arg, "--flat") == 0) {
            options->flat = true;
        } else if (map && std::strcmp(arg, "--no-band") == 0) {
            options->no_band = true;
        } else if (map && std::strcmp(arg, "--whole") == 0) {
            options->whole = true;
        } else if (std::strcmp(arg, "--png") == 0 || std::strcmp(arg, "--size") == 0 ||
                   (map && (std::strcmp(arg, "--layer") == 0 || std::strcmp(arg, "--time") == 0))) {
            if (i + 1 >= argc) {
                return usage_error(name, "missing value after ", arg);
            }
            const char *value = argv[++i];
            long number = 0;
            if (std::strcmp(arg, "--png") == 0) {
                options->png = value;
            } else if (std::strcmp(arg, "--size") == 0) {
                if (!parse_size(value, &options->width, &options->height)) {
                    return usage_error(name, "--size wants WIDTHxHEIGHT (1 to 8192 each), not ",
                                       value);
                }
                options->size_given = true;
            } else if (std::strcmp(arg, "--layer") == 0) {
                if (parse_number(value, '\0', 0, 7, &number) == nullptr) {
                    return usage_error(name, "--layer wants a layer number of 0 to 7, not ", value);
                }
                options->layer = static_cast<int>(number);
            } else {
                if (parse_number(value, '\0', 0, VIEWER_MAX_TIME_MS, &number) == nullptr) {
                    return usage_error(name, "--time wants milliseconds, 0 to 3600000, not ",
                                       value);
                }
                options->time_ms = number;
            }
        } else {
            return usage_error(name, "unknown option ", arg);
        }
    }
    if (options->file == nullptr) {
        return usage_error(name, "no file given", "");
    }
    return -1;
}

void viewer_set_design(int width, int height, int band) {
    assert(width >= 1 && height > band && band >= 0);
    design_width = width;
    design_height = height;
    design_band = band;
}

std::string viewer_data_dir() {
    return installed_dir(SKERROW_VIEWER_DATA_FROM_BIN, SKERROW_VIEWER_DATA_FROM_BUILD,
                         "media/Font.tga");
}

std::string viewer_samples_dir() {
    return installed_dir(SKERROW_VIEWER_SAMPLES_FROM_BIN, SKERROW_VIEWER_SAMPLES_FROM_BUILD,
                         nullptr);
}

std::string viewer_base_name(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash != nullptr && slash[1] != '\0' ? slash + 1 : path;
}

GLFWwindow *viewer_open_window(const char *program, const ViewerOptions &options) {
    glfwSetErrorCallback(on_glfw_error);
    if (!glfwInit()) {
        std::fprintf(stderr, "%s: no display to draw on (%s)\n", program, glfw_error);
        return nullptr;
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    const std::string title = std::string(program) + ": " + viewer_base_name(options.file);
    GLFWwindow *window =
        glfwCreateWindow(options.width, options.height, title.c_str(), nullptr, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "%s: cannot open a window (%s)\n", program, glfw_error);
        glfwTerminate();
        return nullptr;
    }
    glfwMakeContextCurrent(window);
    gradient_top[0] = BAND_TOP[0];
    gradient_top[1] = BAND_TOP[1];
    gradient_top[2] = BAND_TOP[2];
    gradient_bottom[0] = BAND_BOTTOM[0];
    gradient_bottom[1] = BAND_BOTTOM[1];
    gradient_bottom[2] = BAND_BOTTOM[2];
    return window;
}

static void show_window(GLFWwindow *window) {
    glfwSetKeyCallback(window, on_key);
    glfwSetCursorPosCallback(window, on_cursor);
    glfwSetCursorEnterCallback(window, on_enter);
    glfwSetMouseButtonCallback(window, on_button);
    glfwSetWindowSizeLimits(window, 160, 120, GLFW_DONT_CARE, GLFW_DONT_CARE);
    glfwShowWindow(window);
}

bool viewer_load_font(const char *program) {
    const std::string data = viewer_data_dir();
    if (data.empty()) {
        std::fprintf(stderr, "%s: cannot find the data folder with media/Font.tga\n", program);
        return false;
    }
    const std::string path = data + "/media/Font.tga";
    glBindTexture(GL_TEXTURE_2D, FONT_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    if (tga_load_texture_2d(path.c_str(), TGA_BUILD_MIPMAPS_BIT) == 0) {
        std::fprintf(stderr, "%s: cannot read the font image %s\n", program, path.c_str());
        return false;
    }
    build_font(FONT_TEXTURE);
    return true;
}

ViewerLayout viewer_layout(GLFWwindow *window) {
    ViewerLayout l;
    glfwGetFramebufferSize(window, &l.window_w, &l.window_h);
    l.window_w = std::max(l.window_w, 1);
    l.window_h = std::max(l.window_h, 1);
    l.design_w = design_width;
    l.design_h = design_height;
    l.band = design_band;
    l.view_w = design_width;
    l.view_h = design_height - design_band;
    l.scale = std::min(static_cast<float>(l.window_w) / static_cast<float>(l.design_w),
                       static_cast<float>(l.window_h) / static_cast<float>(l.design_h));
    l.band_h = static_cast<int>(static_cast<float>(l.band) * l.scale + 0.5f);
    l.content_w = static_cast<int>(static_cast<float>(l.view_w) * l.scale + 0.5f);
    l.content_h = static_cast<int>(static_cast<float>(l.view_h) * l.scale + 0.5f);
    l.content_x = (l.window_w - l.content_w) / 2;
    l.content_y = l.band_h + (l.window_h - l.band_h - l.content_h) / 2;
    return l;
}

bool viewer_pointer_in_layout(const ViewerLayout &l, float *x, float *y) {
    if (!viewer_input.pointer_inside) {
        return false;
    }
    const float px = static_cast<float>(viewer_input.pointer_x);
    const float py = static_cast<float>(l.window_h) - static_cast<float>(viewer_input.pointer_y);
    *x = (px - static_cast<float>(l.content_x)) / l.scale;
    *y = (py - static_cast<float>(l.content_y)) / l.scale + static_cast<float>(l.band);
    return px >= 0 && py >= 0 && px < static_cast<float>(l.window_w) &&
           py < static_cast<float>(l.window_h);
}

void viewer_content_viewport(const ViewerLayout &l) {
    glViewport(l.content_x, l.content_y, l.content_w, l.content_h);
}

void viewer_begin_overlay(const ViewerLayout &l) {
    glViewport(l.content_x, l.content_y - l.band_h,
               static_cast<int>(static_cast<float>(l.design_w) * l.scale + 0.5f),
               static_cast<int>(static_cast<float>(l.design_h) * l.scale + 0.5f));
    begin_2d();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, l.design_w, 0, l.design_h, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
}

void viewer_draw_frame(const ViewerLayout &l, const char *const lines[3]) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);

    glViewport(0, 0, l.window_w, l.window_h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, l.window_w, 0, l.window_h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const int content_top = l.content_y + l.content_h;
    if (l.content_y > l.band_h || content_top < l.window_h) {
        draw_letterbox_bars(l.window_w, l.window_h, l.content_y, l.content_h);
    }
    if (l.content_x > 0 || l.content_x + l.content_w < l.window_w) {
        // The bars run across; turned a quarter (x and y swapped) they run up the sides.
        static const float swap_xy[16] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glLoadMatrixf(swap_xy);
        draw_letterbox_bars(l.window_h, l.window_w, l.content_x, l.content_w);
        glLoadIdentity();
    }
    if (l.band == 0) {
        return;
    }

    // The band's quad spans as many layout pixels as its viewport is wide: a viewport at least
    // 640 wide makes it reach across the window, 480 x scale high makes it band_h pixels tall.
    draw_band(1, 0, std::max(l.window_w, window_width),
              static_cast<int>(window_height * l.scale + 0.5f), 0, l.band);

    // Text keeps its shape: the font's space goes over a 4:3 viewport at the band's left.
    glViewport(0, 0, static_cast<int>(window_width * l.scale + 0.5f),
               static_cast<int>(window_height * l.scale + 0.5f));
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, FONT_TEXTURE);
    for (int i = 0; i < 3; i++) {
        glColor3fv(TEXT_COLOURS[i]);
        print_text(TEXT_LEFT, TEXT_Y[i], lines[i], 0);
    }
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

bool viewer_write_png(const char *program, const ViewerLayout &l, const char *path) {
    const size_t row = static_cast<size_t>(l.window_w) * 4;
    std::vector<unsigned char> pixels(row * static_cast<size_t>(l.window_h));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, l.window_w, l.window_h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL's first row is the bottom one; a PNG's is the top. The picture is opaque.
    std::vector<unsigned char> image(pixels.size());
    for (int y = 0; y < l.window_h; y++) {
        const unsigned char *src = pixels.data() + row * static_cast<size_t>(l.window_h - 1 - y);
        unsigned char *dst = image.data() + row * static_cast<size_t>(y);
        for (size_t i = 0; i < row; i += 4) {
            dst[i] = src[i];
            dst[i + 1] = src[i + 1];
            dst[i + 2] = src[i + 2];
            dst[i + 3] = 255;
        }
    }
    std::vector<unsigned char> png;
    const char *why = "cannot encode the picture";
    if (stbi_write_png_to_func(append_bytes, &png, l.window_w, l.window_h, 4, image.data(),
                               static_cast<int>(row)) == 0 ||
        !write_output(path, png, &why)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", program, path, why);
        return false;
    }
    return true;
}

int viewer_run(const char *program, GLFWwindow *window, const ViewerOptions &options,
               ViewerFrame frame) {
    int status = 0;
    if (options.png != nullptr) {
        // A stop signal during the write leaves no temporary file.
        platform_remove_pending_on_signals();
        const ViewerLayout layout = viewer_layout(window);
        frame(layout, 0.0);
        status = viewer_write_png(program, layout, options.png) ? 0 : 1;
    } else {
        show_window(window);
        double previous = glfwGetTime();
        while (!viewer_input.close_requested) {
            const double now = glfwGetTime();
            const bool moving = frame(viewer_layout(window), now - previous);
            previous = now;
            glfwSwapBuffers(window);
            if (moving) {
                glfwWaitEventsTimeout(FRAME_SECONDS);
            } else {
                glfwWaitEvents();
            }
            if (glfwWindowShouldClose(window)) {
                viewer_input.close_requested = true;
            }
        }
    }
    viewer_close(window);
    return status;
}

void viewer_close(GLFWwindow *window) {
    glfwDestroyWindow(window);
    // GLFW is not terminated: its teardown unloads Mesa's driver, whose caches then outlive it
    // with no library to name them by; the process's exit, which follows, frees everything.
}
