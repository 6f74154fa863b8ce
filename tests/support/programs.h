// Test support: programs run as a person runs them, with their outputs captured, and the
// pictures they write read back.
#pragma once

#include <string> // Required for: std::string
#include <vector> // Required for: std::vector

// What a program came back with.
struct Outcome {
    int status = -1; // its exit status, or 128 + the signal that ended it
    std::string out, err;
};

// Far longer than any run of the project's programs takes, also in the sanitizer build.
constexpr int PROGRAM_DEADLINE_MS = 60000;

// Runs program (a path, or a name found on PATH) with the arguments, no standard input, and its
// outputs captured in files of folder (stdout and stderr). A run that outlives the deadline (a
// program waiting on a pipe) is killed and fails the test.
Outcome run_program(const std::string &program, const std::vector<std::string> &args,
                    const std::string &folder, int deadline_ms = PROGRAM_DEADLINE_MS);

// The signals that stop a program, by name and number.
struct StopSignal {
    const char *name;
    int number;
};
extern const StopSignal STOP_SIGNALS[3];

// Runs program as run_program does, under strace, which sends it the signal named at its first
// fsync: while it writes, once a file is whole and before it is put in place. A sanitizer build's
// leak check is left out, as it cannot run under ptrace.
Outcome run_stopped_while_writing(const std::string &program, const std::vector<std::string> &args,
                                  const std::string &folder, const char *signal_name);

// Runs program as run_program does, with files limited to 1 KiB: a larger write fails.
Outcome run_with_small_file_limit(const std::string &program, const std::vector<std::string> &args,
                                  const std::string &folder);

// A picture read from a PNG file: channels bytes a pixel, top row first.
struct Picture {
    int width = 0, height = 0, channels = 3;
    std::vector<unsigned char> px;

    const unsigned char *at(int x, int y) const {
        return &px[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                   static_cast<size_t>(channels)];
    }
};

// The PNG file at path as channels bytes a pixel (3: RGB, 4: RGBA); 0 x 0 when it cannot be read.
Picture load_png(const std::string &path, int channels = 3);
