// stb_image's implementation for the web build, TGA only, as the browser has no Debian libstb.

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#include <stb_image.h> // Required for: the implementation
