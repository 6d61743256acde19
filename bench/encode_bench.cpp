// Encoding a full 20 s stereo 16-bit buffer as each libsndfile format, in memory: what a user waits
// for after SaveComposite or `render -o`. At 44100/s Opus is resampled to 48000/s first.

#include <benchmark/benchmark.h>

#include <cmath>

#include "audio/audio_buffer.h"
#include "audio/encoded_file.h"
#include "audio/pcm16.h"

namespace wobble {
namespace {

void encodeFull(benchmark::State& state, FileFormat format) {
  if (!canWriteFileFormat(format)) {
    state.SkipWithError("the installed libsndfile cannot write this format");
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

}  // namespace
}  // namespace wobble
