// Whole-file replacement through a flushed temporary file renamed over the old one.

#include "platform/replace_file.h"

#include <cerrno>     // Required for: errno, EINTR, ENOSPC, ENAMETOOLONG
#include <climits>    // Required for: PATH_MAX
#include <cstdio>     // Required for: std::snprintf, std::rename
#include <cstdlib>    // Required for: mkostemp
#include <cstring>    // Required for: std::strerror, std::strrchr, std::memcpy
#include <fcntl.h>    // Required for: open, O_RDONLY, O_DIRECTORY, O_CLOEXEC
#include <sys/stat.h> // Required for: fchmod
#include <unistd.h>   // Required for: write, fsync, close, unlink

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// The rename is only durable once the folder's entry is on disk too. The new file is in place
// by then, so a folder that cannot be flushed is no reason to report a failure.
static void sync_folder_of(const char *path) {
    char folder[PATH_MAX];
    const char *slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        folder[0] = '.';
        folder[1] = '\0';
    } else {
        const size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
        std::memcpy(folder, path, length);
        folder[length] = '\0';
    }
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool platform_write_all(int fd, const void *data, size_t size) {
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool platform_replace_file(const char *path, const void *data, size_t size, unsigned int mode,
                           const char **why) {
    char temp[PATH_MAX];
    const int n = std::snprintf(temp, sizeof temp, "%s.XXXXXX", path);
    if (n < 0 || static_cast<size_t>(n) >= sizeof temp) {
        *why = std::strerror(ENAMETOOLONG);
        return false;
    }
    const int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    int fault = 0;
    if (!platform_write_all(fd, data, size) || fchmod(fd, static_cast<mode_t>(mode)) != 0 ||
        fsync(fd) != 0) {
        fault = errno;
    }
    // A file system may report a failed write only at the close.
    if (close(fd) != 0 && fault == 0) {
        fault = errno;
    }
    if (fault == 0 && std::rename(temp, path) != 0) {
        fault = errno;
    }
    if (fault != 0) {
        unlink(temp);
        *why = std::strerror(fault);
        return false;
    }
    sync_folder_of(path);
    return true;
}
