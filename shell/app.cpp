// Start-up, the paced frame loop and shutdown: the process, its failures and its signals.

#include "shell/app.h"

#include "platform/message_box.h"
#include "render/font.h"
#include "render/gl_state.h"
#include "render/screen.h"
#include "shell/best.h"
#include "shell/display_loss.h"
#include "shell/input.h"
#include "shell/screens.h"
#include "shell/settings.h"
#include "shell/window.h"
#include "world/world_draw.h"

#include <GL/gl.h>      // Required for: glFlush
#include <GLFW/glfw3.h> // Required for: the window, its context, the clock and events
#include <climits>      // Required for: PATH_MAX
#include <csignal>      // Required for: sigaction, sig_atomic_t, SIGTERM, SIGINT, SIGHUP, SIGPIPE
#include <cstdio>       // Required for: std::printf, std::snprintf, std::fprintf, std::ferror
#include <ctime>        // Required for: nanosleep
#include <fcntl.h>      // Required for: open, O_WRONLY
#include <unistd.h>     // Required for: getcwd, dup2, close, STDOUT_FILENO

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

#define MEDIA_MUSIC(file) static const char MUSIC_FILE[] = file;
#include "render/media_files.inc"

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

GLFWwindow *window = nullptr;
WindowMode window_mode = WINDOW_MODE_FULLSCREEN;
FMUSIC_MODULE *song = nullptr;

// The seconds between this frame's clock reading and the previous one.
static double frame_time = 0.0;
// The window title, formatted every frame.
static char title_text[256] = "";
static double previous_frame_time = 0.0;
static double fps = 0.0;
static double fps_update_time = 0.0;
static int fps_frames = 0;
// When the next frame may start; the pacing keeps a running deadline so the average rate is
// exact even though each sleep overshoots a little.
static double next_frame_due = 0.0;

// Set by the handler of SIGTERM, SIGINT and SIGHUP; the frame loop then ends as Esc would.
static volatile sig_atomic_t stop_requested = 0;

// GLFW's description of its latest error, for the one line a failed start-up writes.
static char glfw_error[512] = "";

// The framebuffer and window sizes the picture was last fitted to; 0 until the first frame.
static int fitted_framebuffer_width = 0;
static int fitted_framebuffer_height = 0;
static int fitted_window_width = 0;
static int fitted_window_height = 0;
static PictureFit picture_fit = {0, 0, window_width, window_height};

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
    std::snprintf(advice, sizeof advice, how_to_start, MEDIA_FOLDER, MUSIC_FILE);
    std::fprintf(stderr, "skerrow: cannot find the %s folder in %s. %s\n", MEDIA_FOLDER, folder,
                 advice);
    char message[PATH_MAX + 512];
    std::snprintf(message, sizeof message, "Cannot find the game's %s folder in %s.\n\n%s",
                  MEDIA_FOLDER, folder, advice);
    MessageBoxA(nullptr, message, "Skerrow", MB_ICONERROR);
}

static void sleep_until(double due) {
    const double wait = due - glfwGetTime();
    if (wait <= 0.0) {
        return;
    }
    timespec ts;
    ts.tv_sec = static_cast<time_t>(wait);
    ts.tv_nsec = static_cast<long>((wait - static_cast<double>(ts.tv_sec)) * 1e9);
    nanosleep(&ts, nullptr);
}

// Fits the picture to the framebuffer again whenever it or the window changes size: a monitor
// that cannot switch to 640 x 480, or a window that a window manager maximises.
static void fit_to_framebuffer() {
    int fb_width = 0;
    int fb_height = 0;
    int win_width = 0;
    int win_height = 0;
    glfwGetFramebufferSize(window, &fb_width, &fb_height);
    glfwGetWindowSize(window, &win_width, &win_height);
    if (fb_width == fitted_framebuffer_width && fb_height == fitted_framebuffer_height &&
        win_width == fitted_window_width && win_height == fitted_window_height) {
        return;
    }
    fitted_framebuffer_width = fb_width;
    fitted_framebuffer_height = fb_height;
    fitted_window_width = win_width;
    fitted_window_height = win_height;
    picture_fit = fit_picture(fb_width, fb_height);
    render_set_framebuffer(fb_width, fb_height);
    input_set_picture(picture_fit, fb_width, fb_height, win_width, win_height);
}

// The start-up question, whose Return answer is the mode kept from the last run; the command
// line's mode skips it.
static WindowMode choose_mode(StartMode start_mode, bool kept_fullscreen) {
    if (start_mode != START_ASK) {
        return start_mode == START_WINDOWED ? WINDOW_MODE_WINDOW : WINDOW_MODE_FULLSCREEN;
    }
    const unsigned int default_answer = kept_fullscreen ? MB_DEFBUTTON1 : MB_DEFBUTTON2;
    const int answer =
        MessageBoxA(nullptr, "Would You Like To Run In Fullscreen Mode?", "Start FullScreen?",
                    MB_YESNO | MB_ICONQUESTION | default_answer);
    return answer == IDNO ? WINDOW_MODE_WINDOW : WINDOW_MODE_FULLSCREEN;
}

// Sleeps until the next frame is due. A loop that fell more than a frame behind (a stall, a
// dragged window) starts afresh instead of racing to catch up.
static void pace_frame() {
    const double period = 1.0 / FRAME_RATE;
    next_frame_due += period;
    const double now = glfwGetTime();
    if (next_frame_due < now - period) {
        next_frame_due = now;
    }
    sleep_until(next_frame_due);
}

static void start_up_screens() {
    world_setup_drawing();
    screens_setup_logo();
    best_load();
}

// However the game ends once the window system is up: a run still in play ends (Esc, the window
// closed, a signal), the frames' last line ends, and the settings are kept.
static int end_game(int status) {
    best_run_end();
    screens_end_debug_line();
    app_keep_settings();
    glfwTerminate();
    FMUSIC_FreeSong(song);
    return status;
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

double bound_frame_time(double elapsed) {
    return elapsed > MAX_FRAME_TIME ? MAX_FRAME_TIME : elapsed;
}

void app_keep_settings() {
    settings_save({volume, window_mode == WINDOW_MODE_FULLSCREEN});
}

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
    volume = kept.volume;

    // Before the question: without a display there is nothing to ask it on (a desktop without
    // X would show it through another program, then have no window to open).
    glfwSetErrorCallback(on_glfw_error);
    if (!glfwInit()) {
        report_start_failure("cannot start the window system");
        *status = 1;
        return false;
    }
    display_loss_watch();
    window_mode = choose_mode(options.start_mode, kept.fullscreen);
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
    preload_media();
    if (!window_open()) {
        preload_media_end();
        report_start_failure("cannot open the game window");
        *status = end_game(1);
        return false;
    }

    // Opening the sound device may fork too (a sound server started): no reading ahead is busy.
    preload_media_wait();
    if (FSOUND_Init(44100, 16, 0x8002) == 0) {
        std::printf("Error in Sound init\n");
        std::fprintf(stderr, "skerrow: no sound device; playing without music\n");
    }
    song = FMUSIC_LoadSong(MUSIC_FILE);
    if (song == nullptr) {
        std::printf("bouuuh \n");
        std::fprintf(stderr, "skerrow: cannot load the music %s; playing without it\n", MUSIC_FILE);
    }

    // Without the satellite there is no game: its box has been shown, the status says so.
    if (!init_graphics()) {
        *status = end_game(1);
        return false;
    }
    build_font(0);
    check_debug_log();

    glfwSetInputMode(window, GLFW_STICKY_KEYS, GLFW_FALSE);
    input_disable_key_repeat();
    fit_to_framebuffer();
    input_register_callbacks();

    fps = 0.0;
    fps_frames = 0;
    previous_frame_time = glfwGetTime();
    fps_update_time = previous_frame_time;
    next_frame_due = previous_frame_time;

    start_up_screens();
    // Sent once before the music starts, so each volume key moves the level the way it says.
    FMUSIC_SetMasterVolume(song, music_level());
    FMUSIC_PlaySong(song);
    return true;
}

void app_frame() {
    const double now = glfwGetTime();
    // The FPS figure below counts frames against the clock itself, so it stays as measured.
    frame_time = bound_frame_time(now - previous_frame_time);
    // The figure from before this frame's update: a new figure reaches the title a frame later.
    std::snprintf(title_text, sizeof title_text, "Skerrow (%.1f FPS)", fps);
    if (now - fps_update_time > 1.0) {
        fps = fps_frames / (now - fps_update_time);
        fps_update_time = now;
        fps_frames = 0;
    }
    fps_frames += 1;
    previous_frame_time = now;
    glfwSetWindowTitle(window, title_text);

    fit_to_framebuffer();
    screens_frame(frame_time, input_frame());
    present_picture(picture_fit, fitted_framebuffer_width, fitted_framebuffer_height);
    render_make_opaque();

    glFlush();
    glfwSwapBuffers(window);
    glfwPollEvents();
    check_debug_log();
    // Outside the callbacks, which only ask; the next frame fits the picture to the new size.
    if (input_take_mode_switch()) {
        window_switch_mode();
        app_keep_settings();
    }
}

bool app_should_end() {
    return stop_requested || glfwGetKey(window, GLFW_KEY_ESCAPE) != GLFW_RELEASE ||
           glfwWindowShouldClose(window);
}

int app_finish() {
    return end_game(0);
}

int app_run(const Options &options) {
    int status = 0;
    if (!app_start(options, &status)) {
        return status;
    }
    // A signal during start-up ends the program before its first frame.
    while (!stop_requested) {
        app_frame();
        if (app_should_end()) {
            break;
        }
        pace_frame();
    }
    return app_finish();
}
