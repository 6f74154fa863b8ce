// Title, play and lost screens.
