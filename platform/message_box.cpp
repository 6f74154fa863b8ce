// Modal message boxes on SDL2, each shown by a child process of its own that a stop signal ends.

#include "platform/message_box.h"

#include <SDL2/SDL.h> // Required for: SDL_ShowMessageBox
#include <cerrno>     // Required for: errno, EINTR
#include <csignal>    // Required for: sig_atomic_t, kill, signal, SIGKILL, SIGTERM, SIGINT, SIGHUP
#include <fcntl.h>    // Required for: O_CLOEXEC
#include <sys/wait.h> // Required for: waitpid
#include <unistd.h>   // Required for: fork, pipe2, setpgid, read, write, close, _exit

// ----------------------------------------------------------------------------------------------
// State
// ----------------------------------------------------------------------------------------------

// Both are read by message_box_cancel(), which a signal handler calls.
// Set once for good: from then on no box is shown.
static volatile sig_atomic_t boxes_cancelled = 0;
// The process group of the box on show, or 0.
static volatile sig_atomic_t box_group = 0;

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// The answer a box dismissed without a button gets: No for a question.
static int dismissed_answer(unsigned int style) {
    return (style & 0x0F) == MB_YESNO ? IDNO : IDOK;
}

static int show_box(const char *text, const char *caption, unsigned int style) {
    const bool question = (style & 0x0F) == MB_YESNO;

    SDL_MessageBoxButtonData buttons[2];
    int button_count = 0;
    if (question) {
        const bool no_is_default = (style & MB_DEFBUTTON2) != 0;
        const Uint32 return_key = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        buttons[0] = {no_is_default ? 0u : return_key, IDYES, "Yes"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT | (no_is_default ? return_key : 0u),
                      IDNO, "No"};
        button_count = 2;
    } else {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT |
                          SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
                      IDOK, "OK"};
        button_count = 1;
    }

    SDL_MessageBoxData box = {};
    box.flags = (style & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    box.window = nullptr;
    box.title = caption;
    box.message = text;
    box.numbuttons = button_count;
    box.buttons = buttons;

    // No display, or the box closed from its frame: the answer of a dismissed box.
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) < 0 || pressed < 0) {
        return dismissed_answer(style);
    }
    return pressed;
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

int MessageBoxA(void *owner, const char *text, const char *caption, unsigned int style) {
    (void)owner;
    const int dismissed = dismissed_answer(style);
    if (boxes_cancelled) {
        return dismissed;
    }
    // SDL's box runs a loop of its own (in a process of its own, on X11) that no signal
    // interrupts. Shown from a child in a process group of its own, the box and whatever SDL
    // starts for it can be ended at once by a stop signal's handler, with one async-signal-safe
    // kill of the group; the answer comes back through a pipe.
    int answer_pipe[2];
    if (pipe2(answer_pipe, O_CLOEXEC) != 0) {
        return show_box(text, caption, style);
    }
    const pid_t child = fork();
    if (child < 0) {
        close(answer_pipe[0]);
        close(answer_pipe[1]);
        return show_box(text, caption, style);
    }
    if (child == 0) {
        setpgid(0, 0);
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        close(answer_pipe[0]);
        const int answer = show_box(text, caption, style);
        const bool sent = write(answer_pipe[1], &answer, sizeof answer) == sizeof answer;
        _exit(sent ? 0 : 1);
    }
    close(answer_pipe[1]);
    // Both sides set the group, so it exists before box_group names it, whichever runs first.
    setpgid(child, child);
    box_group = child;
    // A signal that came between the first look and now found no box to end.
    if (boxes_cancelled) {
        kill(-child, SIGKILL);
    }
    int answer = dismissed;
    int received = 0;
    ssize_t n = 0;
    do {
        n = read(answer_pipe[0], &received, sizeof received);
    } while (n < 0 && errno == EINTR);
    if (n == sizeof received) {
        answer = received;
    }
    box_group = 0;
    close(answer_pipe[0]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return answer;
}

void message_box_cancel() {
    boxes_cancelled = 1;
    const pid_t group = box_group;
    if (group > 0) {
        kill(-group, SIGKILL);
    }
}
