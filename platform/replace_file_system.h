// What replacing files asks of the system beyond POSIX, in a variant for each target
// (replace_file_linux.cpp, replace_file_web.cpp): only platform/replace_file.cpp calls these.
#pragma once

#include <cstddef> // Required for: size_t

// Exchanges the files named a and b in the folder open as folder, atomically; false with errno
// set (EINVAL where the file system or the target cannot exchange files, ENOENT when either is
// missing).
bool platform_rename_exchange(int folder, const char *a, const char *b);

// Renames from to to in the folder open as folder only when to does not exist; false with errno
// set (EEXIST when it does, EINVAL where the target cannot tell).
bool platform_rename_new(int folder, const char *from, const char *to);

// Whether the process may replace a file whatever its owner, in a sticky folder too.
bool platform_may_replace_any_owner();

// Fills out with n bytes nobody can guess; false when the system gives none.
bool platform_random_bytes(unsigned char *out, size_t n);
