// The platform layers' one way to open a file they read: regular files only, never blocking.

#include "platform/regular_file.h"

#include <fcntl.h>    // Required for: open, O_RDONLY, O_NONBLOCK, O_CLOEXEC
#include <sys/stat.h> // Required for: fstat, S_ISREG
#include <unistd.h>   // Required for: close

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
