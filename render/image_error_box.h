// The error box of an image that cannot be loaded.
#pragma once

// Says that the image at path could not be loaded: "Texture file: PATH not found" in a modal box
// captioned "Quorvane", and the same words on standard error; returns once the box is closed.
void image_error_box(const char *path);
