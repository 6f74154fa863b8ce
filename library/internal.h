// What the readers of the installed library share inside it: filling an skr_error, and opening
// and reading regular files. Not installed; nothing here is exported from the shared libraries.
#pragma once

#include <cstdarg> // Required for: va_list
#include <cstddef> // Required for: size_t
#include <cstdint> // Required for: uint8_t, uint64_t

#include "skerrow/common.h"

// Fills error (which may be null) with code and the printf-style message; returns code.
int skr_fail(skr_error *error, int code, const char *format, ...)
    __attribute__((format(printf, 3, 4)));

// skr_fail with the format's values in a va_list.
int skr_vfail(skr_error *error, int code, const char *format, va_list args)
    __attribute__((format(printf, 3, 0)));

// Marks error (which may be null) as a success: SKR_OK, an empty message.
void skr_succeed(skr_error *error);

// Opens path for reading if it is a regular file, without waiting on a FIFO: the descriptor, with
// the file's size in *size; or -1 with error filled (SKR_ERR_OPEN) and errno as the system left it
// (0 kept for a path that opened but is no regular file, EFAULT for a NULL path).
int skr_open_regular(const char *path, uint64_t *size, skr_error *error);

// Reads up to n bytes of fd from offset at on into to; fewer only at the end of the file or on a
// read error.
size_t skr_pread_up_to(int fd, uint8_t *to, size_t n, uint64_t at);

// Reads the file open as fd, of file_size bytes (as skr_open_regular gives them), whole into
// memory it allocates, and closes it: as skr_read_file, from SKR_ERR_MEMORY on.
int skr_read_open_file(int fd, uint64_t file_size, uint8_t **bytes, size_t *size, skr_error *error);

// Reads the regular file at path whole into memory it allocates (the caller frees *bytes): SKR_OK,
// or the code with error filled: SKR_ERR_OPEN or SKR_ERR_MEMORY (nothing read, *bytes null), or
// SKR_ERR_READ (the file ended early or could not be read: *bytes and *size hold what was read).
int skr_read_file(const char *path, uint8_t **bytes, size_t *size, skr_error *error);
