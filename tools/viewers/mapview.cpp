// skerrow-mapview: shows an FMP tile map through the tile map's own reader and drawing calls.

#include "platform/standard_streams.h"
#include "render/overlay.h"
#include "tilemap/tilemap.h"
#include "tools/viewers/viewer.h"

#include <GL/gl.h>      // Required for: matrices, blending, alpha and depth tests
#include <GLFW/glfw3.h> // Required for: key codes, the clock
#include <algorithm>    // Required for: std::min, std::max
#include <cmath>        // Required for: std::floor, std::ceil
#include <cstdio>       // Required for: std::printf, std::fprintf, std::snprintf
#include <string>       // Required for: std::string

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static const char *const PROGRAM = "skerrow-mapview";

// The block graphics become GL textures from this name on, clear of the font's.
static constexpr int MAP_TEXTURE_BASE = 100;
static constexpr double ANIM_TICKS_PER_SECOND = 10.0;
// --whole takes at most this many layout pixels a side.
static constexpr long long WHOLE_MAX_SIDE = 1 << 24;
// A --time steps the animations once for each of these.
static constexpr long ANIM_TICK_MS = static_cast<long>(1000 / ANIM_TICKS_PER_SECOND);
// The raised view's eye stands this many layout pixels above the map plane.
static constexpr float EYE_HEIGHT = 600.0f;
static const float ZOOMS[] = {0.25f, 0.5f, 1.0f, 2.0f};
static constexpr int ZOOM_DEFAULT = 2;

static const char *const HELP =
    "Usage: skerrow-mapview [OPTION]... MAP.FMP\n"
    "Shows an FMP tile map: layer 0 with one other layer over it, its animated blocks\n"
    "stepping 10 times a second, flat or with raised blocks standing out of the map.\n"
    "\n"
    "  --png OUT.png  draw one frame into OUT.png and exit\n"
    "  --size WxH     the window's (or the picture's) size, default 640x480;\n"
    "                 W and H are whole numbers of 1 to 8192\n"
    "  --layer N      show layer N (0 to 7) alone\n"
    "  --time MS      start with the animations MS milliseconds (0 to 3600000)\n"
    "                 after their restart\n"
    "  --no-band      leave out the status band: the map fills the picture\n"
    "  --whole        show the whole map, one pixel per block pixel: the window (or\n"
    "                 the picture) is the map's size unless --size gives another\n"
    "  --info         print the map's figures and exit\n"
    "  --help         show this help and exit\n"
    "  --             what follows is the file, even if it starts with -\n"
    "\n"
    "Keys: arrows or a drag with the left button scroll, 0 to 7 show that layer over\n"
    "layer 0 (0 shows layer 0 alone), R raised drawing on or off, Space pauses the\n"
    "animations, Backspace restarts them, + and - zoom, Esc quits.\n"
    "\n"
    "A map the reader refuses is named on standard error with the reader's error\n"
    "(header, format, memory or open), and the exit status is 1. The reader opens\n"
    "regular files only.\n";

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

struct MapView {
    std::string name;
    int layer = 0;      // shown over layer 0 (0: layer 0 alone)
    bool alone = false; // the layer without layer 0 under it
    int view_w = VIEWER_CONTENT_WIDTH, view_h = VIEWER_CONTENT_HEIGHT; // the content, layout px
    int band = VIEWER_BAND_HEIGHT;
    bool raised = false;
    bool paused = false;
    int zoom = ZOOM_DEFAULT;
    double scroll_x = 0, scroll_y = 0; // layout pixels from the map's top-left to the view's
    double anim_clock = 0;             // seconds of animation not yet stepped
};

static MapView view;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static const char *error_words(int error) {
    switch (error) {
        case MAP_ERR_HEADER:
            return "header error";
        case MAP_ERR_FORMAT:
            return "format error";
        case MAP_ERR_MEMORY:
            return "memory error";
        case MAP_ERR_OPEN:
            return "open error";
        default:
            return "unknown error";
    }
}

// Loads the map; false with a line on standard error when the reader refuses it (a path that is
// no regular file too). Whatever the reader accepts is shown, a map without cells too.
static bool load_map(const char *path) {
    if (tilemap_load_file(path, MAP_TEXTURE_BASE) != 0) {
        std::fprintf(stderr, "%s: %s: the map reader refused it: %s\n", PROGRAM, path,
                     error_words(tile_map.error));
        return false;
    }
    return true;
}

// Whether layer n holds cells to show or point at.
static bool layer_shown(int n) {
    return tile_map.layers[n] != nullptr && tile_map.map_width > 0 && tile_map.map_height > 0;
}

static void print_info(const char *path) {
    std::printf("file: %s\n", path);
    std::printf("map_width: %d\nmap_height: %d\n", tile_map.map_width, tile_map.map_height);
    std::printf("block_width: %d\nblock_height: %d\nblock_depth: %d\n", tile_map.block_width,
                tile_map.block_height, tile_map.block_depth);
    std::printf("block_record_size: %d\nblock_count: %d\ngraphic_count: %d\n",
                tile_map.block_record_size, tile_map.block_count, tile_map.graphic_count);
    std::printf("anim_count: %d\nframe_count: %d\npalette_bytes: %d\nlittle_endian: %d\n",
                tile_map.anim_count, tile_map.frame_count, tile_map.palette_bytes,
                tile_map.little_endian);
    std::printf("layers:");
    for (int n = 0; n < TILEMAP_LAYERS; n++) {
        if (tile_map.layers[n] != nullptr) {
            std::printf(" %d", n);
        }
    }
    std::printf("\n");
}

static float cell_w() {
    return static_cast<float>(std::max(tile_map.block_width, 1)) * ZOOMS[view.zoom];
}

static float cell_h() {
    return static_cast<float>(std::max(tile_map.block_height, 1)) * ZOOMS[view.zoom];
}

// Keeps the view on the map; a map narrower or lower than the view sits in its middle.
static void clamp_scroll() {
    const double map_w = static_cast<double>(tile_map.map_width) * cell_w();
    const double map_h = static_cast<double>(tile_map.map_height) * cell_h();
    auto clamp = [](double s, double map, double view_size) {
        if (map <= view_size) {
            return -(view_size - map) / 2;
        }
        return std::min(std::max(s, 0.0), map - view_size);
    };
    view.scroll_x = clamp(view.scroll_x, map_w, view.view_w);
    view.scroll_y = clamp(view.scroll_y, map_h, view.view_h);
}

static void set_zoom(int zoom) {
    // Zoom about the middle of the view.
    const double k = ZOOMS[zoom] / ZOOMS[view.zoom];
    view.scroll_x = (view.scroll_x + view.view_w / 2.0) * k - view.view_w / 2.0;
    view.scroll_y = (view.scroll_y + view.view_h / 2.0) * k - view.view_h / 2.0;
    view.zoom = zoom;
    clamp_scroll();
}

static void handle_key(int key) {
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_7) {
        const int n = key - GLFW_KEY_0;
        if (layer_shown(n)) {
            view.layer = n;
        }
        return;
    }
    switch (key) {
        case GLFW_KEY_LEFT:
            view.scroll_x -= cell_w();
            break;
        case GLFW_KEY_RIGHT:
            view.scroll_x += cell_w();
            break;
        case GLFW_KEY_UP:
            view.scroll_y -= cell_h();
            break;
        case GLFW_KEY_DOWN:
            view.scroll_y += cell_h();
            break;
        case GLFW_KEY_R:
            view.raised = !view.raised;
            break;
        case GLFW_KEY_SPACE:
            view.paused = !view.paused;
            break;
        case GLFW_KEY_BACKSPACE:
            tilemap_restart_anims();
            view.anim_clock = 0;
            break;
        case GLFW_KEY_EQUAL:
        case GLFW_KEY_KP_ADD:
            set_zoom(std::min(view.zoom + 1, static_cast<int>(sizeof ZOOMS / sizeof ZOOMS[0]) - 1));
            break;
        case GLFW_KEY_MINUS:
        case GLFW_KEY_KP_SUBTRACT:
            set_zoom(std::max(view.zoom - 1, 0));
            break;
        default:
            break;
    }
    clamp_scroll();
}

static void handle_input(const ViewerLayout &layout, double seconds) {
    const bool was_paused = view.paused;
    for (int i = 0; i < viewer_input.key_count; i++) {
        handle_key(viewer_input.keys[i]);
    }
    viewer_input.key_count = 0;
    // The map follows the pointer: dragging left shows more of the map's right.
    view.scroll_x -= viewer_input.drag_dx / layout.scale;
    view.scroll_y -= viewer_input.drag_dy / layout.scale;
    viewer_input.drag_dx = viewer_input.drag_dy = 0;
    clamp_scroll();

    // The time spent paused, while no frames were drawn, does not count.
    if (!view.paused && !was_paused) {
        view.anim_clock += seconds;
        // A stalled window steps a second's worth at most, not every tick it missed.
        view.anim_clock = std::min(view.anim_clock, 1.0);
        while (view.anim_clock >= 1.0 / ANIM_TICKS_PER_SECOND) {
            tilemap_step_anims();
            view.anim_clock -= 1.0 / ANIM_TICKS_PER_SECOND;
        }
    }
}

// The cell under the layout point (x, y up), or false off the map.
static bool cell_at(float x, float y, int *cx, int *cy) {
    const double map_x = view.scroll_x + x;
    const double map_y = view.scroll_y + (view.band + view.view_h - y);
    // The band and the bars beside the content hide whatever cells lie under them.
    const bool in_content =
        x >= 0 && x < view.view_w && y >= view.band && y < view.band + view.view_h;
    if (!in_content || map_x < 0 || map_y < 0) {
        return false;
    }
    const double column = std::floor(map_x / cell_w());
    const double row = std::floor(map_y / cell_h());
    if (column >= tile_map.map_width || row >= tile_map.map_height) {
        return false;
    }
    *cx = static_cast<int>(column);
    *cy = static_cast<int>(row);
    return true;
}

// Draws one layer's cells that can show in the view; the raised view adds a margin of cells
// whose columns lean in from outside.
static void draw_layer(int layer, bool overlay) {
    if (!layer_shown(layer) || tilemap_select_layer(layer) != layer) {
        return;
    }
    const float w = cell_w(), h = cell_h();
    const int margin = view.raised ? 2 : 0;
    auto range = [margin](double from, double size, float cell, int count, int *first, int *n) {
        const int a = static_cast<int>(std::floor(from / cell)) - margin;
        const int b = static_cast<int>(std::ceil((from + size) / cell)) + margin;
        *first = std::min(std::max(a, 0), count);
        *n = std::max(std::min(b, count) - *first, 0);
    };
    int x0, columns, y0, rows;
    range(view.scroll_x, view.view_w, w, tile_map.map_width, &x0, &columns);
    range(view.scroll_y, view.view_h, h, tile_map.map_height, &y0, &rows);
    const float left = static_cast<float>(x0) * w;
    const float top = -static_cast<float>(y0) * h;
    if (view.raised) {
        tilemap_draw_raised(x0, y0, columns, rows, left, top, 0.0f, w, h);
    } else if (overlay) {
        tilemap_draw_overlay(x0, y0, columns, rows, left, top, 0.0f, w, h);
    } else {
        tilemap_draw_base(x0, y0, columns, rows, left, top, 0.0f, w, h);
    }
}

// The map plane is in layout pixels with the map's top-left corner at the origin, y up.
static void draw_map(const ViewerLayout &layout) {
    viewer_content_viewport(layout);
    const double left = view.scroll_x;
    const double top = -view.scroll_y;
    const double half_w = view.view_w / 2.0, half_h = view.view_h / 2.0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (view.raised) {
        // A frustum that shows the map plane exactly as the flat view does.
        const double n = EYE_HEIGHT / 8.0;
        const double k = n / EYE_HEIGHT;
        glMatrixMode(GL_PROJECTION);
        glFrustum(-half_w * k, half_w * k, -half_h * k, half_h * k, n, EYE_HEIGHT * 2.0);
        glMatrixMode(GL_MODELVIEW);
        glTranslated(-(left + half_w), -(top - half_h), -EYE_HEIGHT);
    } else {
        glMatrixMode(GL_PROJECTION);
        glOrtho(left, left + view.view_w, top - view.view_h, top, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
    }

    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1, 1, 1, 1);
    const bool under = !view.alone && view.layer != 0;
    if (view.raised) {
        // Transparent texels leave no depth behind, so what lies under them still shows.
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.5f);
        // The raised drawing puts a cell's overlay before its base at the same depth, so the
        // first drawn must win: the chosen layer goes first, then layer 0 under it.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        draw_layer(view.layer, false);
        if (under) {
            draw_layer(0, false);
        }
    } else {
        // Flat, each texel is blended as its alpha says, a partly transparent one too.
        glDisable(GL_DEPTH_TEST);
        if (under) {
            draw_layer(0, false);
            draw_layer(0, true);
        }
        draw_layer(view.layer, false);
        draw_layer(view.layer, true);
    }
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
}

// A cell value in words: a block index, or the animation it follows.
static void cell_words(int layer, int cx, int cy, char *text, size_t size) {
    if (!layer_shown(layer)) {
        std::snprintf(text, size, "none");
        return;
    }
    const int32_t value =
        tile_map.layers[layer][static_cast<int64_t>(cy) * tile_map.map_width + cx];
    std::snprintf(text, size, "%s %d", value < 0 ? "anim" : "block",
                  value < 0 ? -value - 1 : value);
}

// The pointer's cell with its values in layer 0 and the shown layer, marked with a ring.
static void describe_cell(const ViewerLayout &layout, char *text, size_t size) {
    float x, y;
    int cx, cy;
    if (!viewer_pointer_in_layout(layout, &x, &y) || !cell_at(x, y, &cx, &cy)) {
        std::snprintf(text, size, "cell -");
        return;
    }
    char base[32], shown[32] = "";
    cell_words(0, cx, cy, base, sizeof base);
    if (view.layer != 0) {
        char value[24];
        cell_words(view.layer, cx, cy, value, sizeof value);
        std::snprintf(shown, sizeof shown, " L%d: %s", view.layer, value);
    }
    std::snprintf(text, size, "cell %d,%d: %s%s", cx, cy, base, shown);

    // A ring round the pointer's cell.
    const float w = cell_w(), h = cell_h();
    const float centre_x = static_cast<float>(cx * static_cast<double>(w) + w / 2 - view.scroll_x);
    const float centre_y = static_cast<float>(
        view.band + view.view_h - (cy * static_cast<double>(h) + h / 2 - view.scroll_y));
    viewer_begin_overlay(layout);
    glColor3f(1.0f, 0.95f, 0.3f);
    draw_circle(centre_x, centre_y, std::min(w, h) * 0.5f, 24, 2.0f);
    glLineWidth(1.0f);
    end_2d();
}

// The layer, the band and the design space the options ask for; with --whole, the window's size
// too, unless --size gave one. Needs the map's sizes.
static void lay_out(ViewerOptions *options) {
    if (options->layer >= 0) {
        view.layer = options->layer;
        view.alone = true;
    }
    view.band = options->no_band ? 0 : VIEWER_BAND_HEIGHT;
    view.view_w = VIEWER_CONTENT_WIDTH;
    view.view_h = VIEWER_DESIGN_HEIGHT - view.band;
    if (options->whole) {
        // The map's pixels; a side past any real map's is cut, as layout pixels are floats.
        auto side = [](int cells, int block) {
            const long long pixels =
                static_cast<long long>(std::max(cells, 1)) * std::max(block, 1);
            return static_cast<int>(std::min(pixels, WHOLE_MAX_SIDE));
        };
        view.view_w = side(tile_map.map_width, tile_map.block_width);
        view.view_h = side(tile_map.map_height, tile_map.block_height);
    }
    viewer_set_design(view.view_w, view.view_h + view.band, view.band);
    if (options->whole && !options->size_given) {
        // A map larger than a window can be is shown whole all the same, scaled down.
        const double design_h = static_cast<double>(view.view_h) + view.band;
        const double k =
            std::min(1.0, VIEWER_MAX_SIZE / std::max(static_cast<double>(view.view_w), design_h));
        options->width = std::max(1, static_cast<int>(view.view_w * k));
        options->height = std::max(1, static_cast<int>(design_h * k));
    }
}

static bool frame(const ViewerLayout &layout, double seconds) {
    handle_input(layout, seconds);
    glClearColor(0.02f, 0.03f, 0.06f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_map(layout);
    char line1[128], line2[128], line3[128];
    std::snprintf(line1, sizeof line1, "%s %dx%d of %dx%d", view.name.c_str(), tile_map.map_width,
                  tile_map.map_height, tile_map.block_width, tile_map.block_height);
    std::snprintf(line2, sizeof line2, "blocks %d anims %d L%d%s%s%s", tile_map.block_count,
                  tile_map.anim_count, view.layer, view.alone ? " alone" : "",
                  view.raised ? " R" : "", view.paused ? " paused" : "");
    describe_cell(layout, line3, sizeof line3);
    const char *const lines[3] = {line1, line2, line3};
    viewer_draw_frame(layout, lines);
    return !view.paused && tile_map.anim_count > 0;
}

// ----------------------------------------------------------------------------------------------
// Entry
// ----------------------------------------------------------------------------------------------

int main(int argc, char **argv) {
    // Before anything opens a file: the X connection must not become the standard output.
    if (!platform_open_standard_streams()) {
        return 1;
    }
    ViewerOptions options;
    const int status = viewer_parse_args(argc, argv, HELP, VIEWER_MAP, &options);
    if (status >= 0) {
        return status;
    }
    view.name = viewer_base_name(options.file);

    // The map is read once, before any window opens, so a map the reader refuses opens none.
    // Without a GL context its texture uploads do nothing, so --info needs no display either.
    if (!load_map(options.file)) {
        return 1;
    }
    if (options.info) {
        print_info(options.file);
        tilemap_clear();
        return 0;
    }
    if (options.layer >= 0 && tile_map.layers[options.layer] == nullptr) {
        std::fprintf(stderr, "%s: %s: the map has no layer %d\n", PROGRAM, options.file,
                     options.layer);
        tilemap_clear();
        return 1;
    }
    lay_out(&options);

    GLFWwindow *window = viewer_open_window(PROGRAM, options);
    if (window == nullptr) {
        tilemap_clear();
        return 1;
    }
    // With the context current, the block graphics the load read become textures.
    tilemap_upload_graphics();
    if (!viewer_load_font(PROGRAM)) {
        tilemap_clear();
        viewer_close(window);
        return 1;
    }
    clamp_scroll();
    if (options.time_ms >= 0) {
        tilemap_restart_anims();
        for (long t = ANIM_TICK_MS; t <= options.time_ms; t += ANIM_TICK_MS) {
            tilemap_step_anims();
        }
    }

    const int result = viewer_run(PROGRAM, window, options, frame);
    tilemap_clear();
    return result;
}
