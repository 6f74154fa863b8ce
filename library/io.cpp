// The readers' I/O: opening the regular files they are given, never waiting on one of another
// kind, and reading them.
#include "library/internal.h"

#include <fcntl.h>    // Required for: open(), O_RDONLY, O_NONBLOCK, O_CLOEXEC
#include <sys/stat.h> // Required for: fstat(), S_ISREG, S_ISDIR, S_ISFIFO, S_ISCHR, S_ISSOCK
#include <unistd.h>   // Required for: pread(), close()

#include <cerrno>  // Required for: errno, EINTR, EFAULT
#include <cstdlib> // Required for: malloc(), free()
#include <cstring> // Required for: strerror_r()

// ---------------------------------------------------------------------------------------------
// Static helpers
// ---------------------------------------------------------------------------------------------

static const char *file_kind(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "a file of another kind";
}

// The system's words for an errno value, from the thread-safe form of strerror.
static const char *system_words(int code, char *buffer, size_t size) {
    return strerror_r(code, buffer, size);
}

// ---------------------------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------------------------

int skr_open_regular(const char *path, uint64_t *size, skr_error *error) {
    if (path == nullptr) {
        skr_fail(error, SKR_ERR_OPEN, "cannot open the file: the path is NULL");
        errno = EFAULT;
        return -1;
    }
    // O_NONBLOCK keeps the open of a FIFO without a writer from waiting for one; a regular file
    // reads the same with it.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int saved = errno;
    char words[128];
    if (fd < 0) {
        skr_fail(error, SKR_ERR_OPEN, "cannot open the file: %s",
                 system_words(saved, words, sizeof words));
        errno = saved;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int failed = errno;
        close(fd);
        skr_fail(error, SKR_ERR_OPEN, "cannot read the file's status: %s",
                 system_words(failed, words, sizeof words));
        errno = failed;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        skr_fail(error, SKR_ERR_OPEN, "not a regular file but %s", file_kind(st.st_mode));
        errno = saved;
        return -1;
    }
    *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

size_t skr_pread_up_to(int fd, uint8_t *to, size_t n, uint64_t at) {
    size_t got = 0;
    while (got < n) {
        const ssize_t k = pread(fd, to + got, n - got, static_cast<off_t>(at + got));
        if (k < 0 && errno == EINTR) {
            continue;
        }
        if (k <= 0) {
            break;
        }
        got += static_cast<size_t>(k);
    }
    return got;
}

int skr_read_open_file(int fd, uint64_t file_size, uint8_t **bytes, size_t *size,
                       skr_error *error) {
    *bytes = nullptr;
    *size = 0;
    // One byte more than the file holds, so an allocation of 0 bytes never answers null.
    uint8_t *buffer =
        file_size < SIZE_MAX ? static_cast<uint8_t *>(malloc(file_size + 1)) : nullptr;
    if (buffer == nullptr) {
        close(fd);
        return skr_fail(error, SKR_ERR_MEMORY, "out of memory for the file's %llu bytes",
                        static_cast<unsigned long long>(file_size));
    }
    const size_t got = skr_pread_up_to(fd, buffer, static_cast<size_t>(file_size), 0);
    close(fd);
    *bytes = buffer;
    *size = got;
    if (got < file_size) {
        return skr_fail(error, SKR_ERR_READ, "the file could not be read whole: %zu of %llu bytes",
                        got, static_cast<unsigned long long>(file_size));
    }
    skr_succeed(error);
    return SKR_OK;
}

int skr_read_file(const char *path, uint8_t **bytes, size_t *size, skr_error *error) {
    *bytes = nullptr;
    *size = 0;
    uint64_t file_size = 0;
    const int fd = skr_open_regular(path, &file_size, error);
    if (fd < 0) {
        return SKR_ERR_OPEN;
    }
    return skr_read_open_file(fd, file_size, bytes, size, error);
}
