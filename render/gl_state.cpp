// Start-up GL state and the table of textures loaded into fixed names.

#include "render/gl_state.h"

#include "platform/message_box.h"
#include "platform/sound.h"
#include "platform/texture_file.h"

#include <GL/gl.h>    // Required for: glBindTexture, glTexParameteri, the start-up state calls
#include <cassert>    // Required for: assert
#include <cstdio>     // Required for: std::printf, std::snprintf, std::fprintf
#include <sys/stat.h> // Required for: stat, S_ISDIR

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

const char MEDIA_FOLDER[] = "media";

struct TextureFile {
    TextureTable texture;
    const char *path;
    const char *log_name;
};

static const TextureFile texture_files[] = {
#define MEDIA_TEXTURE(texture, file, log_name) {texture, file, log_name},
#include "render/media_files.inc"
};

static const char *const texture_paths[] = {
#define MEDIA_TEXTURE(texture, file, log_name) file,
#include "render/media_files.inc"
};

#define MEDIA_MUSIC(file) static const char MUSIC_FILE[] = file;
#include "render/media_files.inc"

static_assert(sizeof texture_paths / sizeof texture_paths[0] <= TGA_PRELOAD_MAX,
              "every image is read ahead");

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

bool media_folder_present() {
    struct stat info;
    return stat(MEDIA_FOLDER, &info) == 0 && S_ISDIR(info.st_mode);
}

void preload_media() {
    tga_preload(texture_paths, static_cast<int>(sizeof texture_paths / sizeof texture_paths[0]));
    sound_preload_song(MUSIC_FILE);
}

void preload_media_wait() {
    tga_preload_wait();
    sound_preload_wait();
}

void preload_media_end() {
    tga_preload_end();
    sound_preload_end();
}

bool init_graphics() {
    glClearColor(0, 0, 0, 0);
    glShadeModel(GL_SMOOTH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The depth test stays on but passes everything: drawing order alone decides what is seen.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDisable(GL_FOG);
    glPolygonMode(GL_FRONT, GL_FILL);

    int sat_result = 0;
    for (const TextureFile &file : texture_files) {
        const int result = load_texture(file.path, file.texture, 1);
        std::printf("texture:\t %s %i\n", file.log_name, result);
        if (file.texture == TEX_SAT) {
            sat_result = result;
        }
    }
    // Every image read ahead has been taken.
    tga_preload_end();
    return sat_result != 0;
}

int load_texture(const char *path, int texture, int mipmap) {
    assert(path != nullptr);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    // The parameters belong to the texture object, so they are set before the upload.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);

    const int result = tga_load_texture_2d(path, mipmap == 1 ? TGA_BUILD_MIPMAPS_BIT : 0);
    if (result == 0) {
        char message[256];
        std::snprintf(message, sizeof message, "Texture file: %s not found", path);
        std::fprintf(stderr, "skerrow: %s (or not a TGA image)\n", message);
        MessageBoxA(nullptr, message, "Quorvane", MB_ICONERROR);
    }
    return result;
}
