// Benchmarks of the tilemap module.
#include <benchmark/benchmark.h>
BENCHMARK_MAIN();
