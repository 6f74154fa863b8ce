// Tests of the screens' state machine, driven through its input record frame by frame, drawing
// into a real GL context: title, play, lost, the pause, Esc, the launch rules and the best run.
#include <gtest/gtest.h>

#include <cstdio>     // Required for: std::fflush, std::fopen, std::fread
#include <cstdlib>    // Required for: setenv, unsetenv, mkdtemp
#include <cstring>    // Required for: std::memcmp
#include <filesystem> // Required for: std::filesystem::remove_all, exists
#include <memory>     // Required for: std::unique_ptr
#include <fcntl.h>    // Required for: open
#include <string>     // Required for: std::string
#include <sys/stat.h> // Required for: mkdir
#include <unistd.h>   // Required for: dup, dup2, close

#include "render/font.h"
#include "render/screen.h"
#include "shell/best.h"
#include "shell/music.h"
#include "shell/settings.h"
#include "shell/screens.h"
#include "shell/shell.h"
#include "tests/support/files.h"
#include "tests/support/gl_context.h"
#include "tests/support/lock_holder.h"
#include "world/world.h"
#include "world/world_draw.h"

namespace {

constexpr double FRAME = 1.0 / FRAME_RATE;
// The longest run of frames any screen waits for: the lost banner, the first capture.
constexpr int MANY_FRAMES = 600;

// Standard output for the calls made through it, kept in a file the test reads back; the test
// framework's own output stays where it was.
class CapturedStdout {
  public:
    explicit CapturedStdout(const std::string &path)
        : path_(path), fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0600)) {}
    ~CapturedStdout() {
        close(fd_);
    }
    template <typename F> void run(F call) {
        std::fflush(stdout);
        const int saved = dup(1);
        dup2(fd_, 1);
        call();
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
    }
    // What was printed so far.
    std::string text() const {
        std::string out;
        if (std::FILE *f = std::fopen(path_.c_str(), "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
                out.append(buffer, n);
            }
            std::fclose(f);
        }
        return out;
    }
    CapturedStdout(const CapturedStdout &) = delete;
    CapturedStdout &operator=(const CapturedStdout &) = delete;

  private:
    std::string path_;
    int fd_;
};

bool same_world(const World &a, const World &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

ScreenInput pressed(bool press, bool button) {
    ScreenInput input = {};
    input.press = press;
    input.button = button;
    return input;
}

ScreenInput pause_key() {
    ScreenInput input = {};
    input.pause_key = true;
    return input;
}

ScreenInput lost_focus() {
    ScreenInput input = {};
    input.lost_focus = true;
    return input;
}

ScreenInput escape() {
    ScreenInput input = {};
    input.escape = true;
    return input;
}

// The screens with a GL context, the font and the sprites as start-up leaves them, the best run
// kept in a folder of the test's own, standard output in a file; each test starts on the title.
class ScreensTest : public GlTest {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(gl_context_open());
        build_font(0);
        world_setup_drawing();
        screens_setup_logo();
    }

    void SetUp() override {
        GlTest::SetUp();
        char name[] = "/tmp/skerrow-screens.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        out = std::make_unique<CapturedStdout>(dir + "/stdout");
        back_to_title();
        best_load();
        shell.volume = VOLUME_DEFAULT;
        mouse_x = 320;
        mouse_y = 240;
    }

    void TearDown() override {
        back_to_title();
        out.reset();
        unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(dir);
    }

    // One frame of screen work with this input.
    void frame(const ScreenInput &input, double dt = FRAME) {
        out->run([&] { screens_frame(dt, input); });
    }

    void end_debug_line() {
        out->run([] { screens_end_debug_line(); });
    }

    // Frames with nothing pressed until done() holds; false after MANY_FRAMES.
    template <typename F> bool frames_until(F done) {
        for (int i = 0; i < MANY_FRAMES; i++) {
            if (done()) {
                return true;
            }
            frame({});
        }
        return done();
    }

    // Esc ends a run or a pause; the lost banner runs out by itself.
    void back_to_title() {
        ScreenInput escape = {};
        escape.escape = true;
        for (int i = 0; i < MANY_FRAMES && screens_current() != SCREEN_TITLE; i++) {
            frame(screens_current() == SCREEN_LOST ? ScreenInput{} : escape);
        }
        ASSERT_EQ(screens_current(), SCREEN_TITLE);
    }

    // Space on the title; the run begins the frame after.
    void start_run() {
        ScreenInput space = {};
        space.space = true;
        frame(space);
        frame({});
        ASSERT_EQ(screens_current(), SCREEN_PLAY);
    }

    // A run whose satellite circles planet 0.
    void start_circling() {
        start_run();
        ASSERT_TRUE(frames_until([] { return world.orbit_planet != -1; }));
    }

    // Launches down and to the left, the button held until the run is lost: the planet catches
    // the satellite again and again, and each time the held button launches it once more.
    void launch_into_the_void() {
        mouse_x = 1;
        mouse_y = 479;
        frame(pressed(true, true));
        for (int i = 0; i < MANY_FRAMES && screens_current() == SCREEN_PLAY; i++) {
            frame(pressed(false, true));
        }
    }

    std::string best_file() {
        return dir + "/skerrow/best";
    }

    std::string dir;
    std::unique_ptr<CapturedStdout> out;
};

// ----------------------------------------------------------------------------------------------
// The screens one after the other.
// ----------------------------------------------------------------------------------------------

TEST_F(ScreensTest, TitlePlayLostAndTitleAgain) {
    frames_until([] { return false; });
    EXPECT_EQ(screens_current(), SCREEN_TITLE) << "the title went on by itself";
    start_circling();
    launch_into_the_void();
    EXPECT_EQ(screens_current(), SCREEN_LOST);
    EXPECT_TRUE(world_lost());
    // The lost screen draws no world: the satellite stays where the loss left it.
    const World at_loss = world;
    ASSERT_TRUE(frames_until([] { return screens_current() != SCREEN_LOST; }));
    EXPECT_EQ(screens_current(), SCREEN_TITLE);
    EXPECT_TRUE(same_world(world, at_loss));
    start_run();
}

struct AwayCase {
    const char *name;
    ScreenInput input;
};

class ScreensAwayTest : public ScreensTest, public testing::WithParamInterface<AwayCase> {};

// P, or the window losing its focus: the run stops where it stands, the music goes down, and
// nothing moves until P or a press goes on, by one ordinary step.
TEST_P(ScreensAwayTest, PausesTheRunUntilPOrAPress) {
    start_circling();
    frame(GetParam().input);
    EXPECT_EQ(screens_current(), SCREEN_PAUSED);
    EXPECT_EQ(music_level(), VOLUME_DEFAULT / 3);
    const World paused = world;
    for (int i = 0; i < 90; i++) {
        frame({}, MAX_FRAME_TIME);
    }
    // A press and the button held are no launch, and the focus lost again changes nothing.
    frame(lost_focus());
    EXPECT_EQ(screens_current(), SCREEN_PAUSED);
    EXPECT_TRUE(same_world(world, paused)) << "the world moved during the pause";

    frame(GetParam().input.pause_key ? pause_key() : pressed(true, true));
    EXPECT_EQ(screens_current(), SCREEN_PLAY);
    EXPECT_EQ(music_level(), VOLUME_DEFAULT);
    EXPECT_TRUE(same_world(world, paused));

    // However long the frame the clock gives, the first step after a pause is an ordinary one.
    out->run([] { world_step(static_cast<float>(FRAME)); });
    const World expected = world;
    world = paused;
    frame(pressed(false, true), MAX_FRAME_TIME);
    EXPECT_TRUE(same_world(world, expected)) << "the first step after the pause";
    EXPECT_NE(world.orbit_planet, -1) << "the button held since the pause launched";
    EXPECT_NE(out->text().find("Paused\n"), std::string::npos);
    EXPECT_NE(out->text().find("Resumed (step 0.0333 s)\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Ways, ScreensAwayTest,
                         testing::Values(AwayCase{"p", pause_key()},
                                         AwayCase{"focus_lost", lost_focus()}),
                         [](const testing::TestParamInfo<AwayCase> &i) {
                             return std::string(i.param.name);
                         });

// The title and the lost screen are not paused.
TEST_F(ScreensTest, OnlyPlayPauses) {
    frame(pause_key());
    frame(lost_focus());
    EXPECT_EQ(screens_current(), SCREEN_TITLE);
    start_circling();
    launch_into_the_void();
    ASSERT_EQ(screens_current(), SCREEN_LOST);
    frame(pause_key());
    frame(lost_focus());
    EXPECT_EQ(screens_current(), SCREEN_LOST);
    EXPECT_EQ(music_level(), VOLUME_DEFAULT);
}

// Esc ends the run from play and from the pause alike, with the music back at its volume.
TEST_F(ScreensTest, EscapeEndsTheRunFromPlayAndFromThePause) {
    start_circling();
    frame(escape());
    EXPECT_EQ(screens_current(), SCREEN_TITLE);
    start_circling();
    frame(pause_key());
    ASSERT_EQ(screens_current(), SCREEN_PAUSED);
    frame(escape());
    EXPECT_EQ(screens_current(), SCREEN_TITLE);
    EXPECT_EQ(music_level(), VOLUME_DEFAULT);
}

// ----------------------------------------------------------------------------------------------
// The launch: a press in the focused, running game; holding relaunches at each capture.
// ----------------------------------------------------------------------------------------------

struct LaunchCase {
    const char *name;
    ScreenInput before; // the frame before, circling
    ScreenInput now;    // the frame that may launch
    bool launched;
};

class ScreensLaunchTest : public ScreensTest, public testing::WithParamInterface<LaunchCase> {};

TEST_P(ScreensLaunchTest, LaunchesOnAPressInTheFocusedWindow) {
    const LaunchCase &c = GetParam();
    start_circling();
    mouse_x = 600;
    mouse_y = 100;
    frame(c.before);
    ASSERT_NE(world.orbit_planet, -1);
    frame(c.now);
    EXPECT_EQ(world.orbit_planet == -1, c.launched);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, ScreensLaunchTest,
    testing::Values(
        LaunchCase{"press", {}, pressed(true, true), true},
        LaunchCase{"held_from_a_press", pressed(true, false), pressed(false, true), false},
        // The press that gave the window its focus: the button down, no press.
        LaunchCase{"focusing_press", {}, pressed(false, true), false},
        LaunchCase{"focusing_press_held", pressed(false, true), pressed(false, true), false},
        // A click too short for a frame to see the button down.
        LaunchCase{"press_released", {}, pressed(true, false), false}),
    [](const testing::TestParamInfo<LaunchCase> &i) { return std::string(i.param.name); });

// Held from a press, the button launches again whenever a planet has caught the satellite: each
// frame is the launch rule, then the step, as the world's own rules make them.
TEST_F(ScreensTest, HoldingTheButtonRelaunchesAtEachCapture) {
    start_circling();
    int captures = 0;
    for (int i = 0; i < 150 && screens_current() == SCREEN_PLAY; i++) {
        const World before = world;
        captures += world.orbit_planet != -1 ? 1 : 0;
        out->run([] {
            world_launch(mouse_x, mouse_y);
            world_step(static_cast<float>(FRAME));
        });
        const World expected = world;
        world = before;
        frame(pressed(i == 0, true));
        ASSERT_TRUE(same_world(world, expected)) << "frame " << i;
    }
    EXPECT_GT(captures, 1) << "no capture to launch again from";
}

// ----------------------------------------------------------------------------------------------
// The best run: stored once when a run ends, never lowered.
// ----------------------------------------------------------------------------------------------

TEST_F(ScreensTest, TheBestIsStoredOnceWhenTheRunEnds) {
    start_circling();
    world.distance_run = 120.0f;
    frame({});
    EXPECT_FALSE(std::filesystem::exists(best_file())) << "stored during the run";
    // A pause keeps the run open.
    frame(pause_key());
    frame({});
    EXPECT_FALSE(std::filesystem::exists(best_file())) << "stored at the pause";
    frame(escape());
    ASSERT_EQ(screens_current(), SCREEN_TITLE);
    EXPECT_TRUE(std::filesystem::exists(best_file()));
    EXPECT_NEAR(best_value(), 120.0, 0.1);
    // Removed, it is not written again by the title's frames.
    std::filesystem::remove(best_file());
    frames_until([] { return false; });
    frame(escape());
    EXPECT_FALSE(std::filesystem::exists(best_file())) << "stored twice";
    // A lower run stores nothing.
    start_circling();
    world.distance_run = 50.0f;
    frame({});
    frame(escape());
    EXPECT_FALSE(std::filesystem::exists(best_file())) << "a lower run was stored";
    EXPECT_NEAR(best_value(), 120.0, 0.1);
}

// Another program holds the locks as a run ends: the screens go on at once, the title shows the
// run's best, and the next run's end stores it, with the settings a mode switch put off.
TEST_F(ScreensTest, HeldLocksPutTheStoresOffToTheNextRunsEnd) {
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    testing::internal::CaptureStderr();
    settings_load();
    const std::string folder = dir + "/skerrow";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    LockHolder other({folder + "/best.lock", folder + "/settings.lock"});
    ASSERT_TRUE(other.holding());
    shell.volume = 60;
    shell_keep_settings(STORED_DURING_FRAMES);
    start_circling();
    world.distance_run = 120.0f;
    frame({});
    frame(escape());
    ASSERT_EQ(screens_current(), SCREEN_TITLE);
    EXPECT_NEAR(best_value(), 120.0, 0.1);
    start_circling();
    frame(escape());
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"best.lock", "settings.lock"}));
    other.release();
    // A lower run: its end is the chance for what was put off.
    start_circling();
    frame(escape());
    EXPECT_EQ(read_text(best_file()), "120.0\n");
    EXPECT_NE(read_text(folder + "/settings").find("volume=60\n"), std::string::npos);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    unsetenv("XDG_CONFIG_HOME");
}

// ----------------------------------------------------------------------------------------------
// The debug log: the frames' line, which ends in a carriage return, is ended before other lines
// and at the end.
// ----------------------------------------------------------------------------------------------

TEST_F(ScreensTest, TheFramesLineIsEndedBeforeOtherLines) {
    end_debug_line();
    const size_t start = out->text().size();
    end_debug_line();
    EXPECT_EQ(out->text().size(), start) << "a newline with no frame line open";
    start_circling();
    frame(pause_key());
    std::string text = out->text().substr(start);
    EXPECT_NE(text.find(" \r\nPaused\n"), std::string::npos) << text;
    frame(pause_key());
    frame({});
    end_debug_line();
    text = out->text();
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("Paused\nResumed (step 0.0333 s)\nangle:"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 3), " \r\n");
    const size_t ended = text.size();
    end_debug_line();
    EXPECT_EQ(out->text().size(), ended);
}

} // namespace
