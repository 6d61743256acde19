// The benchmarks in the process users click in: the QApplication and the main window are
// built and shown before anything is timed, so the sound core is measured in the state the
// window leaves the process in, not only in a bare one (core_bench_main.cpp). Offscreen
// unless a platform was chosen.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "window_fixtures.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const wobble::bench::ShownWindow shown;

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
