// The player's settings: their file's place, its reading and its locked replacement.

#include "shell/settings.h"

#include "platform/replace_file.h"
#include "shell/stored_file.h"

#include <cstdio>  // Required for: std::snprintf, std::fprintf
#include <cstring> // Required for: std::strlen, std::memcmp, std::memchr

// ----------------------------------------------------------------------------------------------
// Constants
// ----------------------------------------------------------------------------------------------

static const char MODE_WINDOW[] = "window";
// Both words are part of the file format: settings_parse compares against them and append_mode
// writes them, so changing one makes the mode in existing files unreadable.
static const char MODE_FULLSCREEN[] = "fullscreen";

// Another copy of the game may hold the lock while it writes its own; a lock held longer than
// this at the program's end is a stuck program, and the settings are left as they are rather
// than the exit waiting. During the frames the lock is only tried.
static constexpr double LOCK_WAIT_SECONDS = 2.0;

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

static SettingsPlace place = {};
static bool place_found = false;
// Why the settings cannot be stored is said once per run of the program.
static bool store_fault_said = false;
// A save during the frames met another program's lock: the next chance writes them.
static bool put_off = false;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// A line as the file holds it: its text, where its key ends, and the ending that follows it.
struct Line {
    const char *start;
    size_t length;     // the text, without its ending
    size_t key_length; // up to the first '='; equal to length when there is none
    size_t ending;     // the bytes of its ending: "\r\n", "\n", or none (or a lone "\r") at the end
};

enum LineKind {
    LINE_BLANK,   // nothing but spaces and tabs
    LINE_COMMENT, // its first other character is '#'
    LINE_NO_KEY,  // no '=', or nothing before it: damaged
    LINE_VOLUME,
    LINE_MODE,
    LINE_OTHER_KEY, // a key of another version of the game, or of the player's own
};

// Needs an '=' after the key, so a bare "volume" does not match. The comparison is exact:
// "Volume=5" and "volume =5" both count as other keys.
static bool line_has_key(const Line &line, const char *key) {
    const size_t n = std::strlen(key);
    return line.key_length == n && line.key_length < line.length &&
           std::memcmp(line.start, key, n) == 0;
}

// Call it only after line_has_key has matched: without an '=' the subtraction of unsigned sizes
// would wrap around. For "mode=window" the length is 11 and the key 4, which leaves 6 characters
// to compare.
static bool value_is(const Line &line, const char *value) {
    const size_t n = std::strlen(value);
    return line.length - line.key_length - 1 == n &&
           std::memcmp(line.start + line.key_length + 1, value, n) == 0;
}

// Walks text line by line; a last line without a newline is a line too, and a carriage return
// before the newline (a file edited elsewhere) belongs to the ending, not to the text.
static bool next_line(const char *text, size_t length, size_t *at, Line *line) {
    if (*at >= length) {
        return false;
    }
    const char *start = text + *at;
    const void *newline = std::memchr(start, '\n', length - *at);
    const size_t whole = newline != nullptr
                             ? static_cast<size_t>(static_cast<const char *>(newline) - start) + 1
                             : length - *at;
    *at += whole;
    size_t n = newline != nullptr ? whole - 1 : whole;
    if (n > 0 && start[n - 1] == '\r') {
        n--;
    }
    const void *equals = std::memchr(start, '=', n);
    line->start = start;
    line->length = n;
    line->key_length =
        equals != nullptr ? static_cast<size_t>(static_cast<const char *>(equals) - start) : n;
    line->ending = whole - n;
    return true;
}

static LineKind line_kind(const Line &line) {
    size_t blanks = 0;
    while (blanks < line.length && (line.start[blanks] == ' ' || line.start[blanks] == '\t')) {
        blanks++;
    }
    if (blanks == line.length) {
        return LINE_BLANK;
    }
    if (line.start[blanks] == '#') {
        return LINE_COMMENT;
    }
    if (line.key_length == line.length || line.key_length == 0) {
        return LINE_NO_KEY;
    }
    if (line_has_key(line, "volume")) {
        return LINE_VOLUME;
    }
    return line_has_key(line, "mode") ? LINE_MODE : LINE_OTHER_KEY;
}

// The ending of the text's first ended line, which lines added to it take; a newline when none.
static const char *text_newline(const char *text, size_t length) {
    const void *newline = std::memchr(text, '\n', length);
    if (newline == nullptr) {
        return "\n";
    }
    const char *at = static_cast<const char *>(newline);
    return at > text && at[-1] == '\r' ? "\r\n" : "\n";
}

// A volume is one to three digits and no more than VOLUME_MAX: no sign, no space, no exponent.
static bool parse_volume(const Line &line, int *volume) {
    // As in value_is, the line must have an '='; "volume=" then gives n = 0 and is refused.
    const char *digits = line.start + line.key_length + 1;
    const size_t n = line.length - line.key_length - 1;
    // Three digits at most keep v at 999 or below, so the sum cannot overflow. Leading zeros pass:
    // "007" is 7.
    if (n == 0 || n > 3) {
        return false;
    }
    int v = 0;
    for (size_t i = 0; i < n; i++) {
        if (digits[i] < '0' || digits[i] > '9') {
            return false;
        }
        v = v * 10 + (digits[i] - '0');
    }
    // The output is written only after this check, so a refused value such as "256" leaves the
    // caller's volume as it was.
    if (v > VOLUME_MAX) {
        return false;
    }
    *volume = v;
    return true;
}

// Appends all n bytes or none, and adds no terminator: the length alone says where the text ends.
// Filling the buffer to its last byte is allowed.
static bool append(char *out, size_t out_size, size_t *length, const char *text, size_t n) {
    if (*length + n > out_size) {
        return false;
    }
    std::memcpy(out + *length, text, n);
    *length += n;
    return true;
}

// A known key's line: the setting's value, then ending (ending_length bytes).
static bool append_setting(char *out, size_t out_size, size_t *length, LineKind kind,
                           const Settings &settings, const char *ending, size_t ending_length) {
    char line[32];
    const int n = kind == LINE_VOLUME
                      ? std::snprintf(line, sizeof line, "volume=%d", settings.volume)
                      : std::snprintf(line, sizeof line, "mode=%s",
                                      settings.fullscreen ? MODE_FULLSCREEN : MODE_WINDOW);
    return append(out, out_size, length, line, static_cast<size_t>(n)) &&
           append(out, out_size, length, ending, ending_length);
}

// Whether a read gave what the file holds: its text, or nothing at all for a missing file.
static bool read_what_is_stored(StoredRead read) {
    return read == STORED_READ_OK || read == STORED_READ_MISSING;
}

// Under the lock: what is stored is read first, and replaced only when it read (a missing file
// reads as empty) and the new text differs from it. The new text is held to what the reader
// takes, so the game never writes a file it would refuse at its next start.
static SettingsWrite replace_under_lock(const SettingsPlace *where, const Settings &settings,
                                        double wait_seconds, const char **why) {
    if (!stored_make_folders(where->folder, where->base_length, why)) {
        return SETTINGS_WRITE_FAILED;
    }
    int lock = -1;
    switch (stored_lock(where->file, wait_seconds, &lock, why)) {
        case STORED_LOCK_TAKEN:
            break;
        case STORED_LOCK_HELD:
            return SETTINGS_LOCK_HELD;
        case STORED_LOCK_FAILED:
            return SETTINGS_WRITE_FAILED;
    }
    static char stored[SETTINGS_MAX_BYTES + 1];
    static char text[SETTINGS_MAX_BYTES];
    static char too_long[128];
    size_t stored_length = 0;
    SettingsWrite result = SETTINGS_WRITE_FAILED;
    if (read_what_is_stored(settings_read_text(where->file, stored, &stored_length, why))) {
        const size_t length = settings_format(stored, stored_length, settings, text, sizeof text);
        if (length == 0) {
            std::snprintf(too_long, sizeof too_long,
                          "the file would grow past %zu bytes, the most the game reads; it is "
                          "kept as it is",
                          SETTINGS_MAX_BYTES);
            *why = too_long;
        } else if ((length == stored_length && std::memcmp(text, stored, length) == 0) ||
                   platform_replace_file(where->file, text, length, 0600, why)) {
            result = SETTINGS_WRITTEN;
        }
    }
    stored_unlock(lock);
    return result;
}

// Takes the file's name from place rather than from the context, so it suits only text read from
// place.file, as in settings_load.
static void say_damaged_line(int line, const char *why, void *) {
    std::fprintf(stderr, "skerrow: settings in %s, line %d: %s\n", place.file, line, why);
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

Settings settings_defaults() {
    return {VOLUME_DEFAULT, true};
}

bool settings_place(SettingsPlace *where, const char **why) {
    return stored_place("XDG_CONFIG_HOME", ".config", "settings", where->folder, where->file,
                        &where->base_length, why);
}

StoredRead settings_read_text(const char *path, char *text, size_t *length, const char **why) {
    return stored_read(path, text, SETTINGS_MAX_BYTES, length, why);
}

void settings_parse(const char *text, size_t length, Settings *settings, SettingsReport report,
                    void *context) {
    const Settings defaults = settings_defaults();
    size_t at = 0;
    Line line;
    for (int number = 1; next_line(text, length, &at, &line); number++) {
        switch (line_kind(line)) {
            case LINE_BLANK:
            case LINE_COMMENT:
            case LINE_OTHER_KEY:
                break;
            case LINE_NO_KEY:
                report(number, "not a key=value line; it is kept as it is", context);
                break;
            case LINE_VOLUME:
                if (!parse_volume(line, &settings->volume)) {
                    settings->volume = defaults.volume;
                    char why[96];
                    std::snprintf(why, sizeof why,
                                  "the volume is not a whole number from 0 to %d; it is %d",
                                  VOLUME_MAX, defaults.volume);
                    report(number, why, context);
                }
                break;
            case LINE_MODE:
                if (value_is(line, MODE_WINDOW)) {
                    settings->fullscreen = false;
                } else if (value_is(line, MODE_FULLSCREEN)) {
                    settings->fullscreen = true;
                } else {
                    settings->fullscreen = defaults.fullscreen;
                    char why[96];
                    std::snprintf(why, sizeof why, "the mode is neither %s nor %s; it is %s",
                                  MODE_WINDOW, MODE_FULLSCREEN,
                                  defaults.fullscreen ? MODE_FULLSCREEN : MODE_WINDOW);
                    report(number, why, context);
                }
                break;
        }
    }
}

size_t settings_format(const char *stored, size_t stored_length, const Settings &settings,
                       char *out, size_t out_size) {
    size_t length = 0;
    bool volume_written = false;
    bool mode_written = false;
    bool fits = true;
    size_t at = 0;
    Line line;
    while (fits && next_line(stored, stored_length, &at, &line)) {
        const LineKind kind = line_kind(line);
        bool *written = kind == LINE_VOLUME ? &volume_written
                        : kind == LINE_MODE ? &mode_written
                                            : nullptr;
        if (written == nullptr) {
            fits = append(out, out_size, &length, line.start, line.length + line.ending);
        } else if (!*written) {
            fits = append_setting(out, out_size, &length, kind, settings, line.start + line.length,
                                  line.ending);
            *written = true;
        }
    }
    // Lines added at the end follow a last line that had no ending of its own.
    const char *newline = text_newline(stored, stored_length);
    const size_t newline_length = std::strlen(newline);
    if (fits && (!volume_written || !mode_written) && length > 0 && out[length - 1] != '\n') {
        fits = append(out, out_size, &length, newline, newline_length);
    }
    fits = fits && (volume_written || append_setting(out, out_size, &length, LINE_VOLUME, settings,
                                                     newline, newline_length));
    fits = fits && (mode_written || append_setting(out, out_size, &length, LINE_MODE, settings,
                                                   newline, newline_length));
    return fits ? length : 0;
}

SettingsWrite settings_write_file(const SettingsPlace *where, const Settings &settings,
                                  double wait_seconds, const char **why) {
    return replace_under_lock(where, settings, wait_seconds, why);
}

Settings settings_load() {
    Settings settings = settings_defaults();
    store_fault_said = false;
    put_off = false;
    const char *why = "";
    place_found = settings_place(&place, &why);
    if (!place_found) {
        std::fprintf(stderr, "skerrow: cannot keep the settings: %s\n", why);
        store_fault_said = true;
        return settings;
    }
    static char text[SETTINGS_MAX_BYTES + 1];
    size_t length = 0;
    const StoredRead read = settings_read_text(place.file, text, &length, &why);
    if (!read_what_is_stored(read)) {
        std::fprintf(stderr, "skerrow: cannot read the settings in %s: %s; using the defaults\n",
                     place.file, why);
    } else if (read == STORED_READ_OK) {
        settings_parse(text, length, &settings, say_damaged_line, nullptr);
    }
    return settings;
}

void settings_save(const Settings &settings, StoredWhen when) {
    if (!place_found) {
        return;
    }
    const char *why = "";
    const double wait = when == STORED_AT_EXIT ? LOCK_WAIT_SECONDS : 0.0;
    const SettingsWrite result = settings_write_file(&place, settings, wait, &why);
    put_off = result == SETTINGS_LOCK_HELD && when == STORED_DURING_FRAMES;
    if (result != SETTINGS_WRITTEN && !put_off && !store_fault_said) {
        std::fprintf(stderr, "skerrow: cannot store the settings in %s: %s\n", place.file, why);
        store_fault_said = true;
    }
}

bool settings_put_off() {
    return put_off;
}
