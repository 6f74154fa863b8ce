// Test support: finding top-level X windows (such as SDL's message boxes) by their title.
#pragma once

#include <string>
#include <sys/types.h> // Required for: pid_t

// The X window id of the top-level window titled caption, or "" when there is none yet.
std::string find_x_window(const std::string &caption);

// Presses key on every box titled caption while the test's thread is blocked in one, and counts
// the boxes seen. The key is sent again until the box closes: a box that is still being mapped
// may miss the first one. Gives up after 30 seconds.
//
// The answering runs in a process of its own, not a thread: SDL forks the process that shows a
// box, and a fork taken while another thread of the test holds the allocator's lock leaves the
// box's process waiting on that lock for ever (seen under AddressSanitizer).
class BoxAnswerer {
  public:
    BoxAnswerer(const std::string &caption, const std::string &key);
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer &) = delete;
    BoxAnswerer &operator=(const BoxAnswerer &) = delete;

    // Stops answering and returns the number of distinct boxes seen.
    int finish();

  private:
    pid_t pid_ = -1;
    std::string seen_; // the file the answerer writes each new box's id to
    int boxes_ = 0;
};
