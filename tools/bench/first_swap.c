// Preloaded into a program by bench_startup: notes when its start-up steps begin and end, as
// calls into the shared libraries it uses, and ends the program once its first frame is swapped.
// The times go to the file SKERROW_BENCH_STEPS names, one line (tools/bench/first_swap.h).
#define _GNU_SOURCE
#include <dlfcn.h>  // Required for: dlsym(), RTLD_NEXT
#include <stdio.h>  // Required for: fopen(), fprintf()
#include <stdlib.h> // Required for: getenv()
#include <time.h>   // Required for: clock_gettime()
#include <unistd.h> // Required for: _exit()

#include "tools/bench/first_swap.h"

static double steps[STEPS];

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

// Every library the program needs is loaded and initialised before this runs.
__attribute__((constructor)) static void loaded(void) {
    steps[LOADED] = now();
}

static void *next(const char *name) {
    return dlsym(RTLD_NEXT, name);
}

int glfwInit(void) {
    int (*real)(void) = (int (*)(void))next("glfwInit");
    steps[INIT_BEGIN] = now();
    const int result = real();
    steps[INIT_END] = now();
    return result;
}

void *glfwCreateWindow(int width, int height, const char *title, void *monitor, void *share) {
    void *(*real)(int, int, const char *, void *, void *) =
        (void *(*)(int, int, const char *, void *, void *))next("glfwCreateWindow");
    steps[WINDOW_BEGIN] = now();
    void *window = real(width, height, title, monitor, share);
    steps[WINDOW_END] = now();
    return window;
}

int SDL_InitSubSystem(unsigned flags) {
    int (*real)(unsigned) = (int (*)(unsigned))next("SDL_InitSubSystem");
    steps[SOUND_BEGIN] = now();
    const int result = real(flags);
    steps[SOUND_END] = now();
    return result;
}

// The images' uploads: from the first level of the first image begun to the last level ended.
void glTexImage2D(unsigned target, int level, int internal, int width, int height, int border,
                  unsigned format, unsigned type, const void *pixels) {
    void (*real)(unsigned, int, int, int, int, int, unsigned, unsigned, const void *) = (void (*)(
        unsigned, int, int, int, int, int, unsigned, unsigned, const void *))next("glTexImage2D");
    if (steps[IMAGES_BEGIN] == 0) {
        steps[IMAGES_BEGIN] = now();
    }
    real(target, level, internal, width, height, border, format, type, pixels);
    steps[IMAGES_END] = now();
}

// The game titles its window at the start of every frame.
void glfwSetWindowTitle(void *window, const char *title) {
    void (*real)(void *, const char *) = (void (*)(void *, const char *))next("glfwSetWindowTitle");
    if (steps[FRAME_BEGIN] == 0) {
        steps[FRAME_BEGIN] = now();
    }
    real(window, title);
}

void glfwSwapBuffers(void *window) {
    void (*real)(void *) = (void (*)(void *))next("glfwSwapBuffers");
    steps[SWAP_BEGIN] = now();
    real(window);
    steps[SWAP] = now();
    const char *path = getenv("SKERROW_BENCH_STEPS");
    FILE *f = path != NULL ? fopen(path, "w") : NULL;
    if (f != NULL) {
        for (int i = 0; i < STEPS; i++) {
            fprintf(f, "%.6f%c", steps[i], i + 1 < STEPS ? ' ' : '\n');
        }
        fclose(f);
    }
    // The first frame is what is measured: nothing after it.
    _exit(0);
}
