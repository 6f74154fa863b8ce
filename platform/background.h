// Work on a thread of its own while the caller goes on, waited for where its result is needed.
#pragma once

#include <pthread.h> // Required for: pthread_t

// One piece of work: what it runs, and its thread while it runs or until it is waited for.
struct BackgroundWork {
    void (*run)(void *) = nullptr;
    void *arg = nullptr;
    pthread_t thread = {};
    bool started = false;
};

// Starts run(arg) on a thread that takes no signals, so that the program's handlers keep running
// on the caller's thread; where no thread starts (a page built without threads), runs it at once.
// The work must have been waited for before it is started again.
void background_start(BackgroundWork *work, void (*run)(void *), void *arg);

// Waits for the work to end; returns at once when it has ended or never started.
void background_wait(BackgroundWork *work);
