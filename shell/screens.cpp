// Title, play, paused and lost screens: the game's state machine, its texts and its banners.

#include "shell/screens.h"

#include "render/font.h"
#include "render/gl_state.h"
#include "render/screen.h"
#include "render/sprite.h"
#include "shell/best.h"
#include "shell/layout_seed.h"
#include "shell/music.h"
#include "shell/shell.h"
#include "world/world.h"
#include "world/world_draw.h"

#include <GL/gl.h> // Required for: blending and texture state
#include <cstdio>  // Required for: std::snprintf, std::printf
#include <cstring> // Required for: std::strlen

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static constexpr float LEVEL_BANNER_SECONDS = 2.5f;
static constexpr float LOST_BANNER_SECONDS = 3.0f;
// The best run's line, one line below the prompt. Text is added to the sky, so only red and
// green rise: a colour with blue in it washes out to white on the pale lower sky.
static constexpr int BEST_LINE_Y = 260;
static constexpr float BEST_COLOUR[3] = {1.0f, 0.75f, 0.0f};
// The notice's line, near the top, where the sky is dark enough for the prompt's colour.
static constexpr int NOTICE_LINE_Y = 700;
// The first frame after a pause is an ordinary frame's step, whatever the clock says.
static constexpr double RESUME_STEP = 1.0 / FRAME_RATE;
// The pause's lines, in the middle of the picture.
static constexpr int PAUSED_TITLE_Y = 400;
static constexpr int PAUSED_HINT_Y = 340;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// Text is added over the frame: each call starts from the font texture and additive blending.
static void begin_text() {
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, TEX_FONT);
}

// The centring formula counts 32 text units per character.
static int centred_x(const char *text) {
    return 512 - 16 * static_cast<int>(std::strlen(text));
}

static void start_new_game() {
    // The seeds are the unseeded C library generator's sequence, so every run of the program
    // plays the same sequence of layouts.
    shell.screens.banner_timer = LEVEL_BANNER_SECONDS;
    shell.screens.new_game_pending = false;
    // "Init Game Vars" takes the place of the last frame's line.
    shell.screens.debug_line_open = false;
    world_start_run(layout_seed_next());
    best_run_start();
    shell.screens.resume_pending = false;
    shell.screens.screen = SCREEN_PLAY;
}

// The run stops where it stands: the frame just drawn is kept for the paused screen to show,
// and the music goes down while the player is away.
static void pause_run() {
    shell.screens.screen = SCREEN_PAUSED;
    shell.screens.launch_held = false;
    render_keep_frame();
    music_lower(true);
    screens_end_debug_line();
    // Kept on purpose, as every debug line: the scripts and the page's tests read the pause by it.
    std::printf("Paused\n");
}

static void end_pause(GameScreen to) {
    shell.screens.screen = to;
    music_lower(false);
    if (to == SCREEN_PLAY) {
        shell.screens.resume_pending = true;
    } else {
        shell_end_run();
    }
}

static void title_frame(double dt, const ScreenInput &input) {
    draw_background();
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    draw_sprite(&shell.screens.logo_sprite, 1, window_width / 2, window_height / 2, 373.0f, 285.0f,
                1.0f, dt);
    end_2d();

    begin_text();
    glColor3f(200.0f / 255.0f, 150.0f / 255.0f, 0.0f);
    print_text(75, 300, "Press Space to play", 0);
    if (best_value() > 0.0) {
        glColor3f(BEST_COLOUR[0], BEST_COLOUR[1], BEST_COLOUR[2]);
        char best[64];
        std::snprintf(best, sizeof best, "Best Run > %.1f Parsecs", best_value());
        print_text(75, BEST_LINE_Y, best, 0);
    }
    const char *notice = shell.screens.title_notice;
    if (notice != nullptr) {
        glColor3f(200.0f / 255.0f, 150.0f / 255.0f, 0.0f);
        print_text(centred_x(notice), NOTICE_LINE_Y, notice, 0);
    }

    shell.screens.new_game_pending = input.space;
}

static void play_frame(double dt, const ScreenInput &input) {
    if (input.escape) {
        shell.screens.screen = SCREEN_TITLE;
    }
    // The button's state is read, not a click: holding it relaunches as soon as a planet catches.
    if (shell.screens.launch_held) {
        world_launch(mouse_x, mouse_y);
    }
    // However long the pause, the run goes on by one ordinary step.
    if (shell.screens.resume_pending) {
        shell.screens.resume_pending = false;
        dt = RESUME_STEP;
        screens_end_debug_line();
        std::printf("Resumed (step %.4f s)\n", dt);
    }

    world_frame(static_cast<float>(dt));
    shell.screens.debug_line_open = true;

    begin_text();
    glColor3f(1, 0, 0);
    print_text(0, 710, "skerrow @ quorvane", 0);

    shell.screens.banner_timer -= static_cast<float>(dt);
    if (shell.screens.banner_timer > 0) {
        const float b = shell.screens.banner_timer / 2.0f;
        glColor3f(b, b, b);
        char banner[32];
        std::snprintf(banner, sizeof banner, "Level %d", shell.screens.level);
        print_text(centred_x(banner), 400, banner, 0);
    }

    const float distance = world.distance_run;
    const float shown = distance < 0.0f ? 0.0f : distance;
    const bool lost = world_lost();
    if (lost) {
        shell.screens.screen = SCREEN_LOST;
        shell.screens.banner_timer = LOST_BANNER_SECONDS;
    }
    glColor3f(1, 0, 0);
    char line[64];
    std::snprintf(line, sizeof line, "Distance Run > %.1f Parsecs", shown);
    print_text(0, 670, line, 0);
    best_run_show(shown);

    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    // The lost banner fades over the last play frame, and what the back buffer holds after a
    // swap is undefined: the frame is kept, and the lost screen puts it back each frame.
    if (lost) {
        render_keep_frame();
    } else if (shell.screens.screen == SCREEN_PLAY && (input.pause_key || input.lost_focus)) {
        pause_run();
    }
    // A paused run goes on later; one that went back to the title or was lost has ended.
    if (shell.screens.screen == SCREEN_TITLE || shell.screens.screen == SCREEN_LOST) {
        shell_end_run();
    }
}

// The kept play frame with the pause's two lines over it. Esc still ends the run; P or a press
// in the focused window goes on with it.
static void paused_frame(const ScreenInput &input, bool paused_before) {
    if (paused_before) {
        if (input.escape) {
            end_pause(SCREEN_TITLE);
        } else if (input.pause_key || input.press) {
            end_pause(SCREEN_PLAY);
        }
    }
    render_restore_frame();
    if (shell.screens.screen != SCREEN_PAUSED) {
        return;
    }
    begin_text();
    glColor3f(1, 1, 1);
    const char *title = "Paused";
    print_text(centred_x(title), PAUSED_TITLE_Y, title, 1);
    const char *hint = "Press P or click to go on";
    print_text(centred_x(hint), PAUSED_HINT_Y, hint, 0);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

static void lost_frame_work(double dt) {
    render_restore_frame();
    begin_text();
    shell.screens.banner_timer -= static_cast<float>(dt);
    if (shell.screens.banner_timer > 0) {
        const float b = shell.screens.banner_timer / 2.0f;
        glColor3f(b, b, b);
        const char *banner = "Lost in Space !";
        print_text(centred_x(banner), 350, banner, 1);
    }
    if (shell.screens.banner_timer < 0) {
        shell.screens.screen = SCREEN_TITLE;
    }
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void screens_setup_logo() {
    sprite_setup(&shell.screens.logo_sprite, TEX_LOGO, 1.0f);
}

void screens_set_title_notice(const char *text) {
    shell.screens.title_notice = text;
}

void screens_frame(double dt, const ScreenInput &input) {
    const bool paused_before = shell.screens.screen == SCREEN_PAUSED;
    // A press during a pause only ends it; one that gave the window its focus is no press.
    shell.screens.launch_held =
        input.button && (shell.screens.launch_held || (input.press && !paused_before));
    if (shell.screens.new_game_pending) {
        start_new_game();
    }
    // Each block sees the screen as the blocks before it left it: a loss shows its banner and a
    // pause its lines in the same frame, while leaving the lost or the paused screen takes
    // effect from the next.
    if (shell.screens.screen == SCREEN_TITLE) {
        title_frame(dt, input);
    }
    if (shell.screens.screen == SCREEN_PLAY) {
        play_frame(dt, input);
    }
    if (shell.screens.screen == SCREEN_PAUSED) {
        paused_frame(input, paused_before);
    }
    if (shell.screens.screen == SCREEN_LOST) {
        lost_frame_work(dt);
    }
}

GameScreen screens_current() {
    return shell.screens.screen;
}

void screens_end_debug_line() {
    if (shell.screens.debug_line_open) {
        std::printf("\n");
        shell.screens.debug_line_open = false;
    }
}
