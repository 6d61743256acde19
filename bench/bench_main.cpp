// The benchmarks in the process users click in: the QApplication and the main window are
// built and shown before anything is timed, so the sound core is measured in the state the
// window leaves the process in, not only in a bare one (core_bench_main.cpp). Offscreen
// unless a platform was chosen.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>

#include "app/main_window.h"
#include "window_fixtures.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  wobble::bench::SilentSlots sound;
  wobble::bench::NoDialogs dialogs;
  wobble::MainWindow window(sound, dialogs);
  window.exitProcess = [] {};
  window.show();
  QCoreApplication::processEvents();

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
