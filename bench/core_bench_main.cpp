// The sound core's benchmarks in a process without Qt or SDL, as `wobbletone render` runs
// them. The same benchmarks run again in the window's process (bench_main.cpp), where
// users meet them.

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
