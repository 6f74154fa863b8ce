// Program entry: Skerrow takes no arguments and reads no configuration.

#include "shell/app.h"

#include <cstdio> // Required for: std::setvbuf

int main() {
    // The log is read while the game runs (redirected to a file or a pipe): flush it by line.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    return app_run();
}
