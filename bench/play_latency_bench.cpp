// From the Play click in the shown window to the first sound handed to the sound device:
// the real SDL slots on SDL's disk driver, which runs at the device's own pace (one buffer
// per buffer length). The mixer's post-mix hook sees each buffer as the audio callback
// returns it; the time of the first one that carries sound ends the measurement.
//
// Each Play waits a random share of one device buffer first, so the clicks fall on every
// phase of the device's cycle. Reported: the mean (the benchmark's time), the median, the
// slowest, and the device buffer in frames as the callback received it.

#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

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
#include <vector>

#include "app/main_window.h"
#include "audio/sdl_sound_slots.h"
#include "disk_sound_window.h"
#include "window_fixtures.h"

namespace wobble {
namespace {

using Clock = std::chrono::steady_clock;

// What the audio thread reports to the benchmark's thread.
struct OutputWatch {
  std::atomic<bool> armed{false};
  std::atomic<int> quietBuffers{0};
  std::atomic<Clock::rep> firstSound{0};
  std::atomic<int> bufferBytes{0};
};

void SDLCALL watchOutput(void* context, Uint8* stream, int len) {
  auto* watch = static_cast<OutputWatch*>(context);
  watch->bufferBytes.store(len, std::memory_order_relaxed);
  const bool sound = std::any_of(stream, stream + len, [](Uint8 byte) { return byte != 0; });
  if (!sound) watch->quietBuffers.fetch_add(1, std::memory_order_relaxed);
  if (!watch->armed.load(std::memory_order_acquire) || !sound) return;
  watch->firstSound.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
  watch->armed.store(false, std::memory_order_release);
}

// The rate command of `rate` in the Options menu: ids follow kSampleRates from
// kFirstRateCommand.
int rateCommand(int rate) {
  for (std::size_t i = 0; i < kSampleRates.size(); ++i) {
    if (kSampleRates[i].rate == rate) return kFirstRateCommand + static_cast<int>(i);
  }
  return -1;
}

void BM_PlayToFirstSample(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  QTemporaryDir folder;
  const QByteArray output = (folder.path() + QStringLiteral("/device.raw")).toLocal8Bit();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.constData(), 1);
  unsetenv("SDL_DISKAUDIODELAY");  // the device's own pace

  SdlSoundSlots sound;
  bench::NoDialogs dialogs;
  MainWindow window(sound, dialogs);
  window.exitProcess = [] {};
  window.show();
  QCoreApplication::processEvents();
  if (window.soundOff() || rateCommand(rate) < 0) {
    state.SkipWithError("no disk sound output at this rate");
    return;
  }
  window.runCommand(rateCommand(rate));
  auto* play = bench::control<ImageButton>(window, "singlePlayButton");
  auto* stop = bench::control<ImageButton>(window, "singleStopButton");
  QTest::mouseClick(bench::control<ImageButton>(window, "buildWaveformButton"), Qt::LeftButton);
  QTest::mouseClick(stop, Qt::LeftButton);

  OutputWatch watch;
  Mix_SetPostMix(watchOutput, &watch);
  while (watch.bufferBytes.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const int bufferFrames = watch.bufferBytes.load() / 4;  // 16-bit stereo
  const auto bufferLength = std::chrono::microseconds(std::int64_t{1000000} * bufferFrames / rate);

  std::mt19937 random(12345);
  std::uniform_int_distribution<std::int64_t> phase(0, bufferLength.count());
  std::vector<double> latenciesMs;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::microseconds(phase(random)));
    watch.firstSound.store(0);
    watch.armed.store(true, std::memory_order_release);
    const Clock::time_point clicked = Clock::now();
    QTest::mouseClick(play, Qt::LeftButton);
    const Clock::time_point giveUp = clicked + std::chrono::seconds(2);
    while (watch.armed.load(std::memory_order_acquire) && Clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (watch.armed.exchange(false)) {
      state.SkipWithError("the sound never reached the device");
      break;
    }
    const Clock::time_point heard(Clock::duration(watch.firstSound.load()));
    const std::chrono::duration<double> latency = heard - clicked;
    state.SetIterationTime(latency.count());
    latenciesMs.push_back(latency.count() * 1000.0);
    QTest::mouseClick(stop, Qt::LeftButton);
  }
  Mix_SetPostMix(nullptr, nullptr);
  if (latenciesMs.empty()) return;
  std::sort(latenciesMs.begin(), latenciesMs.end());
  state.counters["median_ms"] = latenciesMs[latenciesMs.size() / 2];
  state.counters["max_ms"] = latenciesMs.back();
  state.counters["device_frames"] = bufferFrames;
}
BENCHMARK(BM_PlayToFirstSample)->Arg(44100)->Arg(5513)->UseManualTime()->Iterations(60)->Unit(benchmark::kMillisecond);

// A number of a 20-line recipe of a 1 s sound turned with Alt+Up (and back with Alt+Down)
// in the shown window, Play on change on: from the key to the new sound's first buffer
// handed to the device and both views and the editor painted, whichever comes last. The
// sound before is stopped and the device heard silent before each press, so the first
// sound is the new one.
void BM_TurnToFirstSample(benchmark::State& state) {
  bench::DiskSoundWindow shown;
  MainWindow& window = shown.window;
  if (window.soundOff()) {
    state.SkipWithError("no disk sound output");
    return;
  }
  auto* editor = bench::control<QTextEdit>(window, "recipeEditor");
  auto* singleView = bench::control<WaveformView>(window, "singleView");
  auto* compositeView = bench::control<WaveformView>(window, "compositeView");
  auto* stop = bench::control<ImageButton>(window, "compositeStopButton");
  editor->setPlainText(QString::fromUtf8(bench::kTwentyLineRecipe));
  QTest::mouseClick(bench::control<ImageButton>(window, "buildRecipeButton"), Qt::LeftButton);
  QTextCursor cursor = editor->textCursor();
  cursor.setPosition(static_cast<int>(editor->toPlainText().indexOf(QStringLiteral("440")) + 3));
  editor->setTextCursor(cursor);
  editor->setFocus();

  OutputWatch watch;
  Mix_SetPostMix(watchOutput, &watch);
  auto waitForSilence = [&watch] {
    const int seen = watch.quietBuffers.load();
    while (watch.quietBuffers.load() < seen + 2) std::this_thread::sleep_for(std::chrono::microseconds(200));
  };
  std::vector<double> latenciesMs;
  bool up = true;
  for (auto _ : state) {
    QTest::mouseClick(stop, Qt::LeftButton);
    waitForSilence();
    watch.firstSound.store(0);
    watch.armed.store(true, std::memory_order_release);
    const Clock::time_point pressed = Clock::now();
    QTest::keyClick(editor, up ? Qt::Key_Up : Qt::Key_Down, Qt::AltModifier);
    up = !up;
    singleView->repaint();
    compositeView->repaint();
    editor->viewport()->repaint();
    const Clock::time_point painted = Clock::now();
    const Clock::time_point giveUp = pressed + std::chrono::seconds(2);
    while (watch.armed.load(std::memory_order_acquire) && Clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (watch.armed.exchange(false)) {
      state.SkipWithError("the turned sound never reached the device");
      break;
    }
    const Clock::time_point heard(Clock::duration(watch.firstSound.load()));
    const std::chrono::duration<double> latency = std::max(heard, painted) - pressed;
    state.SetIterationTime(latency.count());
    latenciesMs.push_back(latency.count() * 1000.0);
  }
  Mix_SetPostMix(nullptr, nullptr);
  if (latenciesMs.empty()) return;
  std::sort(latenciesMs.begin(), latenciesMs.end());
  state.counters["median_ms"] = latenciesMs[latenciesMs.size() / 2];
  state.counters["max_ms"] = latenciesMs.back();
  state.counters["recipe_lines"] = editor->document()->blockCount();
}
BENCHMARK(BM_TurnToFirstSample)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wobble
