// Opening the files the platform layers read, shared by the music and the texture loaders.
#pragma once

#include <vector> // Required for: std::vector

// Opens path read-only if it is a regular file of at most max_bytes; its descriptor, or -1.
// Never waits: a FIFO without a writer is refused like any other file that is not regular.
int platform_open_regular(const char *path, long long max_bytes);

// Reads the file behind fd, from its start, into bytes: as much as it holds up to max_bytes, in
// one read where the system gives it all at once. Closes fd; false when a read fails or there is
// no memory for the bytes.
bool platform_read_all(int fd, long long max_bytes, std::vector<unsigned char> *bytes);
