// The images of a 3DS mesh's textures for glTF: found beside the mesh in any letter case, as 3DS
// keeps 8.3 upper-case names, and made PNG when glTF cannot hold them as they are.

#include "tools/convert/gltf.h"

#include "platform/image_file.h"

#include <algorithm>         // Required for: std::find
#include <cctype>            // Required for: std::tolower
#include <stb_image_write.h> // Required for: stbi_write_png_to_func
#include <sys/stat.h>        // Required for: stat

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static std::string lower(std::string text) {
    for (char &c : text) {
        // tolower takes only EOF or values an unsigned char can hold, so a byte from 0x80 up,
        // negative where char is signed, must go through the cast first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Both separators count, whatever the platform: MAPS\WOOD.TGA gives WOOD.TGA. A name without one
// comes back whole, and one that ends in a separator gives an empty string.
static std::string last_part(const std::string &name) {
    const size_t cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// Whether two paths name the same file.
static bool same_file(const std::string &a, const std::string &b) {
    struct stat x, y;
    // Device and inode decide, so links and different spellings of one path match. If either path
    // cannot be looked up the answer is false, which is what a name not yet taken in the folder
    // gives.
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

// Adds the encoded file to the end of *png, so the caller passes an empty vector. The lambda
// captures nothing, as it must to become the plain function pointer that stb wants; the vector
// reaches it through context.
static bool png_of(const PlatformImage &image, std::vector<uint8_t> *png) {
    auto append = [](void *context, void *data, int size) {
        std::vector<uint8_t> *bytes = static_cast<std::vector<uint8_t> *>(context);
        const uint8_t *p = static_cast<const uint8_t *>(data);
        bytes->insert(bytes->end(), p, p + size);
    };
    // Four bytes a pixel, rows packed without padding: the stride is width * 4.
    return stbi_write_png_to_func(append, png, image.width, image.height, 4, image.rgba.data(),
                                  image.width * 4) != 0;
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

GltfImage gltf_find_image(const std::string &in, const std::string &map_name, std::string *why) {
    GltfImage image;
    image.map_name = last_part(map_name);
    const std::string path = platform_find_any_case(platform_folder_of(in), image.map_name);
    if (path.empty()) {
        *why = "is not beside the input";
        return image;
    }
    std::vector<unsigned char> bytes;
    std::string reason;
    if (!platform_read_image_file(path, &bytes, &reason)) {
        *why = "cannot be read: " + reason;
        return image;
    }
    image.source_path = path;
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    image.file_name = path.substr(path.rfind('/') + 1);
    // The bytes decide here, not the extension. A file taken this way keeps its bytes and its name
    // unchanged.
    if (platform_is_png(bytes) || platform_is_jpeg(bytes)) {
        image.mime = platform_is_png(bytes) ? "image/png" : "image/jpeg";
        image.bytes.assign(bytes.begin(), bytes.end());
        image.found = true;
        return image;
    }
    PlatformImage pixels;
    if (!platform_decode_image(bytes, &pixels, &reason)) {
        *why = "is " + reason;
        return image;
    }
    if (!png_of(pixels, &image.bytes)) {
        *why = "could not be made PNG";
        return image;
    }
    // WOOD.TGA becomes WOOD.png. A dot in first place starts no extension, so .tga becomes
    // .tga.png rather than a bare .png.
    const size_t dot = image.file_name.rfind('.');
    image.file_name =
        (dot == std::string::npos || dot == 0 ? image.file_name : image.file_name.substr(0, dot)) +
        ".png";
    image.mime = "image/png";
    // Set only once the bytes are complete: the failures above return with found false, though
    // source_path and file_name may be filled in by then.
    image.found = true;
    return image;
}

void gltf_name_images(std::vector<GltfImage> *images, const std::string &folder) {
    std::vector<std::string> taken; // in lower case
    // Found there already: the file is the one read, and its name is taken.
    for (GltfImage &image : *images) {
        // An image made PNG has its new name here, so WOOD.TGA in this very folder is compared
        // with WOOD.png, does not match, and is still written.
        image.beside_already =
            image.found && same_file(image.source_path, folder + "/" + image.file_name);
        if (image.beside_already) {
            taken.push_back(lower(image.file_name));
        }
    }
    // A second pass, because a file that stays in place may come later in the list, and its name
    // must be reserved before any other image picks one.
    for (GltfImage &image : *images) {
        if (!image.found || image.beside_already) {
            continue;
        }
        std::string name = image.file_name;
        const size_t dot = name.rfind('.');
        const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
        const std::string ext = dot == std::string::npos ? "" : name.substr(dot);
        // WOOD.TGA and WOOD.BMP both arrive as WOOD.png: the first keeps it, the second becomes
        // WOOD_2.png, a third WOOD_3.png. Each try starts again from the stem, so suffixes don't
        // pile up, and the lower-case comparison keeps the names apart on file systems that ignore
        // case.
        for (int n = 2; std::find(taken.begin(), taken.end(), lower(name)) != taken.end(); n++) {
            name = stem + "_" + std::to_string(n) + ext;
        }
        taken.push_back(lower(name));
        image.file_name = name;
    }
}
