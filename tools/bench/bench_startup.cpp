// Benchmark of the game's start-up: from exec to its first swapped frame (--windowed --quiet),
// side by side with a bare GLFW window that opens and swaps once, and with a window that draws a
// first frame like the title's (what the renderer itself asks of any first frame), both built
// beside it. They run in turn in the same environment (SDL_AUDIODRIVER=dummy, the renderer's
// settings as they are) with first_swap preloaded, which notes the steps and ends each program at
// its first swap; the report gives the ratios and then where the time goes, step by step. The
// programs are the build's own (GAME_DIR, BARE_WINDOW, TITLE_WINDOW, FIRST_SWAP_LIBRARY); a game
// folder given as the one argument takes the place of the build's, to compare two builds. It
// needs a display.
//   bench_startup [GAME_DIR]
#include "tools/bench/first_swap.h"
#include "tools/bench/side_by_side.h"

#include <fcntl.h>    // Required for: open(), O_WRONLY
#include <sys/wait.h> // Required for: waitpid()
#include <unistd.h>   // Required for: fork(), execve(), chdir(), dup2(), usleep(), getpid()

#include <cstdio>   // Required for: std::fopen(), std::fscanf(), std::remove()
#include <cstdlib>  // Required for: realpath(), std::free()
#include <cstring>  // Required for: std::strncmp(), std::strlen()
#include <ctime>    // Required for: clock_gettime()
#include <signal.h> // Required for: kill(), SIGKILL
#include <string>   // Required for: std::string
#include <vector>   // Required for: std::vector

extern char **environ;

namespace {

// Pairs of runs, after one of each to warm the caches.
constexpr int RUNS = 21;
// The game's first swap may take at most this many times as long as the bare window's.
constexpr double MAX_TIMES_BARE = 1.3;
// Far longer than any start-up takes; a program past it has hung.
constexpr double DEADLINE_SECONDS = 20.0;

// The words of each step first_swap notes, for the step it ends.

const char *const STEP_WORDS[STEPS] = {
    "exec, until every library is loaded",
    "up to glfwInit",
    "glfwInit",
    "up to glfwCreateWindow",
    "glfwCreateWindow",
    "up to the sound device",
    "the sound device (SDL_InitSubSystem)",
    "up to the images' uploads",
    "the images' uploads into GL",
    "font, callbacks and screens",
    "the first frame drawn",
    "its swap",
};

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One run's times: the exec, then each step's end (0 for a step not taken).
struct Run {
    double exec = 0;
    double steps[STEPS] = {};
};

// Runs program in folder with its arguments, first_swap preloaded; false when it did not swap
// a frame before the deadline.
bool run_once(const std::string &program, const std::vector<std::string> &args,
              const std::string &folder, const std::vector<std::string> &env,
              const std::string &steps_file, Run *run) {
    std::remove(steps_file.c_str());
    std::vector<char *> argv = {const_cast<char *>(program.c_str())};
    for (const std::string &a : args) {
        argv.push_back(const_cast<char *>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &e : env) {
        envp.push_back(const_cast<char *>(e.c_str()));
    }
    envp.push_back(nullptr);
    run->exec = now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        if (chdir(folder.c_str()) == 0) {
            execve(program.c_str(), argv.data(), envp.data());
        }
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (now() - run->exec > DEADLINE_SECONDS) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        usleep(1000);
    }
    FILE *f = std::fopen(steps_file.c_str(), "r");
    bool read = f != nullptr;
    for (int i = 0; read && i < STEPS; i++) {
        read = std::fscanf(f, "%lf", &run->steps[i]) == 1;
    }
    if (f != nullptr) {
        std::fclose(f);
    }
    return read && run->steps[SWAP] > 0;
}

// Seconds of each step of a run: from the end of the step taken before it (the exec for the
// first); 0 for a step not taken.
std::vector<double> step_seconds(const Run &run) {
    std::vector<double> seconds(STEPS, 0);
    double before = run.exec;
    for (int i = 0; i < STEPS; i++) {
        if (run.steps[i] > 0) {
            seconds[i] = run.steps[i] - before;
            before = run.steps[i];
        }
    }
    return seconds;
}

// The environment both programs run in: the caller's, with the preload, the dummy sound driver,
// the steps file, and a data folder of their own for the game's best run.
std::vector<std::string> environment(const std::string &library, const std::string &steps_file,
                                     const std::string &data_home) {
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; e++) {
        const char *const replaced[] = {
            "LD_PRELOAD=", "SDL_AUDIODRIVER=", "SKERROW_BENCH_STEPS=", "XDG_DATA_HOME="};
        bool keep = true;
        for (const char *r : replaced) {
            keep = keep && std::strncmp(*e, r, std::strlen(r)) != 0;
        }
        if (keep) {
            env.push_back(*e);
        }
    }
    env.push_back("LD_PRELOAD=" + library);
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("SKERROW_BENCH_STEPS=" + steps_file);
    env.push_back("XDG_DATA_HOME=" + data_home);
    return env;
}

std::string milliseconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", seconds * 1e3);
    return text;
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: bench_startup [GAME_DIR]\n");
        return 2;
    }
    // Absolute, as each program starts in a folder of its own.
    const char *const built[4] = {argc == 2 ? argv[1] : GAME_DIR, BARE_WINDOW, TITLE_WINDOW,
                                  FIRST_SWAP_LIBRARY};
    std::string paths[4];
    for (int i = 0; i < 4; i++) {
        char *path = realpath(built[i], nullptr);
        if (path == nullptr) {
            std::fprintf(stderr, "bench_startup: cannot find %s\n", built[i]);
            return 1;
        }
        paths[i] = path;
        std::free(path);
    }
    const std::string game_dir = paths[0], bare = paths[1], title = paths[2], library = paths[3];
    const std::string game = game_dir + "/skerrow";
    char folder[] = "/tmp/skerrow_bench_startup.XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("bench_startup: mkdtemp");
        return 1;
    }
    const std::string steps_file = std::string(folder) + "/steps";
    const std::vector<std::string> env = environment(library, steps_file, folder);
    const std::vector<std::string> game_args = {"--windowed", "--quiet"};

    SideBySide whole =
        side_by_side_row("start-up, exec to first swap", "a bare GLFW window", MAX_TIMES_BARE);
    SideBySide by_title =
        side_by_side_row("start-up, exec to first swap", "a title-like first frame");
    SideBySide title_floor = side_by_side_row("a title-like first frame", "a bare GLFW window");
    // Each step's seconds, run by run, of the game, the title-like window and the bare one.
    std::vector<std::vector<double>> steps[3] = {std::vector<std::vector<double>>(STEPS),
                                                 std::vector<std::vector<double>>(STEPS),
                                                 std::vector<std::vector<double>>(STEPS)};
    bool ran = true;
    for (int i = -1; i < RUNS && ran; i++) {
        Run runs[3];
        ran = run_once(game, game_args, game_dir, env, steps_file, &runs[0]) &&
              run_once(title, {}, folder, env, steps_file, &runs[1]) &&
              run_once(bare, {}, folder, env, steps_file, &runs[2]);
        if (!ran || i < 0) {
            continue;
        }
        double seconds[3];
        for (int p = 0; p < 3; p++) {
            seconds[p] = runs[p].steps[SWAP] - runs[p].exec;
            const std::vector<double> each = step_seconds(runs[p]);
            for (int s = 0; s < STEPS; s++) {
                steps[p][s].push_back(each[s]);
            }
        }
        whole.ours.push_back(seconds[0]);
        whole.others.push_back(seconds[2]);
        by_title.ours.push_back(seconds[0]);
        by_title.others.push_back(seconds[1]);
        title_floor.ours.push_back(seconds[1]);
        title_floor.others.push_back(seconds[2]);
    }
    std::remove(steps_file.c_str());
    rmdir(folder);
    if (!ran) {
        side_by_side_note("bench_startup: a program did not swap its first frame in time");
        return 1;
    }

    side_by_side_heading("start-up, the game against bare windows");
    const bool met = side_by_side_report(whole);
    side_by_side_report(by_title);
    side_by_side_report(title_floor);
    char line[256];
    std::snprintf(line, sizeof line, "  %-40s %11s %11s %11s %11s", "step by step (medians)",
                  "game", "title-like", "bare", "game - bare");
    side_by_side_note(line);
    for (int s = 0; s < STEPS; s++) {
        double median[3];
        for (int p = 0; p < 3; p++) {
            median[p] = spread_of(steps[p][s]).median;
        }
        if (median[0] == 0 && median[1] == 0 && median[2] == 0) {
            continue;
        }
        auto words = [](double m) { return m > 0 ? milliseconds(m) : std::string("-"); };
        std::snprintf(line, sizeof line, "  %-40s %11s %11s %11s %11s", STEP_WORDS[s],
                      words(median[0]).c_str(), words(median[1]).c_str(), words(median[2]).c_str(),
                      milliseconds(median[0] - median[2]).c_str());
        side_by_side_note(line);
    }
    return met ? 0 : 1;
}
