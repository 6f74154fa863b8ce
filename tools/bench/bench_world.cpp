// Benchmarks of the world module.
#include <benchmark/benchmark.h>
BENCHMARK_MAIN();
