// What replacing files asks of the page's file system, which has neither exchanging renames nor
// owners to act as: each answers as a file system without them does.

#include "platform/replace_file_system.h"

#include <cerrno> // Required for: errno, EINVAL

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool platform_rename_exchange(int, const char *, const char *) {
    errno = EINVAL;
    return false;
}

bool platform_rename_new(int, const char *, const char *) {
    errno = EINVAL;
    return false;
}

bool platform_may_replace_any_owner() {
    return true;
}

bool platform_random_bytes(unsigned char *, size_t) {
    return false;
}
