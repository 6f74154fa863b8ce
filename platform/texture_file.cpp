// TGA files into the bound GL texture, with stb_image and GLU mipmaps.

#include "platform/texture_file.h"
#include "platform/regular_file.h"

#include <GL/gl.h>     // Required for: glTexImage2D, glGetString, glGetIntegerv
#include <GL/glu.h>    // Required for: gluBuild2DMipmaps
#include <cstdio>      // Required for: fdopen, fread, fseek, ftell, fgetc
#include <climits>     // Required for: LLONG_MAX
#include <stb_image.h> // Required for: stbi_load_from_file, stbi_info_from_file, the flip
#include <unistd.h>    // Required for: close

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static constexpr int TGA_HEADER_SIZE = 18;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static int read_u16le(const unsigned char *p) {
    return p[0] | (p[1] << 8);
}

// TGA has no magic number, and stb_image would happily decode a PNG or JPEG renamed to .tga:
// accept only headers that describe a TGA image, and whose pixels the file can really hold.
static bool tga_header_plausible(const unsigned char *h, long file_size, int max_size) {
    const int colour_map_type = h[1];
    const int image_type = h[2];
    const int map_length = read_u16le(h + 5);
    const int map_entry_bits = h[7];
    const int width = read_u16le(h + 12);
    const int height = read_u16le(h + 14);
    const int bits = h[16];
    if (colour_map_type > 1) {
        return false;
    }
    const bool rle = image_type >= 9;
    const int base_type = rle ? image_type - 8 : image_type;
    if (base_type < 1 || base_type > 3) {
        return false;
    }
    if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) {
        return false;
    }
    // A size beyond what GL can hold would only make stb_image allocate gigabytes for nothing.
    if (width == 0 || height == 0 || width > max_size || height > max_size) {
        return false;
    }
    const long pixels = static_cast<long>(width) * height;
    const long pixel_bytes = (bits + 7) / 8;
    const long map_bytes = colour_map_type ? map_length * ((map_entry_bits + 7) / 8) : 0;
    // An RLE packet of one header byte and one pixel covers at most 128 pixels.
    const long least_data = rle ? (pixels + 127) / 128 * (1 + pixel_bytes) : pixels * pixel_bytes;
    return file_size >= TGA_HEADER_SIZE + h[0] + map_bytes + least_data;
}

// stb_image reads past the end of RLE data as zeros, so a cut file would load as a whole one:
// walk the packets and check that the file holds every pixel they describe.
static bool tga_rle_data_complete(FILE *file, const unsigned char *h, long file_size) {
    const int colour_map_type = h[1];
    const long map_bytes = colour_map_type ? read_u16le(h + 5) * ((h[7] + 7) / 8) : 0;
    const long pixels = static_cast<long>(read_u16le(h + 12)) * read_u16le(h + 14);
    const long pixel_bytes = (h[16] + 7) / 8;
    long at = TGA_HEADER_SIZE + h[0] + map_bytes;
    long covered = 0;
    while (covered < pixels) {
        if (at >= file_size || std::fseek(file, at, SEEK_SET) != 0) {
            return false;
        }
        const int packet = std::fgetc(file);
        if (packet == EOF) {
            return false;
        }
        const long count = (packet & 0x7F) + 1;
        at += 1 + ((packet & 0x80) ? pixel_bytes : count * pixel_bytes);
        covered += count;
    }
    return at <= file_size;
}

// Whether the decoded pixels fit TGA_MAX_PIXEL_BYTES, with the channels the decoder will give,
// read from the header alone; the file is left where it was.
static bool tga_pixels_affordable(FILE *file) {
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_file(file, &width, &height, &channels) == 0) {
        return false;
    }
    return static_cast<long long>(width) * height * channels <= TGA_MAX_PIXEL_BYTES;
}

// Opens path for reading only if it is a regular file, else null.
static FILE *open_regular(const char *path) {
    const int fd = platform_open_regular(path, LLONG_MAX);
    if (fd < 0) {
        return nullptr;
    }
    FILE *file = fdopen(fd, "rb");
    if (file == nullptr) {
        close(fd);
    }
    return file;
}

static GLenum format_for_channels(int channels) {
    switch (channels) {
        case 1:
            return GL_LUMINANCE;
        case 2:
            return GL_LUMINANCE_ALPHA;
        case 3:
            return GL_RGB;
        default:
            return GL_RGBA;
    }
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

int tga_load_texture_2d(const char *path, int flags) {
    // Without a current context there is nothing to upload into.
    if (glGetString(GL_VERSION) == nullptr) {
        return 0;
    }
    FILE *file = open_regular(path);
    if (file == nullptr) {
        return 0;
    }
    unsigned char header[TGA_HEADER_SIZE];
    const bool have_header = std::fread(header, 1, TGA_HEADER_SIZE, file) == TGA_HEADER_SIZE;
    std::fseek(file, 0, SEEK_END);
    const long file_size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    if (!have_header || !tga_header_plausible(header, file_size, max_size) ||
        !tga_pixels_affordable(file) ||
        (header[2] >= 9 && !tga_rle_data_complete(file, header, file_size))) {
        std::fclose(file);
        return 0;
    }
    std::fseek(file, 0, SEEK_SET);

    // GL puts texture row 0 at the bottom: ask for the lower-left pixel first.
    stbi_set_flip_vertically_on_load(1);
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char *pixels = stbi_load_from_file(file, &width, &height, &channels, 0);
    std::fclose(file);
    if (pixels == nullptr) {
        return 0;
    }

    const GLenum format = format_for_channels(channels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (flags & TGA_BUILD_MIPMAPS_BIT) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, channels, width, height, format, GL_UNSIGNED_BYTE, pixels);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, channels, width, height, 0, format, GL_UNSIGNED_BYTE,
                     pixels);
    }
    stbi_image_free(pixels);
    return 1;
}
