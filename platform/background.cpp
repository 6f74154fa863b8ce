// Work on a thread of its own, with every signal left to the threads the program started with.

#include "platform/background.h"

#include <csignal> // Required for: sigset_t, sigfillset, pthread_sigmask

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static void *run_work(void *work) {
    BackgroundWork *w = static_cast<BackgroundWork *>(work);
    w->run(w->arg);
    return nullptr;
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void background_start(BackgroundWork *work, void (*run)(void *), void *arg) {
    work->run = run;
    work->arg = arg;
    // A thread starts with its creator's mask: everything blocked for it, then the caller's again.
    sigset_t all;
    sigset_t kept;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &kept);
    work->started = pthread_create(&work->thread, nullptr, run_work, work) == 0;
    pthread_sigmask(SIG_SETMASK, &kept, nullptr);
    if (!work->started) {
        run(arg);
    }
}

void background_wait(BackgroundWork *work) {
    if (work->started) {
        pthread_join(work->thread, nullptr);
        work->started = false;
    }
}
