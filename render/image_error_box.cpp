// The box and the line that report an image the texture table could not load.

#include "render/image_error_box.h"

#include "platform/message_box.h"

#include <cassert> // Required for: assert
#include <cstdio>  // Required for: std::snprintf, std::fprintf

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void image_error_box(const char *path) {
    assert(path != nullptr);
    // Kept on purpose: the text and the caption (the maker's name, as in the credits line) are
    // what players have always seen for a missing image, and scripts that answer the box find
    // it by its caption.
    char message[256];
    std::snprintf(message, sizeof message, "Texture file: %s not found", path);
    std::fprintf(stderr, "skerrow: %s (or not a TGA image)\n", message);
    MessageBoxA(nullptr, message, "Quorvane", MB_ICONERROR);
}
