// The player's settings, kept between runs of the program in $XDG_CONFIG_HOME/skerrow/settings
// (or ~/.config/skerrow/settings): one key=value a line, volume=N (0 to 255) and
// mode=window or mode=fullscreen; every other line (other keys, comments, blank lines, their
// line endings) is kept byte for byte.
#pragma once

#include "shell/stored_file.h"

#include <climits> // Required for: PATH_MAX
#include <cstddef> // Required for: size_t

// The longest settings file read, and so the longest written: a few lines of keys take a few
// dozen bytes.
constexpr size_t SETTINGS_MAX_BYTES = 4096;

// The music's volume: where it starts when no settings say otherwise, and its top.
constexpr int VOLUME_DEFAULT = 150;
constexpr int VOLUME_MAX = 255;

struct Settings {
    int volume;      // the music's volume, 0 to 255
    bool fullscreen; // full screen, else a window
};

// Where the settings are kept. Only the folder's first base_length characters must exist
// already (the home folder); the rest is made as needed. The lock file beside the settings
// (settings.lock) keeps two copies of the game from replacing them at once.
struct SettingsPlace {
    char folder[PATH_MAX];
    char file[PATH_MAX];
    size_t base_length;
};

// Told of a damaged line: its number (from 1) and what is wrong with it.
typedef void (*SettingsReport)(int line, const char *why, void *context);

// The settings a missing file gives: the starting volume, full screen.
Settings settings_defaults();

// Finds the place from XDG_CONFIG_HOME (when absolute) or HOME; false, with *why, when neither
// serves.
bool settings_place(SettingsPlace *place, const char **why);

// Reads the file at path into text (SETTINGS_MAX_BYTES at most, then a NUL: text holds one byte
// more) and *length, as stored_read does: on STORED_READ_TOO_LARGE and STORED_READ_FAILED *why
// names the fault (unreadable, no regular file: nothing waits on a FIFO, too large).
StoredRead settings_read_text(const char *path, char *text, size_t *length, const char **why);

enum SettingsWrite {
    SETTINGS_WRITTEN,      // the file holds the settings (it may have held them already)
    SETTINGS_LOCK_HELD,    // another program held the lock for the whole wait
    SETTINGS_WRITE_FAILED, // the folder, the lock or the write failed, the file is there but
                           // unreadable, or the settings would make it too long for the reader
};

// Reads the settings in text over *settings: each known key with a valid value sets its setting,
// a known key with another value leaves the default, and each such line, and each line that is
// no key=value at all, is reported once. Blank lines, comments (a line whose first character
// other than spaces and tabs is '#') and lines of other keys are left to the writer.
void settings_parse(const char *text, size_t length, Settings *settings, SettingsReport report,
                    void *context);

// Writes into out (out_size bytes) the file that keeps settings: every line of the stored text
// but the known keys' as it is, byte for byte, in its place (its ending too); the first line of
// each known key with the setting's value and that line's own ending, its later lines left out;
// a known key that was not there added at the end, with the text's first line ending (a newline
// when it has none). Returns the length, or 0 when out is too small.
size_t settings_format(const char *stored, size_t stored_length, const Settings &settings,
                       char *out, size_t out_size);

// Replaces the settings at place under the lock, waiting at most wait_seconds for it (0: tried
// once): reads what is stored first, and writes only when that reads (a missing file reads as
// empty), the settings change it and the new text is no longer than SETTINGS_MAX_BYTES, through
// a flushed temporary file renamed over it. Anything but SETTINGS_WRITTEN leaves the stored file
// as it was, with *why.
SettingsWrite settings_write_file(const SettingsPlace *place, const Settings &settings,
                                  double wait_seconds, const char **why);

// Start-up: finds the place and reads the settings, the defaults for what is missing or damaged;
// each damaged line, an unreadable file and a missing place are said on standard error.
Settings settings_load();

// Keeps settings in the file found by settings_load(). During the frames the lock is only tried:
// held by another program, the settings wait for the next call (settings_put_off()). At the
// program's end it waits for the lock up to 2 s. A failure is said on standard error, once per
// run of the program.
void settings_save(const Settings &settings, StoredWhen when);

// Whether the last save met another program's lock during the frames, so the settings still
// wait to be written.
bool settings_put_off();
