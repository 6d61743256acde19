// Each effect over a full 20 s Composite buffer at 48000/s, stereo, 16-bit: a tone of
// 19 s between half a second of silence at each end, so that a trim has frames to take.
// The loudness meter and Loudness also over 2 s of it at 44100/s, the length of a game
// sound.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "audio/audio_buffer.h"
#include "audio/pcm16.h"
#include "synth/buffer_effects.h"
#include "synth/loudness_meter.h"

namespace wobble {
namespace {

constexpr OutputFormat kFullFormat{2, 2, 48000};

constexpr OutputFormat kGameSoundFormat{2, 2, 44100};

// The tone in `format` (stereo, 16-bit), `seconds` long or the whole buffer.
AudioBuffer toneBuffer(const OutputFormat& format, double seconds) {
  AudioBuffer single = allocateSingleBuffer(20.0f, format.channels, format.bytesPerSample, format.sampleRate);
  AudioBuffer buffer = allocateCompositeBuffer(single);
  const std::uint32_t frames = std::min(buffer.capacity() / 4, static_cast<std::uint32_t>(seconds * format.sampleRate));
  buffer.setDataSize(frames * 4);
  std::uint8_t* samples = buffer.samples();
  for (std::uint32_t f = 24000; f < frames - 24000; ++f) {
    // A left and a right tone a fifth apart, at 40 % and 30 % of full scale.
    storePcm16(samples + 4 * f, static_cast<std::int16_t>(13107.0 * std::sin(f * 0.0576)));
    storePcm16(samples + 4 * f + 2, static_cast<std::int16_t>(9830.0 * std::sin(f * 0.0864)));
  }
  return buffer;
}

using EffectRun = EffectResult (*)(AudioBuffer&);

void effectOnFullBuffer(benchmark::State& state, EffectRun effect) {
  const AudioBuffer tone = toneBuffer(kFullFormat, 20.0);
  AudioBuffer buffer = tone;
  for (auto _ : state) {
    state.PauseTiming();
    buffer = tone;
    state.ResumeTiming();
    benchmark::DoNotOptimize(effect(buffer).changed);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(tone.dataSize()));
}

[[maybe_unused]] const bool kEffectsRegistered = [] {
  // The numbers each dialog shows first.
  const struct {
    const char* name;
    EffectRun effect;
  } effects[] = {
      {"LowPass", [](AudioBuffer& b) { return filterSound(b, kFullFormat, FilterResponse::LowPass, 1200.0, 0.707); }},
      {"HighPass", [](AudioBuffer& b) { return filterSound(b, kFullFormat, FilterResponse::HighPass, 300.0, 0.707); }},
      {"Echo", [](AudioBuffer& b) { return echoSound(b, kFullFormat, 0.25, 0.4); }},
      {"Crush", [](AudioBuffer& b) { return crushSound(b, kFullFormat, 4, 2); }},
      {"Normalize", [](AudioBuffer& b) { return normalizeSound(b, kFullFormat, 100); }},
      {"Trim", [](AudioBuffer& b) { return trimSound(b, kFullFormat); }},
      {"Loudness", [](AudioBuffer& b) { return loudnessSound(b, kFullFormat, -16.0); }},
  };
  for (const auto& e : effects) {
    benchmark::RegisterBenchmark((std::string("BM_Effect/") + e.name).c_str(), effectOnFullBuffer, e.effect)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

void BM_LoudnessMeterOfAGameSound(benchmark::State& state) {
  const AudioBuffer tone = toneBuffer(kGameSoundFormat, 2.0);
  for (auto _ : state) benchmark::DoNotOptimize(maxMomentaryLoudness(tone, kGameSoundFormat));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(tone.dataSize()));
}
BENCHMARK(BM_LoudnessMeterOfAGameSound)->Unit(benchmark::kMicrosecond);

void BM_LoudnessOfAGameSound(benchmark::State& state) {
  const AudioBuffer tone = toneBuffer(kGameSoundFormat, 2.0);
  AudioBuffer buffer = tone;
  for (auto _ : state) {
    state.PauseTiming();
    buffer = tone;
    state.ResumeTiming();
    benchmark::DoNotOptimize(loudnessSound(buffer, kGameSoundFormat, -16.0).changed);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(tone.dataSize()));
}
BENCHMARK(BM_LoudnessOfAGameSound)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wobble
