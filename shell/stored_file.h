// Files the game keeps between its runs (the best run, the settings): their folders, a lock that
// every copy of the game takes around reading and replacing one, and reading one whole. They
// are replaced with platform_replace_file (platform/replace_file.h), under the lock.
#pragma once

#include <cstddef> // Required for: size_t

enum StoredRead {
    STORED_READ_OK,
    STORED_READ_MISSING,   // no file, or a file where one of its folders should be
    STORED_READ_TOO_LARGE, // more than the capacity asked for
    STORED_READ_FAILED,    // there, but not readable: permission, an I/O error, not a regular file
};

// Finds where a kept file goes: folder is skerrow/ in the folder the environment variable
// xdg_variable names (when it is an absolute path), else in home_default below HOME; file is name
// in it. Only folder's first *base_length characters must exist already (the home folder).
// Both buffers hold PATH_MAX bytes. False, with *why, when neither serves or a path is too long.
bool stored_place(const char *xdg_variable, const char *home_default, const char *name,
                  char *folder, char *file, size_t *base_length, const char **why);

// Makes the folders of folder below its first base_length characters, which must exist already
// (the home folder), each private to the user; false with *why when one cannot be made.
bool stored_make_folders(const char *folder, size_t base_length, const char **why);

enum StoredLock {
    STORED_LOCK_TAKEN,  // *lock is its descriptor, for stored_unlock
    STORED_LOCK_HELD,   // another process held it for the whole wait
    STORED_LOCK_FAILED, // the lock file could not be opened or locked
};

// When a kept file is written. During the frames its lock is tried once, so that no frame waits
// for another program: a lock held then leaves the write to the next chance (a mode switch, a
// run's end, the program's end). As the program ends it waits a while for the lock, each file
// its own bound.
enum StoredWhen { STORED_DURING_FRAMES, STORED_AT_EXIT };

// Takes the exclusive lock that guards the file at path: a lock on the file path.lock beside it,
// made if missing. Tries until wait_seconds have passed while another process holds it; with 0,
// once, never waiting. *why names the fault of every result but STORED_LOCK_TAKEN.
StoredLock stored_lock(const char *path, double wait_seconds, int *lock, const char **why);

// Releases a lock taken by stored_lock.
void stored_unlock(int lock);

// Reads the file at path whole into text, which holds capacity + 1 bytes: *length bytes, then a
// terminating NUL. Never opens what is not a regular file, so nothing waits; *why names the
// fault of every result but STORED_READ_OK and STORED_READ_MISSING.
StoredRead stored_read(const char *path, char *text, size_t capacity, size_t *length,
                       const char **why);
