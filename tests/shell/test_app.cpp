// Tests of the shell's rules that need no window: the command line, the frame-time bound, and
// the mapping of the pointer onto the picture shown on a framebuffer of another size.
#include <gtest/gtest.h>

#include <string> // Required for: std::string
#include <vector> // Required for: std::vector

#include "render/screen.h"
#include "shell/input.h"
#include "shell/options.h"
#include "shell/shell.h"

namespace {

// ----------------------------------------------------------------------------------------------
// The command line.
// ----------------------------------------------------------------------------------------------

struct OptionsCase {
    const char *name;
    std::vector<const char *> args;
    OptionsAction action;
    StartMode start_mode;
    bool quiet;
    const char *unknown;
};

class ParseOptionsTest : public testing::TestWithParam<OptionsCase> {};

TEST_P(ParseOptionsTest, ReadsWhatTheCommandLineAsksFor) {
    const OptionsCase &c = GetParam();
    std::vector<const char *> argv = {"skerrow"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const Options options = parse_options(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(options.action, c.action);
    if (c.action == OPTIONS_RUN) {
        EXPECT_EQ(options.start_mode, c.start_mode);
        EXPECT_EQ(options.quiet, c.quiet);
    }
    if (c.unknown == nullptr) {
        EXPECT_EQ(options.unknown, nullptr);
    } else {
        ASSERT_NE(options.unknown, nullptr);
        EXPECT_STREQ(options.unknown, c.unknown);
    }
}

constexpr auto RUN = OPTIONS_RUN;
constexpr auto ASK = START_ASK;

INSTANTIATE_TEST_SUITE_P(
    CommandLines, ParseOptionsTest,
    testing::Values(
        // No argument keeps the start-up question.
        OptionsCase{"none", {}, RUN, ASK, false, nullptr},
        OptionsCase{"windowed", {"--windowed"}, RUN, START_WINDOWED, false, nullptr},
        OptionsCase{"fullscreen", {"--fullscreen"}, RUN, START_FULLSCREEN, false, nullptr},
        OptionsCase{"quiet", {"--quiet"}, RUN, ASK, true, nullptr},
        OptionsCase{
            "quiet_windowed", {"--quiet", "--windowed"}, RUN, START_WINDOWED, true, nullptr},
        // The later of two window options holds.
        OptionsCase{
            "later_wins", {"--windowed", "--fullscreen"}, RUN, START_FULLSCREEN, false, nullptr},
        OptionsCase{"help", {"--help"}, OPTIONS_HELP, ASK, false, nullptr},
        OptionsCase{"version", {"--version"}, OPTIONS_VERSION, ASK, false, nullptr},
        OptionsCase{"short_help", {"-h"}, OPTIONS_HELP, ASK, false, nullptr},
        OptionsCase{"short_version", {"-V"}, OPTIONS_VERSION, ASK, false, nullptr},
        OptionsCase{
            "short_help_after_others", {"--quiet", "-h", "-x"}, OPTIONS_HELP, ASK, false, nullptr},
        // The short options are these two letters, in this case.
        OptionsCase{"lower_v", {"-v"}, OPTIONS_UNKNOWN, ASK, false, "-v"},
        OptionsCase{"upper_h", {"-H"}, OPTIONS_UNKNOWN, ASK, false, "-H"},
        OptionsCase{
            "help_after_others", {"--windowed", "--help"}, OPTIONS_HELP, ASK, false, nullptr},
        OptionsCase{"unknown", {"--window"}, OPTIONS_UNKNOWN, ASK, false, "--window"},
        OptionsCase{"unknown_first_wins", {"-x", "--help"}, OPTIONS_UNKNOWN, ASK, false, "-x"},
        OptionsCase{"unknown_after", {"--quiet", "extra"}, OPTIONS_UNKNOWN, ASK, false, "extra"},
        OptionsCase{"empty_argument", {""}, OPTIONS_UNKNOWN, ASK, false, ""},
        // Options are whole words, in their one spelling.
        OptionsCase{"single_dash", {"-help"}, OPTIONS_UNKNOWN, ASK, false, "-help"},
        OptionsCase{"with_value", {"--windowed=1"}, OPTIONS_UNKNOWN, ASK, false, "--windowed=1"},
        OptionsCase{"upper_case", {"--QUIET"}, OPTIONS_UNKNOWN, ASK, false, "--QUIET"},
        // "--" ends the options; the game takes nothing after them.
        OptionsCase{"double_dash_last", {"--windowed", "--"}, RUN, START_WINDOWED, false, nullptr},
        OptionsCase{"option_after_double_dash",
                    {"--", "--windowed"},
                    OPTIONS_UNKNOWN,
                    ASK,
                    false,
                    "--windowed"},
        OptionsCase{
            "help_after_double_dash", {"--", "--help"}, OPTIONS_UNKNOWN, ASK, false, "--help"}),
    [](const testing::TestParamInfo<OptionsCase> &i) { return std::string(i.param.name); });

TEST(UsageTest, NamesEveryOption) {
    char *text = nullptr;
    size_t size = 0;
    std::FILE *out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    print_usage(out);
    std::fclose(out);
    const std::string usage(text, size);
    std::free(text);
    for (const char *option :
         {"--windowed", "--fullscreen", "--quiet", "-h", "--help", "-V", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

// ----------------------------------------------------------------------------------------------
// The frame time the screens and the world get.
// ----------------------------------------------------------------------------------------------

struct FrameTimeCase {
    double elapsed;
    double frame_time;
};

class FrameTimeTest : public testing::TestWithParam<FrameTimeCase> {};

TEST_P(FrameTimeTest, IsTheElapsedTimeUpToTheBound) {
    EXPECT_EQ(bound_frame_time(GetParam().elapsed), GetParam().frame_time);
}

INSTANTIATE_TEST_SUITE_P(
    Elapsed, FrameTimeTest,
    testing::Values(FrameTimeCase{0.0, 0.0}, FrameTimeCase{1.0 / 30.0, 1.0 / 30.0},
                    // Every rate from 10 frames a second up passes unchanged.
                    FrameTimeCase{0.1, 0.1}, FrameTimeCase{0.1000001, MAX_FRAME_TIME},
                    // A stall: a debugger, SIGSTOP, a suspend.
                    FrameTimeCase{3.0, MAX_FRAME_TIME}, FrameTimeCase{86400.0, MAX_FRAME_TIME}));

// ----------------------------------------------------------------------------------------------
// The pointer on a picture shown scaled: mapped from the window into picture pixels, and the
// write-back position that the mapping takes back inside the picture.
// ----------------------------------------------------------------------------------------------

struct Screen {
    int framebuffer_width, framebuffer_height, window_w, window_h;
};

class PointerMappingTest : public testing::Test {
  protected:
    void show_on(const Screen &s) {
        input_set_picture(fit_picture(s.framebuffer_width, s.framebuffer_height),
                          s.framebuffer_width, s.framebuffer_height, s.window_w, s.window_h);
    }
    void TearDown() override {
        show_on({640, 480, 640, 480});
    }
};

struct MapCase {
    const char *name;
    Screen screen;
    double x, y;
    int picture_x, picture_y;
};

class MapPointerTest : public PointerMappingTest, public testing::WithParamInterface<MapCase> {};

TEST_P(MapPointerTest, MapsScreenPixelsIntoThePicture) {
    const MapCase &c = GetParam();
    show_on(c.screen);
    const PointerPoint p = map_pointer(c.x, c.y);
    EXPECT_EQ(p.x, c.picture_x);
    EXPECT_EQ(p.y, c.picture_y);
}

constexpr Screen SAME = {640, 480, 640, 480};
constexpr Screen XGA = {1024, 768, 1024, 768};
constexpr Screen FULL_HD = {1920, 1080, 1920, 1080};
constexpr Screen SXGA = {1280, 1024, 1280, 1024};
// A framebuffer of twice the window's coordinates, as on a scaled desktop.
constexpr Screen DOUBLED = {1920, 1080, 960, 540};

INSTANTIATE_TEST_SUITE_P(
    Points, MapPointerTest,
    testing::Values(MapCase{"same_size", SAME, 123.7, 45.2, 123, 45},
                    MapCase{"same_size_outside", SAME, -0.5, 480.0, -1, 480},
                    MapCase{"xga_centre", XGA, 512, 384, 320, 240},
                    MapCase{"xga_corner", XGA, 1024, 768, 640, 480},
                    MapCase{"xga_scaled", XGA, 160, 80, 100, 50},
                    // 1920 x 1080: the picture is 1440 x 1080 from x = 240.
                    MapCase{"hd_left_top", FULL_HD, 240, 0, 0, 0},
                    MapCase{"hd_right_bottom", FULL_HD, 1680, 1080, 640, 480},
                    MapCase{"hd_centre", FULL_HD, 960, 540, 320, 240},
                    MapCase{"hd_left_bar", FULL_HD, 0, 540, -107, 240},
                    MapCase{"hd_right_bar", FULL_HD, 1919, 540, 746, 240},
                    // 1280 x 1024: 1280 x 960 from y = 32 (y counted downwards).
                    MapCase{"sxga_top", SXGA, 0, 32, 0, 0},
                    MapCase{"sxga_above", SXGA, 0, 0, 0, -16},
                    MapCase{"sxga_bottom", SXGA, 1280, 992, 640, 480},
                    MapCase{"doubled_centre", DOUBLED, 480, 270, 320, 240},
                    MapCase{"doubled_left", DOUBLED, 120, 0, 0, 0}),
    [](const testing::TestParamInfo<MapCase> &i) { return std::string(i.param.name); });

class WriteBackTest : public PointerMappingTest, public testing::WithParamInterface<Screen> {};

// Where the clamp can put the pointer: the picture's edges and corners. A write-back there must
// map back onto the picture, or its own motion event would be clamped and written back again.
TEST_P(WriteBackTest, AWriteBackMapsBackInsideThePicture) {
    show_on(GetParam());
    const int xs[] = {0, 1, 320, 639, window_width};
    const int ys[] = {0, 1, 240, 479, window_height};
    for (int x : xs) {
        for (int y : ys) {
            const PointerPoint back = unmap_pointer(x, y);
            const PointerPoint again = map_pointer(back.x, back.y);
            EXPECT_GE(again.x, 0) << x << ", " << y;
            EXPECT_LE(again.x, window_width) << x << ", " << y;
            EXPECT_GE(again.y, 0) << x << ", " << y;
            EXPECT_LE(again.y, window_height) << x << ", " << y;
            // And near where it was meant to be: within a screen pixel's worth of the picture.
            EXPECT_NEAR(again.x, x, 1) << x << ", " << y;
            EXPECT_NEAR(again.y, y, 1) << x << ", " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, WriteBackTest,
                         testing::Values(SAME, XGA, FULL_HD, SXGA, DOUBLED,
                                         Screen{1366, 768, 1366, 768}, Screen{800, 600, 799, 601}));

TEST_F(PointerMappingTest, AnEmptyFramebufferKeepsTheLastMapping) {
    show_on(FULL_HD);
    show_on({0, 0, 1920, 1080});
    show_on({1920, 1080, 0, 0});
    const PointerPoint p = map_pointer(240, 0);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
}

} // namespace
