// What the map and mesh viewers share: the command line, the window and its events, the layout
// of the picture, the status band, the data folder and PNG output.
#pragma once

#include <string> // Required for: std::string

struct GLFWwindow;

// The picture is laid out in the 640 x 480 pixel space of the render kit, unless a viewer gives
// another (viewer_set_design): a status band of this height at the bottom, the content above it.
constexpr int VIEWER_BAND_HEIGHT = 64;
constexpr int VIEWER_DESIGN_HEIGHT = 480;
constexpr int VIEWER_CONTENT_WIDTH = 640;
constexpr int VIEWER_CONTENT_HEIGHT = VIEWER_DESIGN_HEIGHT - VIEWER_BAND_HEIGHT;
// The largest window (or picture) side, as --size takes it.
constexpr int VIEWER_MAX_SIZE = 8192;

// Which viewer a command line is for: each has options of its own.
enum ViewerProgram { VIEWER_MAP, VIEWER_MESH };

// The command line of a viewer.
struct ViewerOptions {
    const char *file = nullptr; // the file to show
    const char *png = nullptr;  // --png OUT.png: render one frame into this file and exit
    int width = 640;            // --size WxH: the window's (or the PNG's) size
    int height = 480;
    bool size_given = false;
    bool info = false;  // --info: print the file's figures and exit
    bool quiet = false; // --quiet (mesh viewer): no reader lines on standard output
    bool flat = false;  // --flat (mesh viewer): one colour for every face, lit by vertex normals
    // The map viewer's own:
    int layer = -1;       // --layer N: that layer alone, or -1
    long time_ms = -1;    // --time MS: the animations this long after their restart, or -1
    bool no_band = false; // --no-band: the content without the status band
    bool whole = false;   // --whole: the whole map, one pixel per block pixel
};

// The longest --time: an hour of animation steps.
constexpr long VIEWER_MAX_TIME_MS = 3600000;

// Where the content, the band and the bars lie in a window of a given size, in window pixels
// (origin lower left). The picture is laid out in a design space of layout pixels (640 x 480,
// unless viewer_set_design gives another) with the band at its bottom; the content keeps the
// shape of the rest of it, and scale is window pixels per layout pixel.
struct ViewerLayout {
    int window_w, window_h;
    float scale;
    int content_x, content_y, content_w, content_h;
    int band_h;
    int design_w, design_h; // the design space, in layout pixels
    int band;               // the band's height in layout pixels, 0 without one
    int view_w, view_h;     // the content's size in layout pixels
};

// Input gathered by the window's callbacks; the viewer reads and clears the key queue each frame.
struct ViewerInput {
    int keys[32]; // GLFW key codes pressed (or repeated) since the last frame
    int key_count;
    double pointer_x, pointer_y; // window pixels, y down
    bool pointer_inside;
    bool dragging;
    double drag_dx, drag_dy; // pointer movement while dragging since the last frame
    double drag_start_x, drag_start_y;
    bool close_requested;
};

extern ViewerInput viewer_input;

// Parses argv into options. Returns -1 to go on, or the exit status after printing help (0) or a
// usage error (2). help is the program's text for --help; program says which viewer's own options
// are accepted (--quiet and --flat for the mesh viewer; --layer, --time, --no-band and --whole
// for the map viewer). After "--" every argument is a file name, even one that starts with "-".
int viewer_parse_args(int argc, char **argv, const char *help, ViewerProgram program,
                      ViewerOptions *options);

// Lays the picture out in a design space of width x height layout pixels (at least 1 each) with
// a band of band layout pixels at its bottom (VIEWER_BAND_HEIGHT, or 0 for none), instead of the
// 640 x 480 one with the band; before the window opens.
void viewer_set_design(int width, int height, int band);

// The data folder (holding media/Font.tga), found from the executable's own place; empty when
// there is none.
std::string viewer_data_dir();

// The folder of the sample files, found from the executable's own place; empty when there is none.
std::string viewer_samples_dir();

// The last part of a path, for titles and status lines.
std::string viewer_base_name(const char *path);

// Opens a hidden window of the options' size, titled with the program and the file's name, with
// a current GL context; null (with a line on standard error) when there is no display.
GLFWwindow *viewer_open_window(const char *program, const ViewerOptions &options);

// A viewer's frame: handles the input gathered since the last one (seconds ago) and draws;
// true when the picture moves by itself, so the next frame is due without any input.
using ViewerFrame = bool (*)(const ViewerLayout &layout, double seconds);

// With --png, draws one frame and writes it; otherwise shows the window and draws frames until
// Escape or the window is closed. Closes the window; returns the exit status.
int viewer_run(const char *program, GLFWwindow *window, const ViewerOptions &options,
               ViewerFrame frame);

// Loads media/Font.tga of the data folder and builds the font; false (with a line on standard
// error) when it cannot be read.
bool viewer_load_font(const char *program);

// The layout for the window's current framebuffer.
ViewerLayout viewer_layout(GLFWwindow *window);

// Pointer position in the layout's design space, y up, or false when it lies outside the window.
bool viewer_pointer_in_layout(const ViewerLayout &layout, float *x, float *y);

// Sets the viewport to the content rectangle.
void viewer_content_viewport(const ViewerLayout &layout);

// Sets the viewport and a pixel projection on the whole design space; end with end_2d.
void viewer_begin_overlay(const ViewerLayout &layout);

// Covers what lies outside the content with black bars, then draws the status band, if the layout
// has one, with its three lines of text, top line first (36 characters fit on a line).
void viewer_draw_frame(const ViewerLayout &layout, const char *const lines[3]);

// Reads the back buffer and writes it to path as a PNG; false (with a line on standard error
// naming path and the reason) when it cannot be written whole. A regular file at path (or a new
// one) is replaced only once the whole picture is on disk, so a failure leaves it as it was; a
// device or a FIFO at path is written into.
bool viewer_write_png(const char *program, const ViewerLayout &layout, const char *path);

// Closes the window, before the program exits.
void viewer_close(GLFWwindow *window);
