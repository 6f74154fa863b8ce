// Title, play, paused and lost screens: the game's state machine, its texts and its banners,
// and what the screens show over them: how to play, the run's result, the volume.

#include "shell/screens.h"

#include "render/font.h"
#include "render/gl_state.h"
#include "render/quad.h"
#include "render/screen.h"
#include "render/sprite.h"
#include "shell/best.h"
#include "shell/layout_seed.h"
#include "shell/music.h"
#include "shell/settings.h"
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
// The play screen's two status lines at the top left.
static constexpr int CREDITS_LINE_Y = 710;
static constexpr int DISTANCE_LINE_Y = 670;
// How to play, one line below the best run's, on the title and while a newcomer's satellite
// circles; each names the controls last used. It starts at the prompt's left edge, or as far
// left as it needs to end this far inside the right one: the mouse's is longer than the picture
// is wide from there.
static constexpr int HINT_LINE_X = 75;
static constexpr int HINT_LINE_Y = 220;
static constexpr int HINT_RIGHT_MARGIN = 20;
static const char HINT_MOUSE[] = "Aim with the mouse, click to launch";
static const char HINT_TOUCH[] = "Tap where to fly";
static const char HINT_PAD[] = "Stick to aim, A to launch";
// Ink takes light away where a glyph is, as much as its colour says: the additive lines wash out
// to white on the pale lower sky, where these lines stand.
static constexpr float HINT_INK[3] = {0.8f, 0.7f, 0.4f};
static constexpr float RESULT_INK[3] = {0.8f, 0.7f, 0.4f};
static constexpr float NEW_BEST_INK[3] = {0.3f, 0.85f, 0.9f};
// The run's result on the lost screen, below its banner.
static constexpr int THIS_RUN_Y = 290;
static constexpr int BEST_RUN_Y = 250;
static constexpr int NEW_BEST_Y = 200;
// The volume bar at the picture's bottom right (pixels, y upwards), shown for a while after
// each step of the volume.
static constexpr float VOLUME_BAR_SECONDS = 1.5f;
static constexpr float VOLUME_BAR_X = 524.0f;
static constexpr float VOLUME_BAR_Y = 12.0f;
static constexpr float VOLUME_BAR_WIDTH = 104.0f;
static constexpr float VOLUME_BAR_HEIGHT = 10.0f;
static constexpr float VOLUME_BAR_BORDER = 3.0f;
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

// The ink lines: each call starts from the font texture and ink blending, and ends back at the
// additive blending of every other text.
static void begin_ink(const float ink[3], float strength) {
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glBindTexture(GL_TEXTURE_2D, TEX_FONT);
    glColor3f(ink[0] * strength, ink[1] * strength, ink[2] * strength);
}

static void end_ink() {
    glBlendFunc(GL_ONE, GL_ONE);
}

static void draw_hint() {
    const char *hint = shell.aiming == AIM_TOUCH ? HINT_TOUCH
                       : shell.aiming == AIM_PAD ? HINT_PAD
                                                 : HINT_MOUSE;
    const int room = TEXT_SPACE_WIDTH - HINT_RIGHT_MARGIN - text_width(hint);
    begin_ink(HINT_INK, 1.0f);
    print_text(room < HINT_LINE_X ? room : HINT_LINE_X, HINT_LINE_Y, hint, 0);
    end_ink();
}

// The markers stay clear of the status lines: below the lower one's lower edge, in pixels.
static float status_lines_bottom() {
    return static_cast<float>(DISTANCE_LINE_Y) * window_height / TEXT_SPACE_HEIGHT;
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
    const char *prompt = shell.screens.title_prompt;
    print_text(75, 300, prompt != nullptr ? prompt : "Press Space to play", 0);
    if (best_value() > 0.0) {
        glColor3f(BEST_COLOUR[0], BEST_COLOUR[1], BEST_COLOUR[2]);
        char best[64];
        std::snprintf(best, sizeof best, "Best Run > %.1f Parsecs", best_value());
        print_text(75, BEST_LINE_Y, best, 0);
    }
    const char *notice = shell.screens.title_notice;
    if (notice != nullptr) {
        glColor3f(200.0f / 255.0f, 150.0f / 255.0f, 0.0f);
        print_text((TEXT_SPACE_WIDTH - text_width(notice)) / 2, NOTICE_LINE_Y, notice, 0);
    }
    draw_hint();

    shell.screens.new_game_pending = input.space || input.play_press;
}

static void play_frame(double dt, const ScreenInput &input, bool launch) {
    if (input.escape || input.back) {
        shell.screens.screen = SCREEN_TITLE;
    }
    const bool circling = world.orbit_planet != -1;
    if (launch) {
        world_launch(mouse_x, mouse_y);
    }
    if (circling && world.orbit_planet == -1) {
        shell.hinted = true;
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
    print_text(0, CREDITS_LINE_Y, "skerrow @ quorvane", 0);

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
    print_text(0, DISTANCE_LINE_Y, line, 0);
    best_run_show(shown);

    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);

    // Over the play picture: where the satellite and the next planet are when the view has lost
    // them, and how to launch until the player first has.
    world_draw_markers(static_cast<float>(dt), status_lines_bottom());
    if (!shell.hinted && world.orbit_planet != -1) {
        draw_hint();
    }
    // And left as the play screen leaves them.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    // The lost banner fades over the last play frame, and what the back buffer holds after a
    // swap is undefined: the frame is kept, and the lost screen puts it back each frame.
    if (lost) {
        render_keep_frame();
    } else if (shell.screens.screen == SCREEN_PLAY && (input.pause_key || input.lost_focus)) {
        pause_run();
    }
    // A paused run goes on later; one that went back to the title or was lost has ended, and
    // the lost screen tells what it was worth against the best held until then.
    if (shell.screens.screen == SCREEN_TITLE || shell.screens.screen == SCREEN_LOST) {
        // The best rises only for a run that beat it.
        const float peak = best_run_peak();
        const double best_before = best_value();
        shell_end_run();
        shell.screens.result = {peak, best_value() > best_before};
    }
}

// The kept play frame with the pause's two lines over it. Esc still ends the run; P or a press
// in the focused window goes on with it.
static void paused_frame(const ScreenInput &input, bool paused_before) {
    if (paused_before) {
        if (input.escape || input.back) {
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

// The run's peak and the best below the lost banner, fading as it does.
static void draw_run_result(float strength) {
    const RunResult &result = shell.screens.result;
    char line[64];
    begin_ink(RESULT_INK, strength);
    std::snprintf(line, sizeof line, "This Run > %.1f Parsecs", result.peak);
    print_text(centred_x(line), THIS_RUN_Y, line, 0);
    std::snprintf(line, sizeof line, "Best Run > %.1f Parsecs", best_value());
    print_text(centred_x(line), BEST_RUN_Y, line, 0);
    if (result.new_best) {
        begin_ink(NEW_BEST_INK, strength);
        const char *new_best = "New best!";
        print_text(centred_x(new_best), NEW_BEST_Y, new_best, 0);
    }
    end_ink();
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
        draw_run_result(b < 1.0f ? b : 1.0f);
    }
    if (shell.screens.banner_timer < 0) {
        shell.screens.screen = SCREEN_TITLE;
    }
}

// The music's level at the picture's bottom right: a dark frame, the whole range dim, the level
// bright. Leaves the state the screens leave a frame in.
static void draw_volume_bar() {
    begin_2d();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float x0 = VOLUME_BAR_X;
    const float y0 = VOLUME_BAR_Y;
    const float x1 = x0 + VOLUME_BAR_WIDTH;
    const float y1 = y0 + VOLUME_BAR_HEIGHT;
    const float border = VOLUME_BAR_BORDER;
    glColor4f(0.0f, 0.0f, 0.0f, 0.6f);
    render_quad(x0 - border, y0 - border, x1 + border, y1 + border);
    glColor4f(0.35f, 0.35f, 0.35f, 1.0f);
    render_quad(x0, y0, x1, y1);
    glColor4f(1.0f, 0.75f, 0.0f, 1.0f);
    render_quad(x0, y0, x0 + VOLUME_BAR_WIDTH * shell.volume / VOLUME_MAX, y1);
    end_2d();
    // The title and the lost screen leave texturing and additive blending on, the others off.
    if (shell.screens.screen == SCREEN_TITLE || shell.screens.screen == SCREEN_LOST) {
        begin_text();
    } else {
        glDisable(GL_BLEND);
        glDisable(GL_TEXTURE_2D);
        glBlendFunc(GL_ONE, GL_ONE);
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

void screens_set_title_prompt(const char *text) {
    shell.screens.title_prompt = text;
}

void screens_frame(double dt, const ScreenInput &input) {
    const bool paused_before = shell.screens.screen == SCREEN_PAUSED;
    // A press launches in its frame, however short it was; held from such a press, the button
    // launches again as soon as a planet catches. A press during a pause only ends it; one that
    // gave the window its focus is no press.
    const bool pressed = input.press && !paused_before;
    const bool launch = pressed || (shell.screens.launch_held && input.button);
    shell.screens.launch_held = input.button && launch;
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
        play_frame(dt, input, launch);
    }
    if (shell.screens.screen == SCREEN_PAUSED) {
        paused_frame(input, paused_before);
    }
    if (shell.screens.screen == SCREEN_LOST) {
        lost_frame_work(dt);
    }
    // On every screen, the pause's too: the level for a while after each step.
    if (input.volume_step) {
        shell.screens.volume_shown = VOLUME_BAR_SECONDS;
    } else {
        shell.screens.volume_shown -= static_cast<float>(dt);
    }
    if (shell.screens.volume_shown > 0.0f) {
        draw_volume_bar();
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
