// The page's side of the display's loss: a page has no X connection to lose.

#include "shell/display_loss.h"

void display_loss_watch() {}
