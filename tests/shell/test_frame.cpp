// Tests of the frame loop's pacing through its own frame function, on a clock the test moves:
// the rate, a loop that falls a little behind, and one that falls far behind.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h> // Required for: glfwGetCurrentContext
#include <string>       // Required for: std::string
#include <vector>       // Required for: std::vector

#include "shell/app.h"
#include "shell/shell.h"
#include "tests/support/gl_context.h"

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

} // namespace
