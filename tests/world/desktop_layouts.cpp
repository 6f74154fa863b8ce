// Writes the layouts of the desktop game's first runs, one "planet I X Y SIZE" line per planet,
// each run seeded as the title screen seeds it.
//   desktop_layouts RUNS
#include "shell/layout_seed.h"
#include "world/world.h"

#include <cstdio>  // Required for: std::fprintf
#include <cstdlib> // Required for: std::atoi

int main(int argc, char **argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 1;
    if (runs < 1) {
        std::fprintf(stderr, "usage: desktop_layouts RUNS\n");
        return 2;
    }
    world_set_layout_log(true);
    for (int run = 0; run < runs; run++) {
        world_start_run(layout_seed_next());
    }
    return 0;
}
