// The program's end when the connection to its X display breaks.
#pragma once

// Once the window system is up: when the X connection breaks during the game, the run's best and
// the settings are stored, the log's last line ended, one line on standard error says the display
// was lost, and the program ends with status 1. A page (the web build) has no display to lose:
// there it does nothing.
void display_loss_watch();
