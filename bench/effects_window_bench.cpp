// Each Effects menu item as the window runs it once its dialog has given the numbers, over
// a full 20 s Composite at 48000/s stereo: the effect, the undo step that records it and
// the Composite view redrawn and painted. Undo puts the sound back between rounds, untimed.

#include <benchmark/benchmark.h>

#include <QAction>
#include <string>

#include "app/main_window.h"
#include "window_fixtures.h"
#include "workbench/effect_settings.h"

namespace wobble {
namespace {

void effectMenuItemOnFullComposite(benchmark::State& state, Effect effect) {
  bench::FullWindow w;
  QAction* undo = w.window.commandAction(MainWindow::kUndo);
  auto* view = bench::control<WaveformView>(w.window, "compositeView");
  const EffectSettings settings = initialEffectSettings(effect);
  for (auto _ : state) {
    w.window.applyEffectToComposite(settings);
    view->repaint();
    state.PauseTiming();
    undo->trigger();
    state.ResumeTiming();
  }
  state.counters["composite_s"] = w.window.workbench().compositeBuffer.dataSize() / (48000.0 * 4);
}

[[maybe_unused]] const bool kEffectItemsRegistered = [] {
  for (const EffectKeyword& keyword : kEffectKeywords) {
    benchmark::RegisterBenchmark((std::string("BM_EffectMenuItemFull/") + std::string(keyword.word)).c_str(),
                                 effectMenuItemOnFullComposite, keyword.effect)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace wobble
