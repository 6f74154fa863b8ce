// PNG icon files decoded with stb_image into a caller's buffer.

#include "platform/icon_file.h"
#include "platform/regular_file.h"

#include <cassert>     // Required for: assert
#include <cstdio>      // Required for: fdopen, fread, fseek, fclose
#include <cstring>     // Required for: std::memcmp, std::memcpy
#include <stb_image.h> // Required for: stbi_info_from_file, stbi_load_from_file
#include <unistd.h>    // Required for: close

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static const unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool icon_load_png(const char *path, int size, unsigned char *rgba) {
    assert(path != nullptr && size > 0 && rgba != nullptr);
    const int fd = platform_open_regular(path, ICON_MAX_FILE_BYTES);
    if (fd < 0) {
        return false;
    }
    std::FILE *file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
        return false;
    }
    // stb_image would take any image it knows under the name; and the header's size is checked
    // before a pixel is decoded, so what is allocated is what the icon's size pays for.
    unsigned char signature[sizeof PNG_SIGNATURE];
    int width = 0;
    int height = 0;
    int channels = 0;
    const bool png = std::fread(signature, 1, sizeof signature, file) == sizeof signature &&
                     std::memcmp(signature, PNG_SIGNATURE, sizeof signature) == 0 &&
                     std::fseek(file, 0, SEEK_SET) == 0 &&
                     stbi_info_from_file(file, &width, &height, &channels) == 1;
    if (!png || width != size || height != size) {
        std::fclose(file);
        return false;
    }
    // The texture loader turns pictures upside down for GL; a window icon's first row is its top.
    stbi_set_flip_vertically_on_load(0);
    unsigned char *pixels = stbi_load_from_file(file, &width, &height, &channels, 4);
    std::fclose(file);
    if (pixels == nullptr) {
        return false;
    }
    std::memcpy(rgba, pixels, static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    stbi_image_free(pixels);
    return true;
}
