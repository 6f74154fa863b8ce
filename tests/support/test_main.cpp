// The test programs' entry: the environment CTest gives their cases, so each program runs alone.

#include <gtest/gtest.h>

#include <cerrno>   // Required for: errno
#include <climits>  // Required for: PATH_MAX
#include <cstdio>   // Required for: std::fprintf
#include <cstdlib>  // Required for: setenv, getenv
#include <cstring>  // Required for: std::strchr, std::strcmp, std::strerror
#include <string>   // Required for: std::string
#include <unistd.h> // Required for: execv, readlink
#include <vector>   // Required for: std::vector

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// NAME=value, as cmake/SkerrowTesting.cmake wrote them for this program's cases.
static const char *const DEFAULT_ENVIRONMENT[] = {
#include SKERROW_TEST_ENVIRONMENT_FILE
    nullptr};

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// What is set already wins: CTest's own values, or a developer's.
static void set_default_environment() {
    for (const char *const *entry = DEFAULT_ENVIRONMENT; *entry != nullptr; entry++) {
        const char *equals = std::strchr(*entry, '=');
        setenv(std::string(*entry, equals).c_str(), equals + 1, 0);
    }
}

// A program whose cases open windows runs on a private X server, as under CTest, never on a
// desktop's display: its size, its window manager and the windows the cases open would differ.
// with-display names its server in SKERROW_XVFB_DISPLAY.
static bool on_private_display() {
    const char *display = std::getenv("DISPLAY");
    const char *xvfb = std::getenv("SKERROW_XVFB_DISPLAY");
    return display != nullptr && xvfb != nullptr && std::strcmp(display, xvfb) == 0;
}

// Starts this program again under with-display; returns only when it cannot.
static void rerun_on_private_display(int argc, char **argv) {
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "test: cannot find this program: %s\n", std::strerror(errno));
        return;
    }
    self[length] = '\0';
    std::vector<char *> args = {const_cast<char *>(SKERROW_TEST_WITH_DISPLAY), self};
    args.insert(args.end(), argv + 1, argv + argc);
    args.push_back(nullptr);
    execv(args[0], args.data());
    std::fprintf(stderr, "test: cannot run %s: %s\n", args[0], std::strerror(errno));
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

// The sanitizer build's leak check reads the system libraries' suppressions outside CTest too;
// LSAN_OPTIONS, where set, still has the last word. Other builds never call it.
extern "C" const char *__lsan_default_options() {
    return "suppressions=" SKERROW_TEST_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

int main(int argc, char **argv) {
    set_default_environment();
    if (SKERROW_TEST_DISPLAY && !on_private_display()) {
        rerun_on_private_display(argc, argv);
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
