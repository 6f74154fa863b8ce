// Title, play and lost screens: the game's state machine, its texts and its banners.

#include "shell/screens.h"

#include "render/font.h"
#include "render/gl_state.h"
#include "render/screen.h"
#include "shell/app.h"
#include "shell/best.h"
#include "world/rng.h"
#include "world/world.h"
#include "world/world_draw.h"

#include <GL/gl.h>      // Required for: blending and texture state, glCopyTexSubImage2D
#include <GLFW/glfw3.h> // Required for: glfwGetKey, glfwGetMouseButton
#include <cstdio>       // Required for: std::snprintf
#include <cstdlib>      // Required for: std::rand
#include <cstring>      // Required for: std::strlen

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static constexpr float LEVEL_BANNER_SECONDS = 2.5f;
static constexpr float LOST_BANNER_SECONDS = 3.0f;
static constexpr float LOSS_DEPTH = -200.0f;
// The best run's line, one line below the prompt. Text is added to the sky, so only red and
// green rise: a colour with blue in it washes out to white on the pale lower sky.
static constexpr int BEST_LINE_Y = 260;
static constexpr float BEST_COLOUR[3] = {1.0f, 0.75f, 0.0f};
// The frame copy's texture: the next power of two up from the window in each direction.
static constexpr int FRAME_COPY_WIDTH = 1024;
static constexpr int FRAME_COPY_HEIGHT = 512;

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

GameScreen screen = SCREEN_TITLE;
float banner_timer = 0.0f;
int level = 1;
Sprite logo_sprite = {};

// The last play frame is kept in a texture when the run is lost, and the lost banner fades over
// it: what the back buffer holds after a swap is undefined, so the lost screen cannot rely on
// it. The copy stays inside GL (glDrawPixels from client memory made Mesa's heap grow with every
// lost screen). Made once, at the first loss.
static bool frame_copy_made = false;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static bool key_down(int key) {
    return window != nullptr && glfwGetKey(window, key) == GLFW_PRESS;
}

static bool left_button_down() {
    return window != nullptr && glfwGetMouseButton(window, GLFW_MOUSE_BUTTON_LEFT) == GLFW_PRESS;
}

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

static void keep_lost_frame() {
    glBindTexture(GL_TEXTURE_2D, TEX_FRAME_COPY);
    if (!frame_copy_made) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, FRAME_COPY_WIDTH, FRAME_COPY_HEIGHT, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, nullptr);
        frame_copy_made = true;
    }
    glReadBuffer(GL_BACK);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, window_width, window_height);
}

// Puts the kept frame back pixel for pixel: one unblended quad over the whole window.
static void restore_lost_frame() {
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glViewport(0, 0, window_width, window_height);
    begin_2d();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, TEX_FRAME_COPY);
    glColor4f(1, 1, 1, 1);
    const float s = static_cast<float>(window_width) / FRAME_COPY_WIDTH;
    const float t = static_cast<float>(window_height) / FRAME_COPY_HEIGHT;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(0, 0);
    glTexCoord2f(s, 0);
    glVertex2i(window_width, 0);
    glTexCoord2f(s, t);
    glVertex2i(window_width, window_height);
    glTexCoord2f(0, t);
    glVertex2i(0, window_height);
    glEnd();
    end_2d();
    glEnable(GL_DEPTH_TEST);
}

static void start_new_game() {
    // The C library's generator is never seeded, so every run of the program plays the same
    // sequence of layouts.
    rng_seed(static_cast<uint32_t>(std::rand()));
    banner_timer = LEVEL_BANNER_SECONDS;
    new_game_pending = false;
    distance_run = 0.0f;
    init_game_vars();
    best_run_start();
    screen = SCREEN_PLAY;
}

static void title_frame(double dt) {
    draw_background();
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    draw_sprite(&logo_sprite, 1, window_width / 2, window_height / 2, 373.0f, 285.0f, 1.0f, dt);
    end_2d();

    begin_text();
    glColor3f(200.0f / 255.0f, 150.0f / 255.0f, 0.0f);
    std::snprintf(title_text, sizeof title_text, "Press Space to play");
    print_text(75, 300, title_text, 0);
    if (best_value() > 0.0) {
        glColor3f(BEST_COLOUR[0], BEST_COLOUR[1], BEST_COLOUR[2]);
        std::snprintf(title_text, sizeof title_text, "Best Run > %.1f Parsecs", best_value());
        print_text(75, BEST_LINE_Y, title_text, 0);
    }

    new_game_pending = key_down(GLFW_KEY_SPACE);
}

static void play_frame(double dt) {
    if (key_down(GLFW_KEY_ESCAPE)) {
        screen = SCREEN_TITLE;
    }
    // The button's state is read, not a click: holding it relaunches as soon as a planet catches.
    if (orbit_planet != -1 && left_button_down()) {
        orbit_planet = -1;
        sat_vx = mouse_x - sat_sprite.x;
        sat_vy = (window_height - mouse_y) - sat_sprite.y;
    }

    world_frame(static_cast<float>(dt));

    begin_text();
    glColor3f(1, 0, 0);
    print_text(0, 710, "skerrow @ quorvane", 0);

    banner_timer -= static_cast<float>(dt);
    if (banner_timer > 0) {
        const float b = banner_timer / 2.0f;
        glColor3f(b, b, b);
        std::snprintf(title_text, sizeof title_text, "Level %d", level);
        print_text(centred_x(title_text), 400, title_text, 0);
    }

    const float shown = distance_run < 0.0f ? 0.0f : distance_run;
    const bool lost = distance_run < LOSS_DEPTH;
    if (lost) {
        screen = SCREEN_LOST;
        banner_timer = LOST_BANNER_SECONDS;
    }
    glColor3f(1, 0, 0);
    std::snprintf(title_text, sizeof title_text, "Distance Run > %.1f Parsecs", shown);
    print_text(0, 670, title_text, 0);
    best_run_show(shown);

    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    if (lost) {
        keep_lost_frame();
    }
    if (screen != SCREEN_PLAY) {
        best_run_end();
    }
}

static void lost_frame_work(double dt) {
    restore_lost_frame();
    begin_text();
    banner_timer -= static_cast<float>(dt);
    if (banner_timer > 0) {
        const float b = banner_timer / 2.0f;
        glColor3f(b, b, b);
        std::snprintf(title_text, sizeof title_text, "Lost in Space !");
        print_text(centred_x(title_text), 350, title_text, 1);
    }
    if (banner_timer < 0) {
        screen = SCREEN_TITLE;
    }
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void screens_setup_logo() {
    logo_sprite = {};
    logo_sprite.texture = TEX_LOGO;
    logo_sprite.visible = 1;
    logo_sprite.alpha = 1.0f;
    logo_sprite.fade_speed = 0.0f;
    logo_sprite.u_offset = 0.0f;
    logo_sprite.v_offset = 0.0f;
    logo_sprite.u_span = 1.0f;
    logo_sprite.v_span = 1.0f;
}

void screens_frame(double dt) {
    if (new_game_pending) {
        start_new_game();
    }
    // Each block sees the screen as the blocks before it left it: a loss shows its banner in the
    // same frame, while leaving the lost screen takes effect from the next.
    if (screen == SCREEN_TITLE) {
        title_frame(dt);
    }
    if (screen == SCREEN_PLAY) {
        play_frame(dt);
    }
    if (screen == SCREEN_LOST) {
        lost_frame_work(dt);
    }
}
