// Entry of the media generator: mkmedia OUTPUT_DIR writes OUTPUT_DIR/media/*.tga, lucy.XM and the
// window's icons OUTPUT_DIR/icons/*.png;
// mkmedia --icon SIZE FILE writes the program's icon of SIZE x SIZE pixels as a PNG;
// mkmedia --samples OUTPUT_DIR writes the viewers' sample map and mesh into OUTPUT_DIR/samples.

#include "mkmedia.h"

#include <cstdio>     // Required for: std::fprintf
#include <cstdlib>    // Required for: std::strtol
#include <sys/stat.h> // Required for: mkdir
#include <utility>    // Required for: std::pair

// The window's icons, as the game reads them.
struct IconFile {
    int size;
    const char *file;
};
static const IconFile icon_files[] = {
#define MEDIA_ICON(size, file) {size, file},
#include "render/media_files.inc"
};

// Icons are drawn for the hicolor theme's sizes; nothing sensible is smaller or larger.
static constexpr long ICON_MIN_SIZE = 16;
static constexpr long ICON_MAX_SIZE = 1024;

static int write_icon_file(const char *size_text, const char *path) {
    char *end = nullptr;
    const long size = std::strtol(size_text, &end, 10);
    if (end == size_text || *end != '\0' || size < ICON_MIN_SIZE || size > ICON_MAX_SIZE) {
        std::fprintf(stderr, "mkmedia: icon size %s is not %ld to %ld\n", size_text, ICON_MIN_SIZE,
                     ICON_MAX_SIZE);
        return 2;
    }
    if (!write_icon(static_cast<int>(size), path)) {
        std::fprintf(stderr, "mkmedia: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

static int write_samples(const std::string &out) {
    const std::string samples = out + "/samples";
    mkdir(out.c_str(), 0755);
    mkdir(samples.c_str(), 0755);
    for (const auto &[name, write] :
         {std::pair{"islands.fmp", write_sample_map}, std::pair{"planet.3ds", write_sample_mesh}}) {
        const std::string path = samples + "/" + name;
        if (!write(path)) {
            std::fprintf(stderr, "mkmedia: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

int main(int argc, char **argv) {
    if (argc == 3 && std::string(argv[1]) == "--samples") {
        return write_samples(argv[2]);
    }
    if (argc == 4 && std::string(argv[1]) == "--icon") {
        return write_icon_file(argv[2], argv[3]);
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkmedia OUTPUT_DIR\n       mkmedia --icon SIZE FILE\n"
                             "       mkmedia --samples OUTPUT_DIR\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string media = out + "/media";
    mkdir(out.c_str(), 0755);
    mkdir(media.c_str(), 0755);
    if (!write_images(media)) {
        std::fprintf(stderr, "mkmedia: cannot write the images into %s\n", media.c_str());
        return 1;
    }
    if (!write_music(out + "/lucy.XM")) {
        std::fprintf(stderr, "mkmedia: cannot write %s/lucy.XM\n", out.c_str());
        return 1;
    }
    for (const IconFile &icon : icon_files) {
        const std::string path = out + "/" + icon.file;
        mkdir(path.substr(0, path.rfind('/')).c_str(), 0755);
        if (!write_icon(icon.size, path)) {
            std::fprintf(stderr, "mkmedia: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
