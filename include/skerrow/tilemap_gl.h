// A map's graphics as OpenGL textures: the one part of the Skerrow readers that calls GL, in its
// own library (libskerrow-gl). Compiles as C99 and as C++.
#ifndef SKERROW_TILEMAP_GL_H
#define SKERROW_TILEMAP_GL_H

#include "skerrow/tilemap.h"

#ifdef __cplusplus
extern "C" {
#endif

// Makes one 2D texture per graphic of the map with glGenTextures, never touching a name it did
// not make, and writes their names (GLuint) to names[0 .. graphic_count - 1]: RGBA8, top row
// first (t = 0), clamped to the edge, linear filtering without mipmaps. Needs a current GL
// context (of at least GL 1.2); the texture binding and GL_UNPACK_ALIGNMENT are as they were
// afterwards. 0, or -1 with error filled (SKR_ERR_GL) and no texture left behind, names NULL for
// a map with graphics among the reasons. A map without graphics, or NULL, makes none and
// succeeds.
SKR_API int skr_tilemap_gl_upload(const skr_tilemap *map, unsigned int *names, skr_error *error);

#ifdef __cplusplus
}
#endif

#endif
