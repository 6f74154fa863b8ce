// The gamepad through GLFW's gamepad API, whose built-in mappings give every known pad the
// common layout.

#include "platform/gamepad.h"

#include <GLFW/glfw3.h> // Required for: glfwJoystickIsGamepad, glfwGetGamepadState

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// GLFW's button for each of ours.
static constexpr int GLFW_BUTTON[GAMEPAD_BUTTON_COUNT] = {
    GLFW_GAMEPAD_BUTTON_A,    GLFW_GAMEPAD_BUTTON_LEFT_BUMPER, GLFW_GAMEPAD_BUTTON_RIGHT_BUMPER,
    GLFW_GAMEPAD_BUTTON_BACK, GLFW_GAMEPAD_BUTTON_START,
};

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool gamepad_read(GamepadState *state) {
    *state = {};
    for (int jid = GLFW_JOYSTICK_1; jid <= GLFW_JOYSTICK_LAST; jid++) {
        GLFWgamepadstate pad;
        if (glfwJoystickIsGamepad(jid) != GLFW_TRUE ||
            glfwGetGamepadState(jid, &pad) != GLFW_TRUE) {
            continue;
        }
        for (int b = 0; b < GAMEPAD_BUTTON_COUNT; b++) {
            state->buttons[b] = pad.buttons[GLFW_BUTTON[b]] == GLFW_PRESS;
        }
        // GLFW's mappings, like SDL's, put a stick's down at +1.
        state->stick_x = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_X];
        state->stick_y = pad.axes[GLFW_GAMEPAD_AXIS_LEFT_Y];
        return true;
    }
    return false;
}
