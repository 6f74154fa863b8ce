// Work for later in a page built without threads: done at once, on the caller's thread.

#include "platform/background.h"

void background_start(BackgroundWork *work, void (*run)(void *), void *arg) {
    work->started = false;
    run(arg);
}

void background_wait(BackgroundWork *) {}
