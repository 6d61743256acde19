// Undo and redo in the shown window over full 20 s buffers at 48000/s stereo: Edit > Undo
// and Redo of an Append with both views painted, what recording a step adds to an
// action, and the memory held after 100 steps.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <cstdio>

#include "app/main_window.h"
#include "synth/synthesize_waveform.h"
#include "window_fixtures.h"
#include "workbench/user_actions.h"

namespace wobble {
namespace {

using bench::FullWindow;

void BM_UndoAppendFull(benchmark::State& state) {
  FullWindow w;
  QAction* undo = w.window.commandAction(MainWindow::kUndo);
  QAction* redo = w.window.commandAction(MainWindow::kRedo);
  for (auto _ : state) {
    undo->trigger();
    w.paint();
    state.PauseTiming();
    redo->trigger();
    state.ResumeTiming();
  }
  state.counters["composite_s"] = w.window.workbench().compositeBuffer.dataSize() / (48000.0 * 4);
}
BENCHMARK(BM_UndoAppendFull)->Unit(benchmark::kMillisecond);

void BM_RedoAppendFull(benchmark::State& state) {
  FullWindow w;
  QAction* undo = w.window.commandAction(MainWindow::kUndo);
  QAction* redo = w.window.commandAction(MainWindow::kRedo);
  for (auto _ : state) {
    state.PauseTiming();
    undo->trigger();
    state.ResumeTiming();
    redo->trigger();
    w.paint();
  }
}
BENCHMARK(BM_RedoAppendFull)->Unit(benchmark::kMillisecond);

// What an action pays for being undoable: the state taken before it and the step recorded
// after it, here for a +3dB over the full Composite (the one buffer it changes).
void BM_RecordStepFull(benchmark::State& state) {
  FullWindow w;
  Workbench& wb = w.window.workbench();
  UndoHistory& history = w.window.undoHistory();
  for (auto _ : state) {
    history.begin(wb);
    state.PauseTiming();
    clickOperation(wb, BufferOperation::Plus3dB);
    state.ResumeTiming();
    history.finish(wb, "+3dB", UndoHistory::ActionKind::Command);
  }
}
BENCHMARK(BM_RecordStepFull)->Unit(benchmark::kMillisecond);

// The same +3dB click in the window, recording included, for comparison.
void BM_Plus3dBClickFull(benchmark::State& state) {
  FullWindow w;
  auto* plus = bench::control<ImageButton>(w.window, "plus3dBButton");
  for (auto _ : state) {
    QTest::mouseClick(plus, Qt::LeftButton);
    w.paint();
  }
}
BENCHMARK(BM_Plus3dBClickFull)->Unit(benchmark::kMillisecond);

double residentMegabytes() {
  long pages = 0;
  long resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// 100 steps that each change the full Composite (+3dB and -3dB in turn): the resident
// memory of the process before and after, and what the history holds.
void BM_HundredStepsResident(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    FullWindow w;
    const double before = residentMegabytes();
    auto* plus = bench::control<ImageButton>(w.window, "plus3dBButton");
    auto* minus = bench::control<ImageButton>(w.window, "minus3dBButton");
    state.ResumeTiming();
    for (int i = 0; i < 100; ++i) QTest::mouseClick(i % 2 == 0 ? plus : minus, Qt::LeftButton);
    state.PauseTiming();
    state.counters["rss_before_MB"] = before;
    state.counters["rss_after_MB"] = residentMegabytes();
    state.counters["history_MB"] = static_cast<double>(w.window.undoHistory().storedBytes()) / (1 << 20);
    state.counters["steps"] = static_cast<double>(w.window.undoHistory().stepCount());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HundredStepsResident)->Iterations(1)->Unit(benchmark::kMillisecond);

// 50 clicks on the full 20 s stereo Composite, each an undo step: +3dB every time
// (argument 0: the tone soon clips to a square) or +3dB and -3dB in turn (1: the tone
// stays a tone). The time of a click, painting included, and the resident memory of the
// process before and after.
void BM_FiftyClicksResident(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    FullWindow w;
    const double before = residentMegabytes();
    auto* plus = bench::control<ImageButton>(w.window, "plus3dBButton");
    auto* minus = bench::control<ImageButton>(w.window, "minus3dBButton");
    const bool alternate = state.range(0) == 1;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 50; ++i) {
      QTest::mouseClick(alternate && i % 2 == 1 ? minus : plus, Qt::LeftButton);
      w.paint();
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    state.PauseTiming();
    state.counters["ms_per_click"] = took.count() / 50;
    state.counters["rss_before_MB"] = before;
    state.counters["rss_after_MB"] = residentMegabytes();
    state.counters["steps"] = static_cast<double>(w.window.undoHistory().stepCount());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FiftyClicksResident)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// 150 clicks of +3dB over the full Composite with a 4 MB recipe in the editor, with Capture
// off (argument 0: the text never changes) and on (1: every click appends its line): the
// resident memory after, and what the history holds, which must stay within its 256 MB.
void BM_LongRecipeStepsResident(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    FullWindow w;
    Workbench& wb = w.window.workbench();
    wb.recipeText = std::string(4 << 20, 'x');
    wb.report().recipeTextReplaced();
    if (state.range(0) == 1) QTest::mouseClick(bench::control<ImageButton>(w.window, "captureButton"), Qt::LeftButton);
    const double before = residentMegabytes();
    auto* plus = bench::control<ImageButton>(w.window, "plus3dBButton");
    state.ResumeTiming();
    for (int i = 0; i < 150; ++i) QTest::mouseClick(plus, Qt::LeftButton);
    state.PauseTiming();
    state.counters["rss_before_MB"] = before;
    state.counters["rss_after_MB"] = residentMegabytes();
    state.counters["history_MB"] = static_cast<double>(w.window.undoHistory().storedBytes()) / (1 << 20);
    state.counters["steps"] = static_cast<double>(w.window.undoHistory().stepCount());
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LongRecipeStepsResident)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wobble
