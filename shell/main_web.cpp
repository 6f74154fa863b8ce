// Program entry in the browser: the page's options and storage, start-up, then the page's main
// loop runs app_frame() at the game's frame rate.

#include "platform/web_page.h"
#include "render/sprite.h"
#include "shell/app.h"
#include "shell/best.h"
#include "shell/screens.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "world/world.h"

#include <cstdio>       // Required for: std::setvbuf
#include <cstdlib>      // Required for: setenv
#include <emscripten.h> // Required for: emscripten_set_main_loop, EMSCRIPTEN_KEEPALIVE

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static const char MUSIC_NOTICE[] = "Click or press a key for music";
// The page keeps one folder in the browser's storage: the settings live beside the best there,
// in the desktop's format, as $XDG_CONFIG_HOME/skerrow/settings.
static const char SETTINGS_HOME[] = "/home/web_user/.local/share";

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

// The best as the browser's storage was last asked to keep it.
static double synced_best = 0.0;
static bool first_frame_drawn = false;
// Whether the last frame was one of a run (in play or paused), and whether one in play.
static bool run_shown = false;
static bool play_shown = false;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// A new best goes to the browser's storage at once; a run's end reads what other tabs stored.
static void sync_storage(bool run_ended) {
    if (run_ended || best_value() != synced_best) {
        synced_best = best_value();
        web_storage_sync();
    }
}

static void page_frame() {
    // The browser holds the page's sound until the player's first click or key.
    screens_set_title_notice(shell.song != nullptr && web_audio_waiting() ? MUSIC_NOTICE : nullptr);
    app_frame();
    if (!first_frame_drawn) {
        first_frame_drawn = true;
        web_page_first_frame();
    }
    const int screen = shell.screens.screen;
    const bool in_play = screen == SCREEN_PLAY;
    const bool in_run = in_play || screen == SCREEN_PAUSED;
    if (in_play != play_shown) {
        play_shown = in_play;
        web_page_playing(in_play);
    }
    sync_storage(run_shown && !in_run);
    run_shown = in_run;
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

// The storage is ready (or given up): the game starts. A page cannot ask the start question or
// quit: it opens its canvas at once, and Esc ends only the run in play.
extern "C" EMSCRIPTEN_KEEPALIVE void web_page_start() {
    Options options = {};
    options.action = OPTIONS_RUN;
    options.start_mode = START_WINDOWED;
    options.quiet = web_page_option("quiet");
    world_set_layout_log(web_page_option("layout"));
    // Every planet and ring handed to GL, seen or not: what the skip saves can be measured.
    sprite_set_skip_unseen(!web_page_option("draw-all"));
    int status = 0;
    if (!app_start(options, &status)) {
        web_page_ended(status);
        return;
    }
    synced_best = best_value();
    emscripten_set_main_loop(page_frame, static_cast<int>(FRAME_RATE), 0);
}

// Whether planets and rings outside the picture are left out (1) or all handed to GL (0): the
// pictures of the two are compared in the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE void web_page_skip_unseen(int skip) {
    sprite_set_skip_unseen(skip != 0);
}

// The storage holds another tab's best, copied into the file at path: the title shows the higher.
extern "C" EMSCRIPTEN_KEEPALIVE void web_page_take_best(const char *path) {
    best_take_file(path);
    synced_best = best_value();
}

// The page is going away (its tab closed, a reload, another address): the run's best and the
// settings are kept, and written to the browser's storage now.
extern "C" EMSCRIPTEN_KEEPALIVE void web_page_hidden() {
    best_run_keep();
    shell_keep_settings(STORED_AT_EXIT);
    synced_best = best_value();
    web_storage_keep();
}

int main() {
    // As on the desktop, every line of the log goes through at once, the per-frame one too.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    setenv("XDG_CONFIG_HOME", SETTINGS_HOME, 1);
    BestPlace best = {};
    SettingsPlace settings = {};
    const char *why = "";
    if (best_place(&best, &why) && settings_place(&settings, &why)) {
        web_storage_open(best.folder, best.file, settings.file);
    } else {
        web_page_start();
    }
    return 0;
}
