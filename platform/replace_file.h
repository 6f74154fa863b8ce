// Writing files whole: every byte or a failure, a replaced file never seen in part, a set of
// files put in place all or none, a symbolic link kept as a link.
#pragma once

#include <climits> // Required for: PATH_MAX, NAME_MAX
#include <cstddef> // Required for: size_t

// What a write to a path would replace. A regular file (or a new one) is replaced whole; what
// stands there otherwise (a folder, a device, a FIFO, a socket) is not. A symbolic link, or a
// chain of them, stays: the file it leads to is the one replaced.
struct PlatformTarget {
    bool regular;        // a regular file stands where the path leads, or nothing does
    char path[PATH_MAX]; // the name to replace: where a symbolic link leads, not the link
    unsigned int mode;   // the old file's permission bits, or those the umask leaves of 0666
    const char *kind;    // what stands there when it is not regular: "a folder", "a device"...
    // Why nothing may be written there, or null: a link of another user in a sticky folder that
    // everyone may write to (where anyone can plant one), a link of another user leading to no
    // file (which would make the file where they aimed it), a loop of links.
    const char *refused;
};

// A file written whole beside the one it is to replace, not yet in its place.
struct PlatformPendingFile {
    int folder = -1;              // the target's folder, open; -1 once committed or discarded
    char name[NAME_MAX + 1] = {}; // the target's name in its folder
    char temp[NAME_MAX + 1] = {}; // the temporary file's name there
    int slot = -1;                // its entry among the files a stop signal removes
    int placed = 0;               // how the commit put it in place, so that it can be put back
};

// Writes all size bytes at data to fd, through short writes and interruptions; false with errno
// set when a write fails.
bool platform_write_all(int fd, const void *data, size_t size);

// Finds what a write to path replaces, following symbolic links to the file they lead to (also
// one that does not exist yet); never fails: a path that cannot be looked at is taken as a new
// file, and the write itself then tells why.
void platform_find_target(const char *path, PlatformTarget *target);

// Writes the size bytes at data to a temporary file beside path (path's name, cut to leave room
// within the name limit, with "." and six random characters added), flushed to disk and given
// the permission bits mode, for platform_commit_files to put in place. path is a name as
// platform_find_target gives it: a link there would be replaced, not followed. True on
// success; on failure no temporary file stays behind and *why names the fault.
bool platform_write_pending(const char *path, const void *data, size_t size, unsigned int mode,
                            PlatformPendingFile *file, const char **why);

// Puts count pending files in place, in their order, all or none: first checks that each
// target can be replaced (a file in a sticky folder that is neither the user's nor in the
// user's folder cannot), then renames each over its target, exchanging it with the old file
// (renameat2's RENAME_EXCHANGE, as Windows' ReplaceFile keeps a backup) so that a later failure
// puts every earlier old file back; then removes the old files and flushes the folders. Stop
// signals wait until it is done. True on success; on failure every target is as it was (but
// for one on a file system that cannot exchange files, which a later failure cannot restore),
// no temporary file stays, *failed is the index of the file at fault and *why names the fault.
bool platform_commit_files(PlatformPendingFile *files, size_t count, size_t *failed,
                           const char **why);

// platform_commit_files of one file.
bool platform_commit_file(PlatformPendingFile *file, const char **why);

// Removes a pending file that is not to be put in place; nothing once committed or discarded.
void platform_discard_file(PlatformPendingFile *file);

// Replaces the file at path (where a symbolic link leads, the link staying) with the size bytes
// at data: platform_find_target, platform_write_pending, then platform_commit_file. True on
// success; false for a target that is refused or no regular file, and on any failure path is
// left as it was, no temporary file stays behind and *why names the fault.
bool platform_replace_file(const char *path, const void *data, size_t size, unsigned int mode,
                           const char **why);

// For a program that writes files and may be stopped while it does: SIGINT, SIGTERM and SIGHUP
// remove every pending file before they end the program as they would have (their default
// action, so the exit status tells), and a write past the file size limit fails (EFBIG) instead
// of SIGXFSZ ending the program, so that the failed write is said and cleaned up.
void platform_remove_pending_on_signals();
