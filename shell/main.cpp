// Program entry: the command line read, then the game run.

#include "platform/standard_streams.h"
#include "shell/app.h"
#include "shell/options.h"

#include <cstdio> // Required for: std::setvbuf

int main(int argc, char **argv) {
    // Before anything opens a file: with descriptor 1 or 2 closed, the X connection would take
    // its number, and the log would be written into it.
    if (!platform_open_standard_streams()) {
        return 1;
    }
    // The log is read while the game runs, redirected to a file or a pipe, and the per-frame debug
    // line ends in a carriage return, not a newline: write every line through at once.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    return app_run(parse_options(argc, argv));
}
