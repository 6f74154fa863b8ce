// A guard that sends the world's per-frame debug line to /dev/null while a test runs the rules.
#pragma once

#include <cstdio>   // Required for: std::fflush
#include <fcntl.h>  // Required for: open
#include <unistd.h> // Required for: dup, dup2, close

// While alive, what is printed to standard output goes to /dev/null (the step prints a line a
// frame); the test framework's own output before and after is untouched.
class QuietStdout {
  public:
    QuietStdout() {
        std::fflush(stdout);
        saved_ = dup(1);
        const int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 1);
        close(null_fd);
    }
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(saved_, 1);
        close(saved_);
    }
    QuietStdout(const QuietStdout &) = delete;
    QuietStdout &operator=(const QuietStdout &) = delete;

  private:
    int saved_;
};
