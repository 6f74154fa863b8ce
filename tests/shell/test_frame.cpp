// Tests of the frame loop through its own frame function, on a clock the test moves: the pacing
// (the rate, a loop that falls a little behind, one that falls far behind), the kept files'
// locks held by another program, and a GL error that ends the game.
#include <gtest/gtest.h>

#include <GL/gl.h>      // Required for: glTexImage2D, GL_RGBA32F
#include <GLFW/glfw3.h> // Required for: glfwGetCurrentContext
#include <cstdlib>      // Required for: setenv, unsetenv, mkdtemp, std::exit
#include <filesystem>   // Required for: std::filesystem::remove_all
#include <string>       // Required for: std::string
#include <sys/stat.h>   // Required for: mkdir
#include <vector>       // Required for: std::vector

#include "shell/app.h"
#include "shell/best.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "shell/window.h"
#include "tests/support/files.h"
#include "tests/support/gl_context.h"
#include "tests/support/lock_holder.h"

namespace {

constexpr double PERIOD = 1.0 / FRAME_RATE;
constexpr double START = 1000.0;

// A clock that stands still while a frame is drawn. A sleep until a time still to come wakes at
// that time plus an overshoot, as the system's sleeps wake a little late; one that is due
// already returns at once. A stall (a suspend, SIGSTOP) may be added to the next sleep.
struct FakeClock {
    double now = START;
    double overshoot = 0.0;
    double stall = 0.0;
};

FakeClock fake;

double fake_now() {
    return fake.now;
}

void fake_sleep_until(double due) {
    if (due > fake.now) {
        fake.now = due + fake.overshoot;
    }
    fake.now += fake.stall;
    fake.stall = 0.0;
}

// The frame loop on the test's GL window and the fake clock, started as start-up starts it.
class FramePacingTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        fake = FakeClock{};
        shell = Shell{};
        shell.window = glfwGetCurrentContext();
        shell.clock.now = fake_now;
        shell.clock.sleep_until = fake_sleep_until;
        app_start_clock();
    }

    // Runs one frame of the paced loop; the clock reading the frame started at and the step it
    // gave the screens.
    struct Frame {
        double start, step;
    };
    Frame paced_frame() {
        EXPECT_TRUE(app_paced_frame());
        return {shell.clock.previous, shell.clock.frame_time};
    }
};

// Each frame starts a frame period after the one before: the deadline runs on from the last,
// so sleeps that wake late do not add up, and the title counts what the clock saw.
TEST_F(FramePacingTest, RunsAtThirtyFramesASecondThoughSleepsWakeLate) {
    fake.overshoot = 0.002;
    EXPECT_EQ(paced_frame().start, START);
    for (int i = 1; i < 100; i++) {
        const Frame f = paced_frame();
        ASSERT_NEAR(f.start, START + i * PERIOD + fake.overshoot, 1e-9) << "frame " << i;
        if (i > 1) {
            ASSERT_NEAR(f.step, PERIOD, 1e-9) << "frame " << i;
        }
    }
    EXPECT_EQ(std::string(shell.title_text), "Skerrow (30.0 FPS)");
}

// Late by less than a frame, the loop catches up: the next frame comes early, and the ones after
// keep the time they always had.
TEST_F(FramePacingTest, CatchesUpAfterFallingLessThanAFrameBehind) {
    for (int i = 0; i < 10; i++) {
        paced_frame();
    }
    // Frame 10's sleep wakes late.
    fake.stall = 0.8 * PERIOD;
    paced_frame();
    const Frame late = paced_frame();
    EXPECT_NEAR(late.start, START + 11.8 * PERIOD, 1e-9);
    EXPECT_NEAR(late.step, 1.8 * PERIOD, 1e-9);
    const Frame early = paced_frame();
    EXPECT_NEAR(early.start, START + 12 * PERIOD, 1e-9);
    EXPECT_NEAR(early.step, 0.2 * PERIOD, 1e-9);
    for (int i = 13; i < 20; i++) {
        EXPECT_NEAR(paced_frame().start, START + i * PERIOD, 1e-9) << "frame " << i;
    }
}

// Late by more than a frame (a stall), the loop starts afresh where the stall ended: the frames
// after it come a period apart, not in a burst that races through the time lost, and the world
// steps no more than MAX_FRAME_TIME for the stall.
TEST_F(FramePacingTest, StartsAfreshAfterFallingFurtherBehind) {
    for (int i = 0; i < 10; i++) {
        paced_frame();
    }
    // Frame 10's sleep lasts half a second more.
    fake.stall = 0.5;
    paced_frame();
    const Frame stalled = paced_frame();
    const double resumed = START + 11 * PERIOD + 0.5;
    EXPECT_NEAR(stalled.start, resumed, 1e-9);
    EXPECT_EQ(stalled.step, MAX_FRAME_TIME);
    // The deadline is now: the frame after the stall starts at once, and the rest keep time
    // from there.
    EXPECT_NEAR(paced_frame().start, resumed, 1e-9);
    for (int i = 1; i < 10; i++) {
        const Frame f = paced_frame();
        EXPECT_NEAR(f.start, resumed + i * PERIOD, 1e-9) << "frame " << i << " after the stall";
        EXPECT_NEAR(f.step, PERIOD, 1e-9) << "frame " << i << " after the stall";
    }
}

// ----------------------------------------------------------------------------------------------
// The kept files in the frames.
// ----------------------------------------------------------------------------------------------

// The best and the settings kept in a folder of the test's own; the window as it was at the end.
class StoredFilesInFramesTest : public FramePacingTest {
  protected:
    void SetUp() override {
        FramePacingTest::SetUp();
        char name[] = "/tmp/skerrow-frames.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        folder = dir + "/skerrow";
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        shell.window_mode = WINDOW_MODE_WINDOW;
    }
    void TearDown() override {
        if (shell.window_mode == WINDOW_MODE_FULLSCREEN) {
            window_switch_mode();
        }
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(dir);
    }
    std::string dir, folder;
};

// Another program holds the locks of the best and of the settings as a run ends and as F11
// switches the mode: those frames and the ones after them go on without waiting (the holder
// lets go only once they are drawn), and the writes wait, unsaid, for the next chance.
TEST_F(StoredFilesInFramesTest, HeldLocksPutTheWritesOffToTheNextChance) {
    const struct {
        const char *name;
        void (*chance)();
    } chances[] = {
        {"a mode switch",
         [] {
             shell.mode_switch_asked = true;
             EXPECT_TRUE(app_paced_frame());
         }},
        {"a run's end, itself no best",
         [] {
             best_run_start();
             shell_end_run();
         }},
        {"the program's end", [] { shell_store_at_exit(); }},
    };
    for (const auto &c : chances) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
        testing::internal::CaptureStderr();
        shell.volume = settings_load().volume + 9;
        best_load();
        LockHolder other({folder + "/best.lock", folder + "/settings.lock"});
        ASSERT_TRUE(other.holding());
        best_run_start();
        best_run_show(25.0f);
        shell_end_run();
        EXPECT_DOUBLE_EQ(best_value(), 25.0) << "the title shows the run's best at once";
        shell.mode_switch_asked = true;
        for (int frame = 0; frame < 10; frame++) {
            EXPECT_TRUE(app_paced_frame()) << "frame " << frame;
        }
        EXPECT_TRUE(settings_put_off());
        EXPECT_EQ(names_in(folder), (std::vector<std::string>{"best.lock", "settings.lock"}));
        other.release();

        c.chance();
        EXPECT_EQ(read_text(folder + "/best"), "25.0\n");
        const std::string kept = read_text(folder + "/settings");
        Settings read = {};
        settings_parse(
            kept.data(), kept.size(), &read, [](int, const char *, void *) { ADD_FAILURE(); },
            nullptr);
        EXPECT_EQ(read.volume, shell.volume);
        EXPECT_EQ(read.fullscreen, shell.window_mode == WINDOW_MODE_FULLSCREEN);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

// A GL error nothing can be drawn past, here the driver's own answer to a texture it has no
// memory for, ends the game after its frame: one line, status 1, and the run in play keeps its
// best as at any other end. In a process of its own, which ends GLFW.
TEST(GlFailureTest, OutOfMemoryEndsTheGameWithTheRunsBestStored) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The game's process runs this test again from its start: it finds the folder this one made
    // in the environment it is handed.
    std::string dir;
    if (const char *made = std::getenv("SKERROW_GL_FAILURE_DIR")) {
        dir = made;
    } else {
        char name[] = "/tmp/skerrow-gl-failure.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
        setenv("SKERROW_GL_FAILURE_DIR", dir.c_str(), 1);
    }
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    EXPECT_EXIT(
        {
            if (!gl_context_open()) {
                std::exit(3);
            }
            shell = Shell{};
            shell.window = glfwGetCurrentContext();
            shell.window_mode = WINDOW_MODE_WINDOW;
            app_start_clock();
            settings_load();
            best_load();
            best_run_start();
            best_run_show(33.0f);
            GLuint texture = 0;
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, 16384, 16384, 0, GL_RGBA, GL_FLOAT, nullptr);
            const bool goes_on = app_paced_frame();
            std::exit(goes_on || !app_should_end() ? 2 : app_finish());
        },
        testing::ExitedWithCode(1), "skerrow: the GL driver ran out of memory; the game ends");
    EXPECT_EQ(read_text(dir + "/skerrow/best"), "33.0\n");
    unsetenv("SKERROW_GL_FAILURE_DIR");
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(dir);
}

} // namespace
