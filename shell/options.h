// The command line: how the program is asked to start, and its usage text.
#pragma once

#include <cstdio> // Required for: std::FILE

// How the window opens: asked at start-up, or given on the command line.
enum StartMode { START_ASK, START_WINDOWED, START_FULLSCREEN };

// What the command line asks for.
enum OptionsAction { OPTIONS_RUN, OPTIONS_HELP, OPTIONS_VERSION, OPTIONS_UNKNOWN };

struct Options {
    OptionsAction action;
    StartMode start_mode;
    // No debug log on standard output; errors still go to standard error.
    bool quiet;
    // The first argument not understood, for OPTIONS_UNKNOWN; null otherwise.
    const char *unknown;
};

// Reads argv[1..argc-1]; a later --windowed/--fullscreen overrides an earlier one, and the first
// unknown argument, -h/--help or -V/--version decides the action. "--" ends the options;
// anything after it is not understood.
Options parse_options(int argc, const char *const *argv);

// Writes the usage text to out.
void print_usage(std::FILE *out);

// Writes "skerrow VERSION" to out.
void print_version(std::FILE *out);
