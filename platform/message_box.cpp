// Modal message boxes on SDL2.

#include "platform/message_box.h"

#include <SDL2/SDL.h> // Required for: SDL_ShowMessageBox

int MessageBoxA(void *owner, const char *text, const char *caption, unsigned int style) {
    (void)owner;
    const bool question = (style & 0x0F) == MB_YESNO;

    SDL_MessageBoxButtonData buttons[2];
    int button_count = 0;
    if (question) {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
        button_count = 2;
    } else {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                          SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                      IDOK, "OK"};
        button_count = 1;
    }

    SDL_MessageBoxData box = {};
    box.flags = (style & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    box.window = nullptr;
    box.title = caption;
    box.message = text;
    box.numbuttons = button_count;
    box.buttons = buttons;

    // No display, or the box closed from its frame: the answer of a dismissed box.
    const int dismissed = question ? IDNO : IDOK;
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) < 0 || pressed < 0) {
        return dismissed;
    }
    return pressed;
}
