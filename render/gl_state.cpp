// Start-up GL state and the table of textures loaded into fixed names.

#include "render/gl_state.h"

#include "platform/texture_file.h"
#include "render/image_error_box.h"

#include <GL/gl.h> // Required for: glBindTexture, glTexParameteri, the start-up state calls
#include <cassert> // Required for: assert
#include <cstdio>  // Required for: std::printf

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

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

static_assert(sizeof texture_paths / sizeof texture_paths[0] <= TGA_PRELOAD_MAX,
              "every image is read ahead");

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void preload_textures() {
    tga_preload(texture_paths, static_cast<int>(sizeof texture_paths / sizeof texture_paths[0]));
}

void preload_textures_wait() {
    tga_preload_wait();
}

void preload_textures_end() {
    tga_preload_end();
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
        // Kept on purpose: one line per image, in load order, worded as it always was; the
        // tests and the players' reports read the log by these lines.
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
        image_error_box(path);
    }
    return result;
}
