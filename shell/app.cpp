// Start-up, the paced frame loop and shutdown: the process, its failures and its signals.

#include "shell/app.h"

#include "platform/message_box.h"
#include "platform/sound.h"
#include "render/font.h"
#include "render/gl_state.h"
#include "render/media_files.h"
#include "render/screen.h"
#include "shell/best.h"
#include "shell/display_loss.h"
#include "shell/input.h"
#include "shell/music.h"
#include "shell/screens.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/window.h"
#include "world/world_draw.h"

#include <GL/gl.h>      // Required for: glFlush, glGetError
#include <GLFW/glfw3.h> // Required for: the window, its context and events
#include <climits>      // Required for: PATH_MAX
#include <csignal>      // Required for: sigaction, sig_atomic_t, SIGTERM, SIGINT, SIGHUP, SIGPIPE
#include <cstdio>       // Required for: std::snprintf, std::fprintf, std::ferror
#include <fcntl.h>      // Required for: open, O_WRONLY
#include <unistd.h>     // Required for: getcwd, dup2, close, STDOUT_FILENO

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

// Set by the handler of SIGTERM, SIGINT and SIGHUP; the frame loop then ends as Esc would. Not
// in the shell's record: a signal handler may write only a volatile sig_atomic_t.
static volatile sig_atomic_t stop_requested = 0;

// GLFW's description of its latest error, for the one line a failed start-up writes.
static char glfw_error[512] = "";

// Set when the GL reports a fault nothing can be drawn past; the frame loop then ends, status 1.
static bool gl_failed = false;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// A box on show closes at once: no run has started while one shows, so there is nothing to
// store, and start-up ends where it stands with the status that box's own failure gives.
static void on_stop_signal(int) {
    stop_requested = 1;
    message_box_cancel();
}

// A logout, `systemctl --user stop`, kill and Ctrl+C end the game through its normal shutdown.
// A log reader that goes away (`skerrow | head`) makes writes to it fail instead of ending the
// game.
static void catch_signals() {
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

// The debug log is standard output: pointed at /dev/null, every module's debug lines go nowhere
// while errors still reach standard error. Descriptor 1 is open throughout (main sees to that),
// so /dev/null never lands on it and it is never left closed.
static void silence_debug_log() {
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd < 0) {
        return;
    }
    if (null_fd != STDOUT_FILENO) {
        dup2(null_fd, STDOUT_FILENO);
        close(null_fd);
    }
}

// A write to the log that failed (its reader went away, a full disk) ends the log, not the game:
// it is not written again, and its lines go nowhere from then on.
static void check_debug_log() {
    if (std::ferror(stdout)) {
        silence_debug_log();
        std::clearerr(stdout);
    }
}

static void on_glfw_error(int, const char *description) {
    std::snprintf(glfw_error, sizeof glfw_error, "%s", description);
}

// Says on standard error why the game cannot start; the box, where there is one, is the caller's.
static void report_start_failure(const char *what) {
    std::fprintf(stderr, "skerrow: %s%s%s\n", what, glfw_error[0] != 0 ? ": " : "", glfw_error);
}

// Without its media folder the game would show a box per image: say once where it looked and
// how the game is meant to be started.
static void report_missing_media() {
    char cwd[PATH_MAX];
    const char *folder = getcwd(cwd, sizeof cwd) != nullptr ? cwd : ".";
    static const char how_to_start[] =
        "Start skerrow from the folder that holds %s/ and %s, or through the installed "
        "launcher (skerrow, or Skerrow in the desktop menu).";
    char advice[256];
    std::snprintf(advice, sizeof advice, how_to_start, MEDIA_FOLDER, MEDIA_MUSIC_FILE);
    std::fprintf(stderr, "skerrow: cannot find the %s folder in %s. %s\n", MEDIA_FOLDER, folder,
                 advice);
    char message[PATH_MAX + 512];
    std::snprintf(message, sizeof message, "Cannot find the game's %s folder in %s.\n\n%s",
                  MEDIA_FOLDER, folder, advice);
    MessageBoxA(nullptr, message, "Skerrow", MB_ICONERROR);
}

// Fits the picture to the framebuffer again whenever it or the window changes size: a monitor
// that cannot switch to 640 x 480, or a window that a window manager maximises. A window grown
// past its limits is asked back first: the GL must not draw it at that size.
static void fit_to_framebuffer() {
    int fb_width = 0;
    int fb_height = 0;
    int win_width = 0;
    int win_height = 0;
    glfwGetFramebufferSize(shell.window, &fb_width, &fb_height);
    glfwGetWindowSize(shell.window, &win_width, &win_height);
    PictureShown &shown = shell.picture;
    if (fb_width == shown.framebuffer_width && fb_height == shown.framebuffer_height &&
        win_width == shown.window_w && win_height == shown.window_h) {
        return;
    }
    if (window_keep_within_limits(win_width, win_height)) {
        glfwGetFramebufferSize(shell.window, &fb_width, &fb_height);
        glfwGetWindowSize(shell.window, &win_width, &win_height);
    }
    shown.framebuffer_width = fb_width;
    shown.framebuffer_height = fb_height;
    shown.window_w = win_width;
    shown.window_h = win_height;
    shown.fit = fit_picture(fb_width, fb_height);
    render_set_framebuffer(fb_width, fb_height);
    input_set_picture(shown.fit, fb_width, fb_height, win_width, win_height);
}

// Ends the game at a GL error nothing can be drawn past: out of memory leaves the GL's state
// undefined, and a lost context draws nothing. Any other error is a call the GL refused, which
// changed nothing: the frames go on.
static void check_gl_errors() {
    constexpr GLenum CONTEXT_LOST = 0x0507; // GL 4.5's GL_CONTEXT_LOST, beyond GL 1.1's header
    // Each call takes one of the errors raised; a lost context may raise them without end.
    for (int i = 0; i < 8 && !gl_failed; i++) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) {
            return;
        }
        if (error == GL_OUT_OF_MEMORY || error == CONTEXT_LOST) {
            std::fprintf(stderr, "skerrow: the GL driver %s; the game ends\n",
                         error == GL_OUT_OF_MEMORY ? "ran out of memory" : "lost its context");
            gl_failed = true;
        }
    }
}

// The start-up question, whose Return answer is the mode kept from the last run; the command
// line's mode skips it.
static WindowMode choose_mode(StartMode start_mode, bool kept_fullscreen) {
    if (start_mode != START_ASK) {
        return start_mode == START_WINDOWED ? WINDOW_MODE_WINDOW : WINDOW_MODE_FULLSCREEN;
    }
    // Kept on purpose: the question's words and title are the ones players have always been
    // asked, and scripts answer the box by its title.
    const unsigned int default_answer = kept_fullscreen ? MB_DEFBUTTON1 : MB_DEFBUTTON2;
    const int answer =
        MessageBoxA(nullptr, "Would You Like To Run In Fullscreen Mode?", "Start FullScreen?",
                    MB_YESNO | MB_ICONQUESTION | default_answer);
    return answer == IDNO ? WINDOW_MODE_WINDOW : WINDOW_MODE_FULLSCREEN;
}

// Sleeps until the next frame is due. A loop that fell more than a frame behind (a stall, a
// dragged window) starts afresh instead of racing to catch up.
static void pace_frame() {
    FrameClock &clock = shell.clock;
    const double period = 1.0 / FRAME_RATE;
    clock.next_due += period;
    const double now = clock.now();
    if (clock.next_due < now - period) {
        clock.next_due = now;
    }
    clock.sleep_until(clock.next_due);
}

static void start_up_screens() {
    world_setup_drawing();
    screens_setup_logo();
    best_load();
}

// However the game ends once the window system is up: a run still in play ends (Esc, the window
// closed, a signal, a failed GL), its best and the settings are kept, and the frames' last line
// ends.
static int end_game(int status) {
    shell_store_at_exit();
    screens_end_debug_line();
    glfwTerminate();
    FMUSIC_FreeSong(shell.song);
    return status;
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool app_start(const Options &options, int *status) {
    *status = 0;
    switch (options.action) {
        case OPTIONS_HELP:
            print_usage(stdout);
            return false;
        case OPTIONS_VERSION:
            print_version(stdout);
            return false;
        case OPTIONS_UNKNOWN:
            std::fprintf(stderr, "skerrow: unknown option '%s'\n", options.unknown);
            print_usage(stderr);
            *status = 2;
            return false;
        case OPTIONS_RUN:
            break;
    }
    if (options.quiet) {
        silence_debug_log();
    }
    catch_signals();

    if (!media_folder_present()) {
        report_missing_media();
        *status = 1;
        return false;
    }

    const Settings kept = settings_load();
    shell.volume = kept.volume;

    // Before the question: without a display there is nothing to ask it on (a desktop without
    // X would show it through another program, then have no window to open).
    glfwSetErrorCallback(on_glfw_error);
    if (!glfwInit()) {
        report_start_failure("cannot start the window system");
        *status = 1;
        return false;
    }
    display_loss_watch();
    shell.window_mode = choose_mode(options.start_mode, kept.fullscreen);
    // Asked to stop before the game has begun: nothing has failed, nothing is left to store,
    // and the cancelled question chose no mode.
    if (stop_requested) {
        glfwTerminate();
        return false;
    }
    // The window needs nothing from the files start-up reads: they are read and decoded while it
    // opens, and what start-up prints keeps its order. No box is shown before they are taken,
    // and SDL's core, which may fork, starts before there is a second thread.
    sound_prepare();
    preload_textures();
    music_preload();
    if (!window_open()) {
        preload_textures_end();
        music_preload_end();
        report_start_failure("cannot open the game window");
        *status = end_game(1);
        return false;
    }

    // Opening the sound device may fork too (a sound server started): no reading ahead is busy.
    preload_textures_wait();
    music_preload_wait();
    music_start();

    // Without the satellite there is no game: its box has been shown, the status says so.
    if (!init_graphics()) {
        *status = end_game(1);
        return false;
    }
    // Kept on purpose: the glyph lists hold no binding, so the 0 only leaves name 0 bound when
    // start-up ends, the state the first frame has always started from; text binds TEX_FONT.
    build_font(0);
    check_debug_log();

    glfwSetInputMode(shell.window, GLFW_STICKY_KEYS, GLFW_FALSE);
    input_disable_key_repeat();
    fit_to_framebuffer();
    input_register_callbacks();

    app_start_clock();

    start_up_screens();
    music_play();
    return true;
}

void app_start_clock() {
    FrameClock &clock = shell.clock;
    clock.fps = 0.0;
    clock.fps_frames = 0;
    clock.previous = clock.now();
    clock.fps_since = clock.previous;
    clock.next_due = clock.previous;
}

void app_frame() {
    FrameClock &clock = shell.clock;
    const double now = clock.now();
    // The FPS figure below counts frames against the clock itself, so it stays as measured.
    clock.frame_time = bound_frame_time(now - clock.previous);
    // The figure from before this frame's update: a new figure reaches the title a frame later.
    std::snprintf(shell.title_text, sizeof shell.title_text, "Skerrow (%.1f FPS)", clock.fps);
    if (now - clock.fps_since > 1.0) {
        clock.fps = clock.fps_frames / (now - clock.fps_since);
        clock.fps_since = now;
        clock.fps_frames = 0;
    }
    clock.fps_frames += 1;
    clock.previous = now;
    glfwSetWindowTitle(shell.window, shell.title_text);

    fit_to_framebuffer();
    screens_frame(clock.frame_time, input_frame());
    const PictureShown &shown = shell.picture;
    present_picture(shown.fit, shown.framebuffer_width, shown.framebuffer_height);
    render_make_opaque();

    glFlush();
    glfwSwapBuffers(shell.window);
    glfwPollEvents();
    check_gl_errors();
    check_debug_log();
    // Outside the callbacks, which only ask; the next frame fits the picture to the new size.
    if (input_take_mode_switch()) {
        window_switch_mode();
        shell_keep_settings(STORED_DURING_FRAMES);
        best_store_put_off(STORED_DURING_FRAMES);
    }
}

bool app_should_end() {
    return stop_requested || gl_failed ||
           glfwGetKey(shell.window, GLFW_KEY_ESCAPE) != GLFW_RELEASE ||
           glfwWindowShouldClose(shell.window);
}

bool app_paced_frame() {
    app_frame();
    if (app_should_end()) {
        return false;
    }
    pace_frame();
    return true;
}

int app_finish() {
    return end_game(gl_failed ? 1 : 0);
}

int app_run(const Options &options) {
    int status = 0;
    if (!app_start(options, &status)) {
        return status;
    }
    // A signal during start-up ends the program before its first frame.
    while (!stop_requested && app_paced_frame()) {
    }
    return app_finish();
}
