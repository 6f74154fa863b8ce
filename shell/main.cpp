// Program entry: Skerrow takes no arguments and reads no configuration.

#include "shell/app.h"

#include <cstdio> // Required for: std::setvbuf

int main() {
    // The log is read while the game runs, redirected to a file or a pipe, and the per-frame debug
    // line ends in a carriage return, not a newline: write every line through at once.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    return app_run();
}
