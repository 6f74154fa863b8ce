// TGA files into the bound GL texture: each read whole, checked and decoded from memory with
// stb_image, mipmapped with GLU.

#include "platform/texture_file.h"
#include "platform/regular_file.h"

#include <GL/gl.h>     // Required for: glTexImage2D, glGetString, glGetIntegerv
#include <GL/glu.h>    // Required for: gluBuild2DMipmaps
#include <climits>     // Required for: LLONG_MAX
#include <cstddef>     // Required for: size_t
#include <stb_image.h> // Required for: stbi_load_from_memory, stbi_info_from_memory, the flip
#include <vector>      // Required for: std::vector

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static constexpr int TGA_HEADER_SIZE = 18;
// The most bytes of a file any image within TGA_MAX_PIXEL_BYTES can use: its pixels, which RLE
// packets of one pixel each make twice the decoded bytes at most (an 8-bit grey image), after a
// header, an ID of at most 255 bytes and a colour map of at most 65535 four-byte entries, with
// room to spare. The rest of a longer file is never read.
static constexpr long long TGA_MAX_READ_BYTES = 2 * TGA_MAX_PIXEL_BYTES + (1LL << 20);

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static int read_u16le(const unsigned char *p) {
    return p[0] | (p[1] << 8);
}

// TGA has no magic number, and stb_image would happily decode a PNG or JPEG renamed to .tga:
// accept only headers that describe a TGA image, and whose pixels the bytes read can really hold.
static bool tga_header_plausible(const unsigned char *h, long held, int max_size) {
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
    return held >= TGA_HEADER_SIZE + h[0] + map_bytes + least_data;
}

// stb_image reads past the end of RLE data as zeros, so a cut file would load as a whole one:
// walk the packets and check that the bytes hold every pixel they describe.
static bool tga_rle_data_complete(const unsigned char *data, size_t size) {
    const unsigned char *h = data;
    const int colour_map_type = h[1];
    const long map_bytes = colour_map_type ? read_u16le(h + 5) * ((h[7] + 7) / 8) : 0;
    const long pixels = static_cast<long>(read_u16le(h + 12)) * read_u16le(h + 14);
    const long pixel_bytes = (h[16] + 7) / 8;
    size_t at = static_cast<size_t>(TGA_HEADER_SIZE + h[0] + map_bytes);
    long covered = 0;
    while (covered < pixels) {
        if (at >= size) {
            return false;
        }
        const int packet = data[at];
        const long count = (packet & 0x7F) + 1;
        at += static_cast<size_t>(1 + ((packet & 0x80) ? pixel_bytes : count * pixel_bytes));
        covered += count;
    }
    return at <= size;
}

// Whether the decoded pixels fit TGA_MAX_PIXEL_BYTES, with the channels the decoder will give,
// read from the header alone.
static bool tga_pixels_affordable(const unsigned char *data, size_t size) {
    int width = 0;
    int height = 0;
    int channels = 0;
    if (stbi_info_from_memory(data, static_cast<int>(size), &width, &height, &channels) == 0) {
        return false;
    }
    return static_cast<long long>(width) * height * channels <= TGA_MAX_PIXEL_BYTES;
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
    const int fd = platform_open_regular(path, LLONG_MAX);
    if (fd < 0) {
        return 0;
    }
    // The whole image in one read, checked and decoded from memory: no call to the system per
    // packet. What lies past TGA_MAX_READ_BYTES belongs to no image the loader accepts.
    std::vector<unsigned char> bytes;
    if (!platform_read_all(fd, TGA_MAX_READ_BYTES, &bytes)) {
        return 0;
    }
    const unsigned char *data = bytes.data();
    const size_t size = bytes.size();
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    if (size < TGA_HEADER_SIZE || !tga_header_plausible(data, static_cast<long>(size), max_size) ||
        !tga_pixels_affordable(data, size) ||
        (data[2] >= 9 && !tga_rle_data_complete(data, size))) {
        return 0;
    }

    // GL puts texture row 0 at the bottom: ask for the lower-left pixel first.
    stbi_set_flip_vertically_on_load(1);
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char *pixels =
        stbi_load_from_memory(data, static_cast<int>(size), &width, &height, &channels, 0);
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
