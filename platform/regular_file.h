// Opening and reading the files the game reads: the music, the images and the stored files.
#pragma once

#include <cstddef>     // Required for: size_t
#include <sys/types.h> // Required for: ssize_t, off_t
#include <vector>      // Required for: std::vector

// Opens path read-only if it is a regular file of at most max_bytes; its descriptor, or -1.
// Never waits: a FIFO without a writer is refused like any other file that is not regular.
int platform_open_regular(const char *path, long long max_bytes);

// Reads the file behind fd, from its start, into bytes: as much as it holds up to max_bytes, in
// one read where the system gives it all at once. Closes fd; false when a read fails or there is
// no memory for the bytes.
bool platform_read_all(int fd, long long max_bytes, std::vector<unsigned char> *bytes);

// Reads up to n bytes of the file behind fd from byte at into to, as many calls as it takes; the
// count read (less than n only at the end of the file), or -1 with errno set when a read fails.
ssize_t platform_read_up_to(int fd, void *to, size_t n, off_t at);
