// Tests of the player's settings: where they are kept, reading good and damaged lines, the text
// that keeps them with other keys' lines, and the locked replacement and its refusals.
#include <gtest/gtest.h>

#include <algorithm>  // Required for: std::count
#include <cstdlib>    // Required for: setenv, unsetenv, mkdtemp
#include <fcntl.h>    // Required for: open
#include <filesystem> // Required for: std::filesystem::remove_all
#include <string>     // Required for: std::string
#include <sys/file.h> // Required for: flock
#include <sys/stat.h> // Required for: stat, mkdir, mkfifo, chmod
#include <sys/wait.h> // Required for: waitpid
#include <unistd.h>   // Required for: close
#include <utility>    // Required for: std::pair
#include <vector>     // Required for: std::vector

#include "shell/settings.h"
#include "tests/support/as_player.h"
#include "tests/support/files.h"
#include "tests/support/lock_holder.h"

namespace {

// What settings_parse reports: the damaged lines' numbers.
void note_line(int line, const char *why, void *context) {
    // A report without a reason fails the test that caused it, so each damaged line in the cases
    // below also checks that settings_parse says why.
    EXPECT_STRNE(why, "");
    // The context is the damaged list that parse() hands over, and numbers are added in the order
    // they are reported. The cases therefore compare order as well as content, and a line reported
    // twice would show up twice.
    static_cast<std::vector<int> *>(context)->push_back(line);
}

struct Parsed {
    Settings settings;
    std::vector<int> damaged;
};

// Parses the text over the defaults, so a key the text doesn't mention shows its default in the
// result. The text goes in with its length, which lets a case carry a NUL byte.
Parsed parse(const std::string &text) {
    Parsed p = {settings_defaults(), {}};
    settings_parse(text.data(), text.size(), &p.settings, note_line, &p.damaged);
    return p;
}

// Returns what settings_format wrote, cut to the length it reported. A refusal, which is reported
// as 0, comes back as an empty string.
std::string format(const std::string &stored, const Settings &settings) {
    char out[SETTINGS_MAX_BYTES + 64];
    const size_t n = settings_format(stored.data(), stored.size(), settings, out, sizeof out);
    return std::string(out, n);
}

// The format cases pin these to volume 150 and full screen, so a change of either default has to
// be made in their expected texts too.
const Settings DEFAULTS = settings_defaults();

// ----------------------------------------------------------------------------------------------
// Reading the lines.
// ----------------------------------------------------------------------------------------------

struct ParseCase {
    // Becomes the last part of the test's name, so it must be unique within the list and hold only
    // letters, digits and underscores.
    const char *name;
    std::string text;
    int volume;
    bool fullscreen;
    std::vector<int> damaged;
};

class SettingsParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(SettingsParseTest, TakesEachKnownKeyWithAValidValue) {
    const ParseCase &c = GetParam();
    const Parsed p = parse(c.text);
    EXPECT_EQ(p.settings.volume, c.volume);
    EXPECT_EQ(p.settings.fullscreen, c.fullscreen);
    EXPECT_EQ(p.damaged, c.damaged);
}

const int V = VOLUME_DEFAULT;

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsParseTest,
    testing::Values(ParseCase{"empty", "", V, true, {}},
                    ParseCase{"both", "volume=0\nmode=window\n", 0, false, {}},
                    ParseCase{"highest", "volume=255\nmode=fullscreen\n", 255, true, {}},
                    ParseCase{"no_last_newline", "mode=window\nvolume=7", 7, false, {}},
                    ParseCase{"carriage_returns", "volume=12\r\nmode=window\r\n", 12, false, {}},
                    ParseCase{"blank_lines", "\n\nvolume=9\n\n", 9, true, {}},
                    ParseCase{"blank_lines_of_spaces", " \n\t \r\nvolume=9\n", 9, true, {}},
                    // A player's notes: no damage, and no setting either.
                    ParseCase{"comments", "# volume=3\n  #mode=window\n#\n", V, true, {}},
                    // Keys of another version of the game are no damage.
                    ParseCase{"other_keys", "colour=blue\nVolume=3\nvolume=30\n", 30, true, {}},
                    ParseCase{"later_line_wins", "volume=10\nvolume=20\n", 20, true, {}},
                    // A known key with another value: its default, said once a line.
                    ParseCase{"volume_too_high", "volume=256\nmode=window\n", V, false, {1}},
                    ParseCase{"volume_negative", "volume=-1\n", V, true, {1}},
                    ParseCase{"volume_signed", "volume=+5\n", V, true, {1}},
                    ParseCase{"volume_spaces", "volume= 5\nvolume=5 \n", V, true, {1, 2}},
                    ParseCase{"volume_empty", "volume=\n", V, true, {1}},
                    ParseCase{"volume_exponent", "volume=1e2\n", V, true, {1}},
                    ParseCase{"volume_hex", "volume=0x10\n", V, true, {1}},
                    ParseCase{"volume_long", "volume=00150\n", V, true, {1}},
                    ParseCase{"volume_nul", std::string("volume=1\0\n", 10), V, true, {1}},
                    ParseCase{"bad_after_good", "volume=10\nvolume=x\n", V, true, {2}},
                    ParseCase{"mode_case", "mode=Window\n", V, true, {1}},
                    ParseCase{"mode_other", "mode=full\nmode=\n", V, true, {1, 2}},
                    ParseCase{"mode_spaces", "mode= window\n", V, true, {1}},
                    // Not key=value at all.
                    ParseCase{"no_equals", "garbage\nvolume=40\n", 40, true, {1}},
                    ParseCase{"comment_after_text", "volume=4 # quiet\n", V, true, {1}},
                    ParseCase{"no_key", "=5\n", V, true, {1}},
                    ParseCase{
                        "binary", std::string("\x7f\x45\x4c\x46\x02\x01\n", 7), V, true, {1}}),
    [](const testing::TestParamInfo<ParseCase> &i) { return std::string(i.param.name); });

// ----------------------------------------------------------------------------------------------
// The text that keeps them.
// ----------------------------------------------------------------------------------------------

struct FormatCase {
    const char *name;
    // The text already in the file, into which the settings are merged.
    std::string stored;
    Settings settings;
    std::string text;
};

class SettingsFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(SettingsFormatTest, KeepsTheLinesItDoesNotOwnAndReadsBack) {
    const FormatCase &c = GetParam();
    const std::string text = format(c.stored, c.settings);
    EXPECT_EQ(text, c.text);
    // What is written reads back as the settings, and no line the writer made is damaged.
    const Parsed p = parse(text);
    EXPECT_EQ(p.settings.volume, c.settings.volume);
    EXPECT_EQ(p.settings.fullscreen, c.settings.fullscreen);
    EXPECT_LE(p.damaged.size(), parse(c.stored).damaged.size());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SettingsFormatTest,
    testing::Values(
        FormatCase{"new", "", DEFAULTS, "volume=150\nmode=fullscreen\n"},
        FormatCase{"window", "", {0, false}, "volume=0\nmode=window\n"},
        FormatCase{"in_their_places",
                   "mode=window\nvolume=3\n",
                   {255, true},
                   "mode=fullscreen\nvolume=255\n"},
        FormatCase{"other_keys_kept",
                   "colour=blue\nvolume=3\nname=A=B\n",
                   {90, false},
                   "colour=blue\nvolume=90\nname=A=B\nmode=window\n"},
        // Every line the game does not own stays byte for byte, damaged ones too; a
        // damaged known key is the game's, and gets the setting.
        FormatCase{"comments_blank_and_damaged_lines_kept",
                   "# my settings\n\ngarbage\n=1\nvolume=x\n \t\n  # quiet\nmode=??\n", DEFAULTS,
                   "# my settings\n\ngarbage\n=1\nvolume=150\n \t\n  # quiet\n"
                   "mode=fullscreen\n"},
        FormatCase{"one_line_a_key",
                   "volume=1\nmode=window\nvolume=2\nmode=window\n",
                   {5, false},
                   "volume=5\nmode=window\n"},
        FormatCase{
            "last_line_ended", "colour=blue", {5, false}, "colour=blue\nvolume=5\nmode=window\n"},
        FormatCase{"last_key_line_keeps_no_ending",
                   "mode=window\nvolume=7",
                   {9, false},
                   "mode=window\nvolume=9"},
        // A file edited elsewhere keeps its carriage returns, and lines added to it
        // take them too.
        FormatCase{"carriage_returns_kept", "colour=blue\r\nvolume=4\r\n# note\r\n\r\n", DEFAULTS,
                   "colour=blue\r\nvolume=150\r\n# note\r\n\r\nmode=fullscreen\r\n"},
        FormatCase{"lone_carriage_return_at_the_end", "colour=blue\r", DEFAULTS,
                   "colour=blue\r\nvolume=150\nmode=fullscreen\n"},
        FormatCase{"bytes_of_any_kind_kept", std::string("k=\0\xff\n\x01\n", 7), DEFAULTS,
                   std::string("k=\0\xff\n\x01\nvolume=150\nmode=fullscreen\n", 34)}),
    [](const testing::TestParamInfo<FormatCase> &i) { return std::string(i.param.name); });

// The defaults alone take 27 bytes, 11 for the volume line and 16 for the mode line, so 16 bytes
// can't hold them. The answer is 0 rather than a shortened text, which would lose settings if it
// were stored.
TEST(SettingsFormat, RefusesAnOutputTooSmall) {
    char out[16];
    EXPECT_EQ(settings_format("", 0, DEFAULTS, out, sizeof out), 0u);
    // With =v added this is a well-formed line of another key, SETTINGS_MAX_BYTES + 1 bytes long.
    // It can't be dropped as damaged, and it can't fit either.
    const std::string stored(SETTINGS_MAX_BYTES - 1, 'k');
    char large[SETTINGS_MAX_BYTES + 64];
    // The size passed is smaller than the array, so the refusal has to come from the limit given.
    // The joined string is a temporary that lives until the call has returned, which keeps data()
    // valid.
    EXPECT_EQ(settings_format((stored + "=v").data(), stored.size() + 2, DEFAULTS, large,
                              SETTINGS_MAX_BYTES),
              0u);
}

// ----------------------------------------------------------------------------------------------
// The file: its place, its reading and its replacement.
// ----------------------------------------------------------------------------------------------

class SettingsFileTest : public testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/skerrow-settings.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        const char *why = "";
        ASSERT_TRUE(settings_place(&place, &why)) << why;
    }
    void TearDown() override {
        chmod(place.folder, 0700);
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(dir);
    }
    bool write(const Settings &settings) {
        const char *why = "";
        return settings_write_file(&place, settings, 0.0, &why) == SETTINGS_WRITTEN;
    }
    std::string dir;
    SettingsPlace place = {};
};

TEST_F(SettingsFileTest, PlaceFollowsXdgConfigHomeThenHome) {
    struct Case {
        const char *config; // nullptr: unset
        const char *home;
        const char *folder; // nullptr: no place
    };
    // A relative or empty XDG_CONFIG_HOME is treated as unset and HOME is used instead. A HOME
    // that is relative or unset gives no place at all.
    const Case cases[] = {
        {"/srv/config", "/home/ann", "/srv/config/skerrow"},
        {nullptr, "/home/ann", "/home/ann/.config/skerrow"},
        {"relative", "/home/ann", "/home/ann/.config/skerrow"},
        {"", "/home/ann", "/home/ann/.config/skerrow"},
        {nullptr, nullptr, nullptr},
        {nullptr, "home/ann", nullptr},
    };
    const char *home = std::getenv("HOME");
    // Copied before the loop, since setenv and unsetenv may invalidate the pointer getenv
    // returned.
    const std::string saved_home = home != nullptr ? home : "";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder != nullptr ? c.folder : "(none)");
        c.config ? setenv("XDG_CONFIG_HOME", c.config, 1) : unsetenv("XDG_CONFIG_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        SettingsPlace found = {};
        const char *why = "";
        ASSERT_EQ(settings_place(&found, &why), c.folder != nullptr) << why;
        if (c.folder != nullptr) {
            EXPECT_STREQ(found.folder, c.folder);
            EXPECT_EQ(std::string(found.file), std::string(c.folder) + "/settings");
        }
    }
    setenv("HOME", saved_home.c_str(), 1);
}

TEST_F(SettingsFileTest, RoundTripKeepsOtherKeysAndMakesTheFolders) {
    setenv("XDG_CONFIG_HOME", (dir + "/a/b").c_str(), 1);
    const char *why = "";
    ASSERT_TRUE(settings_place(&place, &why));
    ASSERT_TRUE(write({42, false}));
    char text[SETTINGS_MAX_BYTES + 1];
    size_t length = 0;
    ASSERT_EQ(settings_read_text(place.file, text, &length, &why), STORED_READ_OK);
    Parsed p = parse(std::string(text, length));
    EXPECT_EQ(p.settings.volume, 42);
    EXPECT_FALSE(p.settings.fullscreen);

    write_text(place.file, "future=1\n" + read_text(place.file));
    ASSERT_TRUE(write({43, true}));
    EXPECT_EQ(read_text(place.file), "future=1\nvolume=43\nmode=fullscreen\n");
    struct stat st;
    ASSERT_EQ(stat(place.file, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SettingsFileTest, UnchangedSettingsAreNotWrittenAgain) {
    ASSERT_TRUE(write(DEFAULTS));
    // A replacement puts a new file under the old name, which changes the inode number. The same
    // number after the second write means the file was left alone, and the last write shows that a
    // real change does alter it.
    const ino_t first = inode_of(place.file);
    ASSERT_TRUE(write(DEFAULTS));
    EXPECT_EQ(inode_of(place.file), first);
    ASSERT_TRUE(write({1, true}));
    EXPECT_NE(inode_of(place.file), first);
}

// A file there but unreadable is never replaced: not a regular file, too large, or one the
// player may not read.
TEST_F(SettingsFileTest, WhatCannotBeReadIsNeverReplaced) {
    ASSERT_EQ(mkdir(place.folder, 0700), 0);
    struct Case {
        const char *name;
        void (*make)(const char *path);
        bool as_player;
    };
    const Case cases[] = {
        {"folder", [](const char *path) { mkdir(path, 0700); }, false},
        {"fifo", [](const char *path) { mkfifo(path, 0600); }, false},
        {"too_large",
         [](const char *path) { write_text(path, std::string(SETTINGS_MAX_BYTES + 1, '#')); },
         false},
        {"unreadable",
         [](const char *path) {
             write_text(path, "volume=3\n");
             chmod(path, 0);
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(place.file);
        c.make(place.file);
        struct stat before;
        ASSERT_EQ(lstat(place.file, &before), 0);
        char text[SETTINGS_MAX_BYTES + 1];
        size_t length = 0;
        const char *why = "";
        auto attempt = [&] {
            const StoredRead read = settings_read_text(place.file, text, &length, &why);
            const bool read_bad = read == STORED_READ_TOO_LARGE || read == STORED_READ_FAILED;
            return read_bad && !write({9, false}) ? 0 : 1;
        };
        EXPECT_EQ(c.as_player ? in_child(attempt) : attempt(), 0) << "read or replaced";
        struct stat after;
        ASSERT_EQ(lstat(place.file, &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_size, before.st_size);
    }
    // And nothing is left behind but the lock.
    EXPECT_EQ(names_in(place.folder), (std::vector<std::string>{"settings", "settings.lock"}));
}

// A player's read-only folder: the write fails and the old file stays as it was.
TEST_F(SettingsFileTest, ReadOnlyFolderKeepsTheOldFile) {
    // Makes the folder, the old file and its lock while writing is still allowed.
    ASSERT_TRUE(write({7, false}));
    const std::string before = read_text(place.file);
    // Without write permission on the folder no new file can be created in it or renamed over the
    // old one, although the old file itself is still writable.
    chmod(place.folder, 0500);
    EXPECT_EQ(in_child([this] { return write({8, true}) ? 1 : 0; }), 0);
    chmod(place.folder, 0700);
    EXPECT_EQ(read_text(place.file), before);
}

// Another copy of the game holding the lock: the write waits for it as long as it is asked to,
// not at all when only trying, then leaves the file as it is.
TEST_F(SettingsFileTest, AHeldLockLeavesTheFileAsItIs) {
    ASSERT_TRUE(write({7, false}));
    const std::string before = read_text(place.file);
    LockHolder other({std::string(place.file) + ".lock"});
    ASSERT_TRUE(other.holding());
    for (const double wait : {0.2, 0.0}) {
        const char *why = "";
        EXPECT_EQ(settings_write_file(&place, {8, true}, wait, &why), SETTINGS_LOCK_HELD) << wait;
        EXPECT_STRNE(why, "");
    }
    other.release();
    EXPECT_EQ(read_text(place.file), before);
    EXPECT_TRUE(write({8, true}));
}

// However long the lines the game does not own, it never writes a file longer than its reader
// takes: near the bound each write either gives a file that reads back whole, or leaves the
// stored one byte for byte as it was.
TEST_F(SettingsFileTest, NeverWritesAFileTheReaderRefuses) {
    ASSERT_EQ(mkdir(place.folder, 0700), 0);
    int written = 0;
    int kept = 0;
    for (size_t size = SETTINGS_MAX_BYTES - 40; size <= SETTINGS_MAX_BYTES; size++) {
        SCOPED_TRACE(size);
        // Another key's line of this size, then a volume that grows by two digits.
        const std::string stored = "note=" + std::string(size - 15, 'n') + "\nvolume=1\n";
        ASSERT_EQ(stored.size(), size);
        write_text(place.file, stored);
        if (write({150, false})) {
            written++;
            char text[SETTINGS_MAX_BYTES + 1];
            size_t length = 0;
            const char *why = "";
            ASSERT_EQ(settings_read_text(place.file, text, &length, &why), STORED_READ_OK) << why;
            const Parsed p = parse(std::string(text, length));
            EXPECT_EQ(p.settings.volume, 150);
            EXPECT_FALSE(p.settings.fullscreen);
            EXPECT_EQ(std::string(text, length).substr(0, size - 10), stored.substr(0, size - 10));
        } else {
            kept++;
            EXPECT_EQ(read_text(place.file), stored);
        }
    }
    EXPECT_GT(written, 0);
    EXPECT_GT(kept, 0);
}

// A file kept as it is because the settings would make it too long is said once, however often
// the game tries, and reads at the next start.
TEST_F(SettingsFileTest, AFileThatWouldGrowTooLongIsSaidOnceAndKept) {
    ASSERT_EQ(mkdir(place.folder, 0700), 0);
    const std::string stored = "note=" + std::string(4080, 'n') + "\nvolume=1\n";
    write_text(place.file, stored);
    testing::internal::CaptureStderr();
    const Settings loaded = settings_load();
    EXPECT_EQ(loaded.volume, 1);
    settings_save({200, false}, STORED_DURING_FRAMES);
    settings_save({200, true}, STORED_AT_EXIT);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find(std::to_string(SETTINGS_MAX_BYTES)), std::string::npos) << said;
    EXPECT_FALSE(settings_put_off());
    EXPECT_EQ(read_text(place.file), stored);
}

// Two copies of the game writing their settings at the same moments: every read between their
// writes finds a whole file with the player's lines as they were, and nothing is left beside it.
TEST_F(SettingsFileTest, TwoProgramsWritingAtOnceKeepTheFileWhole) {
    ASSERT_EQ(mkdir(place.folder, 0700), 0);
    const std::string notes = "# the player's own\r\nfuture=1\n\n";
    write_text(place.file, notes + "volume=5\nmode=window\n");
    pid_t copies[2];
    for (int copy = 0; copy < 2; copy++) {
        copies[copy] = fork();
        if (copies[copy] == 0) {
            for (int i = 0; i < 100; i++) {
                const char *why = "";
                if (settings_write_file(&place, {copy * 100 + i % 100, copy == 0}, 5.0, &why) !=
                    SETTINGS_WRITTEN) {
                    _exit(1);
                }
            }
            _exit(0);
        }
    }
    for (int reads = 0; reads < 1000; reads++) {
        char text[SETTINGS_MAX_BYTES + 1];
        size_t length = 0;
        const char *why = "";
        ASSERT_EQ(settings_read_text(place.file, text, &length, &why), STORED_READ_OK) << why;
        const std::string read = std::string(text, length);
        ASSERT_EQ(read.substr(0, notes.size()), notes);
        EXPECT_TRUE(parse(read).damaged.empty()) << read;
    }
    for (const pid_t copy : copies) {
        int status = -1;
        waitpid(copy, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string last = read_text(place.file);
    EXPECT_TRUE(last == notes + "volume=99\nmode=fullscreen\n" ||
                last == notes + "volume=199\nmode=window\n")
        << last;
    EXPECT_EQ(names_in(place.folder), (std::vector<std::string>{"settings", "settings.lock"}));
}

// During the frames a lock another program holds is not waited for: the settings wait, unsaid,
// for the next save once the lock is free; at the end the save waits for it a while.
TEST_F(SettingsFileTest, AHeldLockPutsTheSaveOffDuringTheFrames) {
    testing::internal::CaptureStderr();
    settings_load();
    ASSERT_EQ(mkdir(place.folder, 0700), 0);
    LockHolder other({std::string(place.file) + ".lock"});
    ASSERT_TRUE(other.holding());
    settings_save({30, false}, STORED_DURING_FRAMES);
    EXPECT_TRUE(settings_put_off());
    EXPECT_EQ(names_in(place.folder), std::vector<std::string>{"settings.lock"});
    other.release();
    settings_save({31, false}, STORED_DURING_FRAMES);
    EXPECT_FALSE(settings_put_off());
    EXPECT_EQ(read_text(place.file), "volume=31\nmode=window\n");

    LockHolder finishing({std::string(place.file) + ".lock"});
    ASSERT_TRUE(finishing.holding());
    finishing.release_soon();
    settings_save({32, true}, STORED_AT_EXIT);
    EXPECT_EQ(read_text(place.file), "volume=32\nmode=fullscreen\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
