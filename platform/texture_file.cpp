// TGA files into the bound GL texture: each read whole, checked and decoded from memory (the
// media tools' true-colour kinds here, the others by stb_image), with its mipmap chain, and read
// ahead on a thread of its own while the game's window opens.

#include "platform/texture_file.h"
#include "platform/background.h"
#include "platform/regular_file.h"

#include <GL/gl.h>     // Required for: glTexImage2D, glGetString, glGetIntegerv
#include <GL/glu.h>    // Required for: gluBuild2DMipmaps
#include <algorithm>   // Required for: std::min, std::max
#include <cassert>     // Required for: assert
#include <climits>     // Required for: LLONG_MAX
#include <cstddef>     // Required for: size_t
#include <cstdlib>     // Required for: std::malloc, std::free
#include <cstring>     // Required for: std::strcmp, std::memcpy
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
// State
// ----------------------------------------------------------------------------------------------

// A TGA image decoded, lower-left pixel first, in its own channels (1 to 4), with the levels of
// its mipmap chain below level 0 where its sides are powers of two.
struct TgaImage {
    unsigned char *pixels = nullptr; // level 0
    bool from_stb = false;           // pixels from stb_image, else from malloc
    int width = 0, height = 0, channels = 0;
    unsigned char *chain = nullptr; // levels 1 to the 1 x 1 one, each after the one before
};

// The images a preload reads ahead: the caller's paths, and what each file gave once read.
struct PreloadedImage {
    const char *path = nullptr;
    TgaImage image;
    bool done = false;    // read (and decoded, if it could be) by the preload
    bool decoded = false; // the file gave an image
};

static PreloadedImage preloaded[TGA_PRELOAD_MAX];
static int preload_count = 0;
// Until it has been waited for, the preload's thread alone touches preloaded.
static BackgroundWork preload_work;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static int read_u16le(const unsigned char *p) {
    return p[0] | (p[1] << 8);
}

// TGA has no magic number, and stb_image would happily decode a PNG or JPEG renamed to .tga:
// accept only headers that describe a TGA image, and whose pixels the bytes read can really hold.
static bool tga_header_plausible(const unsigned char *h, long held) {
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
    if (width == 0 || height == 0) {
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

static bool power_of_two(int n) {
    return n > 0 && (n & (n - 1)) == 0;
}

static size_t image_bytes(int width, int height, int channels) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels);
}

// The true-colour images the media tools write (24 or 32 bits a pixel, raw or RLE, no colour
// map) are decoded here in one pass, straight into GL's order; stb_image, whose output for them
// this is to the byte, takes every other kind. The caller has checked that the bytes hold every
// pixel and packet.
static bool decodes_here(const unsigned char *h) {
    return h[1] == 0 && (h[2] == 2 || h[2] == 10) && (h[16] == 24 || h[16] == 32);
}

static unsigned char *decode_true_colour(const unsigned char *data, int *width, int *height,
                                         int *channels) {
    const unsigned char *h = data;
    const int w = read_u16le(h + 12);
    const int rows = read_u16le(h + 14);
    const int bytes = h[16] / 8;
    const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(rows);
    unsigned char *out = static_cast<unsigned char *>(std::malloc(pixels * bytes));
    if (out == nullptr) {
        return nullptr;
    }
    const bool rle = h[2] == 10;
    const unsigned char *in = data + TGA_HEADER_SIZE + h[0];
    unsigned char *to = out;
    size_t done = 0;
    while (done < pixels) {
        size_t count = pixels - done;
        bool run = false;
        if (rle) {
            const int packet = *in++;
            count = std::min(count, static_cast<size_t>((packet & 0x7F) + 1));
            run = (packet & 0x80) != 0;
        }
        // Blue, green, red (and alpha) in the file; red first for GL.
        for (size_t k = 0; k < count; k++, to += bytes) {
            to[0] = in[2];
            to[1] = in[1];
            to[2] = in[0];
            if (bytes == 4) {
                to[3] = in[3];
            }
            if (!run) {
                in += bytes;
            }
        }
        if (run) {
            in += bytes;
        }
        done += count;
    }
    // Stored top row first (bit 5 of the descriptor), the rows are turned over: GL's row 0 is
    // the bottom one.
    if (h[17] & 0x20) {
        const size_t row = static_cast<size_t>(w) * bytes;
        std::vector<unsigned char> spare(row);
        for (int y = 0; y < rows / 2; y++) {
            unsigned char *a = out + static_cast<size_t>(y) * row;
            unsigned char *b = out + static_cast<size_t>(rows - 1 - y) * row;
            std::memcpy(spare.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, spare.data(), row);
        }
    }
    *width = w;
    *height = rows;
    *channels = bytes;
    return out;
}

// Level after level of the mipmap chain of a level 0 whose sides are powers of two, by GLU's
// own rule: each texel the rounded mean of the 2 x 2 below it, or the mean, rounded down, of the
// 2 below it once a side is 1; down to 1 x 1, one level after the other. Null without memory.
static unsigned char *build_chain(const unsigned char *level0, int width, int height,
                                  int channels) {
    size_t total = 0;
    for (int w = width, h = height; w > 1 || h > 1;) {
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        total += image_bytes(w, h, channels);
    }
    unsigned char *chain = static_cast<unsigned char *>(std::malloc(total == 0 ? 1 : total));
    if (chain == nullptr) {
        return nullptr;
    }
    const unsigned char *from = level0;
    unsigned char *to = chain;
    const size_t c = static_cast<size_t>(channels);
    for (int w = width, h = height; w > 1 || h > 1;) {
        const int nw = std::max(w / 2, 1);
        const int nh = std::max(h / 2, 1);
        const size_t row = static_cast<size_t>(w) * c;
        if (w > 1 && h > 1) {
            for (int y = 0; y < nh; y++) {
                const unsigned char *a = from + 2 * static_cast<size_t>(y) * row;
                const unsigned char *b = a + row;
                unsigned char *o = to + static_cast<size_t>(y) * nw * c;
                for (size_t x = 0; x < static_cast<size_t>(nw); x++) {
                    for (size_t k = 2 * x * c; k < 2 * x * c + c; k++) {
                        *o++ =
                            static_cast<unsigned char>((a[k] + a[k + c] + b[k] + b[k + c] + 2) / 4);
                    }
                }
            }
        } else {
            // A single row or column: pairs along it.
            const size_t n = static_cast<size_t>(nw) * static_cast<size_t>(nh);
            unsigned char *o = to;
            for (size_t x = 0; x < n; x++) {
                for (size_t k = 2 * x * c; k < 2 * x * c + c; k++) {
                    *o++ = static_cast<unsigned char>((from[k] + from[k + c]) / 2);
                }
            }
        }
        from = to;
        to += image_bytes(nw, nh, channels);
        w = nw;
        h = nh;
    }
    return chain;
}

// Reads and decodes the TGA file at path, without any GL call, and builds its mipmap chain where
// its sides are powers of two: true with the image, or false.
static bool decode_file(const char *path, TgaImage *image) {
    *image = TgaImage{};
    const int fd = platform_open_regular(path, LLONG_MAX);
    if (fd < 0) {
        return false;
    }
    // The whole image in one read, checked and decoded from memory: no call to the system per
    // packet. What lies past TGA_MAX_READ_BYTES belongs to no image the loader accepts.
    std::vector<unsigned char> bytes;
    if (!platform_read_all(fd, TGA_MAX_READ_BYTES, &bytes)) {
        return false;
    }
    const unsigned char *data = bytes.data();
    const size_t size = bytes.size();
    if (size < TGA_HEADER_SIZE || !tga_header_plausible(data, static_cast<long>(size)) ||
        !tga_pixels_affordable(data, size) ||
        (data[2] >= 9 && !tga_rle_data_complete(data, size))) {
        return false;
    }
    if (decodes_here(data)) {
        image->pixels = decode_true_colour(data, &image->width, &image->height, &image->channels);
    } else {
        // GL puts texture row 0 at the bottom: the lower-left pixel first, asked on this thread
        // only, as images are decoded on a preload's thread too.
        stbi_set_flip_vertically_on_load_thread(1);
        image->pixels = stbi_load_from_memory(data, static_cast<int>(size), &image->width,
                                              &image->height, &image->channels, 0);
        image->from_stb = true;
    }
    if (image->pixels == nullptr) {
        return false;
    }
    if (power_of_two(image->width) && power_of_two(image->height)) {
        image->chain = build_chain(image->pixels, image->width, image->height, image->channels);
    }
    return true;
}

static void free_image(TgaImage *image) {
    if (image->from_stb) {
        stbi_image_free(image->pixels);
    } else {
        std::free(image->pixels);
    }
    std::free(image->chain);
    *image = TgaImage{};
}

// Level 0 and, asked for mipmaps, every level below it into the bound texture: the chain built
// with the image where there is one, else GLU's.
static void upload(const TgaImage &image, int flags) {
    const GLenum format = format_for_channels(image.channels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (!(flags & TGA_BUILD_MIPMAPS_BIT)) {
        glTexImage2D(GL_TEXTURE_2D, 0, image.channels, image.width, image.height, 0, format,
                     GL_UNSIGNED_BYTE, image.pixels);
        return;
    }
    if (image.chain == nullptr) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, image.channels, image.width, image.height, format,
                          GL_UNSIGNED_BYTE, image.pixels);
        return;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, image.channels, image.width, image.height, 0, format,
                 GL_UNSIGNED_BYTE, image.pixels);
    const unsigned char *level = image.chain;
    int level_number = 1;
    for (int w = image.width, h = image.height; w > 1 || h > 1; level_number++) {
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
        glTexImage2D(GL_TEXTURE_2D, level_number, image.channels, w, h, 0, format, GL_UNSIGNED_BYTE,
                     level);
        level += image_bytes(w, h, image.channels);
    }
}

// Reads and decodes the images of the preload, in their order.
static void preload_images(void *) {
    for (int i = 0; i < preload_count; i++) {
        preloaded[i].decoded = decode_file(preloaded[i].path, &preloaded[i].image);
        preloaded[i].done = true;
    }
}

// What the preload made of path, handed over once: true with *decoded telling whether the file
// gave an image (then in *image); false when the preload holds nothing for path.
static bool take_preloaded(const char *path, TgaImage *image, bool *decoded) {
    if (preload_count == 0) {
        return false;
    }
    background_wait(&preload_work);
    for (int i = 0; i < preload_count; i++) {
        PreloadedImage &p = preloaded[i];
        if (p.done && std::strcmp(p.path, path) == 0) {
            *decoded = p.decoded;
            *image = p.image;
            p = PreloadedImage{};
            return true;
        }
    }
    return false;
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void tga_preload(const char *const *paths, int count) {
    assert(count >= 0 && count <= TGA_PRELOAD_MAX);
    tga_preload_end();
    for (int i = 0; i < count; i++) {
        preloaded[i] = PreloadedImage{};
        preloaded[i].path = paths[i];
    }
    preload_count = count;
    background_start(&preload_work, preload_images, nullptr);
}

void tga_preload_wait() {
    background_wait(&preload_work);
}

void tga_preload_end() {
    background_wait(&preload_work);
    for (int i = 0; i < preload_count; i++) {
        free_image(&preloaded[i].image);
        preloaded[i] = PreloadedImage{};
    }
    preload_count = 0;
}

int tga_load_texture_2d(const char *path, int flags) {
    // Without a current context there is nothing to upload into.
    if (glGetString(GL_VERSION) == nullptr) {
        return 0;
    }
    TgaImage image;
    bool decoded = false;
    if (!take_preloaded(path, &image, &decoded)) {
        decoded = decode_file(path, &image);
    }
    if (!decoded) {
        return 0;
    }
    // A size beyond what GL can hold is refused, whatever the image's pixels would take.
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    const bool fits = image.width <= max_size && image.height <= max_size;
    if (fits) {
        upload(image, flags);
    }
    free_image(&image);
    return fits ? 1 : 0;
}
