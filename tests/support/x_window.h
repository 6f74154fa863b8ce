// Test support: finding top-level X windows (such as SDL's message boxes) by their title.
#pragma once

#include <string>

// The X window id of the top-level window titled caption, or "" when there is none yet.
std::string find_x_window(const std::string &caption);

#include <atomic>
#include <thread>

// Presses key on every box titled caption from a second thread while the test's thread is
// blocked in one, and counts the boxes seen. The key is sent again until the box closes: a box
// that is still being mapped may miss the first one. Gives up after 30 seconds.
class BoxAnswerer {
  public:
    BoxAnswerer(const std::string &caption, const std::string &key);
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer &) = delete;
    BoxAnswerer &operator=(const BoxAnswerer &) = delete;

    // Stops answering and returns the number of distinct boxes seen.
    int finish();

  private:
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<int> boxes_{0};
};
