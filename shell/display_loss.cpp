// A broken X connection: the run's best and the settings stored, one line said, status 1.

#include "shell/display_loss.h"

#include "shell/screens.h"
#include "shell/shell.h"

#include <GLFW/glfw3.h> // Required for: the GLFW types glfw3native.h uses
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3native.h> // Required for: glfwGetX11Display
#include <X11/Xlib.h>         // Required for: XSetIOErrorHandler, XSetIOErrorExitHandler
#include <cstdio>             // Required for: std::fprintf
#include <unistd.h>           // Required for: _exit

// ----------------------------------------------------------------------------------------------
// Static helpers
// ----------------------------------------------------------------------------------------------

// Xlib's own words on a lost connection would come with ours: say nothing here.
static int on_io_error(Display *) {
    return 0;
}

// Called by Xlib, on the main thread, once the connection is gone, instead of its exit(1). GLFW
// reports nothing then, and Xlib must not be returned into: nothing X is called here.
static void on_io_error_exit(Display *display, void *) {
    shell_store_at_exit();
    screens_end_debug_line();
    std::fprintf(stderr, "skerrow: lost the connection to the display %s; the game ends\n",
                 DisplayString(display));
    // No exit(): the handlers it runs (the GL driver's among them) would talk to the display.
    _exit(1);
}

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

void display_loss_watch() {
    Display *display = glfwGetX11Display();
    if (display == nullptr) {
        return;
    }
    XSetIOErrorHandler(on_io_error);
    XSetIOErrorExitHandler(display, on_io_error_exit, nullptr);
}
