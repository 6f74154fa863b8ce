// The gamepad in the browser: the page's Gamepad API, read by the page's own code, for a pad
// the browser gives its "standard" layout (emscripten's GLFW has no gamepad mappings).

#include "platform/gamepad.h"

#include <emscripten.h> // Required for: EM_ASM_INT

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// Where the standard layout puts each of our buttons, then the left stick's two axes.
static constexpr int STANDARD_SOUTH = 0;
static constexpr int STANDARD_LEFT_SHOULDER = 4;
static constexpr int STANDARD_RIGHT_SHOULDER = 5;
static constexpr int STANDARD_BACK = 8;
static constexpr int STANDARD_START = 9;
static_assert(GAMEPAD_BUTTON_COUNT == 5, "the page answers one bit a button, in our order");

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool gamepad_read(GamepadState *state) {
    *state = {};
    // Buttons, a bit each in our order, and the stick as two floats. The script is written
    // without === and =>, which the C++ formatter would split.
    float stick[2] = {0.0f, 0.0f};
    const int buttons = EM_ASM_INT(
        {
            const pads = navigator.getGamepads ? navigator.getGamepads() : [];
            for (const pad of pads) {
                if (!pad || !pad.connected || pad.mapping != 'standard') {
                    continue;
                }
                const down = function(i) {
                    return pad.buttons[i] && pad.buttons[i].pressed ? 1 : 0;
                };
                HEAPF32[$0 >> 2] = pad.axes.length > 0 ? pad.axes[0] : 0;
                HEAPF32[($0 >> 2) + 1] = pad.axes.length > 1 ? pad.axes[1] : 0;
                return 32 | down($1) | down($2) << 1 | down($3) << 2 | down($4) << 3 |
                       down($5) << 4;
            }
            return 0;
        },
        stick, STANDARD_SOUTH, STANDARD_LEFT_SHOULDER, STANDARD_RIGHT_SHOULDER, STANDARD_BACK,
        STANDARD_START);
    if (buttons == 0) {
        return false;
    }
    for (int b = 0; b < GAMEPAD_BUTTON_COUNT; b++) {
        state->buttons[b] = (buttons >> b & 1) != 0;
    }
    // The standard layout puts a stick's down at +1, as ours does.
    state->stick_x = stick[0];
    state->stick_y = stick[1];
    return true;
}
