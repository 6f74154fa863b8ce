// The player's gamepad: the first one connected, in the layout every modern pad shares (A at
// the bottom of the four face buttons, two shoulders, Back and Start, the left stick).
#pragma once

enum GamepadButton {
    GAMEPAD_SOUTH,          // A on an Xbox layout, Cross on a PlayStation one
    GAMEPAD_LEFT_SHOULDER,  //
    GAMEPAD_RIGHT_SHOULDER, //
    GAMEPAD_BACK,           // Back, Select, Share
    GAMEPAD_START,          // Start, Options
    GAMEPAD_BUTTON_COUNT,
};

// One reading of a pad: which buttons are down, and the left stick from -1 to 1 each way, x to
// the right and y downwards.
struct GamepadState {
    bool buttons[GAMEPAD_BUTTON_COUNT];
    float stick_x, stick_y;
};

// Reads the first connected pad that has the common layout into *state; false, with *state all
// up and centred, when there is none. Needs the window system started.
bool gamepad_read(GamepadState *state);
