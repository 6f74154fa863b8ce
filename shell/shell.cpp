// The shell's record, its clock, and the rules that read nothing but the record.

#include "shell/shell.h"

#include "shell/best.h"
#include "shell/settings.h"

#include <GLFW/glfw3.h> // Required for: glfwGetTime
#include <ctime>        // Required for: nanosleep

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

Shell shell;

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

double shell_glfw_time() {
    return glfwGetTime();
}

void shell_glfw_sleep_until(double due) {
    const double wait = due - glfwGetTime();
    if (wait <= 0.0) {
        return;
    }
    timespec ts;
    // The cast drops the fraction, which the next line turns into nanoseconds: a wait of 1.25 s
    // gives 1 s and 250000000 ns, keeping tv_nsec below one second.
    ts.tv_sec = static_cast<time_t>(wait);
    ts.tv_nsec = static_cast<long>((wait - static_cast<double>(ts.tv_sec)) * 1e9);
    nanosleep(&ts, nullptr);
}

double bound_frame_time(double elapsed) {
    // Only the top is bounded: 0.25 s becomes 0.1 s, while 0.033 s passes unchanged.
    return elapsed > MAX_FRAME_TIME ? MAX_FRAME_TIME : elapsed;
}

void shell_keep_settings(StoredWhen when) {
    settings_save({shell.volume, shell.window_mode == WINDOW_MODE_FULLSCREEN}, when);
}

void shell_end_run() {
    best_run_end(STORED_DURING_FRAMES);
    // True only after a save during the frames met a held lock; if it is held again, the flag
    // stays set for the next run's end.
    if (settings_put_off()) {
        shell_keep_settings(STORED_DURING_FRAMES);
    }
}

void shell_store_at_exit() {
    best_run_end(STORED_AT_EXIT);
    // Needs no settings_put_off() test: settings_write_file() leaves the file alone when its text
    // would not change.
    shell_keep_settings(STORED_AT_EXIT);
}
