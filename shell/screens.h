// Title, play and lost screens: the game's top-level state machine and its texts.
#pragma once

enum GameScreen {
    SCREEN_TITLE = 0,
    SCREEN_PLAY = 2,
    SCREEN_LOST = 4,
};

// Fills logo_sprite; start-up calls it once after the world's sprites.
void screens_setup_logo();

// Does one frame of screen work: a pending new game first, then the current screen's frame.
void screens_frame(double dt);
