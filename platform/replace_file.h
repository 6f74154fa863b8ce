// Writing files whole: every byte or a failure, and a replaced file never seen in part.
#pragma once

#include <cstddef> // Required for: size_t

// Writes all size bytes at data to fd, through short writes and interruptions; false with errno
// set when a write fails.
bool platform_write_all(int fd, const void *data, size_t size);

// Replaces the file at path with the size bytes at data: a temporary file beside it (path with
// ".XXXXXX" added) is written, flushed to disk, given the permission bits mode and renamed over
// path, and the folder is flushed. True on success; on any failure path is left as it was, no
// temporary file stays behind and *why names the fault.
bool platform_replace_file(const char *path, const void *data, size_t size, unsigned int mode,
                           const char **why);
