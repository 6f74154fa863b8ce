// Writing files whole: every byte or a failure, and a replaced file never seen in part.
#pragma once

#include <climits> // Required for: PATH_MAX
#include <cstddef> // Required for: size_t

// What a write to a path would replace. A regular file (or a new one) is replaced whole; what
// stands there otherwise (a folder, a device, a FIFO, a socket) is not.
struct PlatformTarget {
    bool regular;        // a regular file stands at the path, or nothing does
    char path[PATH_MAX]; // the name to replace: a symbolic link's file, not the link
    unsigned int mode;   // the old file's permission bits, or those the umask leaves of 0666
    const char *kind;    // what stands there when it is not regular: "a folder", "a device"...
};

// A file written whole beside the one it is to replace, not yet in its place.
struct PlatformPendingFile {
    char temp[PATH_MAX]; // the temporary file, "" once committed or discarded
    char path[PATH_MAX]; // the name it takes
};

// Writes all size bytes at data to fd, through short writes and interruptions; false with errno
// set when a write fails.
bool platform_write_all(int fd, const void *data, size_t size);

// Finds what a write to path replaces, following symbolic links; never fails: a path that cannot
// be looked at is taken as a new file, and the write itself then tells why.
void platform_find_target(const char *path, PlatformTarget *target);

// Writes the size bytes at data to a temporary file beside path (path with ".XXXXXX" added),
// flushed to disk and given the permission bits mode, for platform_commit_file to put in place.
// True on success; on failure no temporary file stays behind and *why names the fault.
bool platform_write_pending(const char *path, const void *data, size_t size, unsigned int mode,
                            PlatformPendingFile *file, const char **why);

// Renames a pending file over its path and flushes the folder. True on success; on failure the
// temporary file is removed, path is left as it was and *why names the fault.
bool platform_commit_file(PlatformPendingFile *file, const char **why);

// Removes a pending file that is not to be put in place; nothing once committed or discarded.
void platform_discard_file(PlatformPendingFile *file);

// Replaces the file at path with the size bytes at data: platform_write_pending, then
// platform_commit_file. True on success; on any failure path is left as it was, no temporary
// file stays behind and *why names the fault.
bool platform_replace_file(const char *path, const void *data, size_t size, unsigned int mode,
                           const char **why);
