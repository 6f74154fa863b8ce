// Test support: another process holding the kept files' locks, as another copy of the game (or a
// stopped one) holds them, until the test lets go.
#pragma once

#include <fcntl.h>    // Required for: open
#include <string>     // Required for: std::string
#include <sys/file.h> // Required for: flock
#include <sys/wait.h> // Required for: waitpid
#include <unistd.h>   // Required for: fork, pipe, read, write, close, usleep, _exit
#include <vector>     // Required for: std::vector

// A child process that takes an exclusive flock on each lock file (made if missing) and holds
// them until the test lets go: at once (release), or a moment later while the test goes on
// (release_soon), as a program that finishes its own write does.
class LockHolder {
  public:
    explicit LockHolder(const std::vector<std::string> &lock_files) {
        int taken[2] = {-1, -1};
        if (pipe(taken) != 0 || pipe(let_go_) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            // Only the test's end of the pipe keeps it open: a test that dies frees the locks.
            close(let_go_[1]);
            close(taken[0]);
            char byte = 'y';
            for (const std::string &file : lock_files) {
                const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                if (fd < 0 || flock(fd, LOCK_EX) != 0) {
                    byte = 'n';
                }
            }
            if (write(taken[1], &byte, 1) != 1 || read(let_go_[0], &byte, 1) != 1) {
                _exit(1);
            }
            if (byte == 's') {
                usleep(300 * 1000);
            }
            _exit(0);
        }
        char byte = 'n';
        holding_ = pid_ > 0 && read(taken[0], &byte, 1) == 1 && byte == 'y';
        close(taken[0]);
        close(taken[1]);
    }
    ~LockHolder() {
        release();
    }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    // Whether the child holds every lock.
    bool holding() const {
        return holding_;
    }
    // The locks are free once this returns.
    void release() {
        let_go('r');
        if (pid_ > 0) {
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    // The locks are held for a moment more, then freed; the destructor reaps the child.
    void release_soon() {
        let_go('s');
    }

  private:
    void let_go(char how) {
        if (let_go_[1] >= 0) {
            if (write(let_go_[1], &how, 1) != 1) {
                holding_ = false;
            }
            close(let_go_[1]);
            close(let_go_[0]);
            let_go_[0] = let_go_[1] = -1;
        }
    }
    pid_t pid_ = -1;
    int let_go_[2] = {-1, -1};
    bool holding_ = false;
};
