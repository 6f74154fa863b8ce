// Tests of the input callbacks: called directly, and through GLFW on a real window.
#include <gtest/gtest.h>

#include <GLFW/glfw3.h> // Required for: key codes and actions, the test window
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h> // Required for: glfwGetX11Window

#include <chrono>  // Required for: std::chrono::steady_clock
#include <climits> // Required for: INT_MIN, INT_MAX
#include <cstdlib> // Required for: std::system
#include <string>  // Required for: std::string
#include <utility> // Required for: std::pair
#include <vector>  // Required for: std::vector

#include "platform/gamepad.h"
#include "shell/input.h"
#include "shell/music.h"
#include "shell/shell.h"
#include "world/world.h"

namespace {

// The pad the tests hold: its state as the reader answers it, or none connected.
GamepadState test_pad = {};
bool test_pad_connected = false;

bool read_test_pad(GamepadState *state) {
    *state = test_pad_connected ? test_pad : GamepadState{};
    return test_pad_connected;
}

// The state the callbacks keep as start-up leaves it before the first event: a fresh shell, its
// frames 1/30 s apart, and the tests' own pad, not connected.
class InputTest : public testing::Test {
  protected:
    void SetUp() override {
        shell = Shell{};
        shell.clock.frame_time = 1.0 / FRAME_RATE;
        shell.pad.read = read_test_pad;
        test_pad = {};
        test_pad_connected = false;
        mouse_x = 0;
        mouse_y = 0;
    }
};

// ----------------------------------------------------------------------------------------------
// The pointer, clamped to the window with both ends included.
// ----------------------------------------------------------------------------------------------

struct ClampCase {
    int x, y;
    float mouse_x, mouse_y;
};

class PointerClampTest : public InputTest,
                         public testing::WithParamInterface<std::tuple<ClampCase, WindowMode>> {};

TEST_P(PointerClampTest, KeepsThePointerInsideTheWindow) {
    const ClampCase &c = std::get<0>(GetParam());
    shell.window_mode = std::get<1>(GetParam());
    mouse_pos_callback(c.x, c.y);
    EXPECT_EQ(mouse_x, c.mouse_x);
    EXPECT_EQ(mouse_y, c.mouse_y);
}

INSTANTIATE_TEST_SUITE_P(
    Clamps, PointerClampTest,
    testing::Combine(testing::Values(ClampCase{320, 240, 320, 240}, ClampCase{0, 0, 0, 0},
                                     ClampCase{639, 479, 639, 479},
                                     // Past the right or lower edge reads 640 / 480, not 639 / 479.
                                     ClampCase{640, 480, 640, 480}, ClampCase{641, 481, 640, 480},
                                     ClampCase{-1, -1, 0, 0}, ClampCase{10000, -10000, 640, 0},
                                     ClampCase{-10000, 10000, 0, 480},
                                     ClampCase{INT_MIN, INT_MAX, 0, 480},
                                     ClampCase{INT_MAX, INT_MIN, 640, 0}),
                     testing::Values(WINDOW_MODE_FULLSCREEN, WINDOW_MODE_WINDOW)));

// ----------------------------------------------------------------------------------------------
// The volume keys.
// ----------------------------------------------------------------------------------------------

struct Step {
    int key;
    int action;
    int times;
};

struct KeyCase {
    const char *name;
    std::vector<Step> steps;
    int volume;
    bool key_repeat;
};

class KeyEventTest : public InputTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(KeyEventTest, StepsTheVolumeWithinItsBounds) {
    const KeyCase &c = GetParam();
    ASSERT_EQ(shell.song, nullptr);
    for (const Step &s : c.steps) {
        for (int i = 0; i < s.times; i++) {
            key_callback(s.key, s.action, 0);
        }
    }
    EXPECT_EQ(shell.volume, c.volume);
    EXPECT_EQ(shell.key_repeat, c.key_repeat);
}

constexpr int F1 = GLFW_KEY_F1;
constexpr int F2 = GLFW_KEY_F2;
constexpr int PRESS = GLFW_PRESS;
constexpr int REPEAT = GLFW_REPEAT;
constexpr int RELEASE = GLFW_RELEASE;

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyEventTest,
    testing::Values(
        KeyCase{"first_f1", {{F1, PRESS, 1}}, 147, true},
        KeyCase{"first_f2", {{F2, PRESS, 1}}, 153, true},
        // From 150, 50 steps down reach 0 and 35 steps up reach 255; more keep the bound.
        KeyCase{"f1_49", {{F1, PRESS, 49}}, 3, true}, KeyCase{"f1_50", {{F1, PRESS, 50}}, 0, true},
        KeyCase{"f1_51", {{F1, PRESS, 51}}, 0, true}, KeyCase{"f1_90", {{F1, PRESS, 90}}, 0, true},
        KeyCase{"f2_34", {{F2, PRESS, 34}}, 252, true},
        KeyCase{"f2_35", {{F2, PRESS, 35}}, 255, true},
        KeyCase{"f2_36", {{F2, PRESS, 36}}, 255, true},
        KeyCase{"f2_90", {{F2, PRESS, 90}}, 255, true},
        KeyCase{"off_the_floor", {{F1, PRESS, 60}, {F2, PRESS, 1}}, 3, true},
        KeyCase{"off_the_ceiling", {{F2, PRESS, 40}, {F1, PRESS, 1}}, 252, true},
        // Releases change nothing, and do not turn key repeat on.
        KeyCase{"releases", {{F1, RELEASE, 5}, {F2, RELEASE, 5}}, 150, false},
        KeyCase{"press_release", {{F2, PRESS, 1}, {F2, RELEASE, 1}}, 153, true},
        // Repeats count only once a press has turned key repeat on.
        KeyCase{"repeats_first", {{F1, REPEAT, 4}, {F2, REPEAT, 4}}, 150, false},
        KeyCase{"release_then_repeat", {{F1, RELEASE, 1}, {F1, REPEAT, 3}}, 150, false},
        KeyCase{"held_f1", {{F1, PRESS, 1}, {F1, REPEAT, 9}, {F1, RELEASE, 1}}, 120, true},
        KeyCase{"held_f2_after_release",
                {{F2, PRESS, 1}, {F2, RELEASE, 1}, {F2, REPEAT, 2}},
                159,
                true},
        // Any key's press turns repeat on; other keys leave the volume alone.
        KeyCase{"space_then_repeat", {{GLFW_KEY_SPACE, PRESS, 1}, {F2, REPEAT, 1}}, 153, true},
        KeyCase{"escape", {{GLFW_KEY_ESCAPE, PRESS, 3}}, 150, true},
        KeyCase{"unknown_key", {{GLFW_KEY_UNKNOWN, PRESS, 1}}, 150, true},
        // The old codes of F1 and F2 are other keys now.
        KeyCase{"old_codes", {{258, PRESS, 1}, {259, PRESS, 1}}, 150, true},
        KeyCase{"f3", {{GLFW_KEY_F3, PRESS, 2}}, 150, true}),
    [](const testing::TestParamInfo<KeyCase> &i) { return std::string(i.param.name); });

TEST_F(InputTest, EveryStepOfAFullSweepIsThree) {
    for (int i = 1; i <= 50; i++) {
        key_callback(F1, PRESS, 0);
        EXPECT_EQ(shell.volume, 150 - 3 * i);
    }
    for (int i = 1; i <= 85; i++) {
        key_callback(F2, i == 1 ? PRESS : REPEAT, 0);
        EXPECT_EQ(shell.volume, 3 * i);
    }
}

// ----------------------------------------------------------------------------------------------
// The keys that act once per press: P for the pause, F11 and Alt+Enter for the other mode.
// ----------------------------------------------------------------------------------------------

struct ModKey {
    int key, action, mods;
};

struct OncePerPressCase {
    const char *name;
    std::vector<ModKey> keys;
    bool pause_key;
    bool mode_switch;
};

class OncePerPressTest : public InputTest, public testing::WithParamInterface<OncePerPressCase> {};

TEST_P(OncePerPressTest, KeepsThePressForTheNextFrame) {
    const OncePerPressCase &c = GetParam();
    for (const ModKey &k : c.keys) {
        key_callback(k.key, k.action, k.mods);
    }
    EXPECT_EQ(input_frame().pause_key, c.pause_key);
    EXPECT_EQ(input_take_mode_switch(), c.mode_switch);
    // Taken once: the next frame has neither.
    EXPECT_FALSE(input_frame().pause_key);
    EXPECT_FALSE(input_take_mode_switch());
    EXPECT_EQ(shell.volume, VOLUME_DEFAULT);
}

constexpr int ALT = GLFW_MOD_ALT;

INSTANTIATE_TEST_SUITE_P(
    Keys, OncePerPressTest,
    testing::Values(
        OncePerPressCase{"p", {{GLFW_KEY_P, PRESS, 0}}, true, false},
        OncePerPressCase{"p_with_shift", {{GLFW_KEY_P, PRESS, GLFW_MOD_SHIFT}}, true, false},
        OncePerPressCase{"p_twice", {{GLFW_KEY_P, PRESS, 0}, {GLFW_KEY_P, PRESS, 0}}, true, false},
        // Holding P, or letting it go, is no new press.
        OncePerPressCase{
            "p_held", {{GLFW_KEY_P, REPEAT, 0}, {GLFW_KEY_P, REPEAT, 0}}, false, false},
        OncePerPressCase{"p_released", {{GLFW_KEY_P, RELEASE, 0}}, false, false},
        OncePerPressCase{"f11", {{GLFW_KEY_F11, PRESS, 0}}, false, true},
        OncePerPressCase{"f11_held", {{GLFW_KEY_F11, REPEAT, 0}}, false, false},
        OncePerPressCase{"alt_enter", {{GLFW_KEY_ENTER, PRESS, ALT}}, false, true},
        OncePerPressCase{"alt_keypad_enter", {{GLFW_KEY_KP_ENTER, PRESS, ALT}}, false, true},
        OncePerPressCase{
            "alt_shift_enter", {{GLFW_KEY_ENTER, PRESS, ALT | GLFW_MOD_SHIFT}}, false, true},
        OncePerPressCase{"alt_enter_held", {{GLFW_KEY_ENTER, REPEAT, ALT}}, false, false},
        OncePerPressCase{"enter_alone", {{GLFW_KEY_ENTER, PRESS, 0}}, false, false},
        OncePerPressCase{
            "control_enter", {{GLFW_KEY_ENTER, PRESS, GLFW_MOD_CONTROL}}, false, false},
        OncePerPressCase{"alt_alone", {{GLFW_KEY_LEFT_ALT, PRESS, ALT}}, false, false},
        OncePerPressCase{"f10", {{GLFW_KEY_F10, PRESS, 0}}, false, false},
        OncePerPressCase{"both", {{GLFW_KEY_P, PRESS, 0}, {GLFW_KEY_F11, PRESS, 0}}, true, true}),
    [](const testing::TestParamInfo<OncePerPressCase> &i) { return std::string(i.param.name); });

// ----------------------------------------------------------------------------------------------
// Presses between frames: a press and its release before the next frame count in that frame,
// for every reader of it, and in no later one.
// ----------------------------------------------------------------------------------------------

struct InstantCase {
    const char *name;
    void (*press_and_release)();
    bool ScreenInput::*seen;
    bool ends_program;
};

class InstantPressTest : public InputTest, public testing::WithParamInterface<InstantCase> {};

TEST_P(InstantPressTest, CountsOnceInTheNextFrame) {
    const InstantCase &c = GetParam();
    focus_callback(true, 1.0);
    c.press_and_release();
    const ScreenInput input = input_frame();
    EXPECT_TRUE(input.*c.seen);
    EXPECT_FALSE(input.button) << "released before the frame";
    EXPECT_EQ(input_escape(), c.ends_program) << "the frame loop's end test";
    const ScreenInput next = input_frame();
    EXPECT_FALSE(next.*c.seen) << "carried into a later frame";
    EXPECT_FALSE(input_escape()) << "carried into a later frame";
}

INSTANTIATE_TEST_SUITE_P(
    Presses, InstantPressTest,
    testing::Values(InstantCase{"space",
                                [] {
                                    key_callback(GLFW_KEY_SPACE, PRESS, 0);
                                    key_callback(GLFW_KEY_SPACE, RELEASE, 0);
                                },
                                &ScreenInput::space, false},
                    InstantCase{"escape",
                                [] {
                                    key_callback(GLFW_KEY_ESCAPE, PRESS, 0);
                                    key_callback(GLFW_KEY_ESCAPE, RELEASE, 0);
                                },
                                &ScreenInput::escape, true},
                    InstantCase{"left_button",
                                [] {
                                    mouse_button_callback(GLFW_MOUSE_BUTTON_LEFT, PRESS, 5.0);
                                    mouse_button_callback(GLFW_MOUSE_BUTTON_LEFT, RELEASE, 5.0);
                                },
                                &ScreenInput::press, false},
                    // A tap in the page: the pointer first, then GLFW's press of the button.
                    InstantCase{"tap",
                                [] {
                                    input_touch(300.0, 200.0, true);
                                    mouse_button_callback(GLFW_MOUSE_BUTTON_LEFT, PRESS, 5.0);
                                    mouse_button_callback(GLFW_MOUSE_BUTTON_LEFT, RELEASE, 5.0);
                                },
                                &ScreenInput::play_press, false},
                    // The page's pause button.
                    InstantCase{"page_pause", [] { input_ask_pause(); }, &ScreenInput::pause_key,
                                false}),
    [](const testing::TestParamInfo<InstantCase> &i) { return std::string(i.param.name); });

// A touch puts the pointer where it is, in the picture's pixels, before its press is read; one
// that only moves starts nothing.
TEST_F(InputTest, ATouchMovesThePointerThere) {
    input_touch(300.6, 200.2, true);
    EXPECT_EQ(mouse_x, 300.0f);
    EXPECT_EQ(mouse_y, 200.0f);
    EXPECT_EQ(shell.aiming, AIM_TOUCH);
    EXPECT_TRUE(input_frame().play_press);
    input_touch(900.0, -40.0, false);
    EXPECT_EQ(mouse_x, 640.0f);
    EXPECT_EQ(mouse_y, 0.0f);
    EXPECT_FALSE(input_frame().play_press);
    // The mouse moved takes the aim back; its report of the same point does not.
    mouse_pos_callback(640, 0);
    EXPECT_EQ(shell.aiming, AIM_TOUCH);
    mouse_pos_callback(100, 100);
    EXPECT_EQ(shell.aiming, AIM_MOUSE);
}

TEST_F(InputTest, AVolumeStepIsShownInTheNextFrameOnly) {
    key_callback(GLFW_KEY_F2, PRESS, 0);
    EXPECT_TRUE(input_frame().volume_step);
    EXPECT_FALSE(input_frame().volume_step);
    key_callback(GLFW_KEY_F1, RELEASE, 0);
    EXPECT_FALSE(input_frame().volume_step);
}

// ----------------------------------------------------------------------------------------------
// The gamepad, through the pad's reader, frame by frame.
// ----------------------------------------------------------------------------------------------

// A pad's reading: the buttons down, or not connected at all.
struct PadReading {
    std::vector<GamepadButton> down;
    bool connected = true;
};

// What the frame's input says of the pad's buttons.
struct PadSeen {
    bool button, press, play_press, pause_key, back;
};

struct PadCase {
    const char *name;
    std::vector<std::pair<PadReading, PadSeen>> frames;
};

class PadButtonTest : public InputTest, public testing::WithParamInterface<PadCase> {};

TEST_P(PadButtonTest, ActsAsTheKeysAndTheButton) {
    int n = 0;
    for (const auto &[reading, want] : GetParam().frames) {
        SCOPED_TRACE(testing::Message() << "frame " << n++);
        test_pad = {};
        test_pad_connected = reading.connected;
        for (GamepadButton b : reading.down) {
            test_pad.buttons[b] = true;
        }
        const ScreenInput in = input_frame();
        EXPECT_EQ(in.button, want.button);
        EXPECT_EQ(in.press, want.press);
        EXPECT_EQ(in.play_press, want.play_press);
        EXPECT_EQ(in.pause_key, want.pause_key);
        EXPECT_EQ(in.back, want.back);
        EXPECT_FALSE(in.escape) << "the pad never ends the program";
        EXPECT_FALSE(input_escape()) << "the pad never ends the program";
    }
}

constexpr GamepadButton A = GAMEPAD_SOUTH;
constexpr PadSeen NOTHING = {false, false, false, false, false};
constexpr PadSeen A_PRESSED = {true, true, true, false, false};
constexpr PadSeen A_HELD = {true, false, false, false, false};

INSTANTIATE_TEST_SUITE_P(
    Buttons, PadButtonTest,
    testing::Values(
        // A is the button: pressed once, then held, then let go.
        PadCase{"a", {{{{A}}, A_PRESSED}, {{{A}}, A_HELD}, {{{A}}, A_HELD}, {{{}}, NOTHING}}},
        PadCase{"a_twice", {{{{A}}, A_PRESSED}, {{{}}, NOTHING}, {{{A}}, A_PRESSED}}},
        // Start as P, once a press; Back held as long as it is down.
        PadCase{"start",
                {{{{GAMEPAD_START}}, {false, false, false, true, false}},
                 {{{GAMEPAD_START}}, NOTHING}}},
        PadCase{"back",
                {{{{GAMEPAD_BACK}}, {false, false, false, false, true}},
                 {{{GAMEPAD_BACK}}, {false, false, false, false, true}},
                 {{{}}, NOTHING}}},
        // A pad that leaves lets its buttons go; one that comes with A down presses it.
        PadCase{"leaves_held", {{{{A}}, A_PRESSED}, {{{A}, false}, NOTHING}}},
        PadCase{"comes_held", {{{{A}, false}, NOTHING}, {{{A}}, A_PRESSED}}}),
    [](const testing::TestParamInfo<PadCase> &i) { return std::string(i.param.name); });

struct StickCase {
    const char *name;
    float stick_x, stick_y;
    int frames;
    float from_x, from_y; // the pointer before
    float to_x, to_y;     // and after, within a pixel
};

class PadStickTest : public InputTest, public testing::WithParamInterface<StickCase> {};

TEST_P(PadStickTest, MovesThePointerInWholePixels) {
    const StickCase &c = GetParam();
    mouse_x = c.from_x;
    mouse_y = c.from_y;
    test_pad_connected = true;
    test_pad.stick_x = c.stick_x;
    test_pad.stick_y = c.stick_y;
    for (int i = 0; i < c.frames; i++) {
        input_frame();
        ASSERT_EQ(mouse_x, static_cast<int>(mouse_x)) << "frame " << i;
        ASSERT_EQ(mouse_y, static_cast<int>(mouse_y)) << "frame " << i;
    }
    EXPECT_NEAR(mouse_x, c.to_x, 1.0f);
    EXPECT_NEAR(mouse_y, c.to_y, 1.0f);
    const bool moved = c.to_x != c.from_x || c.to_y != c.from_y;
    EXPECT_EQ(shell.aiming, moved ? AIM_PAD : AIM_MOUSE);
}

// 640 pixels a second at full deflection, over frames of 1/30 s.
INSTANTIATE_TEST_SUITE_P(
    Stick, PadStickTest,
    testing::Values(StickCase{"right_half_a_second", 1.0f, 0.0f, 15, 100, 100, 420, 100},
                    StickCase{"up_left", -1.0f, -1.0f, 6, 300, 300, 172, 172},
                    StickCase{"beyond_full", 1.5f, 0.0f, 15, 100, 100, 420, 100},
                    // Linear above the dead zone: 0.6 is half way from 0.2 to 1.
                    StickCase{"half_speed_a_second", 0.0f, 0.6f, 30, 10, 10, 10, 330},
                    // A slow stick still moves, a pixel at a time.
                    StickCase{"slow", 0.25f, 0.0f, 30, 10, 10, 50, 10},
                    StickCase{"dead_zone", 0.2f, -0.2f, 30, 10, 10, 10, 10},
                    // Clamped as the pointer callback clamps: both ends included.
                    StickCase{"past_the_right", 1.0f, 1.0f, 60, 600, 400, 640, 480},
                    StickCase{"past_the_left", -1.0f, -1.0f, 60, 40, 40, 0, 0}),
    [](const testing::TestParamInfo<StickCase> &i) { return std::string(i.param.name); });

// The shoulders are F1 and F2: a step a press, repeating while held after a delay, as keys do.
TEST_F(InputTest, TheShouldersStepTheVolume) {
    test_pad_connected = true;
    auto frames = [](int n, bool left, bool right) {
        bool shown = false;
        for (int i = 0; i < n; i++) {
            test_pad.buttons[GAMEPAD_LEFT_SHOULDER] = left;
            test_pad.buttons[GAMEPAD_RIGHT_SHOULDER] = right;
            shown = input_frame().volume_step || shown;
        }
        return shown;
    };
    EXPECT_TRUE(frames(1, false, true));
    EXPECT_EQ(shell.volume, VOLUME_DEFAULT + 3);
    EXPECT_EQ(shell.aiming, AIM_PAD);
    // Held a moment, less than a key's repeat delay: no more steps.
    EXPECT_FALSE(frames(9, false, true));
    EXPECT_EQ(shell.volume, VOLUME_DEFAULT + 3);
    // Held a second: it repeats.
    EXPECT_TRUE(frames(30, false, true));
    const int raised = shell.volume;
    EXPECT_GT(raised, VOLUME_DEFAULT + 3 * 5);
    // Let go: nothing; both held: they cancel.
    EXPECT_FALSE(frames(30, false, false));
    frames(1, true, true);
    frames(60, true, true);
    EXPECT_EQ(shell.volume, raised);
    frames(1, false, false);
    // Down to the floor and no further.
    frames(200, true, false);
    EXPECT_EQ(shell.volume, 0);
}

// ----------------------------------------------------------------------------------------------
// The focus: which presses count, and the losses of the focus kept for the next frame.
// ----------------------------------------------------------------------------------------------

// One window event at a time in seconds: a focus change, an iconify, or a button event.
struct WindowEvent {
    enum Kind { GAIN, LOSE, ICONIFY, RESTORE, LEFT_DOWN, LEFT_UP, RIGHT_DOWN } kind;
    double at;
};

struct FocusCase {
    const char *name;
    std::vector<WindowEvent> events;
    bool press;
    bool lost_focus;
};

class FocusTest : public InputTest, public testing::WithParamInterface<FocusCase> {};

TEST_P(FocusTest, CountsEveryPressButTheOneThatGaveTheFocus) {
    const FocusCase &c = GetParam();
    for (const WindowEvent &e : c.events) {
        switch (e.kind) {
            case WindowEvent::GAIN:
            case WindowEvent::LOSE:
                focus_callback(e.kind == WindowEvent::GAIN, e.at);
                break;
            case WindowEvent::ICONIFY:
            case WindowEvent::RESTORE:
                iconify_callback(e.kind == WindowEvent::ICONIFY);
                break;
            case WindowEvent::LEFT_DOWN:
            case WindowEvent::LEFT_UP:
                mouse_button_callback(GLFW_MOUSE_BUTTON_LEFT,
                                      e.kind == WindowEvent::LEFT_DOWN ? PRESS : RELEASE, e.at);
                break;
            case WindowEvent::RIGHT_DOWN:
                mouse_button_callback(GLFW_MOUSE_BUTTON_RIGHT, PRESS, e.at);
                break;
        }
    }
    const ScreenInput input = input_frame();
    EXPECT_EQ(input.press, c.press);
    EXPECT_EQ(input.lost_focus, c.lost_focus);
    const ScreenInput next = input_frame();
    EXPECT_FALSE(next.press);
    EXPECT_FALSE(next.lost_focus);
}

using E = WindowEvent;
constexpr double GRACE = FOCUS_CLICK_SECONDS;

INSTANTIATE_TEST_SUITE_P(
    Events, FocusTest,
    testing::Values(
        // Without a window manager the window may never get the focus: every press counts, and
        // nothing is lost.
        FocusCase{"never_focused", {{E::LEFT_DOWN, 5.0}}, true, false},
        FocusCase{"never_focused_lose", {{E::LOSE, 5.0}}, false, false},
        FocusCase{"focused_long_before", {{E::GAIN, 1.0}, {E::LEFT_DOWN, 5.0}}, true, false},
        // The click that gives the window the focus comes just after it.
        FocusCase{"focusing_click", {{E::GAIN, 5.0}, {E::LEFT_DOWN, 5.0}}, false, false},
        FocusCase{
            "within_the_grace", {{E::GAIN, 5.0}, {E::LEFT_DOWN, 5.0 + GRACE - 0.01}}, false, false},
        FocusCase{"after_the_grace", {{E::GAIN, 5.0}, {E::LEFT_DOWN, 5.0 + GRACE}}, true, false},
        // A second focus event while focused does not restart the grace.
        FocusCase{
            "gained_again", {{E::GAIN, 1.0}, {E::GAIN, 5.0}, {E::LEFT_DOWN, 5.0}}, true, false},
        FocusCase{"lost", {{E::GAIN, 1.0}, {E::LOSE, 5.0}}, false, true},
        FocusCase{"lost_twice", {{E::GAIN, 1.0}, {E::LOSE, 5.0}, {E::LOSE, 6.0}}, false, true},
        // A press with no focus change before it: the keyboard's focus went elsewhere, but the
        // press came to the window all the same (no window manager to give it the focus).
        FocusCase{
            "press_unfocused", {{E::GAIN, 1.0}, {E::LOSE, 2.0}, {E::LEFT_DOWN, 5.0}}, true, true},
        FocusCase{"refocused_by_the_click",
                  {{E::GAIN, 1.0}, {E::LOSE, 2.0}, {E::GAIN, 5.0}, {E::LEFT_DOWN, 5.01}},
                  false,
                  true},
        FocusCase{"refocused_then_pressed",
                  {{E::GAIN, 1.0}, {E::LOSE, 2.0}, {E::GAIN, 5.0}, {E::LEFT_DOWN, 6.0}},
                  true,
                  true},
        // Iconified: away, with or without the focus before.
        FocusCase{"iconified", {{E::ICONIFY, 5.0}}, false, true},
        FocusCase{"restored", {{E::GAIN, 1.0}, {E::RESTORE, 5.0}}, false, false},
        // Only presses of the left button.
        FocusCase{"right_button", {{E::GAIN, 1.0}, {E::RIGHT_DOWN, 5.0}}, false, false},
        FocusCase{"release", {{E::GAIN, 1.0}, {E::LEFT_UP, 5.0}}, false, false},
        FocusCase{"press_and_release",
                  {{E::GAIN, 1.0}, {E::LEFT_DOWN, 5.0}, {E::LEFT_UP, 5.05}},
                  true,
                  false}),
    [](const testing::TestParamInfo<FocusCase> &i) { return std::string(i.param.name); });

// ----------------------------------------------------------------------------------------------
// The music's level: a third of the volume while lowered, the volume keys still heard.
// ----------------------------------------------------------------------------------------------

TEST_F(InputTest, LoweredMusicPlaysAtAThirdOfTheVolume) {
    EXPECT_EQ(music_level(), VOLUME_DEFAULT);
    music_lower(true);
    EXPECT_EQ(music_level(), VOLUME_DEFAULT / 3);
    key_callback(GLFW_KEY_F2, PRESS, 0);
    EXPECT_EQ(shell.volume, VOLUME_DEFAULT + 3);
    EXPECT_EQ(music_level(), (VOLUME_DEFAULT + 3) / 3);
    music_lower(false);
    EXPECT_EQ(music_level(), VOLUME_DEFAULT + 3);
}

// ----------------------------------------------------------------------------------------------
// On a real window: what the callbacks do to it, and GLFW's events reaching them.
// ----------------------------------------------------------------------------------------------

class WindowInputTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        ASSERT_TRUE(glfwInit()) << "no display: run under tests/support/with-display";
        glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
        glfwWindowHint(GLFW_VISIBLE, GLFW_TRUE);
        test_window = glfwCreateWindow(640, 480, "Skerrow input test", nullptr, nullptr);
        ASSERT_NE(test_window, nullptr);
        glfwPollEvents();
        shell.window = test_window;
    }
    void TearDown() override {
        shell.window = nullptr;
        if (test_window != nullptr) {
            glfwDestroyWindow(test_window);
        }
        InputTest::TearDown();
    }
    // Runs an xdotool command against the window.
    void xdotool(const std::string &args) {
        const std::string command = "xdotool " + args + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::string window_id() {
        return std::to_string(glfwGetX11Window(test_window));
    }
    // Polls events until done() holds; false after five seconds.
    template <typename F> bool poll_until(F done) {
        const auto start = std::chrono::steady_clock::now();
        while (!done()) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5)) {
                return false;
            }
            glfwWaitEventsTimeout(0.05);
        }
        return true;
    }
    GLFWwindow *test_window = nullptr;
};

struct WriteBackCase {
    const char *name;
    WindowMode mode;
    int x, y;
    double cursor_x, cursor_y; // where the system pointer is afterwards
};

class PointerWriteBackTest : public WindowInputTest,
                             public testing::WithParamInterface<WriteBackCase> {};

// In full screen a position the clamp moved goes back to GLFW, so the pointer never runs off
// past an edge; a position on the picture is not written back, or the write-back's own motion
// event would be written back in turn. In a window the system pointer is left where it is.
TEST_P(PointerWriteBackTest, FullScreenPutsThePointerBackInside) {
    const WriteBackCase &c = GetParam();
    shell.window_mode = c.mode;
    glfwSetCursorPos(test_window, 100, 100);
    mouse_pos_callback(c.x, c.y);
    double x = -1, y = -1;
    glfwGetCursorPos(test_window, &x, &y);
    EXPECT_EQ(x, c.cursor_x);
    EXPECT_EQ(y, c.cursor_y);
}

INSTANTIATE_TEST_SUITE_P(
    WriteBack, PointerWriteBackTest,
    testing::Values(
        WriteBackCase{"full_screen_past_right_top", WINDOW_MODE_FULLSCREEN, 900, -50, 640, 0},
        WriteBackCase{"full_screen_past_left_bottom", WINDOW_MODE_FULLSCREEN, -30, 1000, 0, 480},
        WriteBackCase{"full_screen_inside", WINDOW_MODE_FULLSCREEN, 200, 300, 100, 100},
        WriteBackCase{"full_screen_on_the_corner", WINDOW_MODE_FULLSCREEN, 640, 480, 100, 100},
        WriteBackCase{"full_screen_past_the_right", WINDOW_MODE_FULLSCREEN, 641, 200, 640, 200},
        WriteBackCase{"window_past_right_top", WINDOW_MODE_WINDOW, 900, -50, 100, 100},
        WriteBackCase{"window_inside", WINDOW_MODE_WINDOW, 200, 300, 100, 100}),
    [](const testing::TestParamInfo<WriteBackCase> &i) { return std::string(i.param.name); });

TEST_F(WindowInputTest, RegisteringReportsThePointerAndTheFocusAtOnce) {
    shell.window_mode = WINDOW_MODE_WINDOW;
    glfwSetCursorPos(test_window, 123, 45);
    glfwFocusWindow(test_window);
    ASSERT_TRUE(poll_until([this] { return glfwGetWindowAttrib(test_window, GLFW_FOCUSED); }));
    mouse_x = -1;
    mouse_y = -1;
    input_register_callbacks();
    EXPECT_EQ(mouse_x, 123.0f);
    EXPECT_EQ(mouse_y, 45.0f);
    EXPECT_TRUE(shell.focus.ever);
    EXPECT_TRUE(shell.focus.now);
}

TEST_F(WindowInputTest, EventsFromTheWindowReachTheCallbacks) {
    shell.window_mode = WINDOW_MODE_WINDOW;
    input_register_callbacks();
    const std::string id = window_id();

    xdotool("mousemove --window " + id + " 300 200");
    EXPECT_TRUE(poll_until([] { return mouse_x == 300 && mouse_y == 200; }))
        << "pointer at " << mouse_x << ", " << mouse_y;

    // A press and its release: one step.
    xdotool("key --window " + id + " F2");
    EXPECT_TRUE(poll_until([] { return shell.volume != 150; }));
    glfwWaitEventsTimeout(0.2);
    EXPECT_EQ(shell.volume, 153);
    EXPECT_TRUE(shell.key_repeat);
    xdotool("key --window " + id + " F1 F1");
    EXPECT_TRUE(poll_until([] { return shell.volume == 147; })) << "volume " << shell.volume;

    // P, F11 and a press of the button, each kept for the next frame.
    ScreenInput seen = {};
    auto gather = [&seen] {
        const ScreenInput in = input_frame();
        seen.pause_key = seen.pause_key || in.pause_key;
        seen.press = seen.press || in.press;
        return seen.pause_key;
    };
    xdotool("key --window " + id + " p");
    EXPECT_TRUE(poll_until(gather));
    xdotool("key --window " + id + " F11");
    EXPECT_TRUE(poll_until([] { return input_take_mode_switch(); }));
    xdotool("mousedown 1");
    EXPECT_TRUE(poll_until([&] {
        gather();
        return seen.press && input_frame().button;
    }));
    xdotool("mouseup 1");
    EXPECT_TRUE(poll_until([] { return !input_frame().button; }));
}

// Presses as xdotool makes them, a key's press and release back to back and a click: each is
// seen in one frame, though the key and the button are up again before it, and in no other.
TEST_F(WindowInputTest, InstantPressesCountOnce) {
    shell.window_mode = WINDOW_MODE_WINDOW;
    input_register_callbacks();
    const std::string id = window_id();
    xdotool("mousemove --window " + id + " 300 200");
    ASSERT_TRUE(poll_until([] { return mouse_x == 300 && mouse_y == 200; }));
    xdotool("key --window " + id + " space Escape");
    // Long enough after the window got the focus that the click is not the one that gave it.
    ASSERT_TRUE(poll_until([] { return shell.clock.now() - shell.focus.since > 2 * GRACE; }));
    xdotool("click 1");
    int space = 0, escape = 0, press = 0, ends = 0;
    auto count = [&] {
        const ScreenInput in = input_frame();
        space += in.space ? 1 : 0;
        escape += in.escape ? 1 : 0;
        press += in.press ? 1 : 0;
        ends += input_escape() ? 1 : 0;
        return space > 0 && escape > 0 && press > 0;
    };
    EXPECT_TRUE(poll_until(count)) << space << " " << escape << " " << press;
    for (int i = 0; i < 5; i++) {
        glfwWaitEventsTimeout(0.05);
        count();
    }
    EXPECT_EQ(space, 1);
    EXPECT_EQ(escape, 1);
    EXPECT_EQ(press, 1);
    EXPECT_EQ(ends, 1);
}

// Another window taking the focus is a loss of it, kept for the next frame.
TEST_F(WindowInputTest, AnotherWindowTakingTheFocusIsKept) {
    input_register_callbacks();
    glfwFocusWindow(test_window);
    ASSERT_TRUE(poll_until([] { return shell.focus.now; }));
    GLFWwindow *other = glfwCreateWindow(200, 100, "Skerrow input test, other", nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    glfwFocusWindow(other);
    bool lost = false;
    EXPECT_TRUE(poll_until([&lost] {
        lost = lost || input_frame().lost_focus;
        return lost;
    }));
    EXPECT_FALSE(shell.focus.now);
    glfwDestroyWindow(other);
}

} // namespace
