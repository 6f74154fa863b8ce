// Program entry in the browser: the page's options and storage, start-up, then the page's main
// loop runs app_frame() at the game's frame rate.

#include "platform/web_page.h"
#include "shell/app.h"
#include "shell/best.h"
#include "shell/input.h"
#include "shell/screens.h"
#include "shell/shell.h"
#include "world/world.h"

#include <cstdio>       // Required for: std::setvbuf
#include <emscripten.h> // Required for: emscripten_set_main_loop, EMSCRIPTEN_KEEPALIVE

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static const char MUSIC_NOTICE[] = "Click or press a key for music";
// On a touch screen, until a key shows there is a keyboard too.
static const char TOUCH_MUSIC_NOTICE[] = "Tap, click or press a key for music";
static const char TOUCH_PROMPT[] = "Tap to play";

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

// The best as the browser's storage last had it written.
static double flushed_best = 0.0;
static bool first_frame_drawn = false;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// A new best has been written to the best file: the browser's storage gets it at once.
static void flush_new_best() {
    if (best_value() != flushed_best) {
        flushed_best = best_value();
        web_storage_flush();
    }
}

static void page_frame() {
    const bool touch = web_pointer_coarse() && !input_key_pressed();
    screens_set_title_prompt(touch ? TOUCH_PROMPT : nullptr);
    // The browser holds the page's sound until the player's first click, tap or key.
    const bool waiting = shell.song != nullptr && web_audio_waiting();
    screens_set_title_notice(!waiting ? nullptr : touch ? TOUCH_MUSIC_NOTICE : MUSIC_NOTICE);
    app_frame();
    if (!first_frame_drawn) {
        first_frame_drawn = true;
        web_page_first_frame();
    }
    flush_new_best();
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

// The storage is ready (or refused): the game starts. A page cannot ask the start question or
// quit: it opens its canvas at once, and Esc ends only the run in play.
extern "C" EMSCRIPTEN_KEEPALIVE void web_page_start() {
    Options options = {};
    options.action = OPTIONS_RUN;
    options.start_mode = START_WINDOWED;
    options.quiet = web_page_option("quiet");
    world_set_layout_log(web_page_option("layout"));
    int status = 0;
    if (!app_start(options, &status)) {
        web_page_ended(status);
        return;
    }
    flushed_best = best_value();
    emscripten_set_main_loop(page_frame, static_cast<int>(FRAME_RATE), 0);
}

// The page is going away (its tab closed, a reload, another address): the run's best is kept.
extern "C" EMSCRIPTEN_KEEPALIVE void web_page_hidden() {
    best_run_keep();
    flush_new_best();
}

// A touch on the canvas at (x, y) of its own pixels, from the page's touch handling: began is 1
// for a touch that starts (the page then lets GLFW's own handler press the button), 0 for one
// that moves.
extern "C" EMSCRIPTEN_KEEPALIVE void web_page_touch(double x, double y, int began) {
    input_touch(x, y, began != 0);
}

// Asks for the pause, or for the end of one, as P does: for the page's own pause button.
extern "C" EMSCRIPTEN_KEEPALIVE void web_page_pause() {
    input_ask_pause();
}

int main() {
    // As on the desktop, every line of the log goes through at once, the per-frame one too.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    BestPlace place;
    const char *why = "";
    if (best_place(&place, &why)) {
        web_storage_open(place.folder);
    } else {
        web_page_start();
    }
    return 0;
}
