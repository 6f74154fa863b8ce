// Test support: running programs with their outputs captured, reading their files back.

#include "tests/support/programs.h"

#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <csignal>     // Required for: kill, SIGKILL, SIGTERM, SIGINT, SIGHUP
#include <fcntl.h>     // Required for: open
#include <stb_image.h> // Required for: stbi_load
#include <sys/wait.h>  // Required for: waitpid
#include <unistd.h>    // Required for: fork, execvp, dup2, usleep

// ----------------------------------------------------------------------------------------------
// Public functions
// ----------------------------------------------------------------------------------------------

Outcome run_program(const std::string &program, const std::vector<std::string> &args,
                    const std::string &folder, int deadline_ms) {
    const std::string out = folder + "/stdout", err = folder + "/stderr";
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv = {const_cast<char *>(program.c_str())};
        for (const std::string &a : args) {
            argv.push_back(const_cast<char *>(a.c_str()));
        }
        // execvp finds the end of the argument list by this null. The pointers borrow from program
        // and args, which the child's copy of memory keeps alive until the exec.
        argv.push_back(nullptr);
        dup2(open("/dev/null", O_RDONLY), 0);
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
        execvp(program.c_str(), argv.data());
        // Reached only when execvp fails, so a program that cannot be started gives status 127, as
        // in a shell. _exit keeps the child from flushing its copies of the parent's buffers.
        _exit(127);
    }
    Outcome r;
    int status = 0;
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited++) {
        // Each turn sleeps 10 ms, so the default 60000 ms allows 6000 sleeps. Time spent outside
        // the sleeps is not counted, so the real wait can run somewhat longer.
        if (waited == deadline_ms / 10) {
            kill(pid, SIGKILL);
            // Reaps the killed child and fills status, which the result below still reads: SIGKILL
            // is 9, so it becomes 137.
            waitpid(pid, &status, 0);
            ADD_FAILURE() << program << " did not end within " << deadline_ms << " ms";
            break;
        }
        usleep(10000);
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = read_text(out);
    r.err = read_text(err);
    return r;
}

const StopSignal STOP_SIGNALS[3] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

Outcome run_stopped_while_writing(const std::string &program, const std::vector<std::string> &args,
                                  const std::string &folder, const char *signal_name) {
    // strace's own output goes to /dev/null, since it would otherwise mix with the program's
    // captured stderr. -f also traces the processes the program starts.
    std::vector<std::string> traced = {
        "-f",   "-qq",
        "-o",   "/dev/null",
        "-E",   "ASAN_OPTIONS=detect_leaks=0",
        "-e",   "trace=fsync",
        "-e",   std::string("inject=fsync:signal=") + signal_name + ":when=1",
        program};
    traced.insert(traced.end(), args.begin(), args.end());
    return run_program("/usr/bin/strace", traced, folder);
}

Outcome run_with_small_file_limit(const std::string &program, const std::vector<std::string> &args,
                                  const std::string &folder) {
    // bash's ulimit counts kilobytes.
    std::vector<std::string> limited = {"-c", "ulimit -f 1 && exec \"$0\" \"$@\"", program};
    // bash takes the first word after the script as $0, here program, and the rest as $@, so
    // arguments with spaces stay whole. The limit survives exec and also covers the captured
    // stdout and stderr files.
    limited.insert(limited.end(), args.begin(), args.end());
    return run_program("/bin/bash", limited, folder);
}

Picture load_png(const std::string &path, int channels) {
    Picture p;
    p.channels = channels;
    int file_channels = 0;
    unsigned char *data = stbi_load(path.c_str(), &p.width, &p.height, &file_channels, channels);
    if (data == nullptr) {
        p.width = p.height = 0;
        return p;
    }
    // Widened before multiplying, so a large picture's byte count does not overflow int.
    p.px.assign(data, data + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) *
                                 static_cast<size_t>(channels));
    stbi_image_free(data);
    return p;
}
