// The OpenGL 1.1 calls that the browser's fixed-function emulation lacks or gets wrong, made good
// over WebGL 2. The web build includes this header before every file of the game, so the game's
// own calls of them reach platform/gl_compat_web.cpp; the desktop build never sees it.
//   Lacking: texture names the program picks itself (WebGL knows only those it made), display
//   lists, glPushAttrib/glPopAttrib, gluBuild2DMipmaps, glVertex2d. Wrong: GL_CLAMP (not
//   translated), unsized internal formats 1 to 4 (refused by WebGL), and a window's alpha channel,
//   which the page would composite over whatever lies behind the canvas, and a window size set to
//   the size it has, which emscripten's GLFW reports as a change.
#pragma once

#ifndef SKERROW_GL_COMPAT_IMPLEMENTATION
// While a display list is being compiled, these calls are recorded into it instead of drawing.
#define glBegin skr_compat_glBegin
#define glEnd skr_compat_glEnd
#define glVertex2f skr_compat_glVertex2f
#define glVertex2i skr_compat_glVertex2i
#define glVertex3f skr_compat_glVertex3f
#define glTexCoord2f skr_compat_glTexCoord2f
#define glColor3f skr_compat_glColor3f
#define glColor3d skr_compat_glColor3d
#define glColor4f skr_compat_glColor4f
#define glTranslated skr_compat_glTranslated
#define glTranslatef skr_compat_glTranslatef
#define glBindTexture skr_compat_glBindTexture
// Arguments the emulation passes to WebGL unchanged, where WebGL refuses them.
#define glTexParameteri skr_compat_glTexParameteri
#define glTexImage2D skr_compat_glTexImage2D
#define glfwWindowHint skr_compat_glfwWindowHint
// emscripten's GLFW reports a size that did not change, so a size callback that sets the size
// would call itself for ever.
#define glfwSetWindowSize skr_compat_glfwSetWindowSize
#endif

struct GLFWwindow;

#ifdef __cplusplus
extern "C" {
#endif

// The replacements; each behaves as the OpenGL 1.1 (or GLFW) call of the same name.
void skr_compat_glBegin(unsigned int mode);
void skr_compat_glEnd(void);
void skr_compat_glVertex2f(float x, float y);
void skr_compat_glVertex2i(int x, int y);
void skr_compat_glVertex3f(float x, float y, float z);
void skr_compat_glTexCoord2f(float s, float t);
void skr_compat_glColor3f(float red, float green, float blue);
void skr_compat_glColor3d(double red, double green, double blue);
void skr_compat_glColor4f(float red, float green, float blue, float alpha);
void skr_compat_glTranslated(double x, double y, double z);
void skr_compat_glTranslatef(float x, float y, float z);
void skr_compat_glBindTexture(unsigned int target, unsigned int texture);
void skr_compat_glTexParameteri(unsigned int target, unsigned int name, int value);
void skr_compat_glTexImage2D(unsigned int target, int level, int internal_format, int width,
                             int height, int border, unsigned int format, unsigned int type,
                             const void *pixels);
void skr_compat_glfwWindowHint(int hint, int value);
void skr_compat_glfwSetWindowSize(struct GLFWwindow *window, int width, int height);

#ifdef __cplusplus
}
#endif
