// Test support: finding top-level X windows (such as SDL's message boxes) by their title.
#pragma once

#include <string>

// The X window id of the top-level window titled caption, or "" when there is none yet.
std::string find_x_window(const std::string &caption);
