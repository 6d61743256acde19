// Encoding a full 20 s stereo 16-bit buffer as each compressed format, in memory, through
// the codec module: what a user waits for after SaveComposite or `render -o`. At 44100/s
// Opus is resampled to 48000/s first. Then the Ogg Vorbis and Ogg Opus encoders on 5, 10 and
// 20 s at 48000/s (the time per second of sound must not grow with the length), and the
// rate converter alone.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "audio/audio_buffer.h"
#include "audio/encoded_file.h"
#include "audio/ogg_opus_encoder.h"
#include "audio/ogg_vorbis_encoder.h"
#include "audio/pcm16.h"
#include "audio/resample.h"

namespace wobble {
namespace {

void encodeFull(benchmark::State& state, FileFormat format) {
  if (!canWriteFileFormat(format)) {
    state.SkipWithError("the codec module cannot write this format");
    return;
  }
  AudioBuffer buffer = allocateSingleBuffer(20.0f, 2, 2, 44100);
  const std::uint32_t full = buffer.capacity();
  for (std::uint32_t i = 0; i < full / 2; ++i) {
    storePcm16(buffer.samples() + 2 * i, static_cast<std::int16_t>(12000.0 * std::sin((i / 2) * 0.0627)));
  }
  buffer.setDataSize(full);
  for (auto _ : state) {
    const AudioFileImage image(buffer, format);
    benchmark::DoNotOptimize(image.content().size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(full));
}

BENCHMARK_CAPTURE(encodeFull, Flac, FileFormat::flac)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeFull, OggVorbis, FileFormat::oggVorbis)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeFull, Opus, FileFormat::opus)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(encodeFull, Mp3, FileFormat::mp3)->Unit(benchmark::kMillisecond);

// A 440 Hz sine at 12000 (about -8.7 dB of full scale), the same on both channels of
// `seconds` of stereo at 48000/s. A WAV of these samples is what `oggenc -q 5` is timed on
// for comparison.
std::vector<std::int16_t> stereoSine48000(int seconds) {
  const std::size_t frames = static_cast<std::size_t>(seconds) * 48000;
  std::vector<std::int16_t> samples(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const auto v =
        static_cast<std::int16_t>(std::lround(12000.0 * std::sin(2.0 * std::numbers::pi * 440.0 * i / 48000.0)));
    samples[2 * i] = v;
    samples[2 * i + 1] = v;
  }
  return samples;
}

template <typename Encode>
void encodeOwnOgg(benchmark::State& state, Encode encode) {
  const std::vector<std::int16_t> samples = stereoSine48000(static_cast<int>(state.range(0)));
  const PcmFrames frames{samples, 2, 48000, 16};
  std::size_t fileBytes = 0;
  for (auto _ : state) {
    const EncodedFile file = encode(frames);
    if (!file.error.empty()) {
      state.SkipWithError(file.error.c_str());
      return;
    }
    fileBytes = file.bytes.size();
    benchmark::DoNotOptimize(fileBytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(samples.size() * sizeof(std::int16_t)));
  state.counters["fileBytes"] = static_cast<double>(fileBytes);
}

const FileTags kBenchTags{"Wobbletone 2.00", ""};

void encodeOggVorbisStereo(benchmark::State& state) {
  encodeOwnOgg(state, [](const PcmFrames& frames) { return encodeOggVorbis(frames, kBenchTags, kVorbisQuality); });
}
void encodeOggOpusStereo(benchmark::State& state) {
  encodeOwnOgg(state, [](const PcmFrames& frames) { return encodeOggOpus(frames, kBenchTags, opusBitrateFor(2)); });
}

BENCHMARK(encodeOggVorbisStereo)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(encodeOggOpusStereo)->Arg(5)->Arg(10)->Arg(20)->Unit(benchmark::kMillisecond);

// 20 s of stereo from the rate given up to 48000/s, as an Opus save of a full buffer does.
void resampleTo48000(benchmark::State& state) {
  const auto fromRate = static_cast<int>(state.range(0));
  const std::size_t frames = 20 * static_cast<std::size_t>(fromRate);
  std::vector<std::int16_t> samples(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) {
    samples[2 * i] = samples[2 * i + 1] = static_cast<std::int16_t>(12000.0 * std::sin(0.0627 * i));
  }
  for (auto _ : state) {
    const ResampledFrames out = resampleFrames(samples, 2, fromRate, 48000);
    benchmark::DoNotOptimize(out.samples.data());
  }
}

BENCHMARK(resampleTo48000)->Arg(5513)->Arg(44100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wobble
