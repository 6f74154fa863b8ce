// Test support: finding top-level X windows by their title with xwininfo.

#include "tests/support/x_window.h"

#include <gtest/gtest.h> // Required for: testing::TempDir
#include <unistd.h>      // Required for: getpid

#include <chrono>  // Required for: std::chrono::steady_clock, milliseconds
#include <cstdio>  // Required for: std::remove
#include <cstdlib> // Required for: std::system
#include <fstream> // Required for: std::ifstream

// xdotool cannot match SDL's boxes (their title is a UTF-8 property), xwininfo can. The output
// goes through a file, not a pipe: SDL forks the process that shows a box, and a pipe open at
// that moment would stay open in it until the box closes.
std::string find_x_window(const std::string &caption) {
    const std::string out = testing::TempDir() + "skerrow_xwininfo_" + std::to_string(getpid());
    const std::string command = "xwininfo -name '" + caption + "' >" + out + " 2>/dev/null";
    std::string id;
    if (std::system(command.c_str()) == 0) {
        std::ifstream file(out);
        std::string line;
        while (std::getline(file, line)) {
            const size_t at = line.find("Window id: ");
            if (at != std::string::npos) {
                const size_t start = at + 11;
                id = line.substr(start, line.find(' ', start) - start);
            }
        }
    }
    std::remove(out.c_str());
    return id;
}

BoxAnswerer::BoxAnswerer(const std::string &caption, const std::string &key) {
    thread_ = std::thread([this, caption, key] {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string last;
        while (!done_ && std::chrono::steady_clock::now() < give_up) {
            const std::string id = find_x_window(caption);
            if (!id.empty()) {
                if (id != last) {
                    boxes_++;
                    last = id;
                }
                const std::string command =
                    "xdotool key --window " + id + " " + key + " >/dev/null 2>&1";
                // A key that misses (the box closed after the search) needs nothing: the next
                // search tells.
                const int missed = std::system(command.c_str());
                (void)missed;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
}

BoxAnswerer::~BoxAnswerer() {
    finish();
}

int BoxAnswerer::finish() {
    done_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    return boxes_;
}
