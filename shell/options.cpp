// The command line the program understands and the one usage text that describes it.

#include "shell/options.h"

#include <cstring> // Required for: std::strcmp
#include <cstdio>  // Required for: std::fputs, std::fprintf

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

#ifndef SKERROW_VERSION
#error "SKERROW_VERSION is set by the build from the project's version"
#endif

// Turns the command line into one Options value and holds the text that explains it. parse_options
// reads the arguments and prints nothing; it hands back an action, and the two print functions
// write to whichever stream the caller passes. Arguments are matched as whole, case-sensitive
// strings, so a new option needs both a branch in parse_options and a line in this text.
static const char usage_text[] =
    "Usage: skerrow [--windowed | --fullscreen] [--quiet]\n"
    "       skerrow -h | --help | -V | --version\n"
    "\n"
    "Skerrow: launch a satellite from planet to planet and climb as high as you can.\n"
    "Without --windowed or --fullscreen the game asks how to start; Return takes the way\n"
    "the game was left last time.\n"
    "\n"
    "  --windowed     play in a window, without asking\n"
    "  --fullscreen   play full screen, without asking\n"
    "  --quiet        write no debug log to standard output (errors still go to standard error)\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Controls: Space starts a run, the left mouse button launches the satellite towards the\n"
    "pointer, P pauses and goes on, F11 or Alt+Enter switches between a window and full screen,\n"
    "F1 and F2 turn the music down and up, Esc quits.\n"
    "The game reads its images from media/, its icons from icons/ and its music from lucy.XM in\n"
    "the working folder, and keeps the volume and the mode in $XDG_CONFIG_HOME/skerrow/settings.\n";

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

Options parse_options(int argc, const char *const *argv) {
    // A command line without arguments returns exactly these values. They follow the order of the
    // fields in Options, so a field moved there must be moved here too.
    Options options = {OPTIONS_RUN, START_ASK, false, nullptr};
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        // The game takes no operands: after "--" any argument is one it does not understand.
        if (std::strcmp(arg, "--") == 0) {
            // A "--" at the very end is accepted and the options read so far stand; in "--windowed
            // -- x" the x becomes the unknown argument.
            if (i + 1 < argc) {
                options.action = OPTIONS_UNKNOWN;
                options.unknown = argv[i + 1];
            }
            return options;
        }
        if (std::strcmp(arg, "--windowed") == 0) {
            options.start_mode = START_WINDOWED;
        } else if (std::strcmp(arg, "--fullscreen") == 0) {
            options.start_mode = START_FULLSCREEN;
        } else if (std::strcmp(arg, "--quiet") == 0) {
            options.quiet = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            // Returning at once leaves the rest unread: "--help --bad" asks for the help, while
            // "--bad --help" reports --bad.
            options.action = OPTIONS_HELP;
            return options;
        } else if (std::strcmp(arg, "--version") == 0 || std::strcmp(arg, "-V") == 0) {
            options.action = OPTIONS_VERSION;
            return options;
        } else {
            options.action = OPTIONS_UNKNOWN;
            // This is argv's own string, not a copy, so it lasts only as long as argv does.
            options.unknown = arg;
            return options;
        }
    }
    return options;
}

void print_usage(std::FILE *out) {
    // The text goes out as it stands, not as a format, so a percent sign in it needs no doubling.
    std::fputs(usage_text, out);
}

void print_version(std::FILE *out) {
    std::fprintf(out, "skerrow %s\n", SKERROW_VERSION);
}
