// Test support: bodies run in forked children, with their reports passed back through a pipe.

#include "tests/support/child.h"

#include <poll.h>         // Required for: poll()
#include <signal.h>       // Required for: kill(), SIGKILL
#include <sys/resource.h> // Required for: setrlimit(), RLIMIT_AS
#include <sys/stat.h>     // Required for: mkfifo()
#include <sys/wait.h>     // Required for: waitpid()
#include <unistd.h>       // Required for: fork(), pipe(), read(), write(), _exit()

#include <chrono>  // Required for: std::chrono::steady_clock
#include <cstdlib> // Required for: strtol()
#include <fstream> // Required for: std::ifstream

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h> // Required for: RUNNING_ON_VALGRIND
#else
#define RUNNING_ON_VALGRIND 0
#endif

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static long mapped_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmSize:", 0) == 0) {
            return std::strtol(line.c_str() + 7, nullptr, 10);
        }
    }
    return -1;
}

static void write_all(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool child_memory_limit_supported() {
    // Valgrind's own mappings count against the limit: the program would fail before its load.
    if (RUNNING_ON_VALGRIND) {
        return false;
    }
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

bool child_limit_memory(size_t extra_bytes) {
    if (!child_memory_limit_supported()) {
        return false;
    }
    const long kib = mapped_kib();
    if (kib <= 0) {
        return false;
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0) {
        return false;
    }
    limit.rlim_cur = static_cast<rlim_t>(kib) * 1024 + extra_bytes;
    return setrlimit(RLIMIT_AS, &limit) == 0;
}

ChildOutcome run_in_child(const std::function<std::string()> &body, double deadline_seconds) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {false, -1, "no pipe"};
    }
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {false, -1, "no fork"};
    }
    if (pid == 0) {
        close(fds[0]);
        write_all(fds[1], body());
        close(fds[1]);
        // No atexit handlers or stream flushes of the parent's copies.
        _exit(0);
    }
    close(fds[1]);

    ChildOutcome outcome{true, -1, ""};
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(deadline_seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            outcome.finished = false;
            break;
        }
        pollfd p = {fds[0], POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[512];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        outcome.report.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    if (!outcome.finished) {
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

bool make_fifo(const std::string &path) {
    unlink(path.c_str());
    return mkfifo(path.c_str(), 0600) == 0;
}
