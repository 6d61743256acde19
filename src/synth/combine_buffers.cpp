#include "synth/combine_buffers.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "audio/pcm16.h"
#include "audio/pcm8.h"
#include "synth/tone_math.h"

namespace wobble {
namespace {

// The +3dB and -3dB factors as written with seven decimals, not sqrt(2) to full precision.
constexpr double kPlus3dB = 1.4142136;
constexpr double kMinus3dB = 0.7071068;

std::int32_t roundToInt(double v) { return static_cast<std::int32_t>(roundedToInteger(v)); }

// One sample's result for each operation, in the sample's own encoding. 8-bit samples
// are worked on around their silence.
struct Eight {
  static constexpr std::int32_t kSilence = kPcm8Silence;
  static std::int32_t add(std::int32_t d, std::int32_t s) { return std::clamp(d + s - kSilence, 0, 255); }
  static std::int32_t mult(std::int32_t d, std::int32_t s) {
    // Scaled by 8 over full scale, so full-scale inputs clip. >> on a negative value is
    // an arithmetic shift.
    return std::clamp((((d - kSilence) * (s - kSilence)) >> 4) + kSilence, 0, 255);
  }
  static std::int32_t plus3dB(std::int32_t d) {
    return std::clamp(roundToInt((d - kSilence) * kPlus3dB + kSilence), 0, 255);
  }
  static std::int32_t minus3dB(std::int32_t d) { return roundToInt((d - kSilence) * kMinus3dB + kSilence); }
  static std::int32_t mirror(std::int32_t m) { return 255 - m; }
};

struct Sixteen {
  static std::int32_t add(std::int32_t d, std::int32_t s) { return std::clamp(d + s, -32768, 32767); }
  static std::int32_t mult(std::int32_t d, std::int32_t s) { return std::clamp((d * s) >> 12, -32768, 32767); }
  static std::int32_t plus3dB(std::int32_t d) { return std::clamp(roundToInt(d * kPlus3dB), -32768, 32767); }
  static std::int32_t minus3dB(std::int32_t d) { return roundToInt(d * kMinus3dB); }
  static std::int32_t mirror(std::int32_t m) { return std::clamp(-m, -32768, 32767); }
};

// Sample access in either encoding.
struct Bytes8 {
  using Rules = Eight;
  static constexpr std::size_t kWidth = 1;
  static std::int32_t load(const std::uint8_t* p) { return *p; }
  static void store(std::uint8_t* p, std::int32_t v) { *p = static_cast<std::uint8_t>(v); }
};

struct Bytes16 {
  using Rules = Sixteen;
  static constexpr std::size_t kWidth = 2;
  static std::int32_t load(const std::uint8_t* p) { return loadPcm16(p); }
  static void store(std::uint8_t* p, std::int32_t v) { storePcm16(p, v); }
};

// Every operation but Mirror treats each sample of a frame on its own, so the frames of
// a range are walked as one run of samples.
template <class Io>
void processSamples(BufferOperation op, std::uint8_t* dst, const std::uint8_t* src, std::size_t samples) {
  using R = typename Io::Rules;
  constexpr std::size_t w = Io::kWidth;
  switch (op) {
    case BufferOperation::Add:
    case BufferOperation::Append:
    case BufferOperation::MixAtEnd:
      for (std::size_t i = 0; i < samples; ++i)
        Io::store(dst + i * w, R::add(Io::load(dst + i * w), Io::load(src + i * w)));
      break;
    case BufferOperation::Mult:
      for (std::size_t i = 0; i < samples; ++i)
        Io::store(dst + i * w, R::mult(Io::load(dst + i * w), Io::load(src + i * w)));
      break;
    case BufferOperation::Plus3dB:
      for (std::size_t i = 0; i < samples; ++i) Io::store(dst + i * w, R::plus3dB(Io::load(dst + i * w)));
      break;
    case BufferOperation::Minus3dB:
      for (std::size_t i = 0; i < samples; ++i) Io::store(dst + i * w, R::minus3dB(Io::load(dst + i * w)));
      break;
    case BufferOperation::Mirror: break;  // see mirrorFrames
  }
}

// Writes frame P + k from frame P - k, where `reflection` points at frame P, the first
// byte after the old data. Frame P itself is read before it is written.
template <class Io>
void mirrorFrames(std::uint8_t* reflection, std::size_t frames, std::size_t frameSize) {
  using R = typename Io::Rules;
  for (std::size_t k = 0; k < frames; ++k) {
    const std::uint8_t* from = reflection - k * frameSize;
    std::uint8_t* to = reflection + k * frameSize;
    for (std::size_t c = 0; c < frameSize; c += Io::kWidth) Io::store(to + c, R::mirror(Io::load(from + c)));
  }
}

}  // namespace

std::size_t lengtheningLimit(const AudioBuffer& buffer, std::size_t frameSize) {
  const std::size_t capacity = buffer.capacity();
  std::size_t limit = capacity >= 2 ? capacity - 2 : 0;
  return limit - limit % frameSize;
}

CombineResult combineBuffers(const AudioBuffer& source, AudioBuffer& destination, BufferOperation operation,
                             const OutputFormat& format) {
  CombineResult result;
  if (destination.isAbsent()) return result;
  const std::size_t capacity = destination.capacity();
  const std::size_t frameSize = static_cast<std::size_t>(format.frameSize());
  if (frameSize == 0) return result;

  const std::size_t dataSize = destination.dataSize();
  // A source never supplies more than it holds, nor more than the destination has room for.
  const std::size_t sourceSize =
      source.isAbsent() ? 0 : std::min<std::size_t>({source.dataSize(), source.capacity(), capacity});
  const bool isAddOrAppend = operation == BufferOperation::Add || operation == BufferOperation::Append;
  if (sourceSize == 0 && isAddOrAppend) {
    result.skipped = true;
    return result;
  }

  const std::size_t limit = lengtheningLimit(destination, frameSize);

  std::size_t rangeStart = 0;
  std::size_t rangeBytes = 0;
  std::size_t newDataSize = dataSize;
  // Lengthening past the limit: cut the range there and mark the destination full. A
  // destination already beyond the limit (a 20-second tone fills its whole capacity)
  // keeps its data size rather than losing its last bytes.
  auto lengthenBy = [&](std::size_t wanted) {
    rangeStart = dataSize;
    if (dataSize + wanted <= limit) {
      rangeBytes = wanted;
      newDataSize = dataSize + wanted;
    } else {
      rangeBytes = dataSize < limit ? limit - dataSize : 0;
      newDataSize = std::max(dataSize, limit);
      result.filled = true;
    }
  };

  switch (operation) {
    case BufferOperation::Add:
    case BufferOperation::Mult:
      rangeBytes = sourceSize;
      newDataSize = std::max(dataSize, sourceSize);
      break;
    case BufferOperation::Plus3dB:
    case BufferOperation::Minus3dB: rangeBytes = dataSize; break;
    case BufferOperation::Append:
    case BufferOperation::MixAtEnd:
      lengthenBy(sourceSize);
      if (operation == BufferOperation::MixAtEnd) newDataSize = dataSize;
      break;
    case BufferOperation::Mirror: lengthenBy(dataSize); break;
  }

  std::size_t frames = rangeBytes / frameSize;
  // Past this offset the destination is known to hold silence, and adding a source to
  // silence gives the source: that part is copied, without reading what it replaces.
  const std::size_t silentFrom = destination.silentFrom();
  std::uint8_t* dst = destination.samples() + rangeStart;
  const bool addsToSilence = isAddOrAppend || operation == BufferOperation::MixAtEnd;
  if (addsToSilence && !source.isAbsent() && rangeStart + frames * frameSize > silentFrom) {
    // Frames that start at or past the mark take the source's bytes; the frames before
    // them, one that straddles the mark included, go through the operation below.
    const std::size_t keptFrames =
        silentFrom > rangeStart ? std::min(frames, (silentFrom - rangeStart + frameSize - 1) / frameSize) : 0;
    const std::size_t copied = (frames - keptFrames) * frameSize;
    std::memmove(dst + keptFrames * frameSize, source.samples() + keptFrames * frameSize, copied);
    frames = keptFrames;
  }
  if (operation == BufferOperation::Mirror) {
    if (format.bytesPerSample == 1) {
      mirrorFrames<Bytes8>(dst, frames, frameSize);
    } else {
      mirrorFrames<Bytes16>(dst, frames, frameSize);
    }
  } else {
    // The source is read only when it holds data, so it is present then.
    const std::uint8_t* src = source.isAbsent() ? dst : source.samples();
    const std::size_t samples = frames * static_cast<std::size_t>(format.channels);
    if (format.bytesPerSample == 1) {
      processSamples<Bytes8>(operation, dst, src, samples);
    } else {
      processSamples<Bytes16>(operation, dst, src, samples);
    }
  }
  destination.noteWritten(rangeStart + rangeBytes);  // MixAtEnd writes past the data size it keeps
  destination.setDataSize(static_cast<std::uint32_t>(newDataSize));
  return result;
}

}  // namespace wobble
