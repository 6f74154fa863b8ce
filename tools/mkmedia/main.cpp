// Entry of the media generator: mkmedia OUTPUT_DIR writes OUTPUT_DIR/media/*.tga and lucy.XM.

#include "mkmedia.h"

#include <cstdio>       // Required for: std::fprintf
#include <sys/stat.h>   // Required for: mkdir

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkmedia OUTPUT_DIR\n");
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
    return 0;
}
