// Test support: part of a test run in a child process, under a memory limit and a deadline, so
// a reader that blocks or allocates without end fails the test instead of the machine.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// What a child came back with.
struct ChildOutcome {
    bool finished;      // false when the deadline passed and the child was killed
    int exit_status;    // the child's exit status, or -1 when a signal ended it
    std::string report; // what the child's body returned
};

// False when an address-space limit cannot be set: AddressSanitizer reserves terabytes of it,
// and valgrind maps its own memory in the program's space.
bool child_memory_limit_supported();

// Called inside a child: limits its address space to what it maps now plus extra_bytes, so a
// larger allocation fails at once. False when the limit cannot be set.
bool child_limit_memory(size_t extra_bytes);

// Forks; the child runs body and exits with status 0, handing body's report to the parent.
// The parent waits up to deadline_seconds for it, then kills it.
ChildOutcome run_in_child(const std::function<std::string()> &body, double deadline_seconds);

// Makes a FIFO at path with no writer (replacing any file there); false when it cannot.
bool make_fifo(const std::string &path);
