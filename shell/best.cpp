// The best run: its figure in memory, the current run's peak, and the file that keeps it.

#include "shell/best.h"

#include "platform/replace_file.h"
#include "render/screen.h"
#include "shell/stored_file.h"
#include "world/world.h"

#include <cstdio>  // Required for: std::snprintf, std::fprintf
#include <cstdlib> // Required for: std::strtod
#include <cstring> // Required for: std::strspn

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// The longest text a best file may hold; the highest figure, "61200.0\n", takes eight bytes.
static constexpr size_t BEST_TEXT_MAX = 31;
// How long a store at the program's end waits for another copy of the game to finish its own: a
// store takes a few milliseconds, so only a stopped or hostile holder makes it wait this long.
// During the frames the lock is only tried.
static constexpr double BEST_LOCK_WAIT_SECONDS = 5.0;

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

static BestPlace place = {};
static bool place_found = false;
static double best = 0.0;
static bool run_open = false;
static float run_peak = 0.0f;
// Why the best cannot be stored is said once per run of the program, not at every new best.
static bool store_fault_said = false;
// A new best met another program's lock during the frames: the next chance stores it.
static bool store_put_off = false;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// A distance as the screens print it, and as the file keeps it.
static int format_figure(char *text, size_t size, double value) {
    return std::snprintf(text, size, "%.1f\n", value);
}

// A run's result is the figure its distance line showed, so two runs that showed the same text
// tie, and the file holds exactly what the title shows.
static double shown_figure(double value) {
    char text[BEST_TEXT_MAX + 1];
    format_figure(text, sizeof text, value);
    return std::strtod(text, nullptr);
}

static bool parse_figure(const char *text, size_t length, double *value, const char **why) {
    if (length == 0 || text[length - 1] != '\n') {
        *why = "truncated";
        return false;
    }
    // Only digits and a point: strtod alone would also take spaces, signs, hex and exponents.
    if (length == 1 || std::strspn(text, "0123456789.") != length - 1) {
        *why = "not a figure";
        return false;
    }
    char *end = nullptr;
    const double v = std::strtod(text, &end);
    if (end == text || *end != '\n') {
        *why = "not a figure";
        return false;
    }
    // Written so that NaN fails too.
    if (!(v >= 0.0 && v <= best_max())) {
        *why = "out of range";
        return false;
    }
    *value = v == 0.0 ? 0.0 : v; // "-0.0" would print with its sign
    return true;
}

// Stores the best, which no store of this program holds yet; during the frames a held lock puts
// it off to the next chance.
static void store_best(StoredWhen when) {
    store_put_off = false;
    if (!place_found) {
        return;
    }
    const char *why = "";
    double stored = best;
    const double wait = when == STORED_AT_EXIT ? BEST_LOCK_WAIT_SECONDS : 0.0;
    switch (best_store(&place, best, wait, &stored, &why)) {
        case BEST_STORE_WRITTEN:
        case BEST_STORE_HIGHER_KEPT:
            // Another copy of the game may have stored more meanwhile: the title shows the higher.
            best = stored > best ? stored : best;
            return;
        case BEST_STORE_LOCK_HELD:
            store_put_off = when == STORED_DURING_FRAMES;
            break;
        case BEST_STORE_FAILED:
            break;
    }
    if (!store_put_off && !store_fault_said) {
        std::fprintf(
            stderr,
            "skerrow: cannot store the best run in %s: %s; it is kept until the game ends\n",
            place.file, why);
        store_fault_said = true;
    }
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool best_place(BestPlace *where, const char **why) {
    return stored_place("XDG_DATA_HOME", ".local/share", "best", where->folder, where->file,
                        &where->base_length, why);
}

double best_max() {
    return PLANET_COUNT * (window_height / 2);
}

BestRead best_read_file(const char *path, double *value, const char **why) {
    *value = 0.0;
    char text[BEST_TEXT_MAX + 1];
    size_t length = 0;
    switch (stored_read(path, text, BEST_TEXT_MAX, &length, why)) {
        case STORED_READ_OK:
            break;
        case STORED_READ_MISSING:
            return BEST_READ_MISSING;
        case STORED_READ_TOO_LARGE:
            return BEST_READ_BAD;
        case STORED_READ_FAILED:
            return BEST_READ_UNREADABLE;
    }
    double v = 0.0;
    if (!parse_figure(text, length, &v, why)) {
        return BEST_READ_BAD;
    }
    *value = v;
    return BEST_READ_OK;
}

bool best_write_file(const BestPlace *where, double value, const char **why) {
    if (!stored_make_folders(where->folder, where->base_length, why)) {
        return false;
    }
    char text[BEST_TEXT_MAX + 1];
    const int length = format_figure(text, sizeof text, value);
    if (length < 0 || static_cast<size_t>(length) > BEST_TEXT_MAX) {
        *why = "the figure does not fit";
        return false;
    }
    return platform_replace_file(where->file, text, static_cast<size_t>(length), 0600, why);
}

BestStore best_store(const BestPlace *where, double value, double wait_seconds, double *stored,
                     const char **why) {
    *stored = value;
    if (!stored_make_folders(where->folder, where->base_length, why)) {
        return BEST_STORE_FAILED;
    }
    int lock = -1;
    switch (stored_lock(where->file, wait_seconds, &lock, why)) {
        case STORED_LOCK_TAKEN:
            break;
        case STORED_LOCK_HELD:
            return BEST_STORE_LOCK_HELD;
        case STORED_LOCK_FAILED:
            return BEST_STORE_FAILED;
    }
    // Another copy of the game may have stored a higher best since this one read the file.
    double now = 0.0;
    BestStore result = BEST_STORE_WRITTEN;
    switch (best_read_file(where->file, &now, why)) {
        case BEST_READ_OK:
            if (!(value > now)) {
                *stored = now;
                result = BEST_STORE_HIGHER_KEPT;
            }
            break;
        case BEST_READ_MISSING:
        case BEST_READ_BAD:
            break;
        case BEST_READ_UNREADABLE:
            // Unreadable is not damaged: what it holds may be a higher best.
            result = BEST_STORE_FAILED;
            break;
    }
    if (result == BEST_STORE_WRITTEN && !best_write_file(where, value, why)) {
        result = BEST_STORE_FAILED;
    }
    stored_unlock(lock);
    return result;
}

void best_load() {
    best = 0.0;
    run_open = false;
    run_peak = 0.0f;
    store_fault_said = false;
    store_put_off = false;
    const char *why = "";
    place_found = best_place(&place, &why);
    if (!place_found) {
        std::fprintf(stderr,
                     "skerrow: cannot store the best run: %s; it is kept until the game ends\n",
                     why);
        store_fault_said = true;
        return;
    }
    double value = 0.0;
    switch (best_read_file(place.file, &value, &why)) {
        case BEST_READ_OK:
        case BEST_READ_MISSING:
            break;
        case BEST_READ_BAD:
            std::fprintf(stderr, "skerrow: ignoring the best run in %s: %s\n", place.file, why);
            break;
        case BEST_READ_UNREADABLE:
            std::fprintf(stderr,
                         "skerrow: cannot read the best run in %s: %s; it is left as it is, and "
                         "a new best is kept until the game ends\n",
                         place.file, why);
            store_fault_said = true;
            break;
    }
    best = value;
}

double best_value() {
    return best;
}

void best_run_start() {
    run_open = true;
    run_peak = 0.0f;
}

void best_run_show(float shown) {
    if (run_open && shown > run_peak) {
        run_peak = shown;
    }
}

void best_run_end(StoredWhen when) {
    if (run_open) {
        run_open = false;
        // Only a flight above the top planet goes past the column; the file must still read back.
        const double peak = run_peak > best_max() ? best_max() : run_peak;
        const double result = shown_figure(peak);
        if (result > best) {
            best = result;
            store_best(when);
            return;
        }
    }
    best_store_put_off(when);
}

void best_store_put_off(StoredWhen when) {
    if (store_put_off) {
        store_best(when);
    }
}

void best_take_file(const char *path) {
    double other = 0.0;
    const char *why = "";
    if (best_read_file(path, &other, &why) != BEST_READ_OK || !(other > best)) {
        return;
    }
    best = other;
    store_best(STORED_DURING_FRAMES);
}

void best_run_keep() {
    const bool open = run_open;
    best_run_end(STORED_AT_EXIT);
    run_open = open;
}
