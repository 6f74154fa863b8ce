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
static const char MODE_FULLSCREEN[] = "fullscreen";

// Another copy of the game may hold the lock while it writes its own; a lock held longer than
// this is a stuck program, and the settings are left as they are rather than the exit waiting.
static constexpr double LOCK_WAIT_SECONDS = 2.0;

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

static SettingsPlace place = {};
static bool place_found = false;
// Why the settings cannot be stored is said once per run of the program.
static bool store_fault_said = false;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// A line's key and value: the text before and after its first '='.
struct Line {
    const char *start;
    size_t length;
    size_t key_length; // up to the '='; equal to length when there is none
};

static bool line_has_key(const Line &line, const char *key) {
    const size_t n = std::strlen(key);
    return line.key_length == n && line.key_length < line.length &&
           std::memcmp(line.start, key, n) == 0;
}

static bool value_is(const Line &line, const char *value) {
    const size_t n = std::strlen(value);
    return line.length - line.key_length - 1 == n &&
           std::memcmp(line.start + line.key_length + 1, value, n) == 0;
}

// Walks text line by line; a last line without a newline is a line too, and a carriage return
// before the newline (a file edited elsewhere) is not part of the line.
static bool next_line(const char *text, size_t length, size_t *at, Line *line) {
    if (*at >= length) {
        return false;
    }
    const char *start = text + *at;
    const void *newline = std::memchr(start, '\n', length - *at);
    size_t n = newline != nullptr ? static_cast<size_t>(static_cast<const char *>(newline) - start)
                                  : length - *at;
    *at += n + (newline != nullptr ? 1 : 0);
    if (n > 0 && start[n - 1] == '\r') {
        n--;
    }
    const void *equals = std::memchr(start, '=', n);
    line->start = start;
    line->length = n;
    line->key_length =
        equals != nullptr ? static_cast<size_t>(static_cast<const char *>(equals) - start) : n;
    return true;
}

// A volume is one to three digits and no more than VOLUME_MAX: no sign, no space, no exponent.
static bool parse_volume(const Line &line, int *volume) {
    const char *digits = line.start + line.key_length + 1;
    const size_t n = line.length - line.key_length - 1;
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
    if (v > VOLUME_MAX) {
        return false;
    }
    *volume = v;
    return true;
}

static bool append(char *out, size_t out_size, size_t *length, const char *text, size_t n) {
    if (*length + n > out_size) {
        return false;
    }
    std::memcpy(out + *length, text, n);
    *length += n;
    return true;
}

static bool append_volume(char *out, size_t out_size, size_t *length, int volume) {
    char line[32];
    const int n = std::snprintf(line, sizeof line, "volume=%d\n", volume);
    return append(out, out_size, length, line, static_cast<size_t>(n));
}

static bool append_mode(char *out, size_t out_size, size_t *length, bool fullscreen) {
    char line[32];
    const int n =
        std::snprintf(line, sizeof line, "mode=%s\n", fullscreen ? MODE_FULLSCREEN : MODE_WINDOW);
    return append(out, out_size, length, line, static_cast<size_t>(n));
}

static bool append_hinted(char *out, size_t out_size, size_t *length, bool hinted) {
    const char *line = hinted ? "hinted=1\n" : "hinted=0\n";
    return append(out, out_size, length, line, std::strlen(line));
}

// Whether a read gave what the file holds: its text, or nothing at all for a missing file.
static bool read_what_is_stored(StoredRead read) {
    return read == STORED_READ_OK || read == STORED_READ_MISSING;
}

// Under the lock: what is stored is read first, and replaced only when it read (a missing file
// reads as empty) and the new text differs from it.
static bool replace_under_lock(const SettingsPlace *where, const Settings &settings,
                               const char **why) {
    if (!stored_make_folders(where->folder, where->base_length, why)) {
        return false;
    }
    const int lock = stored_lock(where->file, LOCK_WAIT_SECONDS, why);
    if (lock < 0) {
        return false;
    }
    static char stored[SETTINGS_MAX_BYTES + 1];
    static char text[SETTINGS_MAX_BYTES + 64];
    size_t stored_length = 0;
    bool done = false;
    if (read_what_is_stored(settings_read_text(where->file, stored, &stored_length, why))) {
        const size_t length = settings_format(stored, stored_length, settings, text, sizeof text);
        if (length == 0) {
            *why = "they do not fit in a settings file";
        } else if (length == stored_length && std::memcmp(text, stored, length) == 0) {
            done = true;
        } else {
            done = platform_replace_file(where->file, text, length, 0600, why);
        }
    }
    stored_unlock(lock);
    return done;
}

static void say_damaged_line(int line, const char *why, void *) {
    std::fprintf(stderr, "skerrow: settings in %s, line %d: %s\n", place.file, line, why);
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

Settings settings_defaults() {
    return {VOLUME_DEFAULT, true, false};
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
        if (line.length == 0) {
            continue;
        }
        if (line.key_length == line.length || line.key_length == 0) {
            report(number, "not a key=value line; it is left out", context);
        } else if (line_has_key(line, "volume")) {
            if (!parse_volume(line, &settings->volume)) {
                settings->volume = defaults.volume;
                char why[96];
                std::snprintf(why, sizeof why,
                              "the volume is not a whole number from 0 to %d; it is %d", VOLUME_MAX,
                              defaults.volume);
                report(number, why, context);
            }
        } else if (line_has_key(line, "mode")) {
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
        } else if (line_has_key(line, "hinted")) {
            if (value_is(line, "1") || value_is(line, "0")) {
                settings->hinted = value_is(line, "1");
            } else {
                settings->hinted = defaults.hinted;
                report(number, "hinted is neither 1 nor 0; it is 0", context);
            }
        }
    }
}

size_t settings_format(const char *stored, size_t stored_length, const Settings &settings,
                       char *out, size_t out_size) {
    size_t length = 0;
    bool volume_written = false;
    bool mode_written = false;
    bool hinted_written = false;
    bool fits = true;
    size_t at = 0;
    Line line;
    while (fits && next_line(stored, stored_length, &at, &line)) {
        if (line.key_length == line.length || line.key_length == 0) {
            continue;
        }
        if (line_has_key(line, "volume")) {
            fits = volume_written || append_volume(out, out_size, &length, settings.volume);
            volume_written = true;
        } else if (line_has_key(line, "mode")) {
            fits = mode_written || append_mode(out, out_size, &length, settings.fullscreen);
            mode_written = true;
        } else if (line_has_key(line, "hinted")) {
            fits = hinted_written || append_hinted(out, out_size, &length, settings.hinted);
            hinted_written = true;
        } else {
            fits = append(out, out_size, &length, line.start, line.length) &&
                   append(out, out_size, &length, "\n", 1);
        }
    }
    fits = fits && (volume_written || append_volume(out, out_size, &length, settings.volume));
    fits = fits && (mode_written || append_mode(out, out_size, &length, settings.fullscreen));
    fits = fits && (hinted_written || !settings.hinted ||
                    append_hinted(out, out_size, &length, settings.hinted));
    return fits ? length : 0;
}

bool settings_write_file(const SettingsPlace *where, const Settings &settings, const char **why) {
    return replace_under_lock(where, settings, why);
}

Settings settings_load() {
    Settings settings = settings_defaults();
    store_fault_said = false;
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

void settings_save(const Settings &settings) {
    const char *why = "";
    if (place_found && !settings_write_file(&place, settings, &why) && !store_fault_said) {
        std::fprintf(stderr, "skerrow: cannot store the settings in %s: %s\n", place.file, why);
        store_fault_said = true;
    }
}
