// The platform layers' one way to open and read a file: regular files only, never blocking.

#include "platform/regular_file.h"

#include <cerrno>     // Required for: errno, EINTR
#include <cstddef>    // Required for: size_t
#include <fcntl.h>    // Required for: open, O_RDONLY, O_NONBLOCK, O_CLOEXEC
#include <new>        // Required for: std::bad_alloc
#include <sys/stat.h> // Required for: fstat, S_ISREG
#include <unistd.h>   // Required for: pread, close

int platform_open_regular(const char *path, long long max_bytes) {
    // O_NONBLOCK keeps the open of a FIFO without a writer from waiting for one; a regular file
    // reads the same with it. The type is checked on the open descriptor, so a path swapped
    // after a check cannot slip through.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > max_bytes) {
        close(fd);
        return -1;
    }
    return fd;
}

bool platform_read_all(int fd, long long max_bytes, std::vector<unsigned char> *bytes) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    const long long wanted = st.st_size < max_bytes ? st.st_size : max_bytes;
    try {
        bytes->resize(static_cast<size_t>(wanted));
    } catch (const std::bad_alloc &) {
        close(fd);
        return false;
    }
    // Sized from fstat, the buffer takes the file in one call; a file that shrinks meanwhile
    // gives what it still holds.
    const ssize_t length = platform_read_up_to(fd, bytes->data(), bytes->size(), 0);
    close(fd);
    if (length < 0) {
        return false;
    }
    bytes->resize(static_cast<size_t>(length));
    return true;
}

ssize_t platform_read_up_to(int fd, void *to, size_t n, off_t at) {
    unsigned char *bytes = static_cast<unsigned char *>(to);
    size_t got = 0;
    while (got < n) {
        const ssize_t r = pread(fd, bytes + got, n - got, at + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r < 0) {
            return -1;
        }
        if (r == 0) {
            break;
        }
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}
