// The window's costs: start-up to the shown window, a Build Waveform click and a Demo menu
// item through to the redrawn views, a number of a recipe turned with Alt+Up through to the
// rebuilt and redrawn window, a redraw of a full buffer's view, and a full buffer's overview
// strip painted and its column extremes taken. Offscreen, so no display is needed.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QTextEdit>

#include "app/main_window.h"
#include "synth/synthesize_waveform.h"
#include "ui/overview_math.h"
#include "ui/overview_strip.h"
#include "window_fixtures.h"

namespace wobble {
namespace {

using bench::NoDialogs;
using bench::SilentSlots;

void BM_StartUpToShownWindow(benchmark::State& state) {
  SilentSlots sound;
  NoDialogs dialogs;
  for (auto _ : state) {
    MainWindow window(sound, dialogs);
    window.exitProcess = [] {};
    window.show();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(window.isVisible());
    state.PauseTiming();
    window.hide();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToShownWindow)->Unit(benchmark::kMillisecond);

// A click on Build Waveform with the default panel (1.0 s at 44100/s), painted.
void BM_BuildWaveformClick(benchmark::State& state) {
  bench::ShownWindow shown;
  MainWindow& window = shown.window;
  auto* buildWaveform = bench::control<ImageButton>(window, "buildWaveformButton");
  auto* singleView = bench::control<WaveformView>(window, "singleView");
  for (auto _ : state) {
    QTest::mouseClick(buildWaveform, Qt::LeftButton);
    singleView->repaint();
  }
}
BENCHMARK(BM_BuildWaveformClick)->Unit(benchmark::kMillisecond);

// Demo 02 from its menu command: the recipe run, both views redrawn and painted.
void BM_DemoMenuClick(benchmark::State& state) {
  bench::ShownWindow shown;
  MainWindow& window = shown.window;
  auto* singleView = bench::control<WaveformView>(window, "singleView");
  auto* compositeView = bench::control<WaveformView>(window, "compositeView");
  for (auto _ : state) {
    window.commandAction(MainWindow::kFirstDemo + 1)->trigger();
    singleView->repaint();
    compositeView->repaint();
  }
  state.counters["composite_seconds"] =
      static_cast<double>(window.workbench().compositeBuffer.dataSize()) / (44100.0 * 2.0);
}
BENCHMARK(BM_DemoMenuClick)->Unit(benchmark::kMillisecond);

// A frequency of a 20-line recipe of a 1 s sound turned a semitone with Alt+Up (and back
// with Alt+Down, so each press rebuilds the same sound): the recipe run again, both views
// and the editor painted.
void BM_TurnNumberInRecipe(benchmark::State& state) {
  bench::ShownWindow shown;
  MainWindow& window = shown.window;
  auto* editor = bench::control<QTextEdit>(window, "recipeEditor");
  auto* singleView = bench::control<WaveformView>(window, "singleView");
  auto* compositeView = bench::control<WaveformView>(window, "compositeView");
  editor->setPlainText(QString::fromUtf8(bench::kTwentyLineRecipe));
  QTextCursor cursor = editor->textCursor();
  cursor.setPosition(static_cast<int>(editor->toPlainText().indexOf(QStringLiteral("440")) + 3));
  editor->setTextCursor(cursor);
  editor->setFocus();
  bool up = true;
  for (auto _ : state) {
    QTest::keyClick(editor, up ? Qt::Key_Up : Qt::Key_Down, Qt::AltModifier);
    up = !up;
    singleView->repaint();
    compositeView->repaint();
    editor->viewport()->repaint();
  }
  state.counters["composite_seconds"] =
      static_cast<double>(window.workbench().compositeBuffer.dataSize()) / (44100.0 * 2.0);
  state.counters["recipe_lines"] = editor->document()->blockCount();
}
BENCHMARK(BM_TurnNumberInRecipe)->Unit(benchmark::kMillisecond);

// drawBufferView of a full 20 s buffer (48000/s stereo) at span 1, 6 and 17, painted.
void BM_DrawBufferView(benchmark::State& state) {
  SilentSlots sound;
  NoDialogs dialogs;
  MainWindow window(sound, dialogs);
  window.exitProcess = [] {};
  window.runCommand(1);
  window.runCommand(8);
  window.show();
  Workbench& wb = window.workbench();
  synthesizeWaveform(&wb.singleBuffer, 440.0f, 80, 20.0f, WaveStyle::sine, ToneShape{}, wb.noise);
  bench::control<QSlider>(window, "singleSpanBar")->setValue(static_cast<int>(state.range(0)));
  auto* scrollBar = bench::control<QScrollBar>(window, "singleScrollBar");
  scrollBar->setValue(scrollBar->maximum() / 2);
  auto* singleView = bench::control<WaveformView>(window, "singleView");
  QCoreApplication::processEvents();
  for (auto _ : state) {
    window.drawBufferView(BufferId::Single);
    singleView->repaint();
  }
}
BENCHMARK(BM_DrawBufferView)->Arg(1)->Arg(6)->Arg(17)->Unit(benchmark::kMicrosecond);

// A full 20 s buffer (48000/s stereo) in the Single, drawn, in a window of its smallest size
// (argument 0: a strip of 263 columns) or enlarged to 1920 x 1080 (argument 1).
struct FullSingleWindow {
  explicit FullSingleWindow(bool large) {
    window.exitProcess = [] {};
    window.runCommand(1);
    window.runCommand(8);
    if (large) window.resize(1920, 1080);
    window.show();
    Workbench& wb = window.workbench();
    synthesizeWaveform(&wb.singleBuffer, 440.0f, 80, 20.0f, WaveStyle::sine, ToneShape{}, wb.noise);
    window.drawBufferView(BufferId::Single);
    QCoreApplication::processEvents();
  }
  SilentSlots sound;
  NoDialogs dialogs;
  MainWindow window{sound, dialogs};
};

// The Single's overview strip painted from its cached extremes, as after a move of the view.
void BM_PaintOverviewStrip(benchmark::State& state) {
  FullSingleWindow full(state.range(0) != 0);
  auto* strip = bench::control<OverviewStrip>(full.window, "singleOverview");
  for (auto _ : state) strip->repaint();
  state.counters["columns"] = static_cast<double>(strip->extremes().size());
}
BENCHMARK(BM_PaintOverviewStrip)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The column extremes taken once the buffer changed: every sample of both channels read.
void BM_OverviewExtremes(benchmark::State& state) {
  FullSingleWindow full(state.range(0) != 0);
  auto* strip = bench::control<OverviewStrip>(full.window, "singleOverview");
  const int columns = strip->drawingArea().width();
  for (auto _ : state) benchmark::DoNotOptimize(columnExtremes(full.window.workbench().singleBuffer, columns));
  state.counters["columns"] = columns;
}
BENCHMARK(BM_OverviewExtremes)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wobble
