// A play-on-change session as a quick user works it, in the shown window on the real SDL
// slots and SDL's disk driver: tones, chords of buttons, Add and Append, effects, Surprise
// me, Mutate, numbers turned in the recipe editor, Undo and Redo, each playing what it
// changed, a new sound stopping the one before. Meanwhile the audio thread's every buffer is
// timed. A real device holds about two buffers, so a gap of more than two buffer lengths
// between buffers is a buffer the device would have run dry on: an underrun.
//
// It runs WOBBLE_SESSION_SECONDS seconds (10 unless set; the 10-minute session is 600).
// Argument 0 is the same window left idle for as long: what the machine alone does to the
// audio thread, the baseline that the session's figures are read against.

#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <thread>

#include "app/main_window.h"
#include "audio/sdl_sound_slots.h"
#include "disk_sound_window.h"
#include "window_fixtures.h"

namespace wobble {
namespace {

using Clock = std::chrono::steady_clock;

struct GapWatch {
  std::atomic<Clock::rep> mixStart{0};
  std::atomic<Clock::rep> longestMix{0};
  std::atomic<Clock::rep> last{0};
  std::atomic<Clock::rep> longest{0};
  std::atomic<Clock::rep> dryLimit{0};
  std::atomic<std::int64_t> buffers{0};
  std::atomic<std::int64_t> underruns{0};
  std::atomic<int> bufferBytes{0};
};

// The music hook runs first in each buffer's mixing (the program plays no music), the
// post-mix hook last: between them is the time the mixer itself took.
void SDLCALL markMixStart(void* context, Uint8*, int) {
  static_cast<GapWatch*>(context)->mixStart.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

void SDLCALL timeBuffer(void* context, Uint8*, int len) {
  auto* watch = static_cast<GapWatch*>(context);
  const Clock::rep now = Clock::now().time_since_epoch().count();
  const Clock::rep mix = now - watch->mixStart.load(std::memory_order_relaxed);
  if (mix > watch->longestMix.load(std::memory_order_relaxed)) watch->longestMix.store(mix, std::memory_order_relaxed);
  const Clock::rep before = watch->last.exchange(now);
  watch->bufferBytes.store(len, std::memory_order_relaxed);
  watch->buffers.fetch_add(1, std::memory_order_relaxed);
  if (before == 0) return;
  const Clock::rep gap = now - before;
  if (gap > watch->longest.load(std::memory_order_relaxed)) watch->longest.store(gap, std::memory_order_relaxed);
  const Clock::rep limit = watch->dryLimit.load(std::memory_order_relaxed);
  if (limit > 0 && gap > limit) watch->underruns.fetch_add(1, std::memory_order_relaxed);
}

void BM_PlayOnChangeSession(benchmark::State& state) {
  const char* asked = std::getenv("WOBBLE_SESSION_SECONDS");
  const auto seconds = std::chrono::seconds(asked != nullptr ? std::atoi(asked) : 10);
  bench::DiskSoundWindow shown;
  MainWindow& window = shown.window;
  if (window.soundOff()) {
    state.SkipWithError("no disk sound output");
    return;
  }
  auto* editor = bench::control<QTextEdit>(window, "recipeEditor");
  auto* frequency = bench::control<QLineEdit>(window, "frequencyField");
  auto* style = bench::control<QComboBox>(window, "styleCombo");
  auto click = [&window](const char* name) {
    QTest::mouseClick(bench::control<ImageButton>(window, name), Qt::LeftButton);
  };

  GapWatch watch;
  Mix_HookMusic(markMixStart, &watch);
  Mix_SetPostMix(timeBuffer, &watch);
  while (watch.bufferBytes.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int bufferFrames = watch.bufferBytes.load() / 4;  // 16-bit stereo
  const std::chrono::nanoseconds bufferLength(std::int64_t{1000000000} * bufferFrames / 44100);
  watch.dryLimit.store(std::chrono::duration_cast<Clock::duration>(2 * bufferLength).count());

  std::mt19937_64 random(2026);
  auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<std::uint64_t>(n)); };
  window.surpriseSeed = [&random] { return random() % 1000000; };
  const bool idle = state.range(0) == 0;
  std::int64_t actions = 0;
  for (auto _ : state) {
    const Clock::time_point end = Clock::now() + seconds;
    while (idle && Clock::now() < end) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    while (!idle && Clock::now() < end) {
      switch (pick(14)) {
        case 0:
          frequency->setFocus();
          frequency->setText(QString::number(110 + pick(1500)));
          QTest::keyClick(frequency, Qt::Key_Return);
          break;
        case 1: QTest::keyClick(style, Qt::Key_Down); break;
        case 2: click("buildWaveformButton"); break;
        case 3: click("addButton"); break;
        case 4: click("appendButton"); break;
        case 5: click(pick(2) == 0 ? "plus3dBButton" : "minus3dBButton"); break;
        case 6: window.applyEffectToComposite(initialEffectSettings(static_cast<Effect>(pick(kEffectCount)))); break;
        case 7: window.surprise(kSurpriseKinds[static_cast<std::size_t>(pick(kSurpriseKindCount))].kind); break;
        case 8: window.commandAction(MainWindow::kMutate)->trigger(); break;
        case 9:
        case 10: {
          // A digit of the recipe, turned up or down.
          const QString text = editor->toPlainText();
          std::vector<int> digits;
          for (int i = 0; i < text.size(); ++i) {
            if (text[i].isDigit()) digits.push_back(i);
          }
          if (digits.empty()) break;
          QTextCursor at = editor->textCursor();
          at.setPosition(digits[static_cast<std::size_t>(pick(static_cast<int>(digits.size())))]);
          editor->setTextCursor(at);
          editor->setFocus();
          QTest::keyClick(editor, pick(2) == 0 ? Qt::Key_Up : Qt::Key_Down, Qt::AltModifier);
          break;
        }
        case 11: window.undo(); break;
        case 12: window.redo(); break;
        default: click("clearButton"); break;
      }
      ++actions;
      // A sound that grew long is cleared, as a user starts again.
      if (window.workbench().compositeBuffer.dataSize() > 44100 * 2 * 5) click("clearButton");
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(20 + pick(180)));
    }
  }
  Mix_SetPostMix(nullptr, nullptr);
  Mix_HookMusic(nullptr, nullptr);
  state.counters["actions"] = static_cast<double>(actions);
  state.counters["buffers"] = static_cast<double>(watch.buffers.load());
  state.counters["device_frames"] = bufferFrames;
  state.counters["longest_gap_ms"] =
      std::chrono::duration<double, std::milli>(Clock::duration(watch.longest.load())).count();
  state.counters["longest_mix_ms"] =
      std::chrono::duration<double, std::milli>(Clock::duration(watch.longestMix.load())).count();
  state.counters["underruns"] = static_cast<double>(watch.underruns.load());
}
BENCHMARK(BM_PlayOnChangeSession)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace wobble
