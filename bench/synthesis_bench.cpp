// Cost of the synthesis core for a full-length tone: 20 s at 48000/s, stereo, 16-bit.

#include <benchmark/benchmark.h>

#include <string>

#include "audio/audio_buffer.h"
#include "synth/random_source.h"
#include "synth/synthesize_waveform.h"

namespace wobble {
namespace {

constexpr int kFrames = 48000 * 20;

void synthesizeFullLength(benchmark::State& state, WaveStyle style, const ToneShape& shape,
                          float frequencyHz = 440.0f) {
  AudioBuffer buffer = allocateSingleBuffer(20.0f, 2, 2, 48000);
  NoiseGenerator noise(1);
  for (auto _ : state) {
    synthesizeWaveform(&buffer, frequencyHz, 80, 20.0f, style, shape, noise);
    benchmark::DoNotOptimize(buffer.samples());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["ns_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_SynthesizeSine(benchmark::State& state) { synthesizeFullLength(state, WaveStyle::sine, ToneShape{}); }
BENCHMARK(BM_SynthesizeSine)->Unit(benchmark::kMillisecond);

// A swept, faded sine: the per-frame step recomputation and the fade on top.
void BM_SynthesizeSweepFade(benchmark::State& state) {
  AudioBuffer buffer = allocateSingleBuffer(20.0f, 2, 2, 48000);
  ToneShape shape;
  shape.sweep = true;
  shape.stopFrequencyHz = 4000.0f;
  shape.fadeIn = shape.fadeOut = true;
  NoiseGenerator noise(1);
  for (auto _ : state) {
    synthesizeWaveform(&buffer, 440.0f, 80, 20.0f, WaveStyle::sine, shape, noise);
    benchmark::DoNotOptimize(buffer.samples());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_SynthesizeSweepFade)->Unit(benchmark::kMillisecond);

// Every part of the shape at work: envelope, vibrato, a pitch step, a narrow pulse.
ToneShape everyShape() {
  ToneShape shape;
  shape.attackSec = 0.05f;
  shape.decaySec = 0.2f;
  shape.sustainLevel = 0.6f;
  shape.releaseSec = 0.5f;
  shape.vibratoCents = 30.0f;
  shape.vibratoRateHz = 6.0f;
  shape.pitchStepSemitones = 7.0f;
  shape.pitchStepSec = 10.0f;
  shape.dutyPercent = 25.0f;
  return shape;
}

[[maybe_unused]] const bool kStylesRegistered = [] {
  for (int i = 0; i < kStyleListCount; ++i) {
    const std::string style(kStyleListNames[static_cast<std::size_t>(i)]);
    benchmark::RegisterBenchmark(("BM_SynthesizeStyle/" + style).c_str(), synthesizeFullLength, styleFromListIndex(i),
                                 ToneShape{}, 440.0f)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_SynthesizeShaped/" + style).c_str(), synthesizeFullLength, styleFromListIndex(i),
                                 everyShape(), 440.0f)
        ->Unit(benchmark::kMillisecond);
    // Band-limited, against the plain style above: at 440 Hz, and at 5 kHz, where a saw
    // has a corner every tenth frame. The shaped one walks the shaped phases.
    ToneShape smooth;
    smooth.smooth = true;
    ToneShape smoothShaped = everyShape();
    smoothShaped.smooth = true;
    benchmark::RegisterBenchmark(("BM_SynthesizeSmooth/" + style).c_str(), synthesizeFullLength, styleFromListIndex(i),
                                 smooth, 440.0f)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_SynthesizeStyle5k/" + style).c_str(), synthesizeFullLength, styleFromListIndex(i),
                                 ToneShape{}, 5000.0f)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_SynthesizeSmooth5k/" + style).c_str(), synthesizeFullLength,
                                 styleFromListIndex(i), smooth, 5000.0f)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_SynthesizeSmoothShaped/" + style).c_str(), synthesizeFullLength,
                                 styleFromListIndex(i), smoothShaped, 440.0f)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace wobble
