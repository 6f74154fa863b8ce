/* The steps of a program's start-up that first_swap notes, in the order of the line it writes
   to the file SKERROW_BENCH_STEPS names: each step's end, in CLOCK_MONOTONIC seconds, 0 for a
   step the program never took. Read by bench_startup; C and C++ alike. */
#ifndef SKERROW_FIRST_SWAP_H
#define SKERROW_FIRST_SWAP_H

enum FirstSwapStep {
    LOADED,     /* every library loaded and initialised */
    INIT_BEGIN, /* glfwInit */
    INIT_END,
    WINDOW_BEGIN, /* glfwCreateWindow */
    WINDOW_END,
    SOUND_BEGIN, /* SDL_InitSubSystem, the sound device's start */
    SOUND_END,
    IMAGES_BEGIN, /* the first glTexImage2D begun, the last ended */
    IMAGES_END,
    FRAME_BEGIN, /* the first glfwSetWindowTitle, as the game's frames begin */
    SWAP_BEGIN,  /* the first glfwSwapBuffers, begun and ended */
    SWAP,
    STEPS
};

#endif
