// Image files of any kind stb_image reads, and finding one beside another file in any letter case.

#include "platform/image_file.h"
#include "platform/regular_file.h"

#include <algorithm>   // Required for: std::sort
#include <cerrno>      // Required for: errno
#include <cstring>     // Required for: std::strerror, std::memcpy
#include <dirent.h>    // Required for: opendir, readdir, closedir
#include <stb_image.h> // Required for: stbi_info_from_memory, stbi_load_from_memory
#include <strings.h>   // Required for: strcasecmp
#include <sys/stat.h>  // Required for: stat

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

std::string platform_find_any_case(const std::string &folder, const std::string &name) {
    // Both separators end the cut, so "MAPS\WALL.PNG" and "MAPS/WALL.PNG" each leave "WALL.PNG"; a
    // name without either is taken whole.
    const size_t cut = name.find_last_of("/\\");
    const std::string wanted = cut == std::string::npos ? name : name.substr(cut + 1);
    // A name ending in a separator leaves nothing to look for, and "." or ".." would match the
    // entries a folder lists for itself and its parent.
    if (wanted.empty() || wanted == "." || wanted == "..") {
        return "";
    }
    DIR *d = opendir(folder.c_str());
    if (d == nullptr) {
        return "";
    }
    std::vector<std::string> matches;
    // readdir gives entries in no set order, so every match is gathered before one is chosen;
    // stopping at the first could give another file on another disk.
    while (const dirent *e = readdir(d)) {
        if (strcasecmp(e->d_name, wanted.c_str()) == 0) {
            matches.push_back(e->d_name);
        }
    }
    closedir(d);
    if (matches.empty()) {
        return "";
    }
    // Capitals sort before small letters: asked for "wall.png" where only "Wall.png" and
    // "WALL.PNG" exist, the result is "WALL.PNG".
    std::sort(matches.begin(), matches.end());
    const auto exact = std::find(matches.begin(), matches.end(), wanted);
    return folder + "/" + (exact != matches.end() ? *exact : matches.front());
}

std::string platform_folder_of(const std::string &path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // "/a.png" gives "/", since cutting at 0 would leave an empty path; "pics/a.png" gives "pics".
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool platform_read_image_file(const std::string &path, std::vector<unsigned char> *bytes,
                              std::string *why) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        *why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = "not a regular file";
        return false;
    }
    if (st.st_size > IMAGE_MAX_FILE_BYTES) {
        *why = "larger than any image it could be";
        return false;
    }
    // The type is checked again on the open descriptor: the stat above only words the reason.
    errno = 0;
    const int fd = platform_open_regular(path.c_str(), IMAGE_MAX_FILE_BYTES);
    // platform_open_regular sets no errno when it refuses a type or size, so the zero stored above
    // selects the fixed words. platform_read_all closes fd whether or not it succeeds.
    if (fd < 0 || !platform_read_all(fd, IMAGE_MAX_FILE_BYTES, bytes)) {
        *why = errno != 0 ? std::strerror(errno) : "not a regular file";
        return false;
    }
    return true;
}

bool platform_is_png(const std::vector<unsigned char> &bytes) {
    static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The size is tested first, as memcmp would read past the end of a shorter vector.
    return bytes.size() >= 8 && std::memcmp(bytes.data(), SIGNATURE, 8) == 0;
}

bool platform_is_jpeg(const std::vector<unsigned char> &bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool platform_decode_image(const std::vector<unsigned char> &bytes, PlatformImage *image,
                           std::string *why) {
    int width = 0, height = 0, channels = 0;
    // Bytes from platform_read_image_file number at most 67108864, well within an int; any other
    // caller must stay below 2^31 too.
    const int size = static_cast<int>(bytes.size());
    if (stbi_info_from_memory(bytes.data(), size, &width, &height, &channels) == 0) {
        *why = "no image of a kind it reads";
        return false;
    }
    // Widened before multiplying, so large header sizes cannot overflow an int. 4096 x 4096 takes
    // exactly the limit and passes; 4097 x 4096 is refused.
    if (static_cast<long long>(width) * height * 4 > IMAGE_MAX_PIXEL_BYTES) {
        *why = std::to_string(width) + " x " + std::to_string(height) + " pixels, too many";
        return false;
    }
    // Top row first whatever a TGA load asked of this thread before.
    stbi_set_flip_vertically_on_load_thread(0);
    // The final 4 asks for RGBA whatever the file stores; channels still receives the file's own
    // count, which goes unused.
    unsigned char *pixels =
        stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 4);
    if (pixels == nullptr) {
        *why = stbi_failure_reason() != nullptr ? stbi_failure_reason() : "cannot be decoded";
        return false;
    }
    // Only reached once decoding has succeeded, so a failure leaves the caller's image as it was.
    image->width = width;
    image->height = height;
    image->rgba.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
    stbi_image_free(pixels);
    return true;
}
