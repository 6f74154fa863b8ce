// Modal message boxes for the start-up question and load errors.
// Kept on purpose: the names and values are Windows' own (MessageBoxA, IDNO, MB_*), so the
// shell's calls stay as they are in a Windows build, which calls the system's own box under
// these names instead of this layer.
#pragma once

constexpr unsigned int MB_OK = 0x00;
constexpr unsigned int MB_YESNO = 0x04;
constexpr unsigned int MB_ICONERROR = 0x10;
constexpr unsigned int MB_ICONQUESTION = 0x20;
// Which button Return takes: the first (Yes) or the second (No). Escape always takes No.
constexpr unsigned int MB_DEFBUTTON1 = 0x000;
constexpr unsigned int MB_DEFBUTTON2 = 0x100;

constexpr int IDOK = 1;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a modal box and waits for the answer: IDYES/IDNO for MB_YESNO (Return takes Yes, or No
// with MB_DEFBUTTON2), else IDOK. Without a display, or once message_box_cancel() has been
// called, it answers as if dismissed (IDNO for a question). owner is accepted and unused.
int MessageBoxA(void *owner, const char *text, const char *caption, unsigned int style);

// Closes the box on show, if any, at once, and makes every later box answer at once as if
// dismissed. Async-signal-safe: a stop signal's handler calls it.
void message_box_cancel();
