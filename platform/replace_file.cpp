// Whole-file replacement through a flushed temporary file renamed over the old one.

#include "platform/replace_file.h"

#include <cerrno>     // Required for: errno, EINTR, ENOSPC, ENAMETOOLONG
#include <climits>    // Required for: PATH_MAX
#include <cstdio>     // Required for: std::snprintf, std::rename
#include <cstdlib>    // Required for: mkostemp, realpath
#include <cstring>    // Required for: std::strerror, std::strrchr, std::memcpy, std::strlen
#include <fcntl.h>    // Required for: open, O_RDONLY, O_DIRECTORY, O_CLOEXEC
#include <sys/stat.h> // Required for: fchmod, stat, lstat, umask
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

// What stands at a path that is no regular file, for messages.
static const char *kind_of(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    return "not a file";
}

void platform_find_target(const char *path, PlatformTarget *target) {
    target->regular = true;
    target->kind = "";
    std::snprintf(target->path, sizeof target->path, "%s", path);
    struct stat st;
    const bool exists = stat(path, &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        target->regular = false;
        target->kind = kind_of(st.st_mode);
    }
    struct stat link;
    char resolved[PATH_MAX];
    if (exists && lstat(path, &link) == 0 && S_ISLNK(link.st_mode) &&
        realpath(path, resolved) != nullptr) {
        std::snprintf(target->path, sizeof target->path, "%s", resolved);
    }
    const mode_t mask = umask(0);
    umask(mask);
    target->mode = exists ? st.st_mode & 07777 : 0666 & ~mask;
}

bool platform_write_pending(const char *path, const void *data, size_t size, unsigned int mode,
                            PlatformPendingFile *file, const char **why) {
    file->temp[0] = '\0';
    const int n = std::snprintf(file->temp, sizeof file->temp, "%s.XXXXXX", path);
    if (n < 0 || static_cast<size_t>(n) >= sizeof file->temp ||
        std::strlen(path) >= sizeof file->path) {
        file->temp[0] = '\0';
        *why = std::strerror(ENAMETOOLONG);
        return false;
    }
    std::memcpy(file->path, path, std::strlen(path) + 1);
    const int fd = mkostemp(file->temp, O_CLOEXEC);
    if (fd < 0) {
        file->temp[0] = '\0';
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
    if (fault != 0) {
        platform_discard_file(file);
        *why = std::strerror(fault);
        return false;
    }
    return true;
}

bool platform_commit_file(PlatformPendingFile *file, const char **why) {
    if (std::rename(file->temp, file->path) != 0) {
        const int fault = errno;
        platform_discard_file(file);
        *why = std::strerror(fault);
        return false;
    }
    file->temp[0] = '\0';
    sync_folder_of(file->path);
    return true;
}

void platform_discard_file(PlatformPendingFile *file) {
    if (file->temp[0] != '\0') {
        unlink(file->temp);
        file->temp[0] = '\0';
    }
}

bool platform_replace_file(const char *path, const void *data, size_t size, unsigned int mode,
                           const char **why) {
    PlatformPendingFile file;
    return platform_write_pending(path, data, size, mode, &file, why) &&
           platform_commit_file(&file, why);
}
