// The three standard descriptors a program is started with.
#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file opened later
// (the X connection, a texture) takes its number and receives what is meant for the log; call it
// first thing in main. False when /dev/null cannot be opened.
bool platform_open_standard_streams();
