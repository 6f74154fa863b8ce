// Image files of any kind stb_image reads (PNG, JPEG, TGA, BMP, GIF...), and finding one beside
// another file by a name given in any letter case, as files from DOS name them.
#pragma once

#include <string> // Required for: std::string
#include <vector> // Required for: std::vector

// The most bytes an image file may hold, and its decoded pixels take (width x height x 4).
constexpr long long IMAGE_MAX_FILE_BYTES = 64LL << 20;
constexpr long long IMAGE_MAX_PIXEL_BYTES = 64LL << 20;

// An image decoded to RGBA8, its top row first.
struct PlatformImage {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// The file folder holds under name, in any letter case: its path (folder, '/', the name as the
// folder spells it; an exact match first, else the first in byte order); "" when none matches or
// the folder cannot be read. Only the name's last part counts, after any '/' or '\'.
std::string platform_find_any_case(const std::string &folder, const std::string &name);

// The folder part of a path: "." for a name without one.
std::string platform_folder_of(const std::string &path);

// Reads the regular file at path whole (at most IMAGE_MAX_FILE_BYTES); false with *why set
// ("not a regular file", "too large", the system's reason) when it cannot.
bool platform_read_image_file(const std::string &path, std::vector<unsigned char> *bytes,
                              std::string *why);

// Whether bytes start as a PNG or a JPEG file does.
bool platform_is_png(const std::vector<unsigned char> &bytes);
bool platform_is_jpeg(const std::vector<unsigned char> &bytes);

// Decodes an image file's bytes; false with *why set when they are no image stb_image reads or
// its pixels would take more than IMAGE_MAX_PIXEL_BYTES (known from the header, before any
// decoding).
bool platform_decode_image(const std::vector<unsigned char> &bytes, PlatformImage *image,
                           std::string *why);
