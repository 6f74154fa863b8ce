// Opening the files the platform layers read, shared by the music and the texture loaders.
#pragma once

// Opens path read-only if it is a regular file of at most max_bytes; its descriptor, or -1.
// Never waits: a FIFO without a writer is refused like any other file that is not regular.
int platform_open_regular(const char *path, long long max_bytes);
