// Tests of whole-file replacement: what a path leads to through symbolic links and which links
// are refused, the temporary names within the name limit, a set of files put in place all or
// none, and the temporary files a stop signal removes.
#include <gtest/gtest.h>

#include <csignal>        // Required for: raise, SIGTERM, SIGINT, SIGHUP
#include <cstdlib>        // Required for: std::system
#include <cstring>        // Required for: std::strlen
#include <filesystem>     // Required for: std::filesystem::remove_all
#include <string>         // Required for: std::string
#include <sys/resource.h> // Required for: setrlimit, RLIMIT_FSIZE
#include <sys/stat.h>     // Required for: lstat, stat, mkdir, chmod, umask
#include <sys/wait.h>     // Required for: waitpid, WIFSIGNALED, WTERMSIG
#include <unistd.h>       // Required for: symlink, lchown, chown, fork, _exit, geteuid
#include <vector>         // Required for: std::vector

#include "platform/replace_file.h"
#include "tests/support/as_player.h"
#include "tests/support/files.h"

namespace {

// Another user, for links and files a test may give away (as root only).
constexpr uid_t OTHER_USER = 12345;

// A private folder per test, emptied and removed after it.
class ReplaceFileTest : public testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/skerrow-replace.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        saved_umask = umask(022);
    }
    void TearDown() override {
        umask(saved_umask);
        std::filesystem::remove_all(dir);
    }

    std::string make_folder(const std::string &name, mode_t mode = 0755) {
        const std::string path = dir + "/" + name;
        EXPECT_EQ(mkdir(path.c_str(), 0755), 0) << path;
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
        return path;
    }

    std::string link(const std::string &name, const std::string &to) {
        const std::string path = dir + "/" + name;
        EXPECT_EQ(symlink(to.c_str(), path.c_str()), 0) << path;
        return path;
    }

    bool replace(const std::string &path, const std::string &text, std::string *why) {
        const char *reason = "";
        const bool done =
            platform_replace_file(path.c_str(), text.data(), text.size(), 0640, &reason);
        *why = reason;
        return done;
    }

    std::string dir;
    mode_t saved_umask = 0;
};

bool is_link(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// What stands in a folder but the names given: a temporary file left behind shows here.
std::vector<std::string> others_in(const std::string &folder, std::vector<std::string> known) {
    std::vector<std::string> others;
    for (const std::string &name : names_in(folder)) {
        bool found = false;
        for (const std::string &k : known) {
            found = found || k == name;
        }
        if (!found) {
            others.push_back(name);
        }
    }
    return others;
}

// ---------------------------------------------------------------------------------------------
// Links: the file a link leads to is replaced, the link stays
// ---------------------------------------------------------------------------------------------

// A link, or a chain of links relative to their own folders, leads to the file replaced,
// written beside it; a link to a file not there yet makes it there.
TEST_F(ReplaceFileTest, LinksStayAndTheFileTheyLeadToIsReplaced) {
    const std::string elsewhere = make_folder("elsewhere");
    const std::string sub = make_folder("sub");
    write_text(elsewhere + "/real", "old");
    const struct {
        const char *what;
        std::string path, target;
        std::vector<std::string> links;
    } cases[] = {
        {"an absolute link", link("abs", elsewhere + "/real"), elsewhere + "/real", {"abs"}},
        {"a chain of relative links",
         (link("sub/second", "../elsewhere/real"), link("first", "sub/second")),
         elsewhere + "/real",
         {"first", "sub/second"}},
        {"a link to a file not there yet",
         link("new", "elsewhere/made"),
         elsewhere + "/made",
         {"new"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PlatformTarget target;
        platform_find_target(c.path.c_str(), &target);
        EXPECT_EQ(target.refused, nullptr);
        EXPECT_TRUE(target.regular);
        EXPECT_EQ(target.path, c.target);
        std::string why;
        ASSERT_TRUE(replace(c.path, std::string("new ") + c.what, &why)) << why;
        EXPECT_EQ(read_text(c.target), std::string("new ") + c.what);
        for (const std::string &l : c.links) {
            EXPECT_TRUE(is_link(dir + "/" + l)) << l << " was replaced";
        }
        EXPECT_EQ(others_in(elsewhere, {"real", "made"}), std::vector<std::string>{});
        EXPECT_EQ(others_in(dir, {"elsewhere", "sub", "abs", "first", "new"}),
                  std::vector<std::string>{});
    }
}

// Links another user could have aimed are refused, and nothing is written: one of another user
// in a sticky folder anyone may write to (as /tmp), and one of another user that leads to no
// file. The user's own links there are followed; so is another user's link to a file that is
// there, in a folder of the user's own.
TEST_F(ReplaceFileTest, LinksAnotherUserCouldHaveAimedAreRefused) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a link to another user";
    }
    const std::string shared = make_folder("shared", 01777);
    const std::string target = dir + "/target";
    write_text(target, "old");
    const struct {
        const char *what;
        std::string link;
        std::string to;
        bool others;
        bool refused;
    } cases[] = {
        {"another user's link in a shared folder", shared + "/theirs", target, true, true},
        {"the user's own link in a shared folder", shared + "/mine", target, false, false},
        {"another user's link to no file", dir + "/dangling", dir + "/made", true, true},
        {"the user's own link to no file", dir + "/own", dir + "/made", false, false},
        {"another user's link to a file", dir + "/given", target, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(symlink(c.to.c_str(), c.link.c_str()), 0);
        if (c.others) {
            ASSERT_EQ(lchown(c.link.c_str(), OTHER_USER, OTHER_USER), 0);
        }
        const std::string before = read_text(c.to);
        std::string why;
        EXPECT_EQ(replace(c.link, "new", &why), !c.refused) << why;
        EXPECT_TRUE(is_link(c.link));
        if (c.refused) {
            EXPECT_NE(why.find("a symbolic link of another user"), std::string::npos) << why;
            EXPECT_EQ(read_text(c.to), before);
        } else {
            EXPECT_EQ(read_text(c.to), "new");
        }
        std::remove((dir + "/made").c_str());
        write_text(target, "old");
    }
}

// What a link leads to that is no regular file is not replaced, nor is a loop of links.
TEST_F(ReplaceFileTest, LinksToWhatIsNoFileAreNotFollowedIntoIt) {
    const std::string folder = make_folder("folder");
    const struct {
        const char *what;
        std::string path;
        const char *why;
    } cases[] = {
        {"a link to a device", link("null", "/dev/null"), "not a regular file but a device"},
        {"a link to a folder", link("to-folder", folder), "not a regular file but a folder"},
        {"a loop", (link("loop-a", dir + "/loop-b"), link("loop-b", dir + "/loop-a")),
         "Too many levels of symbolic links"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(replace(c.path, "new", &why));
        EXPECT_EQ(why, c.why);
        EXPECT_TRUE(is_link(c.path));
    }
    EXPECT_EQ(names_in(folder), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------------------------
// Temporary names
// ---------------------------------------------------------------------------------------------

// Any name the file system takes can be replaced: the temporary name is the target's cut to
// leave room for its suffix, where a character starts.
TEST_F(ReplaceFileTest, NamesUpToTheLimitAreReplaced) {
    const struct {
        const char *what;
        std::string name;
    } cases[] = {
        {"251 bytes", std::string(251, 'a')},
        {"255 bytes", std::string(255, 'b')},
        {"255 bytes of two-byte characters and one", std::string(1, 'c') +
                                                         [] {
                                                             std::string s;
                                                             for (int i = 0; i < 127; i++) {
                                                                 s += "\xc3\xa9";
                                                             }
                                                             return s;
                                                         }()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.name.size(), 255u);
        const std::string path = dir + "/" + c.name;
        write_text(path, "old");
        PlatformPendingFile file;
        const char *why = "";
        ASSERT_TRUE(platform_write_pending(path.c_str(), "new", 3, 0644, &file, &why)) << why;
        const std::string temp = file.temp;
        ASSERT_LE(temp.size(), 255u);
        const size_t kept = temp.size() - 7;
        EXPECT_EQ(temp[kept], '.');
        EXPECT_EQ(c.name.compare(0, kept, temp, 0, kept), 0);
        // Cut where a character starts.
        EXPECT_TRUE(kept == c.name.size() ||
                    (static_cast<unsigned char>(c.name[kept]) & 0xC0) != 0x80)
            << kept;
        EXPECT_EQ(read_text(dir + "/" + temp), "new");
        ASSERT_TRUE(platform_commit_file(&file, &why)) << why;
        EXPECT_EQ(read_text(path), "new");
        EXPECT_EQ(names_in(dir), std::vector<std::string>{c.name});
        std::remove(path.c_str());
    }
}

// A folder the user may write in but not list (mode 0300) takes the file, as a player's would:
// the write runs without root's power to pass every permission check.
TEST_F(ReplaceFileTest, FoldersThatCannotBeListedAreWrittenIn) {
    const std::string folder = make_folder("unlisted");
    write_text(folder + "/file", "old");
    ASSERT_EQ(chmod(folder.c_str(), 0300), 0);
    const int status = in_child([&] {
        const char *why = "";
        return platform_replace_file((folder + "/file").c_str(), "new", 3, 0644, &why) ? 0 : 1;
    });
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_text(folder + "/file"), "new");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"file"});
}

// ---------------------------------------------------------------------------------------------
// A set of files: all in place, or none
// ---------------------------------------------------------------------------------------------

// When the second of two files cannot take its place, the first keeps its old file: a sticky
// folder where the second's old file is another user's (found before anything is renamed), and
// a second target that is a mount point (renamed over only to fail, the first then put back).
// No temporary file stays.
TEST_F(ReplaceFileTest, FilesArePutInPlaceAllOrNone) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give files away and mount";
    }
    const std::string sticky = make_folder("sticky", 01777);
    ASSERT_EQ(chown(sticky.c_str(), OTHER_USER, OTHER_USER), 0);
    const std::string plain = make_folder("plain");
    const std::string source = dir + "/source";
    write_text(source, "mounted");
    const struct {
        const char *what;
        std::string folder;
        bool mount;
        const char *why;
    } cases[] = {
        {"another user's file in a sticky folder", sticky, false, "Operation not permitted"},
        {"a mount point", plain, true, "Device or resource busy"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string first = c.folder + "/first", second = c.folder + "/second";
        write_text(first, "old first");
        write_text(second, "old second");
        if (!c.mount) {
            ASSERT_EQ(chown(second.c_str(), OTHER_USER, OTHER_USER), 0);
        } else if (std::system(
                       ("mount --bind '" + source + "' '" + second + "' 2>/dev/null").c_str()) !=
                   0) {
            std::printf("no bind mount could be made: the mount point is not tried\n");
            continue;
        }
        const int status = in_child([&] {
            PlatformPendingFile files[2];
            const char *why = "";
            size_t failed = 9;
            if (!platform_write_pending(first.c_str(), "new", 3, 0644, &files[0], &why) ||
                !platform_write_pending(second.c_str(), "new", 3, 0644, &files[1], &why)) {
                return 10;
            }
            if (platform_commit_files(files, 2, &failed, &why)) {
                return 11;
            }
            return failed == 1 && std::string(why) == c.why ? 0 : 12;
        });
        EXPECT_EQ(status, 0);
        EXPECT_EQ(read_text(first), "old first");
        EXPECT_EQ(read_text(second), c.mount ? "mounted" : "old second");
        if (c.mount) {
            EXPECT_EQ(std::system(("umount '" + second + "'").c_str()), 0);
        }
        EXPECT_EQ(names_in(c.folder), (std::vector<std::string>{"first", "second"}));
    }
}

// Both files in place, the old ones gone: none stays under a temporary name.
TEST_F(ReplaceFileTest, CommittedFilesLeaveNothingBehind) {
    const std::string first = dir + "/first", second = dir + "/second";
    write_text(first, "old");
    PlatformPendingFile files[2];
    const char *why = "";
    ASSERT_TRUE(platform_write_pending(first.c_str(), "one", 3, 0644, &files[0], &why)) << why;
    ASSERT_TRUE(platform_write_pending(second.c_str(), "two", 3, 0644, &files[1], &why)) << why;
    size_t failed = 0;
    ASSERT_TRUE(platform_commit_files(files, 2, &failed, &why)) << why;
    EXPECT_EQ(read_text(first), "one");
    EXPECT_EQ(read_text(second), "two");
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"first", "second"}));
}

// ---------------------------------------------------------------------------------------------
// Stop signals
// ---------------------------------------------------------------------------------------------

// A stop signal while files are pending removes them and ends the program as the signal does; a
// write past the file size limit fails instead of ending it.
TEST_F(ReplaceFileTest, StopSignalsRemoveThePendingFiles) {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        const std::string path = dir + "/out";
        const pid_t pid = fork();
        if (pid == 0) {
            platform_remove_pending_on_signals();
            PlatformPendingFile files[2];
            const char *why = "";
            platform_write_pending(path.c_str(), "one", 3, 0644, &files[0], &why);
            platform_write_pending((path + "2").c_str(), "two", 3, 0644, &files[1], &why);
            raise(sig);
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(names_in(dir), std::vector<std::string>{});
    }

    const int status = in_child([&] {
        platform_remove_pending_on_signals();
        const rlimit limit = {1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string big(5000, 'x');
        const char *why = "";
        const bool done =
            platform_replace_file((dir + "/big").c_str(), big.data(), big.size(), 0644, &why);
        return !done && std::string(why) == "File too large" ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(names_in(dir), std::vector<std::string>{});
}

} // namespace
