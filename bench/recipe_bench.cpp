// Each built-in demo run headless, as the render command runs it.

#include <benchmark/benchmark.h>

#include <cstdio>

#include "recipe/demos.h"
#include "workbench/workbench.h"

namespace wobble {
namespace {

void runDemo(benchmark::State& state, int demo, OutputFormat format) {
  Workbench wb;
  wb.format = format;
  startUpBuffers(wb);
  for (auto _ : state) {
    loadDemo(wb, 15 + demo);
    benchmark::DoNotOptimize(wb.compositeBuffer.dataSize());
  }
}

[[maybe_unused]] const bool kDemosRegistered = [] {
  for (int demo = 1; demo <= kDemoCount; ++demo) {
    char name[64];
    std::snprintf(name, sizeof name, "BM_Demo/%02d/mono16_44100", demo);
    benchmark::RegisterBenchmark(name, runDemo, demo, OutputFormat{1, 2, 44100})->Unit(benchmark::kMillisecond);
    std::snprintf(name, sizeof name, "BM_Demo/%02d/stereo16_48000", demo);
    benchmark::RegisterBenchmark(name, runDemo, demo, OutputFormat{2, 2, 48000})->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace wobble
