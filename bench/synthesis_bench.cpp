// Cost of the synthesis core for a full-length tone: 20 s at 48000/s, stereo, 16-bit.

#include <benchmark/benchmark.h>

#include <string>

#include "audio/audio_buffer.h"
#include "synth/random_source.h"
#include "synth/synthesize_waveform.h"

namespace wobble {
namespace {

constexpr int kFrames = 48000 * 20;

void synthesizeFullLength(benchmark::State& state, WaveStyle style) {
  AudioBuffer buffer = allocateSingleBuffer(20.0f, 2, 2, 48000);
  NoiseGenerator noise(1);
  for (auto _ : state) {
    synthesizeWaveform(&buffer, 440.0f, 80, 20.0f, style, ToneShape{}, noise);
    benchmark::DoNotOptimize(buffer.samples());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["ns_per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

void BM_SynthesizeSine(benchmark::State& state) { synthesizeFullLength(state, WaveStyle::sine); }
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

[[maybe_unused]] const bool kStylesRegistered = [] {
  for (int i = 0; i < kStyleListCount; ++i) {
    const std::string name = "BM_SynthesizeStyle/" + std::string(kStyleListNames[static_cast<std::size_t>(i)]);
    benchmark::RegisterBenchmark(name.c_str(), synthesizeFullLength, styleFromListIndex(i))
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace wobble
