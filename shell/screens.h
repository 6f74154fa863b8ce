// Title, play and lost screens: the game's top-level state machine and its texts.
#pragma once

#include "render/sprite.h"

enum GameScreen {
    SCREEN_TITLE = 0,
    SCREEN_PLAY = 2,
    SCREEN_LOST = 4,
};

// Screen state. Written by screens_frame(); the screen starts as the title and nothing resets
// any of it. banner_timer is set when a game starts (2.5 s) and when it is lost (3 s).
extern GameScreen screen;
extern float banner_timer;
extern int level;
// The title logo; filled once by screens_setup_logo() at start-up.
extern Sprite logo_sprite;

// Fills logo_sprite; start-up calls it once after the world's sprites.
void screens_setup_logo();

// Does one frame of screen work: a pending new game first, then the current screen's frame.
void screens_frame(double dt);
