// Benchmarks of the world: the rules of one play frame, and one whole drawn play frame.
//
// The satellite step prints a debug line every frame: standard output goes to /dev/null, and the
// report is written to standard error. bench_world needs a display for the drawn frame (make
// bench runs it under Xvfb).
#include <benchmark/benchmark.h>

#include <GL/gl.h>      // Required for: glFinish, texture set-up
#include <GL/glu.h>     // Required for: gluBuild2DMipmaps
#include <GLFW/glfw3.h> // Required for: the hidden window and its context
#include <cmath>        // Required for: std::sqrt
#include <cstdio>       // Required for: std::freopen
#include <iostream>     // Required for: std::cerr
#include <unistd.h>     // Required for: isatty
#include <vector>       // Required for: std::vector

#include "render/gl_state.h"
#include "world/world.h"
#include "world/world_draw.h"

// ----------------------------------------------------------------------------------------------
// Helpers
// ----------------------------------------------------------------------------------------------

namespace {

// The first game of every run of the program: at 30 fps planet 0 catches the satellite after
// 101 frames; at 60 fps it stays in free flight until the run is lost after 155.
constexpr uint32_t FIRST_GAME_SEED = 1804289383u;

// A new run of the first game; when `circling`, played at 30 fps until planet 0 has caught the
// satellite, else left at its start.
void start_run(bool circling) {
    mouse_x = 400.0f;
    mouse_y = 100.0f;
    world_start_run(FIRST_GAME_SEED);
    while (circling && world.orbit_planet == -1) {
        world_step(1.0f / 30);
    }
}

// Frames replayed before the world is put back: short of the 60 fps run's loss.
constexpr int REPLAY_FRAMES = 150;

// ----------------------------------------------------------------------------------------------
// The rules: one satellite step and the scroll of all 255 planets
// ----------------------------------------------------------------------------------------------

void BM_SatelliteStepAndScroll(benchmark::State &state) {
    const bool circling = state.range(0) == 1;
    const float dt = circling ? 1.0f / 30 : 1.0f / 60;
    start_run(circling);
    const World start = world;
    int frame = 0;
    for (auto _ : state) {
        world_step(dt);
        benchmark::DoNotOptimize(world.sat_sprite);
        // A restore of 21 KB every 150 frames: well under 1% of the time measured.
        if (++frame == REPLAY_FRAMES) {
            frame = 0;
            world = start;
        }
    }
    state.SetLabel(circling ? "circling, 30 fps" : "free flight, 60 fps");
}
BENCHMARK(BM_SatelliteStepAndScroll)->Arg(0)->Arg(1);

// ----------------------------------------------------------------------------------------------
// One whole world_frame in a hidden window
// ----------------------------------------------------------------------------------------------

GLFWwindow *window = nullptr;

// Textures of about the game's sizes (planets and ring 256, satellite 64, pointer 32), mipmapped
// as the game loads them: a disc with a soft edge.
void make_texture(GLuint name, int size) {
    std::vector<unsigned char> px(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; y++) {
        for (int x = 0; x < size; x++) {
            const float dx = (x + 0.5f) / size - 0.5f;
            const float dy = (y + 0.5f) / size - 0.5f;
            const float r = std::sqrt(dx * dx + dy * dy) * 2.0f;
            unsigned char *p = &px[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = static_cast<unsigned char>(80 + x * 170 / size);
            p[1] = static_cast<unsigned char>(60 + y * 190 / size);
            p[2] = 140;
            p[3] = r < 0.95f ? 255 : (r < 1.0f ? 128 : 0);
        }
    }
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, size, size, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
}

bool open_window() {
    if (window != nullptr) {
        return true;
    }
    if (!glfwInit()) {
        return false;
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    window = glfwCreateWindow(640, 480, "bench_world", nullptr, nullptr);
    if (window == nullptr) {
        return false;
    }
    glfwMakeContextCurrent(window);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    for (int t = TEX_JUPITER; t <= TEX_VENUS; t++) {
        make_texture(static_cast<GLuint>(t), 256);
    }
    make_texture(TEX_RING, 256);
    make_texture(TEX_SAT, 64);
    make_texture(TEX_MOUSE, 32);
    world_setup_drawing();
    return true;
}

// The frame as the play screen draws it; glFinish makes the time include the rasterising. With
// the argument 0 every planet and ring is handed to GL, as before the skip of those outside the
// picture.
void BM_WorldFrame(benchmark::State &state) {
    if (!open_window()) {
        state.SkipWithError("no display: run under tests/support/with-display");
        return;
    }
    const bool skip = state.range(0) == 1;
    sprite_set_skip_unseen(skip);
    start_run(true);
    const World start = world;
    int frame = 0;
    for (auto _ : state) {
        world_frame(1.0f / 30);
        glFinish();
        if (++frame == REPLAY_FRAMES) {
            frame = 0;
            world = start;
        }
    }
    sprite_set_skip_unseen(true);
    state.SetLabel(skip ? "circling, 30 fps, glFinish" : "circling, every sprite drawn");
}
BENCHMARK(BM_WorldFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Colour only on a terminal: the report is read from logs as well.
    benchmark::ConsoleReporter report(isatty(2) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                : benchmark::ConsoleReporter::OO_Tabular);
    report.SetOutputStream(&std::cerr);
    report.SetErrorStream(&std::cerr);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks(&report);
    benchmark::Shutdown();
    return 0;
}
