// Each buffer operation over a full 20 s buffer at 48000/s, stereo, 16-bit.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

#include "audio/audio_buffer.h"
#include "audio/pcm16.h"
#include "synth/combine_buffers.h"

namespace wobble {
namespace {

AudioBuffer toneBuffer(const AudioBuffer& like, std::uint32_t bytes) {
  AudioBuffer b = allocateCompositeBuffer(like);
  for (std::uint32_t i = 0; i < bytes / 2; ++i) {
    storePcm16(b.samples() + 2 * i, static_cast<std::int16_t>(12000.0 * std::sin(i * 0.0627)));
  }
  b.setDataSize(bytes);
  return b;
}

void combineFull(benchmark::State& state, BufferOperation operation) {
  const OutputFormat format{2, 2, 48000};
  const AudioBuffer single = allocateSingleBuffer(20.0f, 2, 2, 48000);
  const std::uint32_t full = single.capacity();
  const AudioBuffer source = toneBuffer(single, full);
  AudioBuffer destination = toneBuffer(single, full);
  // Append and MixAtEnd write after the data and Mirror doubles it, so each of those
  // starts from a size that lets it cover the whole buffer.
  std::uint32_t startSize = full;
  if (operation == BufferOperation::Append || operation == BufferOperation::MixAtEnd) startSize = 0;
  if (operation == BufferOperation::Mirror) startSize = full / 2 - 4;
  for (auto _ : state) {
    destination.setDataSize(startSize);
    combineBuffers(source, destination, operation, format);
    benchmark::DoNotOptimize(destination.samples());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(full));
}

[[maybe_unused]] const bool kOperationsRegistered = [] {
  const struct {
    const char* name;
    BufferOperation operation;
  } operations[] = {{"Add", BufferOperation::Add},          {"Append", BufferOperation::Append},
                    {"Mult", BufferOperation::Mult},        {"Mirror", BufferOperation::Mirror},
                    {"Plus3dB", BufferOperation::Plus3dB},  {"Minus3dB", BufferOperation::Minus3dB},
                    {"MixAtEnd", BufferOperation::MixAtEnd}};
  for (const auto& op : operations) {
    benchmark::RegisterBenchmark((std::string("BM_Combine/") + op.name).c_str(), combineFull, op.operation)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace wobble
