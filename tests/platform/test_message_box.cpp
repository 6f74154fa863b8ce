// Tests of the message boxes: answered by keys sent to the real box, and without a display.
#include <gtest/gtest.h>

#include <signal.h>   // Required for: kill, sigaction, SIGKILL, SIGTERM
#include <sys/wait.h> // Required for: waitpid, WIFEXITED, WEXITSTATUS
#include <unistd.h>   // Required for: fork, _exit

#include <chrono>  // Required for: std::chrono::milliseconds, steady_clock
#include <cstdio>  // Required for: std::remove
#include <cstdlib> // Required for: setenv, unsetenv, std::system
#include <fstream> // Required for: std::ifstream
#include <string>  // Required for: std::string
#include <thread>  // Required for: std::thread, std::this_thread::sleep_for

#include "platform/message_box.h"
#include "tests/support/x_window.h"

namespace {

using std::chrono::milliseconds;

// Give up on a child that never answers after this long.
constexpr auto GIVE_UP = std::chrono::seconds(30);

// ----------------------------------------------------------------------------------------------
// With the display: the box waits for its answer.
// ----------------------------------------------------------------------------------------------

struct KeyCase {
    const char *name;
    unsigned int style;
    const char *key;
    int answer;
};

class MessageBoxKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(MessageBoxKeyTest, AnswersTheKeyPressed) {
    const KeyCase &c = GetParam();
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under tests/support/with-display";
    const std::string caption = std::string("Skerrow box ") + c.name;
    int answer = 0;
    int boxes = 0;
    {
        BoxAnswerer press(caption, c.key);
        answer = MessageBoxA(nullptr, "Would you like a test?", caption.c_str(), c.style);
        boxes = press.finish();
    }
    EXPECT_GE(boxes, 1) << "no window titled '" << caption << "' appeared";
    EXPECT_EQ(answer, c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MessageBoxKeyTest,
    testing::Values(
        KeyCase{"question_return", MB_YESNO | MB_ICONQUESTION, "Return", IDYES},
        KeyCase{"question_escape", MB_YESNO | MB_ICONQUESTION, "Escape", IDNO},
        KeyCase{"plain_yesno_return", MB_YESNO, "Return", IDYES},
        // With No as the default answer, Return takes it, and Escape still does.
        KeyCase{"no_default_return", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "Return", IDNO},
        KeyCase{"no_default_escape", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "Escape", IDNO},
        KeyCase{"error_return", MB_ICONERROR, "Return", IDOK},
        KeyCase{"error_escape", MB_ICONERROR, "Escape", IDOK},
        KeyCase{"ok_return", MB_OK, "Return", IDOK}),
    [](const testing::TestParamInfo<KeyCase> &i) { return std::string(i.param.name); });

// ----------------------------------------------------------------------------------------------
// A stop signal while a box shows: the box closes at once, and no later box opens.
// ----------------------------------------------------------------------------------------------

void cancel_boxes(int) {
    message_box_cancel();
}

// The box runs in a child process, as the game's does, whose SIGTERM handler cancels boxes; this
// process sends the signal once the box is on the screen.
TEST(MessageBoxCancel, AStopSignalClosesTheBoxAndLaterOnes) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run under tests/support/with-display";
    const std::string caption = "Skerrow box to cancel";
    const std::string later = "Skerrow box after the cancel";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct sigaction action = {};
        action.sa_handler = cancel_boxes;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, nullptr);
        const int first = MessageBoxA(nullptr, "Nobody answers", caption.c_str(), MB_YESNO);
        const int second = MessageBoxA(nullptr, "Never shown", later.c_str(), MB_ICONERROR);
        _exit(first == IDNO && second == IDOK ? 0 : 1);
    }
    const auto start = std::chrono::steady_clock::now();
    while (find_x_window(caption).empty() && std::chrono::steady_clock::now() - start < GIVE_UP) {
        std::this_thread::sleep_for(milliseconds(50));
    }
    const bool shown = !find_x_window(caption).empty();
    kill(child, SIGTERM);
    int status = 0;
    const auto sent = std::chrono::steady_clock::now();
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - sent > GIVE_UP) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the box kept its process waiting after the signal";
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    ASSERT_TRUE(shown) << "no window titled '" << caption << "' appeared";
    ASSERT_TRUE(WIFEXITED(status)) << "the child did not exit normally (status " << status << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the boxes did not answer as dismissed";
    // The box's own process is gone with it, its window too.
    const auto ended = std::chrono::steady_clock::now();
    while (!find_x_window(caption).empty() &&
           std::chrono::steady_clock::now() - ended < std::chrono::seconds(5)) {
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_EQ(find_x_window(caption), "") << "the box stayed on the screen";
    EXPECT_EQ(find_x_window(later), "");
}

// ----------------------------------------------------------------------------------------------
// Without a display: the answer of a dismissed box, at once.
// ----------------------------------------------------------------------------------------------

struct HeadlessCase {
    const char *name;
    unsigned int style;
    bool unset; // DISPLAY unset, or set to the empty string
    int answer;
};

class MessageBoxHeadlessTest : public testing::TestWithParam<HeadlessCase> {};

// The box runs in a child process, so the display this binary has stays untouched.
TEST_P(MessageBoxHeadlessTest, AnswersAsIfDismissed) {
    const HeadlessCase &c = GetParam();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (c.unset) {
            unsetenv("DISPLAY");
        } else {
            setenv("DISPLAY", "", 1);
        }
        unsetenv("WAYLAND_DISPLAY");
        _exit(MessageBoxA(nullptr, "Nobody sees this", "Skerrow headless", c.style));
    }
    int status = 0;
    const auto start = std::chrono::steady_clock::now();
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > GIVE_UP) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the box waited for an answer with no display";
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the child did not exit normally (status " << status << ")";
    EXPECT_EQ(WEXITSTATUS(status), c.answer);
}

INSTANTIATE_TEST_SUITE_P(
    NoDisplay, MessageBoxHeadlessTest,
    testing::Values(HeadlessCase{"question_unset", MB_YESNO | MB_ICONQUESTION, true, IDNO},
                    HeadlessCase{"question_empty", MB_YESNO | MB_ICONQUESTION, false, IDNO},
                    HeadlessCase{"plain_yesno", MB_YESNO, true, IDNO},
                    HeadlessCase{"error_unset", MB_ICONERROR, true, IDOK},
                    HeadlessCase{"error_empty", MB_ICONERROR, false, IDOK},
                    HeadlessCase{"ok", MB_OK, true, IDOK}),
    [](const testing::TestParamInfo<HeadlessCase> &i) { return std::string(i.param.name); });

} // namespace
