// The files the game keeps between runs: their folders, their lock files and their reading.

#include "shell/stored_file.h"

#include "platform/regular_file.h"

#include <cassert>    // Required for: assert
#include <cerrno>     // Required for: errno, EEXIST, EINTR, ENOENT, ENOTDIR, EWOULDBLOCK
#include <climits>    // Required for: PATH_MAX
#include <cstdio>     // Required for: std::snprintf
#include <cstdlib>    // Required for: std::getenv
#include <cstring>    // Required for: std::strlen, std::strerror, std::memcpy
#include <ctime>      // Required for: clock_gettime, nanosleep
#include <fcntl.h>    // Required for: open, O_* flags
#include <sys/file.h> // Required for: flock, LOCK_EX, LOCK_NB
#include <sys/stat.h> // Required for: stat, fstat, mkdir
#include <unistd.h>   // Required for: close

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// How often a held lock is tried again: a writer holds it for a few milliseconds.
static constexpr long LOCK_RETRY_NANOSECONDS = 10 * 1000 * 1000;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static double monotonic_seconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Opens the lock file, never waiting on one that is not a regular file; -1 with *why.
static int open_lock_file(const char *path, const char **why) {
    // flock needs no write access: a lock file left read-only by someone else still serves.
    int fd = open(path, O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EACCES) {
        fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    if (fd < 0) {
        *why = std::strerror(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *why = "its lock file is not a regular file";
        return -1;
    }
    return fd;
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool stored_place(const char *xdg_variable, const char *home_default, const char *name,
                  char *folder, char *file, size_t *base_length, const char **why) {
    int n;
    const char *base = std::getenv(xdg_variable);
    if (base != nullptr && base[0] == '/') {
        *base_length = 0;
        n = std::snprintf(folder, PATH_MAX, "%s/skerrow", base);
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
        *base_length = std::strlen(home);
        n = std::snprintf(folder, PATH_MAX, "%s/%s/skerrow", home, home_default);
    }
    if (n < 0 || n >= PATH_MAX ||
        std::snprintf(file, PATH_MAX, "%s/%s", folder, name) >= PATH_MAX) {
        *why = "its path is too long";
        return false;
    }
    return true;
}

bool stored_make_folders(const char *folder, size_t base_length, const char **why) {
    char path[PATH_MAX];
    const size_t length = std::strlen(folder);
    assert(length < sizeof path && base_length <= length);
    std::memcpy(path, folder, length + 1);
    for (size_t i = base_length + 1; i <= length; i++) {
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

StoredLock stored_lock(const char *path, double wait_seconds, int *lock, const char **why) {
    *lock = -1;
    char lock_path[PATH_MAX];
    const int n = std::snprintf(lock_path, sizeof lock_path, "%s.lock", path);
    if (n < 0 || static_cast<size_t>(n) >= sizeof lock_path) {
        *why = "its path is too long";
        return STORED_LOCK_FAILED;
    }
    const int fd = open_lock_file(lock_path, why);
    if (fd < 0) {
        return STORED_LOCK_FAILED;
    }
    // Polled rather than blocking, so that a lock held for ever (a stopped game, a hostile
    // process) costs a bounded wait, not the game.
    const double give_up = monotonic_seconds() + wait_seconds;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            *why = std::strerror(errno);
            close(fd);
            return STORED_LOCK_FAILED;
        }
        if (monotonic_seconds() >= give_up) {
            *why = "another program holds its lock";
            close(fd);
            return STORED_LOCK_HELD;
        }
        const timespec pause = {0, LOCK_RETRY_NANOSECONDS};
        nanosleep(&pause, nullptr);
    }
    *lock = fd;
    return STORED_LOCK_TAKEN;
}

void stored_unlock(int lock) {
    assert(lock >= 0);
    // Closing the only descriptor of the open file releases its flock.
    close(lock);
}

StoredRead stored_read(const char *path, char *text, size_t capacity, size_t *length,
                       const char **why) {
    *length = 0;
    text[0] = '\0';
    // A FIFO or a device must not be opened for reading at all: opening may wait or act.
    struct stat st;
    if (stat(path, &st) != 0) {
        // A file where a folder should be means there is no stored file either.
        if (errno == ENOENT || errno == ENOTDIR) {
            return STORED_READ_MISSING;
        }
        *why = std::strerror(errno);
        return STORED_READ_FAILED;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = "not a regular file";
        return STORED_READ_FAILED;
    }
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) {
            return STORED_READ_MISSING;
        }
        *why = std::strerror(errno);
        return STORED_READ_FAILED;
    }
    // The name may have been swapped between the two looks.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        *why = "not a regular file";
        return STORED_READ_FAILED;
    }
    if (st.st_size > static_cast<off_t>(capacity)) {
        close(fd);
        *why = "too large";
        return STORED_READ_TOO_LARGE;
    }
    // Bounded by the buffer whatever the file grows to meanwhile: one byte more than the
    // capacity tells a long file from a full one, and lands on the terminator's place.
    const ssize_t read_bytes = platform_read_up_to(fd, text, capacity + 1, 0);
    if (read_bytes < 0) {
        *why = std::strerror(errno);
        close(fd);
        return STORED_READ_FAILED;
    }
    close(fd);
    const size_t got = static_cast<size_t>(read_bytes);
    if (got > capacity) {
        text[0] = '\0';
        *why = "too large";
        return STORED_READ_TOO_LARGE;
    }
    text[got] = '\0';
    *length = got;
    return STORED_READ_OK;
}
