// The best run: its figure in memory, the current run's peak, and the file that keeps it.

#include "shell/best.h"

#include "render/screen.h"
#include "world/world.h"

#include <cerrno>     // Required for: errno, ENOENT, ENOTDIR, EEXIST, EINTR, ENOSPC, ERANGE
#include <cstdio>     // Required for: std::snprintf, std::fprintf, rename
#include <cstdlib>    // Required for: std::getenv, std::strtod, mkostemp
#include <cstring>    // Required for: std::strlen, std::strerror, std::strspn, std::memcpy
#include <fcntl.h>    // Required for: open, O_* flags
#include <sys/stat.h> // Required for: stat, fstat, mkdir
#include <unistd.h>   // Required for: read, write, fsync, close, unlink

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// The longest text a best file may hold; the highest figure, "61200.0\n", takes eight bytes.
static constexpr size_t BEST_TEXT_MAX = 31;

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

// Makes the folders of place below its base, which must exist already.
static bool make_folders(const BestPlace *where, const char **why) {
    char path[PATH_MAX];
    const size_t length = std::strlen(where->folder);
    std::memcpy(path, where->folder, length + 1);
    for (size_t i = where->base_length + 1; i <= length; i++) {
        if (path[i] != '/' && path[i] != '\0') {
            continue;
        }
        if (path[i - 1] == '/') {
            continue;
        }
        const char kept = path[i];
        path[i] = '\0';
        if (mkdir(path, 0700) != 0 && errno != EEXIST) {
            *why = std::strerror(errno);
            return false;
        }
        path[i] = kept;
    }
    return true;
}

static bool write_all(int fd, const char *text, size_t length) {
    while (length > 0) {
        const ssize_t n = write(fd, text, length);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        text += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

// The rename is only durable once the folder's entry is on disk too. The new figure is already
// in place by then, so a folder that cannot be flushed is no reason to report a failure.
static void sync_folder(const char *folder) {
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool best_place(BestPlace *where, const char **why) {
    int n;
    const char *data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') {
        where->base_length = 0;
        n = std::snprintf(where->folder, sizeof where->folder, "%s/skerrow", data);
    } else {
        const char *home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            *why = "HOME is not set";
            return false;
        }
        if (home[0] != '/') {
            *why = "HOME is not an absolute path";
            return false;
        }
        where->base_length = std::strlen(home);
        n = std::snprintf(where->folder, sizeof where->folder, "%s/.local/share/skerrow", home);
    }
    if (n < 0 || static_cast<size_t>(n) >= sizeof where->folder ||
        std::snprintf(where->file, sizeof where->file, "%s/best", where->folder) >=
            static_cast<int>(sizeof where->file)) {
        *why = "its path is too long";
        return false;
    }
    return true;
}

double best_max() {
    return PLANET_COUNT * (window_height / 2);
}

BestRead best_read_file(const char *path, double *value, const char **why) {
    *value = 0.0;
    // A FIFO or a device must not be opened for reading at all: opening may wait or act.
    struct stat st;
    if (stat(path, &st) != 0) {
        // A file where a folder should be means there is no best file either.
        if (errno == ENOENT || errno == ENOTDIR) {
            return BEST_READ_MISSING;
        }
        *why = std::strerror(errno);
        return BEST_READ_BAD;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = "not a regular file";
        return BEST_READ_BAD;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return BEST_READ_MISSING;
        }
        *why = std::strerror(errno);
        return BEST_READ_BAD;
    }
    // The name may have been swapped between the two looks.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *why = "not a regular file";
        return BEST_READ_BAD;
    }
    if (st.st_size > static_cast<off_t>(BEST_TEXT_MAX)) {
        close(fd);
        *why = "too large";
        return BEST_READ_BAD;
    }
    // Bounded by the buffer whatever the file grows to meanwhile: one byte more than a valid text
    // tells a long file from a full one.
    char text[BEST_TEXT_MAX + 2];
    size_t length = 0;
    while (length < BEST_TEXT_MAX + 1) {
        const ssize_t n = read(fd, text + length, BEST_TEXT_MAX + 1 - length);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            *why = std::strerror(errno);
            close(fd);
            return BEST_READ_BAD;
        }
        if (n == 0) {
            break;
        }
        length += static_cast<size_t>(n);
    }
    close(fd);
    text[length] = '\0';
    if (length > BEST_TEXT_MAX) {
        *why = "too large";
        return BEST_READ_BAD;
    }
    double v = 0.0;
    if (!parse_figure(text, length, &v, why)) {
        return BEST_READ_BAD;
    }
    *value = v;
    return BEST_READ_OK;
}

bool best_write_file(const BestPlace *where, double value, const char **why) {
    if (!make_folders(where, why)) {
        return false;
    }
    char temp[PATH_MAX];
    if (std::snprintf(temp, sizeof temp, "%s/best.XXXXXX", where->folder) >=
        static_cast<int>(sizeof temp)) {
        *why = "its path is too long";
        return false;
    }
    const int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    char text[BEST_TEXT_MAX + 1];
    const int length = format_figure(text, sizeof text, value);
    int fault = 0;
    if (length < 0 || static_cast<size_t>(length) > BEST_TEXT_MAX) {
        fault = ERANGE;
    } else if (!write_all(fd, text, static_cast<size_t>(length)) || fsync(fd) != 0) {
        fault = errno;
    }
    if (close(fd) != 0 && fault == 0) {
        fault = errno;
    }
    if (fault == 0 && std::rename(temp, where->file) != 0) {
        fault = errno;
    }
    if (fault != 0) {
        unlink(temp);
        *why = std::strerror(fault);
        return false;
    }
    sync_folder(where->folder);
    return true;
}

void best_load() {
    best = 0.0;
    run_open = false;
    run_peak = 0.0f;
    store_fault_said = false;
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
    if (best_read_file(place.file, &value, &why) == BEST_READ_BAD) {
        std::fprintf(stderr, "skerrow: ignoring the best run in %s: %s\n", place.file, why);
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

void best_run_end() {
    if (!run_open) {
        return;
    }
    run_open = false;
    // Only a flight above the top planet goes past the column; the file must still read back.
    const double peak = run_peak > best_max() ? best_max() : run_peak;
    const double result = shown_figure(peak);
    if (!(result > best)) {
        return;
    }
    best = result;
    const char *why = "";
    if (place_found && !best_write_file(&place, best, &why) && !store_fault_said) {
        std::fprintf(
            stderr,
            "skerrow: cannot store the best run in %s: %s; it is kept until the game ends\n",
            place.file, why);
        store_fault_said = true;
    }
}

void best_run_keep() {
    const bool open = run_open;
    best_run_end();
    run_open = open;
}
