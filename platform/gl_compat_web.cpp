// The web build's stand-ins for the OpenGL 1.1 calls the browser's emulation lacks or gets wrong:
// display lists, the attribute stack, GLU's mipmaps, and the arguments WebGL refuses.

#include "platform/gl_compat_web.h"

#include <GL/gl.h>      // Required for: the emulation's immediate mode, state and texture calls
#include <GL/glu.h>     // Required for: the gluBuild2DMipmaps declaration
#include <GLES3/gl3.h>  // Required for: glGenerateMipmap
#include <GLFW/glfw3.h> // Required for: glfwWindowHint, GLFW_ALPHA_BITS
#include <emscripten.h> // Required for: EM_ASM, to reach the context's texture table

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

// Names 1 to LIST_NAMES - 1 can be lists; 0 is never one.
static constexpr int LIST_NAMES = 1024;
// Room for every recorded call of every list: the font's 256 glyphs take ten each.
static constexpr int LIST_CALLS = 16384;
static constexpr int ATTRIB_DEPTH = 4;

enum ListCallKind { CALL_BEGIN, CALL_END, CALL_VERTEX, CALL_TEXCOORD, CALL_COLOR, CALL_TRANSLATE };

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

struct ListCall {
    ListCallKind kind;
    unsigned int mode;
    float v[4];
};

struct ListRange {
    bool defined;
    int first; // index in list_calls
    int count;
};

// Lists are recorded one after another; a list compiled again takes new room, and the old is
// given up. Static storage, as the game allocates nothing of its own at run time.
static ListCall list_calls[LIST_CALLS];
static int list_calls_used = 0;
static ListRange lists[LIST_NAMES];
static bool list_name_taken[LIST_NAMES];
static unsigned int list_base = 0;

// The list being compiled, 0 when none; whether its calls also run now.
static unsigned int compiling = 0;
static bool compile_and_execute = false;

// The attribute stack: what glPushAttrib saves of the state the game changes.
struct SavedAttribs {
    GLbitfield mask;
    GLboolean blend, alpha_test, depth_test, texture_2d, cull_face, scissor_test;
    GLint viewport[4];
    GLfloat clear_colour[4];
    GLint blend_src, blend_dst;
    GLint texture_binding;
    GLfloat colour[4];
    GLint matrix_mode;
};
static SavedAttribs attrib_stack[ATTRIB_DEPTH];
static int attrib_depth = 0;

// Replaying lists: the translations of the lists replayed so far, applied to their vertices
// instead of the matrix, and a primitive left open so the next list's one of the same kind
// continues it. A line of text is then one primitive, not a draw call per glyph.
struct Replay {
    double offset[3];
    bool end_pending;
    unsigned int mode;
};
static Replay replay = {};

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static void record(ListCallKind kind, unsigned int mode, float a, float b, float c, float d) {
    ListRange &range = lists[compiling];
    // A list that outgrows the room keeps what it has: the game's lists fit many times over.
    if (list_calls_used >= LIST_CALLS) {
        return;
    }
    list_calls[list_calls_used++] = {kind, mode, {a, b, c, d}};
    range.count += 1;
}

// Whether consecutive primitives of this kind may share one glBegin/glEnd: independent ones only.
static bool mode_continues(unsigned int mode) {
    return mode == GL_QUADS || mode == GL_TRIANGLES || mode == GL_LINES || mode == GL_POINTS;
}

static void close_pending_primitive() {
    if (replay.end_pending) {
        glEnd();
        replay.end_pending = false;
    }
}

static void replay_list(unsigned int name) {
    if (name == 0 || name >= LIST_NAMES || !lists[name].defined) {
        return;
    }
    const ListRange &range = lists[name];
    for (int i = range.first; i < range.first + range.count; i++) {
        const ListCall &call = list_calls[i];
        switch (call.kind) {
            case CALL_BEGIN:
                if (replay.end_pending && replay.mode == call.mode && mode_continues(call.mode)) {
                    replay.end_pending = false;
                } else {
                    close_pending_primitive();
                    glBegin(call.mode);
                    replay.mode = call.mode;
                }
                break;
            case CALL_END:
                replay.end_pending = true;
                break;
            case CALL_VERTEX:
                glVertex3f(static_cast<float>(call.v[0] + replay.offset[0]),
                           static_cast<float>(call.v[1] + replay.offset[1]),
                           static_cast<float>(call.v[2] + replay.offset[2]));
                break;
            case CALL_TEXCOORD:
                glTexCoord2f(call.v[0], call.v[1]);
                break;
            case CALL_COLOR:
                glColor4f(call.v[0], call.v[1], call.v[2], call.v[3]);
                break;
            case CALL_TRANSLATE:
                replay.offset[0] += call.v[0];
                replay.offset[1] += call.v[1];
                replay.offset[2] += call.v[2];
                break;
        }
    }
}

// True when the call is recorded and is not to run now.
static bool recorded(ListCallKind kind, unsigned int mode, float a, float b, float c, float d) {
    if (compiling == 0) {
        return false;
    }
    record(kind, mode, a, b, c, d);
    return !compile_and_execute;
}

static GLenum format_of_components(GLint internal_format) {
    switch (internal_format) {
        case 1:
            return GL_LUMINANCE;
        case 2:
            return GL_LUMINANCE_ALPHA;
        case 3:
            return GL_RGB;
        case 4:
            return GL_RGBA;
        default:
            return static_cast<GLenum>(internal_format);
    }
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

extern "C" {

GLuint glGenLists(GLsizei range) {
    if (range <= 0) {
        return 0;
    }
    for (int first = 1; first + range <= LIST_NAMES; first++) {
        int free = 0;
        while (free < range && !list_name_taken[first + free]) {
            free++;
        }
        if (free == range) {
            for (int i = 0; i < range; i++) {
                list_name_taken[first + i] = true;
                lists[first + i] = {false, 0, 0};
            }
            return static_cast<GLuint>(first);
        }
        first += free;
    }
    return 0;
}

void glNewList(GLuint list, GLenum mode) {
    if (list == 0 || list >= static_cast<GLuint>(LIST_NAMES) || compiling != 0) {
        return;
    }
    compiling = list;
    compile_and_execute = mode == GL_COMPILE_AND_EXECUTE;
    list_name_taken[list] = true;
    lists[list] = {true, list_calls_used, 0};
}

void glEndList(void) {
    compiling = 0;
    compile_and_execute = false;
}

void glListBase(GLuint base) {
    list_base = base;
}

void glCallLists(GLsizei n, GLenum type, const GLvoid *names) {
    replay = {};
    for (GLsizei i = 0; i < n; i++) {
        long long offset = 0;
        switch (type) {
            case GL_BYTE:
                offset = static_cast<const GLbyte *>(names)[i];
                break;
            case GL_UNSIGNED_BYTE:
                offset = static_cast<const GLubyte *>(names)[i];
                break;
            case GL_SHORT:
                offset = static_cast<const GLshort *>(names)[i];
                break;
            case GL_UNSIGNED_SHORT:
                offset = static_cast<const GLushort *>(names)[i];
                break;
            case GL_INT:
                offset = static_cast<const GLint *>(names)[i];
                break;
            case GL_UNSIGNED_INT:
                offset = static_cast<const GLuint *>(names)[i];
                break;
            default:
                return;
        }
        // The sum wraps as GL's unsigned names do: a base below the first list plus a byte
        // reaches it. A name that is no list draws nothing and moves nothing, as in OpenGL.
        const GLuint name = list_base + static_cast<GLuint>(offset);
        replay_list(name);
    }
    close_pending_primitive();
    // The matrix ends where the lists' translations leave it.
    if (replay.offset[0] != 0.0 || replay.offset[1] != 0.0 || replay.offset[2] != 0.0) {
        glTranslated(replay.offset[0], replay.offset[1], replay.offset[2]);
    }
}

void glDeleteLists(GLuint list, GLsizei range) {
    for (GLsizei i = 0; i < range; i++) {
        const long long name = static_cast<long long>(list) + i;
        if (name > 0 && name < LIST_NAMES) {
            list_name_taken[name] = false;
            lists[name] = {false, 0, 0};
        }
    }
}

void glPushAttrib(GLbitfield mask) {
    if (attrib_depth >= ATTRIB_DEPTH) {
        return;
    }
    SavedAttribs &s = attrib_stack[attrib_depth++];
    s.mask = mask;
    s.blend = glIsEnabled(GL_BLEND);
    s.alpha_test = glIsEnabled(GL_ALPHA_TEST);
    s.depth_test = glIsEnabled(GL_DEPTH_TEST);
    s.texture_2d = glIsEnabled(GL_TEXTURE_2D);
    s.cull_face = glIsEnabled(GL_CULL_FACE);
    s.scissor_test = glIsEnabled(GL_SCISSOR_TEST);
    glGetIntegerv(GL_VIEWPORT, s.viewport);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clear_colour);
    glGetIntegerv(GL_BLEND_SRC, &s.blend_src);
    glGetIntegerv(GL_BLEND_DST, &s.blend_dst);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &s.texture_binding);
    glGetFloatv(GL_CURRENT_COLOR, s.colour);
    glGetIntegerv(GL_MATRIX_MODE, &s.matrix_mode);
}

void glPopAttrib(void) {
    if (attrib_depth == 0) {
        return;
    }
    const SavedAttribs &s = attrib_stack[--attrib_depth];
    const auto restore = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
    if (s.mask & (GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT)) {
        restore(GL_BLEND, s.blend);
        restore(GL_ALPHA_TEST, s.alpha_test);
    }
    if (s.mask & (GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT)) {
        restore(GL_DEPTH_TEST, s.depth_test);
    }
    if (s.mask & (GL_ENABLE_BIT | GL_TEXTURE_BIT)) {
        restore(GL_TEXTURE_2D, s.texture_2d);
    }
    if (s.mask & GL_ENABLE_BIT) {
        restore(GL_CULL_FACE, s.cull_face);
        restore(GL_SCISSOR_TEST, s.scissor_test);
    }
    if (s.mask & GL_VIEWPORT_BIT) {
        glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    }
    if (s.mask & GL_COLOR_BUFFER_BIT) {
        glClearColor(s.clear_colour[0], s.clear_colour[1], s.clear_colour[2], s.clear_colour[3]);
        glBlendFunc(static_cast<GLenum>(s.blend_src), static_cast<GLenum>(s.blend_dst));
    }
    if (s.mask & GL_TEXTURE_BIT) {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(s.texture_binding));
    }
    if (s.mask & GL_CURRENT_BIT) {
        glColor4f(s.colour[0], s.colour[1], s.colour[2], s.colour[3]);
    }
    if ((s.mask & GL_TRANSFORM_BIT) && s.matrix_mode != 0) {
        glMatrixMode(static_cast<GLenum>(s.matrix_mode));
    }
}

GLint gluBuild2DMipmaps(GLenum target, GLint internal_format, GLsizei width, GLsizei height,
                        GLenum format, GLenum type, const void *data) {
    // WebGL 2 filters and mipmaps any size, so the image goes up as it is, without GLU's scaling
    // to a power of two.
    skr_compat_glTexImage2D(target, 0, internal_format, width, height, 0, format, type, data);
    glGenerateMipmap(target);
    return 0;
}

void glVertex2d(GLdouble x, GLdouble y) {
    skr_compat_glVertex2f(static_cast<float>(x), static_cast<float>(y));
}

void skr_compat_glBegin(unsigned int mode) {
    if (!recorded(CALL_BEGIN, mode, 0, 0, 0, 0)) {
        glBegin(mode);
    }
}

void skr_compat_glEnd(void) {
    if (!recorded(CALL_END, 0, 0, 0, 0, 0)) {
        glEnd();
    }
}

void skr_compat_glVertex2f(float x, float y) {
    skr_compat_glVertex3f(x, y, 0.0f);
}

void skr_compat_glVertex2i(int x, int y) {
    skr_compat_glVertex3f(static_cast<float>(x), static_cast<float>(y), 0.0f);
}

void skr_compat_glVertex3f(float x, float y, float z) {
    if (!recorded(CALL_VERTEX, 0, x, y, z, 1)) {
        glVertex3f(x, y, z);
    }
}

void skr_compat_glTexCoord2f(float s, float t) {
    if (!recorded(CALL_TEXCOORD, 0, s, t, 0, 1)) {
        glTexCoord2f(s, t);
    }
}

void skr_compat_glColor3f(float red, float green, float blue) {
    skr_compat_glColor4f(red, green, blue, 1.0f);
}

void skr_compat_glColor3d(double red, double green, double blue) {
    skr_compat_glColor4f(static_cast<float>(red), static_cast<float>(green),
                         static_cast<float>(blue), 1.0f);
}

void skr_compat_glColor4f(float red, float green, float blue, float alpha) {
    if (!recorded(CALL_COLOR, 0, red, green, blue, alpha)) {
        glColor4f(red, green, blue, alpha);
    }
}

void skr_compat_glTranslated(double x, double y, double z) {
    if (!recorded(CALL_TRANSLATE, 0, static_cast<float>(x), static_cast<float>(y),
                  static_cast<float>(z), 0)) {
        glTranslated(x, y, z);
    }
}

void skr_compat_glTranslatef(float x, float y, float z) {
    if (!recorded(CALL_TRANSLATE, 0, x, y, z, 0)) {
        glTranslatef(x, y, z);
    }
}

void skr_compat_glBindTexture(unsigned int target, unsigned int texture) {
    // OpenGL makes a texture the first time a name is bound, name 0 (the default texture) among
    // them; WebGL binds only textures it made. The name gets one, and names handed out later by
    // glGenTextures start past it.
    EM_ASM(
        {
            if (!GL.textures[$0]) {
                const made = GLctx.createTexture();
                made.name = $0;
                GL.textures[$0] = made;
                if (GL.counter <= $0) {
                    GL.counter = $0 + 1;
                }
            }
        },
        texture);
    glBindTexture(target, texture);
}

void skr_compat_glTexParameteri(unsigned int target, unsigned int name, int value) {
    // GL_CLAMP samples the border colour at the edges; WebGL has no border, and its nearest
    // match is clamping to the edge texels.
    if (value == GL_CLAMP) {
        value = GL_CLAMP_TO_EDGE;
    }
    glTexParameteri(target, name, value);
}

void skr_compat_glTexImage2D(unsigned int target, int level, int internal_format, int width,
                             int height, int border, unsigned int format, unsigned int type,
                             const void *pixels) {
    glTexImage2D(target, level, static_cast<GLint>(format_of_components(internal_format)), width,
                 height, border, format, type, pixels);
}

void skr_compat_glfwWindowHint(int hint, int value) {
    // A window's alpha reaches no one on the desktop; a canvas's would let the page show through
    // every pixel the game leaves less than opaque.
    if (hint == GLFW_ALPHA_BITS) {
        value = 0;
    }
    glfwWindowHint(hint, value);
}

void skr_compat_glfwSetWindowSize(GLFWwindow *window, int width, int height) {
    // As on the desktop, a size the window has already is no change and reports none.
    int have_width = 0;
    int have_height = 0;
    glfwGetWindowSize(window, &have_width, &have_height);
    if (have_width != width || have_height != height) {
        glfwSetWindowSize(window, width, height);
    }
}

} // extern "C"
