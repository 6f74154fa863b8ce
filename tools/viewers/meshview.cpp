// skerrow-meshview: shows a 3DS mesh read by the mesh reader, in its materials' colours and
// textures, turned through orientation frames.

#include "math/orient.h"
#include "math/pi.h"
#include "mesh/mesh3ds.h"
#include "platform/image_file.h"
#include "platform/standard_streams.h"
#include "render/overlay.h"
#include "render/screen.h"
#include "render/sprite.h"
#include "skerrow/mesh.h"
#include "tools/viewers/viewer.h"

#include <GL/gl.h>      // Required for: lighting, polygon modes, matrices
#include <GL/glu.h>     // Required for: gluPerspective
#include <GLFW/glfw3.h> // Required for: key codes
#include <algorithm>    // Required for: std::max
#include <cerrno>       // Required for: errno
#include <cmath>        // Required for: std::isfinite, std::sqrt, std::tan
#include <cstdio>       // Required for: std::printf, std::fprintf, std::snprintf, std::fflush
#include <cstring>      // Required for: std::strerror, std::memchr
#include <fcntl.h>      // Required for: open
#include <string>       // Required for: std::string
#include <unistd.h>     // Required for: dup, dup2, close
#include <vector>       // Required for: std::vector

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static const char *const PROGRAM = "skerrow-meshview";

static constexpr double FIELD_OF_VIEW = 30.0; // degrees, vertical
static constexpr float DEGREES_PER_PIXEL = 0.5f;
static constexpr float DEGREES_PER_KEY = 15.0f;
// The mesh starts tipped back, so a model built z-up is seen from a little above.
static constexpr float START_TILT = -65.0f;
static constexpr float NORMAL_LENGTH = 0.08f; // of the mesh's radius
// The one colour of --flat, and of faces without a material.
static const float FLAT_COLOUR[4] = {0.85f, 0.7f, 0.5f, 1.0f};
static const float NO_SPECULAR[4] = {0.0f, 0.0f, 0.0f, 1.0f};

static const char *const HELP =
    "Usage: skerrow-meshview [OPTION]... FILE.3ds\n"
    "Shows the triangle mesh of a 3DS file, centred and scaled to fit, in its\n"
    "materials' colours and textures (found beside it), lit by its normals by\n"
    "smoothing group. The reader's chunk lines go to standard output.\n"
    "\n"
    "  --flat         one colour for every face, lit by the vertex normals\n"
    "  --png OUT.png  draw one frame into OUT.png and exit\n"
    "  --size WxH     the window's (or the picture's) size, default 640x480;\n"
    "                 W and H are whole numbers of 1 to 8192\n"
    "  --info         print the mesh's figures and exit\n"
    "  --quiet        no reader lines on standard output\n"
    "  --help         show this help and exit\n"
    "  --             what follows is the file, even if it starts with -\n"
    "\n"
    "Keys: a drag with the left button or the arrows turn the mesh, F face normals\n"
    "instead of vertex normals, W wireframe, N the normals as short lines, Home the\n"
    "first view again, Esc quits. Faces without a normal (no area, or a corner that is\n"
    "not in the vertex list) are counted in the status line and not drawn.\n"
    "\n"
    "A file that cannot be opened, or is no regular file, is named on standard error\n"
    "and the exit status is 1.\n";

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

static Mesh mesh;
// The library's mesh of the same file: its materials, and the details of the object whose faces
// the record holds.
static skr_mesh *scene = nullptr;

// A material as the viewer draws it.
struct Look {
    float colour[4];                      // its diffuse colour, and 1 less its transparency
    float specular[4];                    // its specular colour times its strength
    float shininess;                      // GL's exponent
    const skr_texture_map *map = nullptr; // its texture map, null for none
    GLuint texture = 0;                   // that map's image, once found and read; 0 for none
};

struct MeshView {
    std::string name;
    std::string path;
    bool flat = false;
    OrientationFrame turn;
    bool face_normals = false;
    bool wireframe = false;
    bool show_normals = false;
    int undefined_faces = 0; // faces without a finite normal or with a corner out of range
    Vec3 low, high, centre;
    float radius = 1.0f;
    std::vector<Look> looks;    // one for each material of the file
    std::vector<int> face_look; // for each face of the record: its look, -1 for none
    std::vector<int> by_look;   // the record's faces, opaque looks first, in look order
    const skr_object_details *details = nullptr; // of the record's faces' object, or null
    const skr_mesh_object *object = nullptr;     // that object
    int textures_named = 0, textures_found = 0;
};

static MeshView view;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static bool finite(const Vec3 &v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

static bool face_drawable(int i) {
    const MeshFace &f = mesh.faces[i];
    const int n = mesh.vertex_count;
    return f.a >= 0 && f.a < n && f.b >= 0 && f.b < n && f.c >= 0 && f.c < n &&
           finite(mesh.face_normals[i]);
}

// The library's object whose face list the record holds: the last one with faces, when it holds
// the record's very vertices and faces (a record whose lists come from several objects has no
// details).
static void match_scene() {
    const int faces = std::min(std::max(mesh.face_count, 0), MESH_CAPACITY);
    view.face_look.assign(static_cast<size_t>(faces), -1);
    if (scene == nullptr) {
        return;
    }
    for (size_t m = 0; m < skr_mesh_material_count(scene); m++) {
        const skr_material &material = *skr_mesh_material(scene, m);
        Look look;
        const float alpha = std::min(std::max(1.0f - material.transparency, 0.0f), 1.0f);
        const float strength = material.shininess_strength;
        look.colour[0] = material.diffuse.r;
        look.colour[1] = material.diffuse.g;
        look.colour[2] = material.diffuse.b;
        look.colour[3] = alpha;
        look.specular[0] = material.specular.r * strength;
        look.specular[1] = material.specular.g * strength;
        look.specular[2] = material.specular.b * strength;
        look.specular[3] = 1.0f;
        look.shininess = std::min(std::max(material.shininess, 0.0f), 1.0f) * 128.0f;
        look.map = material.texture_map.file_name != nullptr ? &material.texture_map : nullptr;
        view.textures_named += look.map != nullptr;
        view.looks.push_back(look);
    }
    size_t o = scene->object_count;
    while (o > 0 && scene->objects[o - 1].face_count == 0) {
        o--;
    }
    if (o == 0 || faces == 0) {
        return;
    }
    const skr_mesh_object &object = scene->objects[o - 1];
    const int vertices = std::min(std::max(mesh.vertex_count, 0), MESH_CAPACITY);
    bool same = object.face_count >= static_cast<size_t>(faces) &&
                object.vertex_count >= static_cast<size_t>(vertices);
    for (int i = 0; same && i < faces; i++) {
        const skr_face &f = object.faces[i];
        same = static_cast<int32_t>(f.a) == mesh.faces[i].a &&
               static_cast<int32_t>(f.b) == mesh.faces[i].b &&
               static_cast<int32_t>(f.c) == mesh.faces[i].c;
    }
    for (int v = 0; same && v < vertices; v++) {
        same = std::memcmp(&object.vertices[v], &mesh.vertices[v], sizeof(skr_vec3)) == 0;
    }
    if (!same) {
        return;
    }
    view.object = &object;
    view.details = skr_mesh_object_details(scene, o - 1);
    for (int i = 0; i < faces; i++) {
        const uint32_t m = view.details->face_materials[i];
        view.face_look[static_cast<size_t>(i)] = m == SKR_NO_MATERIAL ? -1 : static_cast<int>(m);
    }
}

// The faces in the order they are drawn: by look, those of no material first, see-through
// ones last, so that what lies behind them is drawn before.
static void order_faces() {
    view.by_look.clear();
    for (int pass = 0; pass < 2; pass++) {
        for (int look = -1; look < static_cast<int>(view.looks.size()); look++) {
            const bool clear = look >= 0 && view.looks[static_cast<size_t>(look)].colour[3] < 1.0f;
            if (clear != (pass == 1)) {
                continue;
            }
            for (size_t i = 0; i < view.face_look.size(); i++) {
                if (view.face_look[i] == look) {
                    view.by_look.push_back(static_cast<int>(i));
                }
            }
        }
    }
}

// Each material's texture, found beside the file in any letter case, as a GL texture with its
// first row at the bottom (3DS's v runs up the image); a texture that cannot be read is drawn
// without. Needs the window's GL context.
static void load_textures() {
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    for (Look &look : view.looks) {
        if (look.map == nullptr) {
            continue;
        }
        const std::string found =
            platform_find_any_case(platform_folder_of(view.path), look.map->file_name);
        std::vector<unsigned char> bytes;
        std::string why;
        PlatformImage image;
        if (found.empty() || !platform_read_image_file(found, &bytes, &why) ||
            !platform_decode_image(bytes, &image, &why) || image.width > largest ||
            image.height > largest) {
            continue;
        }
        const size_t row = static_cast<size_t>(image.width) * 4;
        std::vector<unsigned char> rows(image.rgba.size());
        for (int y = 0; y < image.height; y++) {
            std::memcpy(&rows[static_cast<size_t>(y) * row],
                        &image.rgba[static_cast<size_t>(image.height - 1 - y) * row], row);
        }
        glGenTextures(1, &look.texture);
        glBindTexture(GL_TEXTURE_2D, look.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Mipmaps made by GLU take images of any size, as GL 1.1 takes only powers of two.
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, image.width, image.height, GL_RGBA,
                          GL_UNSIGNED_BYTE, rows.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glBindTexture(GL_TEXTURE_2D, 0);
        view.textures_found++;
    }
}

// Runs the reader with its lines on standard output, or with standard output shut for --quiet.
static int read_mesh(const char *path, bool quiet) {
    std::fflush(stdout);
    int saved = -1;
    if (quiet) {
        saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (saved >= 0 && null >= 0) {
            dup2(null, STDOUT_FILENO);
        }
        if (null >= 0) {
            close(null);
        }
    }
    errno = 0;
    const int result = load_3ds_with_scene(&mesh, path, 1, &scene);
    const int open_error = errno;
    std::fflush(stdout);
    if (saved >= 0) {
        dup2(saved, STDOUT_FILENO);
        close(saved);
    }
    errno = open_error;
    return result;
}

// Reads the mesh and finds its bounds; false with a line on standard error when the reader
// cannot open the file. Whatever the reader accepts is shown, a file without triangles too.
static bool load_mesh(const char *path, bool quiet) {
    if (read_mesh(path, quiet) < 0) {
        // The reader opens what the system lets it open, then refuses anything but a regular
        // file without an error of the system's.
        std::fprintf(stderr, "%s: %s: cannot open it: %s\n", PROGRAM, path,
                     errno != 0 ? std::strerror(errno) : "not a regular file");
        return false;
    }
    const int faces = std::min(std::max(mesh.face_count, 0), MESH_CAPACITY);
    view.undefined_faces = 0;
    bool any = false;
    for (int i = 0; i < faces; i++) {
        if (!face_drawable(i)) {
            view.undefined_faces++;
            continue;
        }
        for (int k : {mesh.faces[i].a, mesh.faces[i].b, mesh.faces[i].c}) {
            const Vec3 &p = mesh.vertices[k];
            if (!any) {
                view.low = view.high = p;
                any = true;
            }
            view.low = {std::min(view.low.x, p.x), std::min(view.low.y, p.y),
                        std::min(view.low.z, p.z)};
            view.high = {std::max(view.high.x, p.x), std::max(view.high.y, p.y),
                         std::max(view.high.z, p.z)};
        }
    }
    if (!any) {
        view.low = view.high = {0, 0, 0};
    }
    vec3_copy(&view.centre, &view.low);
    vec3_add(&view.centre, &view.high);
    vec3_scale(&view.centre, 0.5f);
    float r2 = 0;
    for (int i = 0; i < faces; i++) {
        if (!face_drawable(i)) {
            continue;
        }
        for (int k : {mesh.faces[i].a, mesh.faces[i].b, mesh.faces[i].c}) {
            Vec3 d = mesh.vertices[k];
            vec3_sub(&d, &view.centre);
            r2 = std::max(r2, vec3_dot(&d, &d));
        }
    }
    view.radius = r2 > 0 && std::isfinite(r2) ? std::sqrt(r2) : 1.0f;
    match_scene();
    order_faces();
    return true;
}

static std::string mesh_name() {
    const void *nul = std::memchr(mesh.name, '\0', sizeof mesh.name);
    return std::string(mesh.name, nul != nullptr ? static_cast<const char *>(nul) - mesh.name
                                                 : sizeof mesh.name);
}

static void print_info(const char *path) {
    std::printf("file: %s\n", path);
    std::printf("name: %s\n", mesh_name().c_str());
    std::printf("vertex_count: %d\nface_count: %d\n", mesh.vertex_count, mesh.face_count);
    std::printf("faces_without_normal: %d\n", view.undefined_faces);
    std::printf("low: %g %g %g\nhigh: %g %g %g\n", view.low.x, view.low.y, view.low.z, view.high.x,
                view.high.y, view.high.z);
    std::printf("centre: %g %g %g\nradius: %g\n", view.centre.x, view.centre.y, view.centre.z,
                view.radius);
    std::printf("materials: %zu\n", view.looks.size());
    int faces_with_material = 0;
    for (int look : view.face_look) {
        faces_with_material += look >= 0;
    }
    std::printf("faces_with_material: %d\n", faces_with_material);
    int found = 0;
    for (const Look &look : view.looks) {
        if (look.map != nullptr) {
            found +=
                !platform_find_any_case(platform_folder_of(view.path), look.map->file_name).empty();
        }
    }
    std::printf("textures: %d of %d found\n", found, view.textures_named);
}

static void reset_turn() {
    orient_from_axis_angle(&view.turn, 1, 0, 0, START_TILT);
}

// Turns the mesh about an axis of the screen: the new turn comes before the old one.
static void turn_about(float ax, float ay, float degrees) {
    if (degrees == 0.0f) {
        return;
    }
    OrientationFrame step;
    orient_from_axis_angle(&step, ax, ay, 0, degrees);
    orient_multiply(&step, &view.turn);
    orient_copy(&view.turn, &step);
    // Rounding would slowly shear the frame over many turns.
    orient_normalize_axes(&view.turn);
}

static void handle_input(const ViewerLayout &layout) {
    for (int i = 0; i < viewer_input.key_count; i++) {
        switch (viewer_input.keys[i]) {
            case GLFW_KEY_F:
                view.face_normals = !view.face_normals;
                break;
            case GLFW_KEY_W:
                view.wireframe = !view.wireframe;
                break;
            case GLFW_KEY_N:
                view.show_normals = !view.show_normals;
                break;
            case GLFW_KEY_HOME:
                reset_turn();
                break;
            case GLFW_KEY_LEFT:
                turn_about(0, 1, -DEGREES_PER_KEY);
                break;
            case GLFW_KEY_RIGHT:
                turn_about(0, 1, DEGREES_PER_KEY);
                break;
            case GLFW_KEY_UP:
                turn_about(1, 0, -DEGREES_PER_KEY);
                break;
            case GLFW_KEY_DOWN:
                turn_about(1, 0, DEGREES_PER_KEY);
                break;
            default:
                break;
        }
    }
    viewer_input.key_count = 0;
    // A drag to the right turns the near side to the right: about the screen's y axis.
    turn_about(0, 1, static_cast<float>(viewer_input.drag_dx / layout.scale) * DEGREES_PER_PIXEL);
    turn_about(1, 0, static_cast<float>(viewer_input.drag_dy / layout.scale) * DEGREES_PER_PIXEL);
    viewer_input.drag_dx = viewer_input.drag_dy = 0;
}

static double eye_distance() {
    return view.radius / std::sin(FIELD_OF_VIEW * MATH_PI / 360.0) * 1.05;
}

// The normal at corner k of a face: the library's by smoothing group where it has the record's
// object (and not --flat), else the vertex's; the face's own with F or where that is no number.
static Vec3 corner_normal(int face, int k) {
    const MeshFace &f = mesh.faces[face];
    const int vertex = k == 0 ? f.a : k == 1 ? f.b : f.c;
    Vec3 n = mesh.vertex_normals[vertex];
    if (!view.flat && view.details != nullptr) {
        const skr_vec3 &c = view.details->corner_normals[3 * face + k];
        n = {c.x, c.y, c.z};
    }
    return view.face_normals || !finite(n) ? mesh.face_normals[face] : n;
}

// Sets the GL material of a look (-1: the flat colour); true when it draws a texture.
static bool use_look(int index) {
    const Look *look = view.flat || index < 0 ? nullptr : &view.looks[static_cast<size_t>(index)];
    glColor4fv(look != nullptr ? look->colour : FLAT_COLOUR);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, look != nullptr ? look->specular : NO_SPECULAR);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, look != nullptr ? look->shininess : 0.0f);
    const bool textured = look != nullptr && look->texture != 0 && view.object != nullptr &&
                          view.object->uv_count == view.object->vertex_count;
    if (textured) {
        // The texture shows lit as it is, seen through the material's transparency.
        glColor4f(1.0f, 1.0f, 1.0f, look->colour[3]);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, look->texture);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    if (look != nullptr && look->colour[3] < 1.0f) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    return textured;
}

static void draw_mesh(const ViewerLayout &layout) {
    viewer_content_viewport(layout);
    const double distance = eye_distance();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FIELD_OF_VIEW, static_cast<double>(VIEWER_CONTENT_WIDTH) / VIEWER_CONTENT_HEIGHT,
                   std::max(distance - 2.0 * view.radius, distance * 0.01),
                   distance + 2.0 * view.radius);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The light comes from the upper left, over the viewer's shoulder, fixed to the eye.
    static const float light_position[4] = {-0.5f, 0.7f, 1.0f, 0.0f};
    static const float light_diffuse[4] = {0.9f, 0.9f, 0.85f, 1.0f};
    static const float ambient[4] = {0.18f, 0.18f, 0.22f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light_position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, light_diffuse);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    glTranslated(0, 0, -distance);
    glMultMatrixf(view.turn.m);
    glTranslatef(-view.centre.x, -view.centre.y, -view.centre.z);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glPolygonMode(GL_FRONT_AND_BACK, view.wireframe ? GL_LINE : GL_FILL);
    const int faces = std::min(mesh.face_count, MESH_CAPACITY);
    int drawn_look = -2;
    bool textured = false;
    for (size_t at = 0; at < view.by_look.size(); at++) {
        const int i = view.by_look[at];
        if (!face_drawable(i)) {
            continue;
        }
        const int look = view.flat ? -1 : view.face_look[static_cast<size_t>(i)];
        if (look != drawn_look) {
            if (drawn_look != -2) {
                glEnd();
            }
            textured = use_look(look);
            drawn_look = look;
            glBegin(GL_TRIANGLES);
        }
        const MeshFace &f = mesh.faces[i];
        const int corners[3] = {f.a, f.b, f.c};
        for (int k = 0; k < 3; k++) {
            const Vec3 n = corner_normal(i, k);
            glNormal3f(n.x, n.y, n.z);
            if (textured) {
                const skr_uv &uv = view.object->uvs[corners[k]];
                const skr_texture_map &map = *view.looks[static_cast<size_t>(look)].map;
                glTexCoord2f(uv.u * map.u_scale + map.u_offset, uv.v * map.v_scale + map.v_offset);
            }
            const Vec3 &p = mesh.vertices[corners[k]];
            glVertex3f(p.x, p.y, p.z);
        }
    }
    if (drawn_look != -2) {
        glEnd();
    }
    use_look(-1);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_LIGHTING);

    if (view.show_normals) {
        const float length = NORMAL_LENGTH * view.radius;
        glColor3f(0.3f, 0.9f, 1.0f);
        glBegin(GL_LINES);
        for (int i = 0; i < faces; i++) {
            if (!face_drawable(i)) {
                continue;
            }
            const MeshFace &f = mesh.faces[i];
            if (view.face_normals) {
                Vec3 mid = mesh.vertices[f.a];
                vec3_add(&mid, &mesh.vertices[f.b]);
                vec3_add(&mid, &mesh.vertices[f.c]);
                vec3_divide(&mid, 3.0f);
                const Vec3 &n = mesh.face_normals[i];
                glVertex3f(mid.x, mid.y, mid.z);
                glVertex3f(mid.x + length * n.x, mid.y + length * n.y, mid.z + length * n.z);
                continue;
            }
            const int corners[3] = {f.a, f.b, f.c};
            for (int k = 0; k < 3; k++) {
                const Vec3 &p = mesh.vertices[corners[k]];
                const Vec3 n = corner_normal(i, k);
                glVertex3f(p.x, p.y, p.z);
                glVertex3f(p.x + length * n.x, p.y + length * n.y, p.z + length * n.z);
            }
        }
        glEnd();
    }
    glDisable(GL_DEPTH_TEST);
}

// The centre as a ring, and a line from it to the tip of the mesh's own z axis (one radius
// long, three quarters of it) with a tick along its x axis: how the mesh is turned, at a glance.
static void draw_marks(const ViewerLayout &layout) {
    const float mid_x = VIEWER_CONTENT_WIDTH / 2.0f;
    const float mid_y = VIEWER_BAND_HEIGHT + VIEWER_CONTENT_HEIGHT / 2.0f;
    const float focal = static_cast<float>(1.0 / std::tan(FIELD_OF_VIEW * MATH_PI / 360.0));
    const float distance = static_cast<float>(eye_distance());
    const Vec3 *z_axis = orient_axis_z(&view.turn);
    const Vec3 *x_axis = orient_axis_x(&view.turn);
    const float reach = 0.75f * view.radius;
    const float depth = distance - reach * z_axis->z;
    const float tip_x = mid_x + focal * reach * z_axis->x / depth * (VIEWER_CONTENT_HEIGHT / 2.0f);
    const float tip_y = mid_y + focal * reach * z_axis->y / depth * (VIEWER_CONTENT_HEIGHT / 2.0f);

    DebugSegment segment;
    // The segment is kept with y down from the top of the 640 x 480 space.
    const float top = static_cast<float>(window_height);
    vec3_set(&segment.start, mid_x, top - mid_y, 0);
    vec3_set(&segment.end, tip_x, top - tip_y, 0);
    vec3_set(&segment.direction, x_axis->x, -x_axis->y, 0);
    if (vec3_length(&segment.direction) > 1e-3f) {
        vec3_normalize(&segment.direction);
    }
    viewer_begin_overlay(layout);
    draw_debug_segment(&segment);
    glColor3f(1.0f, 0.95f, 0.3f);
    draw_circle(mid_x, mid_y, 6.0f, 16, 2.0f);
    glLineWidth(1.0f);
    end_2d();
}

static bool frame(const ViewerLayout &layout, double) {
    handle_input(layout);
    glClearColor(0.07f, 0.09f, 0.16f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_mesh(layout);
    draw_marks(layout);
    char line1[128], line2[128], line3[128];
    std::snprintf(line1, sizeof line1, "%s: %s", view.name.c_str(), mesh_name().c_str());
    std::snprintf(line2, sizeof line2, "%d vertices %d faces", mesh.vertex_count, mesh.face_count);
    std::snprintf(line3, sizeof line3, "no normal %d%s%s%s%s", view.undefined_faces,
                  view.flat ? " flat" : "", view.face_normals ? " faces" : "",
                  view.wireframe ? " wire" : "", view.show_normals ? " normals" : "");
    const char *const lines[3] = {line1, line2, line3};
    viewer_draw_frame(layout, lines);
    return false;
}

// Prints the mesh's figures, or shows it; the exit status.
static int print_or_show(const ViewerOptions &options) {
    if (options.info) {
        print_info(options.file);
        return 0;
    }
    reset_turn();
    GLFWwindow *window = viewer_open_window(PROGRAM, options);
    if (window == nullptr) {
        return 1;
    }
    if (!viewer_load_font(PROGRAM)) {
        viewer_close(window);
        return 1;
    }
    if (!view.flat) {
        load_textures();
    }
    return viewer_run(PROGRAM, window, options, frame);
}

// ----------------------------------------------------------------------------------------------
// Entry
// ----------------------------------------------------------------------------------------------

int main(int argc, char **argv) {
    // Before anything opens a file: the X connection must not become the standard output.
    if (!platform_open_standard_streams()) {
        return 1;
    }
    ViewerOptions options;
    const int status = viewer_parse_args(argc, argv, HELP, VIEWER_MESH, &options);
    if (status >= 0) {
        return status;
    }
    view.name = viewer_base_name(options.file);
    view.path = options.file;
    view.flat = options.flat;
    // The reader's lines reach a pipe or a file as they are printed.
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!load_mesh(options.file, options.quiet)) {
        return 1;
    }
    const int exit_status = print_or_show(options);
    skr_mesh_free(scene);
    return exit_status;
}
