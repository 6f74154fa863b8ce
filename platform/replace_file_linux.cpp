// What replacing files asks of Linux: renameat2's exchange and no-replace renames, the
// capability to act as any file's owner, and the kernel's random bytes.

#include "platform/replace_file_system.h"

#include <cstdio>             // Required for: renameat2, RENAME_EXCHANGE, RENAME_NOREPLACE
#include <linux/capability.h> // Required for: CAP_FOWNER, the capget records
#include <sys/random.h>       // Required for: getrandom, GRND_NONBLOCK
#include <sys/syscall.h>      // Required for: SYS_capget
#include <unistd.h>           // Required for: syscall

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool platform_rename_exchange(int folder, const char *a, const char *b) {
    return renameat2(folder, a, folder, b, RENAME_EXCHANGE) == 0;
}

bool platform_rename_new(int folder, const char *from, const char *to) {
    return renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0;
}

bool platform_may_replace_any_owner() {
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    return syscall(SYS_capget, &header, data) == 0 &&
           (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

bool platform_random_bytes(unsigned char *out, size_t n) {
    return getrandom(out, n, GRND_NONBLOCK) == static_cast<ssize_t>(n);
}
