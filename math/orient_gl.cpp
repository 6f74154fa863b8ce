// Orientation frames computed through GL's matrix stack.
