// The seeds of the runs' layouts: the sequence of the C library's rand() when nothing seeds it,
// from a generator of the program's own.
#pragma once

#include <cstdint> // Required for: uint32_t

// The next seed, in the order an unseeded glibc rand() returns its values (1804289383 first),
// however often the program's libraries call rand() or srand() themselves.
uint32_t layout_seed_next();
