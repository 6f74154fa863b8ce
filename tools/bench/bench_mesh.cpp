// Benchmarks of the mesh module.
#include <benchmark/benchmark.h>
BENCHMARK_MAIN();
