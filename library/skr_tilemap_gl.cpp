// A map's graphics as GL textures: the installed library's uploads, and the one fill of a
// texture that the tile-map module shares.
#include "skerrow/tilemap_gl.h"

#include <GL/gl.h> // Required for: glGenTextures(), glBindTexture(), glTexImage2D(), glGetError()

#include "library/internal.h"
#include "library/tilemap_internal.h"

// ---------------------------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------------------------

// OpenGL 1.2's edge clamp, which GL/gl.h of an OpenGL 1.1 system may lack.
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

// ---------------------------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------------------------

void skr_gl_fill_texture(unsigned int name, int width, int height, const uint8_t *rgba,
                         bool modulate) {
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    if (modulate) {
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

int skr_tilemap_gl_upload(const skr_tilemap *map, unsigned int *names, skr_error *error) {
    if (map == nullptr || map->graphics == nullptr || map->graphic_count <= 0) {
        skr_succeed(error);
        return 0;
    }
    if (names == nullptr) {
        skr_fail(error, SKR_ERR_GL, "GL: no room given for the names of %d textures",
                 map->graphic_count);
        return -1;
    }
    // Without a current context every GL call does nothing, and no name would be made.
    if (glGetString(GL_VERSION) == nullptr) {
        skr_fail(error, SKR_ERR_GL, "GL: no current context to upload %d graphics to",
                 map->graphic_count);
        return -1;
    }
    // Errors of the caller's own GL calls are not this upload's; a lost context may report one
    // for ever, so only so many are taken.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
    }
    GLint bound = 0;
    GLint alignment = 4;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    const GLsizei count = map->graphic_count;
    glGenTextures(count, names);
    GLenum failure = glGetError();
    GLsizei g = 0;
    for (; g < count && failure == GL_NO_ERROR; g++) {
        skr_gl_fill_texture(names[g], map->block_width, map->block_height,
                            skr_tilemap_graphic(map, g), false);
        failure = glGetError();
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    if (failure != GL_NO_ERROR) {
        if (g == 0) {
            skr_fail(error, SKR_ERR_GL, "GL: error 0x%04X making %d texture names", failure, count);
        } else {
            glDeleteTextures(count, names);
            skr_fail(error, SKR_ERR_GL, "GL: error 0x%04X uploading graphic %d of %d x %d pixels",
                     failure, g - 1, map->block_width, map->block_height);
        }
        for (GLsizei k = 0; k < count; k++) {
            names[k] = 0;
        }
        return -1;
    }
    skr_succeed(error);
    return 0;
}
