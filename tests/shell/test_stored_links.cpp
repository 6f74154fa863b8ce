// Tests of the files the game keeps, where they are symbolic links (dotfiles kept in a folder of
// their own, a synced folder): the best and the settings are written into the file the link
// leads to, which a link to no file yet makes, and the link stays.
#include <gtest/gtest.h>

#include <cstdlib>    // Required for: setenv, unsetenv, getenv
#include <filesystem> // Required for: std::filesystem::remove_all
#include <optional>   // Required for: std::optional
#include <string>     // Required for: std::string
#include <sys/stat.h> // Required for: lstat, mkdir
#include <unistd.h>   // Required for: symlink, mkdtemp

#include "shell/best.h"
#include "shell/settings.h"
#include "tests/support/files.h"

namespace {

// A private folder holding the data and config folders, the files' own folder (dotfiles/) and
// the environment they are found from, put back after.
class StoredLinkTest : public testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/skerrow-links.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        for (const char *folder :
             {"/data", "/data/skerrow", "/config", "/config/skerrow", "/dotfiles"}) {
            ASSERT_EQ(mkdir((dir + folder).c_str(), 0700), 0);
        }
        save("XDG_DATA_HOME", &saved_data);
        save("XDG_CONFIG_HOME", &saved_config);
        setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir + "/config").c_str(), 1);
    }
    void TearDown() override {
        restore("XDG_DATA_HOME", saved_data);
        restore("XDG_CONFIG_HOME", saved_config);
        std::filesystem::remove_all(dir);
    }

    std::string dir;

  private:
    static void save(const char *name, std::optional<std::string> *into) {
        const char *v = std::getenv(name);
        *into = v ? std::optional<std::string>(v) : std::nullopt;
    }
    static void restore(const char *name, const std::optional<std::string> &v) {
        v ? setenv(name, v->c_str(), 1) : unsetenv(name);
    }
    std::optional<std::string> saved_data, saved_config;
};

bool is_link(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Each file through a link to a file that is there, and through a link to one that is not yet.
TEST_F(StoredLinkTest, TheBestAndTheSettingsAreWrittenWhereTheirLinksLead) {
    BestPlace best = {};
    SettingsPlace settings = {};
    const char *why = "";
    ASSERT_TRUE(best_place(&best, &why)) << why;
    ASSERT_TRUE(settings_place(&settings, &why)) << why;
    for (const bool there : {true, false}) {
        SCOPED_TRACE(there ? "a link to a file" : "a link to no file yet");
        const std::string best_file = dir + "/dotfiles/best",
                          settings_file = dir + "/dotfiles/settings";
        if (there) {
            write_text(best_file, "1.0\n");
            write_text(settings_file, "# mine\nvolume=10\n");
        }
        ASSERT_EQ(symlink("../../dotfiles/best", best.file), 0);
        ASSERT_EQ(symlink(settings_file.c_str(), settings.file), 0);

        ASSERT_TRUE(best_write_file(&best, 42.5, &why)) << why;
        ASSERT_EQ(settings_write_file(&settings, {99, false}, 0, &why), SETTINGS_WRITTEN) << why;
        EXPECT_TRUE(is_link(best.file));
        EXPECT_TRUE(is_link(settings.file));
        double value = 0;
        EXPECT_EQ(best_read_file(best_file.c_str(), &value, &why), BEST_READ_OK) << why;
        EXPECT_EQ(value, 42.5);
        const std::string text = read_text(settings_file);
        EXPECT_NE(text.find("volume=99\n"), std::string::npos) << text;
        EXPECT_NE(text.find("mode=window\n"), std::string::npos) << text;
        EXPECT_EQ(names_in(dir + "/dotfiles"), (std::vector<std::string>{"best", "settings"}));

        std::filesystem::remove(best.file);
        std::filesystem::remove(settings.file);
        std::filesystem::remove(best_file);
        std::filesystem::remove(settings_file);
    }
}

} // namespace
