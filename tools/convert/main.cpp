// skerrow-convert: FMP tile maps to Tiled's TMX, 3DS meshes to glTF 2.0, with Skerrow's readers.

#include "platform/image_file.h"
#include "platform/replace_file.h"
#include "platform/standard_streams.h"
#include "tools/convert/convert.h"

#include <cassert>    // Required for: assert
#include <cstdio>     // Required for: std::printf, std::fprintf
#include <cstring>    // Required for: std::strcmp
#include <new>        // Required for: std::bad_alloc
#include <stdexcept>  // Required for: std::length_error
#include <strings.h>  // Required for: strcasecmp
#include <sys/stat.h> // Required for: stat

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static const char *const PROGRAM = "skerrow-convert";

static const char *const HELP =
    "Usage: skerrow-convert [OPTION]... IN OUT\n"
    "Converts an FMP tile map into a TMX map for Tiled, or a 3DS mesh into a glTF 2.0\n"
    "asset, reading it with Skerrow's readers. OUT's extension names what to write:\n"
    "\n"
    "  MAP.tmx    a TMX map, and its tileset image MAP.png beside it\n"
    "  MESH.glb   a binary glTF asset, its textures' images inside it\n"
    "  MESH.gltf  a glTF asset as JSON, its buffer inside it, its textures'\n"
    "             images beside it\n"
    "\n"
    "  --to FORMAT  write tmx, glb or gltf, whatever OUT's name\n"
    "  --embed      put the images inside a .gltf too\n"
    "  --no-embed   write the images beside a .glb too\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "  --           what follows are the files, even if they start with -\n"
    "\n"
    "Each file is written whole beside its name and put in its place only once the\n"
    "whole conversion has succeeded. What the output cannot carry over is said on\n"
    "standard error; the manual page skerrow-convert(1) lists it. The exit status is\n"
    "1 when the reader refuses IN or an output cannot be written, 2 for a wrong\n"
    "command line.\n";

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

enum Format { FORMAT_NONE, FORMAT_TMX, FORMAT_GLB, FORMAT_GLTF };

struct Options {
    const char *in = nullptr;
    const char *out = nullptr;
    Format format = FORMAT_NONE; // --to, or OUT's extension
    int embed = -1;              // --embed 1, --no-embed 0, else as the format has it
};

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

static Format format_named(const char *name) {
    if (strcasecmp(name, "tmx") == 0) {
        return FORMAT_TMX;
    }
    if (strcasecmp(name, "glb") == 0) {
        return FORMAT_GLB;
    }
    if (strcasecmp(name, "gltf") == 0) {
        return FORMAT_GLTF;
    }
    return FORMAT_NONE;
}

// The extension of a path's last part, without its dot; "" for none.
static std::string extension(const std::string &path) {
    const std::string name = convert_base_name(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? "" : name.substr(dot + 1);
}

static int usage_error(const char *what, const char *arg) {
    std::fprintf(stderr, "%s: %s%s\nTry '%s --help'.\n", PROGRAM, what, arg, PROGRAM);
    return 2;
}

// Returns -1 to go on, or the exit status after help, the version or a usage error.
static int parse_args(int argc, char **argv, Options *options) {
    bool options_ended = false;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (options_ended || arg[0] != '-' || arg[1] == '\0') {
            if (options->in == nullptr) {
                options->in = arg;
            } else if (options->out == nullptr) {
                options->out = arg;
            } else {
                return usage_error("two files only, not also ", arg);
            }
        } else if (std::strcmp(arg, "--") == 0) {
            options_ended = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::printf("%s", HELP);
            return 0;
        } else if (std::strcmp(arg, "--version") == 0) {
            std::printf("%s %s\n", PROGRAM, SKERROW_VERSION);
            return 0;
        } else if (std::strcmp(arg, "--embed") == 0 || std::strcmp(arg, "--no-embed") == 0) {
            options->embed = arg[2] == 'e';
        } else if (std::strcmp(arg, "--to") == 0) {
            if (i + 1 >= argc) {
                return usage_error("missing value after ", arg);
            }
            options->format = format_named(argv[++i]);
            if (options->format == FORMAT_NONE) {
                return usage_error("--to wants tmx, glb or gltf, not ", argv[i]);
            }
        } else {
            return usage_error("unknown option ", arg);
        }
    }
    if (options->out == nullptr) {
        return usage_error(options->in == nullptr ? "no files given" : "no output file given", "");
    }
    if (options->format == FORMAT_NONE) {
        options->format = format_named(extension(options->out).c_str());
        if (options->format == FORMAT_NONE) {
            return usage_error("OUT must end in .tmx, .glb or .gltf (or name one with --to): ",
                               options->out);
        }
    }
    if (options->format == FORMAT_TMX && options->embed >= 0) {
        return usage_error(options->embed ? "--embed" : "--no-embed",
                           " is for glTF assets only, not a TMX map");
    }
    return -1;
}

// The tileset image's name beside a TMX map: its name with .png for its extension.
static std::string image_path(const std::string &tmx) {
    const std::string ext = extension(tmx);
    return (strcasecmp(ext.c_str(), "tmx") == 0 ? tmx.substr(0, tmx.size() - 4) : tmx) + ".png";
}

// Whether two names lead to the same file: the same file where both exist, the same name in the
// same folder where neither does yet.
static bool same_file(const char *a, const char *b) {
    struct stat sa, sb;
    const bool a_exists = stat(a, &sa) == 0, b_exists = stat(b, &sb) == 0;
    if (a_exists || b_exists) {
        return a_exists && b_exists && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    const std::string name_a = convert_base_name(a), name_b = convert_base_name(b);
    const std::string folder_a(a, std::strlen(a) - name_a.size());
    const std::string folder_b(b, std::strlen(b) - name_b.size());
    return name_a == name_b && stat((folder_a + ".").c_str(), &sa) == 0 &&
           stat((folder_b + ".").c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Where an output goes: false, with a line on standard error, for a path that it may not take
// (a link another user could have aimed, no regular file standing there, or the input).
static bool find_output(const char *in, const std::string &path, PlatformTarget *target) {
    platform_find_target(path.c_str(), target);
    if (target->refused != nullptr) {
        std::fprintf(stderr, "%s: %s: %s: nothing written\n", PROGRAM, path.c_str(),
                     target->refused);
        return false;
    }
    if (!target->regular) {
        std::fprintf(stderr, "%s: %s: not a regular file but %s: nothing written\n", PROGRAM,
                     path.c_str(), target->kind);
        return false;
    }
    struct stat input;
    if (stat(in, &input) == 0 && same_file(in, target->path)) {
        std::fprintf(stderr, "%s: %s: is the input itself: nothing written\n", PROGRAM,
                     path.c_str());
        return false;
    }
    return true;
}

// Writes every file beside its name, then puts them all in place, or none; on a failure no
// temporary file stays.
static bool write_files(const Conversion &c, const std::vector<PlatformTarget> &targets) {
    assert(c.files.size() == targets.size());
    std::vector<PlatformPendingFile> pending(c.files.size());
    const char *why = "";
    for (size_t i = 0; i < c.files.size(); i++) {
        const ConvertedFile &f = c.files[i];
        if (!platform_write_pending(targets[i].path, f.bytes.data(), f.bytes.size(),
                                    targets[i].mode, &pending[i], &why)) {
            std::fprintf(stderr, "%s: cannot write %s: %s\n", PROGRAM, f.path.c_str(), why);
            for (size_t k = 0; k < i; k++) {
                platform_discard_file(&pending[k]);
            }
            return false;
        }
    }
    size_t failed = 0;
    if (!platform_commit_files(pending.data(), pending.size(), &failed, &why)) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", PROGRAM, c.files[failed].path.c_str(),
                     why);
        return false;
    }
    return true;
}

// The conversion made in memory, a glTF asset's images beside out_target; false, with a line on
// standard error, when it failed, memory running out among the reasons.
static bool convert(const Options &options, const std::vector<std::string> &paths,
                    const PlatformTarget &out_target, Conversion *c) {
    bool converted = false;
    try {
        if (options.format == FORMAT_TMX) {
            converted = convert_map(options.in, paths.back(), paths[0], c);
        } else {
            MeshOutput mesh;
            mesh.path = paths.back();
            mesh.binary = options.format == FORMAT_GLB;
            mesh.embed = options.embed >= 0 ? options.embed == 1 : mesh.binary;
            // Beside the asset's own file, where its name leads (a link's file too).
            mesh.image_folder = platform_folder_of(out_target.path);
            converted = convert_mesh(options.in, mesh, c);
        }
    } catch (const std::bad_alloc &) {
        c->error = "out of memory";
    } catch (const std::length_error &) {
        c->error = "out of memory";
    }
    if (!converted) {
        std::fprintf(stderr, "%s: %s: %s: nothing written\n", PROGRAM, options.in,
                     c->error.c_str());
    }
    return converted;
}

// ----------------------------------------------------------------------------------------------
// Entry
// ----------------------------------------------------------------------------------------------

int main(int argc, char **argv) {
    // Before anything opens a file, so that none becomes the standard output or error.
    if (!platform_open_standard_streams()) {
        return 1;
    }
    platform_remove_pending_on_signals();
    Options options;
    const int status = parse_args(argc, argv, &options);
    if (status >= 0) {
        return status;
    }
    const std::string out = options.out;
    PlatformTarget out_target;
    if (!find_output(options.in, out, &out_target)) {
        return 1;
    }
    // The files in the order they are put in place, the one named last.
    std::vector<std::string> paths;
    std::vector<PlatformTarget> targets;
    if (options.format == FORMAT_TMX) {
        // Beside the map's own file, where the map's name for it leads (a link's file too).
        paths.push_back(image_path(out_target.path));
        targets.emplace_back();
        if (!find_output(options.in, paths[0], &targets[0])) {
            return 1;
        }
        if (same_file(targets[0].path, out_target.path)) {
            std::fprintf(stderr, "%s: %s: is the map itself: nothing written\n", PROGRAM,
                         paths[0].c_str());
            return 1;
        }
    }
    paths.push_back(out);
    targets.push_back(out_target);

    Conversion c;
    if (!convert(options, paths, out_target, &c)) {
        return 1;
    }
    // The images beside an asset, known once it is made, go in place before it.
    if (options.format != FORMAT_TMX) {
        std::vector<PlatformTarget> all(c.files.size());
        for (size_t i = 0; i + 1 < c.files.size(); i++) {
            if (!find_output(options.in, c.files[i].path, &all[i])) {
                return 1;
            }
            if (same_file(all[i].path, out_target.path)) {
                std::fprintf(stderr, "%s: %s: is the asset itself: nothing written\n", PROGRAM,
                             c.files[i].path.c_str());
                return 1;
            }
        }
        all.back() = out_target;
        targets = all;
    }
    if (!write_files(c, targets)) {
        return 1;
    }
    // What the files cannot carry over, once they are there.
    for (const std::string &note : c.notes) {
        std::fprintf(stderr, "%s: %s: %s\n", PROGRAM, options.in, note.c_str());
    }
    return 0;
}
