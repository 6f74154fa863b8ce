// Standard descriptors closed by whoever started the program, put back on /dev/null.

#include "platform/standard_streams.h"

#include <cerrno>   // Required for: errno, EBADF
#include <fcntl.h>  // Required for: open, fcntl, O_RDONLY, O_WRONLY, F_GETFD
#include <unistd.h> // Required for: dup2, close

bool platform_open_standard_streams() {
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        // The lower descriptors are open by now, so this one takes the lowest free number: fd.
        const int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null_fd < 0) {
            return false;
        }
        if (null_fd != fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }
    return true;
}
