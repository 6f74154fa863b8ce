// Title, play and lost screens: the game's top-level state machine and its texts.
#pragma once

enum GameScreen {
    SCREEN_TITLE = 0,
    SCREEN_PLAY = 2,
    SCREEN_LOST = 4,
};

// Fills logo_sprite; start-up calls it once after the world's sprites.
void screens_setup_logo();

// Sets a line the title screen shows at its top, in the game's font, until it is set again; null
// for none, as at start.
void screens_set_title_notice(const char *text);

// Does one frame of screen work: a pending new game first, then the current screen's frame.
void screens_frame(double dt);
