// Tests of the best run: where it is kept, reading damaged and odd files, the flushed
// temporary-and-rename write and its failures, a run's peak becoming the stored best, and the
// lock other copies of the game hold.
#include <gtest/gtest.h>

#include <cerrno>         // Required for: errno
#include <csignal>        // Required for: signal, SIGKILL, SIGXFSZ, SIGALRM
#include <cstdio>         // Required for: std::fprintf
#include <cstdlib>        // Required for: setenv, unsetenv, getenv
#include <fcntl.h>        // Required for: open
#include <filesystem>     // Required for: std::filesystem::remove_all, permissions
#include <optional>       // Required for: std::optional
#include <random>         // Required for: std::mt19937
#include <string>         // Required for: std::string
#include <sys/resource.h> // Required for: setrlimit, RLIMIT_FSIZE
#include <sys/stat.h>     // Required for: stat, mkfifo, chmod, umask
#include <sys/wait.h>     // Required for: waitpid
#include <unistd.h>       // Required for: fork, _exit, symlink, usleep, pipe
#include <vector>         // Required for: std::vector

#include "shell/best.h"
#include "shell/stored_file.h"
#include "tests/support/as_player.h"
#include "tests/support/files.h"
#include "tests/support/lock_holder.h"

namespace {

int count_lines(const std::string &text) {
    int n = 0;
    for (char c : text) {
        n += c == '\n';
    }
    return n;
}

// A private folder, with XDG_DATA_HOME and HOME saved and put back. A FIFO or device read that
// waited would end the test through the alarm instead of hanging the suite.
class BestTest : public testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/skerrow-best.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        save("XDG_DATA_HOME", &saved_data);
        save("HOME", &saved_home);
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        saved_umask = umask(022);
        alarm(60);
    }
    void TearDown() override {
        alarm(0);
        umask(saved_umask);
        restore("XDG_DATA_HOME", saved_data);
        restore("HOME", saved_home);
        for (const auto &entry : std::filesystem::recursive_directory_iterator(
                 dir, std::filesystem::directory_options::skip_permission_denied)) {
            if (!entry.is_symlink() && entry.is_directory()) {
                chmod(entry.path().c_str(), 0700);
            }
        }
        std::filesystem::remove_all(dir);
    }

    BestPlace place_here() {
        BestPlace place = {};
        const char *why = "";
        EXPECT_TRUE(best_place(&place, &why)) << why;
        return place;
    }

    std::string dir;

  private:
    static void save(const char *name, std::optional<std::string> *into) {
        const char *v = std::getenv(name);
        *into = v ? std::optional<std::string>(v) : std::nullopt;
    }
    static void restore(const char *name, const std::optional<std::string> &v) {
        if (v) {
            setenv(name, v->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    std::optional<std::string> saved_data, saved_home;
    mode_t saved_umask = 0;
};

// ----------------------------------------------------------------------------------------------
// Where the best is kept.

TEST_F(BestTest, PlaceFollowsXdgDataHomeThenHome) {
    struct Case {
        const char *data; // nullptr: unset
        const char *home;
        const char *folder; // nullptr: no place
        size_t base_length;
    };
    const Case cases[] = {
        {"/srv/data", "/home/ann", "/srv/data/skerrow", 0},
        {"/srv/data", nullptr, "/srv/data/skerrow", 0},
        {nullptr, "/home/ann", "/home/ann/.local/share/skerrow", 9},
        {"", "/home/ann", "/home/ann/.local/share/skerrow", 9},
        {"relative/data", "/home/ann", "/home/ann/.local/share/skerrow", 9},
        {nullptr, nullptr, nullptr, 0},
        {nullptr, "", nullptr, 0},
        {"relative/data", "home/ann", nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.data ? c.data : "(unset)") + " / " +
                     (c.home ? c.home : "(unset)"));
        c.data ? setenv("XDG_DATA_HOME", c.data, 1) : unsetenv("XDG_DATA_HOME");
        c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
        BestPlace place = {};
        const char *why = "";
        const bool found = best_place(&place, &why);
        ASSERT_EQ(found, c.folder != nullptr);
        if (found) {
            EXPECT_STREQ(place.folder, c.folder);
            EXPECT_EQ(std::string(place.file), std::string(c.folder) + "/best");
            EXPECT_EQ(place.base_length, c.base_length);
        } else {
            EXPECT_STRNE(why, "");
        }
    }
    setenv("XDG_DATA_HOME", std::string(4096, 'x').insert(0, "/").c_str(), 1);
    BestPlace place = {};
    const char *why = "";
    EXPECT_FALSE(best_place(&place, &why));
}

// ----------------------------------------------------------------------------------------------
// Reading: a good figure, a missing file, and every kind of damage or odd file in its place.

TEST_F(BestTest, ReadTakesOnlyAWholeFigureInRange) {
    const std::string max_text = std::to_string(static_cast<int>(best_max())) + ".0\n";
    const std::string over_text = std::to_string(static_cast<int>(best_max())) + ".1\n";
    struct Case {
        const char *name;
        std::string text;
        BestRead result;
        double value;
    };
    const Case cases[] = {
        {"figure", "12.3\n", BEST_READ_OK, 12.3},
        {"zero", "0.0\n", BEST_READ_OK, 0.0},
        {"the column's top", max_text, BEST_READ_OK, best_max()},
        {"whole number", "42\n", BEST_READ_OK, 42.0},
        {"empty", "", BEST_READ_BAD, 0.0},
        {"truncated line", "12.3", BEST_READ_BAD, 0.0},
        {"truncated figure", "1", BEST_READ_BAD, 0.0},
        {"words", "best\n", BEST_READ_BAD, 0.0},
        {"trailing junk", "12.3x\n", BEST_READ_BAD, 0.0},
        {"two points", "1.2.3\n", BEST_READ_BAD, 0.0},
        {"only a point", ".\n", BEST_READ_BAD, 0.0},
        {"leading space", " 12.3\n", BEST_READ_BAD, 0.0},
        {"plus sign", "+12.3\n", BEST_READ_BAD, 0.0},
        {"hexadecimal", "0x10\n", BEST_READ_BAD, 0.0},
        {"exponent", "1e3\n", BEST_READ_BAD, 0.0},
        {"two lines", "12.3\n45.6\n", BEST_READ_BAD, 0.0},
        {"blank line", "\n", BEST_READ_BAD, 0.0},
        {"nul inside", std::string("12\0.3\n", 6), BEST_READ_BAD, 0.0},
        {"negative", "-1.0\n", BEST_READ_BAD, 0.0},
        {"nan", "nan\n", BEST_READ_BAD, 0.0},
        {"infinite", "inf\n", BEST_READ_BAD, 0.0},
        {"overflow", "1e999\n", BEST_READ_BAD, 0.0},
        {"past the column", over_text, BEST_READ_BAD, 0.0},
        {"absurd", "99999999\n", BEST_READ_BAD, 0.0},
        {"megabytes", std::string(4 << 20, '7') + "\n", BEST_READ_BAD, 0.0},
    };
    const std::string path = dir + "/best";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write_text(path, c.text);
        double value = -1.0;
        const char *why = "";
        EXPECT_EQ(best_read_file(path.c_str(), &value, &why), c.result);
        EXPECT_EQ(value, c.value);
        if (c.result == BEST_READ_BAD) {
            EXPECT_STRNE(why, "");
        }
        EXPECT_EQ(read_text(path), c.text) << "reading changed the file";
    }
}

TEST_F(BestTest, ReadRefusesWhatIsNotARegularFileWithoutWaiting) {
    const std::string good = dir + "/good";
    write_text(good, "8.5\n");
    const std::string file = dir + "/file";
    write_text(file, "x");
    const std::string path = dir + "/best";
    enum Made { NOTHING, SYMLINK, FOLDER, FIFO };
    struct Case {
        const char *name;
        Made made;              // what is made at path
        std::string target;     // where a symlink points
        std::string path_below; // read here instead of path, when set
        BestRead result;
    };
    const Case cases[] = {
        {"missing", NOTHING, "", "", BEST_READ_MISSING},
        {"dangling symlink", SYMLINK, dir + "/gone", "", BEST_READ_MISSING},
        {"directory", FOLDER, "", "", BEST_READ_UNREADABLE},
        {"symlink loop", SYMLINK, path, "", BEST_READ_UNREADABLE},
        {"fifo", FIFO, "", "", BEST_READ_UNREADABLE},
        {"endless device", SYMLINK, "/dev/zero", "", BEST_READ_UNREADABLE},
        {"folder is a file", NOTHING, "", "/file/best", BEST_READ_MISSING},
        {"symlink to a good file", SYMLINK, good, "", BEST_READ_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(path);
        switch (c.made) {
            case NOTHING:
                break;
            case SYMLINK:
                ASSERT_EQ(symlink(c.target.c_str(), path.c_str()), 0);
                break;
            case FOLDER:
                ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
                break;
            case FIFO:
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                break;
        }
        const std::string read_at = c.path_below.empty() ? path : dir + c.path_below;
        double value = -1.0;
        const char *why = "";
        EXPECT_EQ(best_read_file(read_at.c_str(), &value, &why), c.result);
        EXPECT_EQ(value, c.result == BEST_READ_OK ? 8.5 : 0.0);
    }

    // A file its reader may not open.
    const std::string locked = dir + "/locked";
    write_text(locked, "3.0\n");
    chmod(locked.c_str(), 0);
    EXPECT_EQ(in_child([&] {
                  double value = -1.0;
                  const char *why = "";
                  return best_read_file(locked.c_str(), &value, &why) == BEST_READ_UNREADABLE &&
                                 value == 0.0
                             ? 0
                             : 1;
              }),
              0);
}

// ----------------------------------------------------------------------------------------------
// Writing.

TEST_F(BestTest, WriteMakesPrivateFoldersAndOneLine) {
    setenv("XDG_DATA_HOME", (dir + "/a/b").c_str(), 1);
    const BestPlace place = place_here();
    const char *why = "";
    ASSERT_TRUE(best_write_file(&place, 12.25, &why)) << why;
    EXPECT_EQ(read_text(place.file), "12.2\n");
    struct stat file_st;
    ASSERT_EQ(stat(place.file, &file_st), 0);
    EXPECT_EQ(file_st.st_mode & 0777, 0600u) << "a player's best is their own";
    for (const std::string folder : {"/a", "/a/b", "/a/b/skerrow"}) {
        struct stat st;
        ASSERT_EQ(stat((dir + folder).c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    EXPECT_EQ(names_in(place.folder), std::vector<std::string>{"best"});
    double value = 0.0;
    EXPECT_EQ(best_read_file(place.file, &value, &why), BEST_READ_OK);
    EXPECT_DOUBLE_EQ(value, 12.2);
}

// The new figure goes into a file of its own that is renamed over the old one: the old file is
// never rewritten in place, so a second name for it keeps the old figure.
TEST_F(BestTest, WriteReplacesTheOldFileByRename) {
    const BestPlace place = place_here();
    mkdir(place.folder, 0700);
    write_text(place.file, "5.0\n");
    const std::string old_name = dir + "/old";
    ASSERT_EQ(link(place.file, old_name.c_str()), 0);
    const char *why = "";
    ASSERT_TRUE(best_write_file(&place, 7.5, &why)) << why;
    EXPECT_EQ(read_text(place.file), "7.5\n");
    EXPECT_EQ(read_text(old_name), "5.0\n");
    EXPECT_NE(inode_of(place.file), inode_of(old_name));
    EXPECT_EQ(names_in(place.folder), std::vector<std::string>{"best"});
}

// Whatever stops a write, the old file stays as it was and no temporary file is left behind.
TEST_F(BestTest, FailedWriteLeavesTheOldFile) {
    struct Case {
        const char *name;
        void (*prepare)(const BestPlace &place);
        bool in_child;
        int (*attempt)(const BestPlace &place);
    };
    auto plain_attempt = [](const BestPlace &place) {
        const char *why = "";
        return best_write_file(&place, 9.0, &why) ? 1 : 0;
    };
    const Case cases[] = {
        {"full disk", [](const BestPlace &) {}, true,
         [](const BestPlace &place) {
             // The file size limit stands in for a full disk: writes fail with EFBIG.
             signal(SIGXFSZ, SIG_IGN);
             rlimit none = {0, 0};
             setrlimit(RLIMIT_FSIZE, &none);
             const char *why = "";
             return best_write_file(&place, 9.0, &why) ? 1 : 0;
         }},
        {"read-only folder", [](const BestPlace &place) { chmod(place.folder, 0500); }, true,
         plain_attempt},
        {"a folder where the file goes",
         [](const BestPlace &place) {
             unlink(place.file);
             mkdir(place.file, 0700);
         },
         false, plain_attempt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BestPlace place = place_here();
        std::filesystem::remove_all(place.folder);
        mkdir(place.folder, 0700);
        write_text(place.file, "5.0\n");
        c.prepare(place);
        const std::string before = read_text(place.file);
        const std::vector<std::string> names = names_in(place.folder);
        EXPECT_EQ(c.in_child ? in_child([&] { return c.attempt(place); }) : c.attempt(place), 0)
            << "the write did not fail";
        EXPECT_EQ(read_text(place.file), before);
        chmod(place.folder, 0700);
        EXPECT_EQ(names_in(place.folder), names);
    }
}

TEST_F(BestTest, WriteMakesNoHomeFolder) {
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", (dir + "/gone").c_str(), 1);
    const BestPlace place = place_here();
    const char *why = "";
    EXPECT_FALSE(best_write_file(&place, 3.0, &why));
    EXPECT_STRNE(why, "");
    EXPECT_TRUE(names_in(dir).empty());

    setenv("HOME", dir.c_str(), 1);
    const BestPlace below_home = place_here();
    ASSERT_TRUE(best_write_file(&below_home, 3.0, &why)) << why;
    EXPECT_EQ(read_text(dir + "/.local/share/skerrow/best"), "3.0\n");
}

// A writer killed at any moment leaves the old figure or the new one, whole; temporary files
// it leaves behind change nothing for the reader or the next write.
TEST_F(BestTest, KilledWriterLeavesOldOrNew) {
    const BestPlace place = place_here();
    const char *why = "";
    ASSERT_TRUE(best_write_file(&place, 50.0, &why)) << why;
    std::mt19937 random(16);
    for (int round = 0; round < 40; round++) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (int i = 0;; i++) {
                best_write_file(&place, i % 2 ? 100.0 : 200.0, &why);
            }
        }
        usleep(random() % 3000);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        double value = 0.0;
        ASSERT_EQ(best_read_file(place.file, &value, &why), BEST_READ_OK) << why;
        EXPECT_TRUE(value == 50.0 || value == 100.0 || value == 200.0) << value;
    }
    write_text(std::string(place.folder) + "/best.k1ll3d", "6");
    ASSERT_TRUE(best_write_file(&place, 300.0, &why)) << why;
    double value = 0.0;
    EXPECT_EQ(best_read_file(place.file, &value, &why), BEST_READ_OK);
    EXPECT_EQ(value, 300.0);
}

// ----------------------------------------------------------------------------------------------
// A run's peak and the best in the game.

// Plays one run that shows these distances and ends it.
void play_run(const std::vector<float> &shown) {
    best_run_start();
    for (float d : shown) {
        best_run_show(d);
    }
    best_run_end(STORED_DURING_FRAMES);
}

TEST_F(BestTest, PeakOfTheShownDistanceBecomesTheStoredBest) {
    const BestPlace place = place_here();
    testing::internal::CaptureStderr();
    best_load();
    EXPECT_EQ(best_value(), 0.0);

    play_run({0.0f, 0.0f}); // a run that never climbed sets no best and writes nothing
    EXPECT_EQ(best_value(), 0.0);
    EXPECT_TRUE(names_in(dir).empty());

    play_run({3.0f, 12.34f, 5.0f, 0.0f});
    EXPECT_DOUBLE_EQ(best_value(), 12.3);
    EXPECT_EQ(read_text(place.file), "12.3\n");
    const ino_t stored = inode_of(place.file);

    // Runs that show the same figure or less write nothing.
    play_run({12.31f});
    play_run({4.0f});
    EXPECT_EQ(inode_of(place.file), stored);

    play_run({12.36f});
    EXPECT_DOUBLE_EQ(best_value(), 12.4);
    EXPECT_EQ(read_text(place.file), "12.4\n");

    // Ending again without a new run, or showing outside a run, changes nothing.
    best_run_show(99.0f);
    best_run_end(STORED_DURING_FRAMES);
    EXPECT_DOUBLE_EQ(best_value(), 12.4);

    best_load();
    EXPECT_DOUBLE_EQ(best_value(), 12.4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(BestTest, PeakAboveTheColumnIsStoredAsItsTop) {
    const BestPlace place = place_here();
    best_load();
    play_run({static_cast<float>(best_max()) + 5000.0f});
    EXPECT_EQ(best_value(), best_max());
    EXPECT_EQ(read_text(place.file), std::to_string(static_cast<int>(best_max())) + ".0\n");
    best_load();
    EXPECT_EQ(best_value(), best_max());
}

TEST_F(BestTest, DamagedFileIsSaidOnceAndReplacedOnlyByARealBest) {
    const BestPlace place = place_here();
    mkdir(place.folder, 0700);
    write_text(place.file, "twelve\n");
    testing::internal::CaptureStderr();
    best_load();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(count_lines(said), 1) << said;
    EXPECT_NE(said.find(place.file), std::string::npos) << said;
    EXPECT_EQ(best_value(), 0.0);

    play_run({0.0f});
    EXPECT_EQ(read_text(place.file), "twelve\n");
    play_run({2.0f});
    EXPECT_EQ(read_text(place.file), "2.0\n");
}

// No place, or a place that cannot be written: the best lives on in memory and the reason is
// said once, however many new bests follow.
TEST_F(BestTest, UnstorableBestIsKeptAndSaidOnce) {
    struct Case {
        const char *name;
        bool use_data, use_home;
        const char *data_below; // XDG_DATA_HOME below the private folder
    };
    const Case cases[] = {
        {"no HOME", false, false, ""},
        {"missing home", false, true, ""},
        {"data folder under a file", true, false, "/file/data"},
    };
    write_text(dir + "/file", "x");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.use_data ? setenv("XDG_DATA_HOME", (dir + c.data_below).c_str(), 1)
                   : unsetenv("XDG_DATA_HOME");
        c.use_home ? setenv("HOME", (dir + "/gone").c_str(), 1) : unsetenv("HOME");
        testing::internal::CaptureStderr();
        best_load();
        play_run({4.0f});
        play_run({6.5f});
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(count_lines(said), 1) << said;
        EXPECT_DOUBLE_EQ(best_value(), 6.5);
        EXPECT_EQ(names_in(dir), std::vector<std::string>{"file"});
    }
}

// ----------------------------------------------------------------------------------------------
// Copies of the game at once: the lock, and a store that compares with the file as it is now.

// Another copy of the game stores its best between this one's start and the end of its run:
// whichever is higher stays in the file and is the best this copy shows.
TEST_F(BestTest, StoreComparesWithWhatTheFileHoldsNow) {
    struct Case {
        const char *name;
        double other;  // what another copy stores after this one loaded
        float run;     // this copy's run
        double stored; // the file afterwards, and the best this copy shows
        bool rewritten;
    };
    const Case cases[] = {
        {"another copy stored more", 277.3, 43.7f, 277.3, false},
        {"another copy stored less", 10.0, 43.7f, 43.7, true},
        {"another copy stored the same", 43.7, 43.7f, 43.7, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BestPlace place = place_here();
        std::filesystem::remove_all(place.folder);
        testing::internal::CaptureStderr();
        best_load();
        const char *why = "";
        ASSERT_TRUE(best_write_file(&place, c.other, &why)) << why;
        const ino_t other_file = inode_of(place.file);
        play_run({c.run});
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        double value = 0.0;
        ASSERT_EQ(best_read_file(place.file, &value, &why), BEST_READ_OK) << why;
        EXPECT_DOUBLE_EQ(value, c.stored);
        EXPECT_DOUBLE_EQ(best_value(), c.stored);
        EXPECT_EQ(inode_of(place.file) != other_file, c.rewritten);
    }
}

// The page hands this copy another copy's stored best as a file of its own: the higher of the
// two becomes the best and is stored; a lower or damaged one changes nothing.
TEST_F(BestTest, TakenFileRaisesTheBestOnly) {
    struct Case {
        const char *name;
        const char *other; // the other copy's file
        double best;       // this copy's best, and what its file holds, afterwards
    };
    const Case cases[] = {
        {"higher", "283.3\n", 283.3},        {"lower", "75.9\n", 100.0},
        {"the same", "100.0\n", 100.0},      {"truncated", "283.3", 100.0},
        {"not a figure", "<html>\n", 100.0}, {"beyond the column", "99999999.0\n", 100.0},
    };
    const std::string other = dir + "/other";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BestPlace place = place_here();
        std::filesystem::remove_all(place.folder);
        best_load();
        play_run({100.0f});
        write_text(other, c.other);
        testing::internal::CaptureStderr();
        best_take_file(other.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_DOUBLE_EQ(best_value(), c.best);
        const char *why = "";
        double value = 0.0;
        ASSERT_EQ(best_read_file(place.file, &value, &why), BEST_READ_OK) << why;
        EXPECT_DOUBLE_EQ(value, c.best);
    }
    // A missing file is nothing to take.
    best_take_file((dir + "/none").c_str());
    EXPECT_DOUBLE_EQ(best_value(), 100.0);
}

TEST_F(BestTest, StoreReplacesOnlyWhatItCouldRead) {
    const BestPlace place = place_here();
    const struct {
        const char *name;
        const char *text;
        BestStore result;
        double stored;
    } cases[] = {
        {"no file", nullptr, BEST_STORE_WRITTEN, 50.0},
        {"damaged", "fifty\n", BEST_STORE_WRITTEN, 50.0},
        {"lower", "49.9\n", BEST_STORE_WRITTEN, 50.0},
        {"higher", "50.1\n", BEST_STORE_HIGHER_KEPT, 50.1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(place.folder);
        if (c.text != nullptr) {
            mkdir(place.folder, 0700);
            write_text(place.file, c.text);
        }
        double stored = -1.0;
        const char *why = "";
        EXPECT_EQ(best_store(&place, 50.0, 0.0, &stored, &why), c.result) << why;
        EXPECT_DOUBLE_EQ(stored, c.stored);
        double value = 0.0;
        EXPECT_EQ(best_read_file(place.file, &value, &why), BEST_READ_OK);
        EXPECT_DOUBLE_EQ(value, c.stored);
    }

    // A folder where the file goes cannot be read as a file, so it is not replaced either.
    std::filesystem::remove_all(place.folder);
    mkdir(place.folder, 0700);
    mkdir(place.file, 0700);
    double stored = -1.0;
    const char *why = "";
    EXPECT_EQ(best_store(&place, 50.0, 0.0, &stored, &why), BEST_STORE_FAILED);
    EXPECT_STRNE(why, "");
    struct stat st;
    EXPECT_TRUE(stat(place.file, &st) == 0 && S_ISDIR(st.st_mode));
}

// A best file the player may not read may hold any figure: it is never replaced, the run's best
// lives on in memory, and the reason is said once, whether the file was unreadable from the start
// or became so during the game.
TEST_F(BestTest, UnreadableFileSurvivesEveryRun) {
    const BestPlace place = place_here();
    const struct {
        const char *name;
        const char *text;
        bool from_start;
        double loaded;
    } cases[] = {
        {"unreadable from the start", "9999.0\n", true, 0.0},
        {"unreadable since the start", "5.0\n", false, 5.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(place.folder);
        mkdir(place.folder, 0700);
        write_text(place.file, c.text);
        if (c.from_start) {
            chmod(place.file, 0);
        }
        EXPECT_EQ(in_child([&] {
                      testing::internal::CaptureStderr();
                      best_load();
                      const double loaded = best_value();
                      chmod(place.file, 0);
                      play_run({154.3f});
                      play_run({200.0f});
                      const std::string said = testing::internal::GetCapturedStderr();
                      const bool once =
                          count_lines(said) == 1 && said.find(place.file) != std::string::npos;
                      if (loaded == c.loaded && once && best_value() == 200.0) {
                          return 0;
                      }
                      std::fprintf(stderr, "loaded %.1f, best %.1f, said: %s\n", loaded,
                                   best_value(), said.c_str());
                      return 1;
                  }),
                  0);
        struct stat st;
        ASSERT_EQ(stat(place.file, &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0u);
        EXPECT_EQ(read_text(place.file), c.text);
    }
}

// The lock excludes a second holder for as long as the first holds it, whoever left the lock
// file behind, whether the second waits a while or only tries; what is no regular file is
// refused without waiting.
TEST_F(BestTest, LockIsHeldByOneProcessAtATime) {
    const std::string path = dir + "/best";
    int taken[2], release[2];
    ASSERT_EQ(pipe(taken), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const char *why = "";
        int lock = -1;
        char byte = stored_lock(path.c_str(), 1.0, &lock, &why) == STORED_LOCK_TAKEN ? 'y' : 'n';
        if (write(taken[1], &byte, 1) != 1 || read(release[0], &byte, 1) != 1) {
            _exit(1);
        }
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(taken[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    for (const double wait : {0.2, 0.0}) {
        SCOPED_TRACE(wait);
        const char *why = "";
        int lock = 7;
        EXPECT_EQ(stored_lock(path.c_str(), wait, &lock, &why), STORED_LOCK_HELD)
            << "taken while another process holds it";
        EXPECT_EQ(lock, -1);
        EXPECT_STRNE(why, "");
    }
    ASSERT_EQ(write(release[1], "x", 1), 1);
    waitpid(holder, nullptr, 0);
    const char *why = "";
    int lock = -1;
    EXPECT_EQ(stored_lock(path.c_str(), 0.0, &lock, &why), STORED_LOCK_TAKEN) << why;
    stored_unlock(lock);
    for (int fd : {taken[0], taken[1], release[0], release[1]}) {
        close(fd);
    }

    // Left read-only by another user (here: root, whose powers the child gives up).
    const std::string lock_file = path + ".lock";
    chmod(lock_file.c_str(), 0400);
    EXPECT_EQ(in_child([&] {
                  const char *child_why = "";
                  int l = -1;
                  return stored_lock(path.c_str(), 1.0, &l, &child_why) == STORED_LOCK_TAKEN ? 0
                                                                                             : 1;
              }),
              0);

    unlink(lock_file.c_str());
    ASSERT_EQ(mkfifo(lock_file.c_str(), 0600), 0);
    EXPECT_EQ(stored_lock(path.c_str(), 1.0, &lock, &why), STORED_LOCK_FAILED);
    EXPECT_STRNE(why, "");
}

// Two copies of the game storing their bests at the same moments, each run higher than its last:
// the file is never lowered, whichever writes last, and ends with the highest of all.
TEST_F(BestTest, TwoCopiesStoringAtOnceNeverLowerTheFile) {
    const BestPlace place = place_here();
    constexpr int STORES = 150;
    pid_t copies[2];
    for (int copy = 0; copy < 2; copy++) {
        copies[copy] = fork();
        if (copies[copy] == 0) {
            // The copies' figures interleave: each store of one lies between two of the other's.
            // After each, the file holds at least what this copy stored.
            for (int i = 1; i <= STORES; i++) {
                double stored = 0.0;
                double now = 0.0;
                const char *why = "";
                if (best_store(&place, 2 * i + copy, 5.0, &stored, &why) == BEST_STORE_FAILED ||
                    best_read_file(place.file, &now, &why) != BEST_READ_OK || now < 2 * i + copy) {
                    _exit(1);
                }
            }
            _exit(0);
        }
    }
    double seen = 0.0;
    for (int reads = 0; reads < 2000; reads++) {
        double value = 0.0;
        const char *why = "";
        const BestRead read = best_read_file(place.file, &value, &why);
        ASSERT_TRUE(read == BEST_READ_OK || read == BEST_READ_MISSING) << why;
        ASSERT_GE(value, seen) << "lowered after " << reads << " reads";
        seen = value;
    }
    for (const pid_t copy : copies) {
        int status = -1;
        waitpid(copy, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(read_text(place.file), std::to_string(2 * STORES + 1) + ".0\n");
    EXPECT_EQ(names_in(place.folder), (std::vector<std::string>{"best", "best.lock"}));
}

// During the frames a best whose lock another program holds is not waited for: the game shows
// it, says nothing, and stores it at the next chance once the lock is free.
TEST_F(BestTest, AHeldLockPutsTheStoreOffToTheNextChance) {
    const struct {
        const char *name;
        void (*chance)();
    } chances[] = {
        {"a mode switch", [] { best_store_put_off(STORED_DURING_FRAMES); }},
        {"the next run's end, itself no best", [] { play_run({1.0f}); }},
        {"the program's end", [] { best_run_end(STORED_AT_EXIT); }},
    };
    for (const auto &c : chances) {
        SCOPED_TRACE(c.name);
        const BestPlace place = place_here();
        std::filesystem::remove_all(place.folder);
        mkdir(place.folder, 0700);
        testing::internal::CaptureStderr();
        best_load();
        LockHolder other({std::string(place.file) + ".lock"});
        ASSERT_TRUE(other.holding());
        play_run({12.3f});
        EXPECT_DOUBLE_EQ(best_value(), 12.3);
        // While the lock is held, the chances during the frames only try it.
        best_store_put_off(STORED_DURING_FRAMES);
        play_run({2.0f});
        EXPECT_EQ(names_in(place.folder), std::vector<std::string>{"best.lock"});
        other.release();
        c.chance();
        EXPECT_EQ(read_text(place.file), "12.3\n");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // Stored once: the next chance writes nothing.
        const ino_t stored = inode_of(place.file);
        best_store_put_off(STORED_DURING_FRAMES);
        EXPECT_EQ(inode_of(place.file), stored);
    }
}

// At the program's end the store waits a while for another program to finish with the lock.
TEST_F(BestTest, AtTheEndTheStoreWaitsForTheLock) {
    const BestPlace place = place_here();
    mkdir(place.folder, 0700);
    testing::internal::CaptureStderr();
    best_load();
    LockHolder other({std::string(place.file) + ".lock"});
    ASSERT_TRUE(other.holding());
    best_run_start();
    best_run_show(40.5f);
    other.release_soon();
    best_run_end(STORED_AT_EXIT);
    EXPECT_EQ(read_text(place.file), "40.5\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

} // namespace
