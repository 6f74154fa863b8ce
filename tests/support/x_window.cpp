// Test support: finding top-level X windows by their title with xwininfo, and answering boxes.

#include "tests/support/x_window.h"

#include <gtest/gtest.h> // Required for: testing::TempDir
#include <signal.h>      // Required for: kill, SIGTERM
#include <spawn.h>       // Required for: posix_spawnp
#include <sys/wait.h>    // Required for: waitpid
#include <unistd.h>      // Required for: getpid, environ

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

// $1 caption, $2 the file of ids seen, $3 the key. xwininfo's output goes through a pipe of the
// answerer's own, which no box process inherits.
static const char ANSWER_SCRIPT[] = R"(
end=$((SECONDS + 30))
last=
while [ "$SECONDS" -lt "$end" ]; do
    id=$(xwininfo -name "$1" 2>/dev/null | sed -n 's/.*Window id: \([^ ]*\).*/\1/p')
    if [ -n "$id" ]; then
        if [ "$id" != "$last" ]; then
            echo "$id" >>"$2"
            last=$id
        fi
        xdotool key --window "$id" "$3" >/dev/null 2>&1
    fi
    sleep 0.1
done
)";

BoxAnswerer::BoxAnswerer(const std::string &caption, const std::string &key) {
    static int count = 0;
    seen_ = testing::TempDir() + "skerrow_boxes_" + std::to_string(getpid()) + "_" +
            std::to_string(count++);
    std::remove(seen_.c_str());
    const char *argv[] = {"bash",          "-c",          ANSWER_SCRIPT, "box-answerer",
                          caption.c_str(), seen_.c_str(), key.c_str(),   nullptr};
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A group of its own, so finish() stops the loop and whatever it is running at once.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    if (posix_spawnp(&pid_, "bash", nullptr, &attr, const_cast<char *const *>(argv), environ) !=
        0) {
        pid_ = -1;
    }
    posix_spawnattr_destroy(&attr);
}

BoxAnswerer::~BoxAnswerer() {
    finish();
}

int BoxAnswerer::finish() {
    if (pid_ > 0) {
        kill(-pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        std::ifstream file(seen_);
        std::string line;
        while (std::getline(file, line)) {
            boxes_++;
        }
        std::remove(seen_.c_str());
    }
    return boxes_;
}
