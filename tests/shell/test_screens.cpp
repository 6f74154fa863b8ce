// Tests of the screens' state machine, driven through its input record frame by frame, drawing
// into a real GL context: title, play, lost, the pause, Esc, the launch rules and the best run.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h> // Required for: key codes and actions
#include <algorithm>    // Required for: std::min, std::max
#include <cmath>        // Required for: std::fabs, std::lround
#include <cstdio>       // Required for: std::fflush, std::fopen, std::fread
#include <cstdlib>      // Required for: setenv, unsetenv, mkdtemp
#include <cstring>      // Required for: std::memcmp
#include <filesystem>   // Required for: std::filesystem::remove_all, exists
#include <memory>       // Required for: std::unique_ptr
#include <optional>     // Required for: std::optional
#include <fcntl.h>      // Required for: open
#include <string>       // Required for: std::string
#include <sys/stat.h>   // Required for: mkdir
#include <unistd.h>     // Required for: dup, dup2, close
#include <vector>       // Required for: std::vector

#include "platform/gamepad.h"
#include "render/font.h"
#include "render/screen.h"
#include "shell/best.h"
#include "shell/input.h"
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

// The pad the tests hold, connected throughout.
GamepadState test_pad = {};

bool read_test_pad(GamepadState *state) {
    *state = test_pad;
    return true;
}

// A line of text a frame drew: its characters, its first glyph's lower-left corner in the text
// space, and its colour.
struct DrawnLine {
    std::string text;
    float x, y;
    float r, g, b;
};

// The text space is 1024 x 768 on the 640 x 480 picture: 0.625 pixels a unit both ways.
const float TEXT_UNIT = static_cast<float>(window_width) / TEXT_SPACE_WIDTH;

// The lines of text in a capture: glyph quads (a sixteenth of the sheet each way, two triangles
// each) read back into characters by the cell they show, glyphs 28 units apart on one line.
std::vector<DrawnLine> drawn_lines(const std::vector<FeedbackItem> &items) {
    std::vector<FeedbackItem> polygons;
    for (const FeedbackItem &item : items) {
        if (item.kind == FeedbackItem::POLYGON) {
            polygons.push_back(item);
        }
    }
    std::vector<DrawnLine> lines;
    float last_x = 0.0f;
    for (size_t i = 0; i + 1 < polygons.size(); i += 2) {
        float s0 = 1e9f, s1 = -1e9f, t0 = 1e9f, t1 = -1e9f;
        for (size_t k = i; k <= i + 1; k++) {
            for (const FeedbackVertex &v : polygons[k].vertices) {
                s0 = std::min(s0, v.s);
                s1 = std::max(s1, v.s);
                t0 = std::min(t0, v.t);
                t1 = std::max(t1, v.t);
            }
        }
        const FeedbackBounds b = feedback_polygon_bounds({polygons[i], polygons[i + 1]});
        const bool glyph = std::fabs(s1 - s0 - 1.0f / 16) < 1e-4f &&
                           std::fabs(t1 - t0 - 1.0f / 16) < 1e-4f &&
                           std::fabs(b.max_x - b.min_x - 32 * TEXT_UNIT) < 1e-2f;
        if (!glyph) {
            continue;
        }
        const int cell = static_cast<int>(std::lround((1.0f - t1) * 16)) * 16 +
                         static_cast<int>(std::lround(s0 * 16));
        const char c = static_cast<char>(cell % 128 + 32);
        const float x = b.min_x / TEXT_UNIT;
        const float y = b.min_y / TEXT_UNIT;
        if (lines.empty() || std::fabs(lines.back().y - y) > 0.01f ||
            std::fabs(x - last_x - 28.0f) > 0.01f) {
            const FeedbackVertex &v = polygons[i].vertices[0];
            lines.push_back({"", x, y, v.r, v.g, v.b});
        }
        lines.back().text += c;
        last_x = x;
    }
    return lines;
}

// The line drawn with this text, if one was.
std::optional<DrawnLine> line_of(const std::vector<DrawnLine> &lines, const std::string &text) {
    for (const DrawnLine &line : lines) {
        if (line.text == text) {
            return line;
        }
    }
    return std::nullopt;
}

// The texts as one string, for a failure's message.
std::string all_text(const std::vector<DrawnLine> &lines) {
    std::string out;
    for (const DrawnLine &line : lines) {
        out += "\n  \"" + line.text + "\" at " + std::to_string(line.x) + ", " +
               std::to_string(line.y);
    }
    return out;
}

bool same_world(const World &a, const World &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

ScreenInput pressed(bool press, bool button) {
    ScreenInput input = {};
    input.press = press;
    input.button = button;
    return input;
}

// An input with this one field set.
ScreenInput only(bool ScreenInput::*field) {
    ScreenInput input = {};
    input.*field = true;
    return input;
}

ScreenInput pause_key() {
    return only(&ScreenInput::pause_key);
}

ScreenInput lost_focus() {
    return only(&ScreenInput::lost_focus);
}

ScreenInput escape() {
    return only(&ScreenInput::escape);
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
        shell.hinted = false;
        shell.aiming = AIM_MOUSE;
        shell.pad = PadInput{};
        shell.pad.read = read_test_pad;
        test_pad = {};
        shell.clock.frame_time = FRAME;
        shell.screens.volume_shown = 0.0f;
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

    // One frame of screen work with this input, and the lines of text it drew.
    std::vector<DrawnLine> frame_lines(const ScreenInput &input) {
        return drawn_lines(feedback_capture([&] { frame(input); }));
    }

    // A best kept from an earlier run of the program.
    void keep_best(const char *figure) {
        std::filesystem::create_directories(dir + "/skerrow");
        std::FILE *f = std::fopen(best_file().c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs(figure, f);
        std::fclose(f);
        best_load();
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

    // Frames held_frame(i) draws from a circling satellite, each the launch rule and then the
    // step as the world's own rules make them, with more than one capture to launch again from.
    template <typename F> void expect_relaunches(F held_frame) {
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
            held_frame(i);
            ASSERT_TRUE(same_world(world, expected)) << "frame " << i;
        }
        EXPECT_GT(captures, 1) << "no capture to launch again from";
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
    std::vector<ScreenInput> frames; // from circling
    int launched_in;                 // the frame that launches, -1 for none
};

class ScreensLaunchTest : public ScreensTest, public testing::WithParamInterface<LaunchCase> {};

TEST_P(ScreensLaunchTest, LaunchesOnAPressInTheFocusedWindow) {
    const LaunchCase &c = GetParam();
    start_circling();
    mouse_x = 600;
    mouse_y = 100;
    int launched_in = -1;
    for (size_t i = 0; i < c.frames.size() && launched_in == -1; i++) {
        frame(c.frames[i]);
        if (world.orbit_planet == -1) {
            launched_in = static_cast<int>(i);
        }
    }
    EXPECT_EQ(launched_in, c.launched_in);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, ScreensLaunchTest,
    testing::Values(
        LaunchCase{"press", {pressed(true, true)}, 0},
        // A click too short for a frame to see the button down: its press still counts.
        LaunchCase{"press_released", {pressed(true, false)}, 0},
        LaunchCase{"held_from_a_press", {pressed(true, false), pressed(false, true)}, 0},
        // The press that gave the window its focus: the button down, no press.
        LaunchCase{"focusing_press", {{}, pressed(false, true)}, -1},
        LaunchCase{"focusing_press_held", {pressed(false, true), pressed(false, true)}, -1}),
    [](const testing::TestParamInfo<LaunchCase> &i) { return std::string(i.param.name); });

// Held from a press, the button launches again whenever a planet has caught the satellite: each
// frame is the launch rule, then the step, as the world's own rules make them.
TEST_F(ScreensTest, HoldingTheButtonRelaunchesAtEachCapture) {
    start_circling();
    expect_relaunches([this](int i) { frame(pressed(i == 0, true)); });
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

// ----------------------------------------------------------------------------------------------
// What starts and ends a run besides the keys: a tap, the pad's A and Back.
// ----------------------------------------------------------------------------------------------

struct StartCase {
    const char *name;
    ScreenInput input;
    bool starts;
};

class ScreensStartTest : public ScreensTest, public testing::WithParamInterface<StartCase> {};

TEST_P(ScreensStartTest, StartsARunFromTheTitle) {
    frame(GetParam().input);
    frame({});
    EXPECT_EQ(screens_current() == SCREEN_PLAY, GetParam().starts);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ScreensStartTest,
    testing::Values(StartCase{"tap_or_a", only(&ScreenInput::play_press), true},
                    // A click is no start: the title asks for Space.
                    StartCase{"click", pressed(true, true), false},
                    StartCase{"back", only(&ScreenInput::back), false},
                    StartCase{"pause", pause_key(), false}),
    [](const testing::TestParamInfo<StartCase> &i) { return std::string(i.param.name); });

// The pad's Back ends a run from play and from the pause, as Esc does.
TEST_F(ScreensTest, BackEndsTheRunFromPlayAndFromThePause) {
    start_circling();
    frame(only(&ScreenInput::back));
    EXPECT_EQ(screens_current(), SCREEN_TITLE);
    start_circling();
    frame(pause_key());
    frame(only(&ScreenInput::back));
    EXPECT_EQ(screens_current(), SCREEN_TITLE);
}

// A press counts in its own frame only: one made in free flight is not kept for the capture
// after it, nor Space on the lost screen for the title after it.
TEST_F(ScreensTest, APressIsNotCarriedIntoALaterFrame) {
    start_run();
    ASSERT_EQ(world.orbit_planet, -1) << "the run starts falling";
    frame(pressed(true, false));
    ASSERT_TRUE(frames_until([] { return world.orbit_planet != -1; }));
    frame({});
    EXPECT_NE(world.orbit_planet, -1) << "a press from the fall launched at the capture";

    launch_into_the_void();
    ASSERT_EQ(screens_current(), SCREEN_LOST);
    ScreenInput space = {};
    space.space = true;
    frame(space);
    ASSERT_TRUE(frames_until([] { return screens_current() != SCREEN_LOST; }));
    frame({});
    frame({});
    EXPECT_EQ(screens_current(), SCREEN_TITLE) << "Space on the lost screen started a run";
}

// The pad through its reader, as input_frame() gives the screens each frame: A starts a run,
// launches while the satellite circles, and held relaunches at each capture, as the button does.
TEST_F(ScreensTest, ThePadsAStartsLaunchesAndRelaunches) {
    auto pad_frame = [this](bool a) {
        test_pad.buttons[GAMEPAD_SOUTH] = a;
        frame(input_frame());
    };
    pad_frame(true);
    pad_frame(false);
    ASSERT_EQ(screens_current(), SCREEN_PLAY);
    for (int i = 0; i < MANY_FRAMES && world.orbit_planet == -1; i++) {
        pad_frame(false);
    }
    ASSERT_NE(world.orbit_planet, -1);
    // Held, A launches at once and again whenever a planet has caught the satellite.
    expect_relaunches([&](int) { pad_frame(true); });
}

// ----------------------------------------------------------------------------------------------
// How to play: a line on the title, and while a newcomer's satellite circles.
// ----------------------------------------------------------------------------------------------

struct HintCase {
    const char *name;
    AimDevice aiming;
    const char *hint;
};

class ScreensHintTest : public ScreensTest, public testing::WithParamInterface<HintCase> {};

TEST_P(ScreensHintTest, TheTitleTellsHowToPlay) {
    shell.aiming = GetParam().aiming;
    std::vector<DrawnLine> lines = frame_lines({});
    std::optional<DrawnLine> hint = line_of(lines, GetParam().hint);
    ASSERT_TRUE(hint) << all_text(lines);
    EXPECT_EQ(hint->y, 220.0f);
    // Wholly in the picture (its glyphs all read back), at the prompt's left edge where it fits.
    const float width = static_cast<float>(text_width(GetParam().hint));
    EXPECT_GE(hint->x, 0.0f);
    EXPECT_LE(hint->x + width, 1024.0f);
    if (75.0f + width <= 1024.0f) {
        EXPECT_EQ(hint->x, 75.0f);
    }
    ASSERT_TRUE(line_of(lines, "Press Space to play")) << all_text(lines);

    // With a best, its line and the hint both, their glyphs apart.
    keep_best("321.5\n");
    lines = frame_lines({});
    hint = line_of(lines, GetParam().hint);
    const std::optional<DrawnLine> best = line_of(lines, "Best Run > 321.5 Parsecs");
    ASSERT_TRUE(hint) << all_text(lines);
    ASSERT_TRUE(best) << all_text(lines);
    EXPECT_GE(std::fabs(best->y - hint->y), 32.0f) << "the lines overlap";
}

INSTANTIATE_TEST_SUITE_P(
    Devices, ScreensHintTest,
    testing::Values(HintCase{"mouse", AIM_MOUSE, "Aim with the mouse, click to launch"},
                    HintCase{"touch", AIM_TOUCH, "Tap where to fly"},
                    HintCase{"pad", AIM_PAD, "Stick to aim, A to launch"}),
    [](const testing::TestParamInfo<HintCase> &i) { return std::string(i.param.name); });

TEST_F(ScreensTest, ANewcomersSatelliteShowsTheHintUntilTheFirstLaunch) {
    const std::string hint = "Aim with the mouse, click to launch";
    start_run();
    EXPECT_FALSE(line_of(frame_lines({}), hint)) << "shown while the satellite falls";
    start_circling();
    EXPECT_TRUE(line_of(frame_lines({}), hint));
    EXPECT_FALSE(shell.hinted);
    mouse_x = 320;
    mouse_y = 0;
    frame(pressed(true, false));
    ASSERT_EQ(world.orbit_planet, -1);
    EXPECT_TRUE(shell.hinted);
    // Caught again or not, the hint is done with; the title keeps it.
    for (int i = 0; i < MANY_FRAMES && screens_current() == SCREEN_PLAY; i++) {
        ASSERT_FALSE(line_of(frame_lines({}), hint)) << "frame " << i;
    }
    back_to_title();
    EXPECT_TRUE(line_of(frame_lines({}), hint));
    // A player hinted in an earlier run of the program sees it on the title only.
    start_circling();
    EXPECT_FALSE(line_of(frame_lines({}), hint));
}

// On a touch screen the page asks for a tap in place of Space.
TEST_F(ScreensTest, TheTitlesPromptCanBeAnother) {
    screens_set_title_prompt("Tap to play");
    std::vector<DrawnLine> lines = frame_lines({});
    screens_set_title_prompt(nullptr);
    const std::optional<DrawnLine> prompt = line_of(lines, "Tap to play");
    ASSERT_TRUE(prompt) << all_text(lines);
    EXPECT_EQ(prompt->x, 75.0f);
    EXPECT_EQ(prompt->y, 300.0f);
    EXPECT_FALSE(line_of(lines, "Press Space to play"));
    EXPECT_TRUE(line_of(frame_lines({}), "Press Space to play"));
}

// ----------------------------------------------------------------------------------------------
// The lost screen: what the run was worth.
// ----------------------------------------------------------------------------------------------

TEST_F(ScreensTest, TheLostScreenShowsTheRunAndTheBest) {
    struct Run {
        float peak;
        const char *this_run, *best_run;
        bool new_best;
    };
    const Run runs[] = {{120.0f, "This Run > 120.0 Parsecs", "Best Run > 120.0 Parsecs", true},
                        {50.0f, "This Run > 50.0 Parsecs", "Best Run > 120.0 Parsecs", false},
                        {120.0f, "This Run > 120.0 Parsecs", "Best Run > 120.0 Parsecs", false},
                        {130.5f, "This Run > 130.5 Parsecs", "Best Run > 130.5 Parsecs", true}};
    for (const Run &run : runs) {
        SCOPED_TRACE(run.this_run);
        start_circling();
        world.distance_run = run.peak;
        frame({});
        world.distance_run = -250.0f;
        frame({});
        ASSERT_EQ(screens_current(), SCREEN_LOST);
        const std::vector<DrawnLine> early = frame_lines({});
        const std::optional<DrawnLine> banner = line_of(early, "Lost in Space !");
        const std::optional<DrawnLine> this_run = line_of(early, run.this_run);
        const std::optional<DrawnLine> best_run = line_of(early, run.best_run);
        ASSERT_TRUE(banner) << all_text(early);
        ASSERT_TRUE(this_run) << all_text(early);
        ASSERT_TRUE(best_run) << all_text(early);
        EXPECT_EQ(line_of(early, "New best!").has_value(), run.new_best) << all_text(early);
        EXPECT_LT(this_run->y + 32, banner->y) << "not below the banner";
        EXPECT_LT(best_run->y + 32, this_run->y);
        // They fade with the banner.
        ASSERT_TRUE(frames_until([] { return shell.screens.banner_timer < 1.0f; }));
        const std::optional<DrawnLine> late = line_of(frame_lines({}), run.this_run);
        ASSERT_TRUE(late);
        EXPECT_LT(late->r, this_run->r * 0.6f);
        ASSERT_TRUE(frames_until([] { return screens_current() == SCREEN_TITLE; }));
    }
}

// ----------------------------------------------------------------------------------------------
// The volume on screen: a bar at the bottom right for 1.5 s of frame time after a step.
// ----------------------------------------------------------------------------------------------

// Polygons drawn wholly within the picture's bottom-right corner, where only the bar goes.
int corner_polygons(const std::vector<FeedbackItem> &items) {
    int n = 0;
    for (const FeedbackItem &item : items) {
        if (item.kind == FeedbackItem::POLYGON) {
            const FeedbackBounds b = feedback_polygon_bounds({item});
            n += b.min_x >= 480.0f && b.max_y <= 60.0f ? 1 : 0;
        }
    }
    return n;
}

struct VolumeCase {
    const char *name;
    GameScreen screen;
};

class ScreensVolumeTest : public ScreensTest, public testing::WithParamInterface<VolumeCase> {};

TEST_P(ScreensVolumeTest, ShowsTheLevelForASecondAndAHalf) {
    const GameScreen screen = GetParam().screen;
    if (screen != SCREEN_TITLE) {
        start_circling();
    }
    if (screen == SCREEN_PAUSED) {
        frame(pause_key());
    }
    ASSERT_EQ(screens_current(), screen);
    EXPECT_EQ(corner_polygons(feedback_capture([&] { frame({}); })), 0);
    const int before = shell.volume;
    key_callback(GLFW_KEY_F2, GLFW_PRESS, 0);
    EXPECT_GT(corner_polygons(feedback_capture([&] { frame(input_frame()); })), 0);
    EXPECT_EQ(shell.volume, before + 3);
    for (int i = 0; i < 42; i++) {
        frame({});
    }
    EXPECT_GT(corner_polygons(feedback_capture([&] { frame({}); })), 0) << "gone at 1.4 s";
    for (int i = 0; i < 5; i++) {
        frame({});
    }
    EXPECT_EQ(corner_polygons(feedback_capture([&] { frame({}); })), 0) << "still there at 1.6 s";
    EXPECT_EQ(screens_current(), screen);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreensVolumeTest,
                         testing::Values(VolumeCase{"title", SCREEN_TITLE},
                                         VolumeCase{"play", SCREEN_PLAY},
                                         VolumeCase{"paused", SCREEN_PAUSED}),
                         [](const testing::TestParamInfo<VolumeCase> &i) {
                             return std::string(i.param.name);
                         });

} // namespace
