#include "audio/packed_samples.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "audio/pcm8.h"

namespace wobble {
namespace {

// Frames per block: short enough that a loud passage does not widen the quiet one beside
// it, long enough that the one header byte per channel costs nothing.
constexpr std::size_t kBlockFrames = 1024;
// A header byte: the predictor's order in its top bits, the bit width of the block's
// errors in its low five.
constexpr int kOrderShift = 5;
constexpr std::uint8_t kWidthMask = 0x1f;
constexpr int kMaxOrder = 2;
constexpr int kMaxChannels = 8;

// How the bytes are read: as frames of `channels` samples of `width` bytes, when the
// buffer's header says something sensible; as single bytes otherwise (still exact).
struct Layout {
  int channels;
  int width;
  std::size_t frameBytes() const { return static_cast<std::size_t>(channels * width); }
};

Layout layoutOf(int channels, int bytesPerSample) {
  if (channels < 1 || channels > kMaxChannels || (bytesPerSample != 1 && bytesPerSample != 2)) return {1, 1};
  return {channels, bytesPerSample};
}

// 16-bit samples are signed; 8-bit ones are counted from their silence, so a quiet 8-bit
// sound has small values as a quiet 16-bit one does.
std::int32_t readSample(const std::uint8_t* p, int width) {
  if (width == 2) return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
  return static_cast<std::int32_t>(p[0]) - kPcm8Silence;
}

void writeSample(std::uint8_t* p, int width, std::int32_t value) {
  if (width == 2) {
    const auto bits = static_cast<std::uint16_t>(value);
    p[0] = static_cast<std::uint8_t>(bits & 0xff);
    p[1] = static_cast<std::uint8_t>(bits >> 8);
  } else {
    p[0] = static_cast<std::uint8_t>(value + kPcm8Silence);
  }
}

// Errors of either sign as small unsigned numbers: 0, -1, 1, -2, 2 ... become 0, 1, 2, 3, 4.
std::uint32_t zigzag(std::int32_t r) {
  return (static_cast<std::uint32_t>(r) << 1) ^ static_cast<std::uint32_t>(r >> 31);
}
std::int32_t unzigzag(std::uint32_t z) { return static_cast<std::int32_t>(z >> 1) ^ -static_cast<std::int32_t>(z & 1); }

int bitWidth(std::uint32_t v) { return 32 - std::countl_zero(v); }

// The prediction of order 0 (nothing), 1 (the last sample) or 2 (the line through the last two).
std::int32_t predict(int order, std::int32_t last, std::int32_t beforeLast) {
  return order == 0 ? 0 : order == 1 ? last : 2 * last - beforeLast;
}

// One channel's two last samples, carried from block to block.
struct History {
  std::int32_t last = 0;
  std::int32_t beforeLast = 0;
};

}  // namespace

std::size_t packedSamplesBound(std::size_t byteCount, int channels, int bytesPerSample) {
  const Layout layout = layoutOf(channels, bytesPerSample);
  const std::size_t frames = byteCount / layout.frameBytes();
  const std::size_t blocks = (frames + kBlockFrames - 1) / kBlockFrames;
  // Order 0 never needs more bits than the sample has, so a block is at most its own bytes
  // plus, per channel, a header byte and a byte of padding.
  return byteCount + blocks * static_cast<std::size_t>(layout.channels) * 2;
}

std::size_t packSamples(std::span<const std::uint8_t> samples, int channels, int bytesPerSample, std::uint8_t* out) {
  const Layout layout = layoutOf(channels, bytesPerSample);
  const std::size_t frameBytes = layout.frameBytes();
  const std::size_t frames = samples.size() / frameBytes;
  std::array<History, kMaxChannels> histories{};
  std::uint8_t* o = out;
  for (std::size_t start = 0; start < frames; start += kBlockFrames) {
    const std::size_t count = std::min(kBlockFrames, frames - start);
    for (int channel = 0; channel < layout.channels; ++channel) {
      const std::uint8_t* first =
          samples.data() + start * frameBytes + static_cast<std::size_t>(channel * layout.width);
      History& h = histories[static_cast<std::size_t>(channel)];
      // The widest error of each order over the block decides the order.
      std::array<std::uint32_t, kMaxOrder + 1> any{};
      History look = h;
      for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t x = readSample(first + i * frameBytes, layout.width);
        for (int order = 0; order <= kMaxOrder; ++order) {
          any[static_cast<std::size_t>(order)] |= zigzag(x - predict(order, look.last, look.beforeLast));
        }
        look = {x, look.last};
      }
      int order = 0;
      for (int o2 = 1; o2 <= kMaxOrder; ++o2) {
        if (bitWidth(any[static_cast<std::size_t>(o2)]) < bitWidth(any[static_cast<std::size_t>(order)])) order = o2;
      }
      const int width = bitWidth(any[static_cast<std::size_t>(order)]);
      *o++ = static_cast<std::uint8_t>((order << kOrderShift) | width);
      std::uint64_t bits = 0;
      int held = 0;
      for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t x = readSample(first + i * frameBytes, layout.width);
        bits |= static_cast<std::uint64_t>(zigzag(x - predict(order, h.last, h.beforeLast))) << held;
        held += width;
        while (held >= 8) {
          *o++ = static_cast<std::uint8_t>(bits);
          bits >>= 8;
          held -= 8;
        }
        h = {x, h.last};
      }
      if (held > 0) *o++ = static_cast<std::uint8_t>(bits);
    }
  }
  const std::size_t rest = samples.size() - frames * frameBytes;
  if (rest > 0) std::memcpy(o, samples.data() + frames * frameBytes, rest);
  return static_cast<std::size_t>(o - out) + rest;
}

void unpackSamples(std::span<const std::uint8_t> packed, int channels, int bytesPerSample,
                   std::span<std::uint8_t> samples) {
  const Layout layout = layoutOf(channels, bytesPerSample);
  const std::size_t frameBytes = layout.frameBytes();
  const std::size_t frames = samples.size() / frameBytes;
  std::array<History, kMaxChannels> histories{};
  const std::uint8_t* in = packed.data();
  for (std::size_t start = 0; start < frames; start += kBlockFrames) {
    const std::size_t count = std::min(kBlockFrames, frames - start);
    for (int channel = 0; channel < layout.channels; ++channel) {
      std::uint8_t* first = samples.data() + start * frameBytes + static_cast<std::size_t>(channel * layout.width);
      History& h = histories[static_cast<std::size_t>(channel)];
      const int order = *in >> kOrderShift;
      const int width = *in & kWidthMask;
      ++in;
      const std::uint64_t mask = (std::uint64_t{1} << width) - 1;
      std::uint64_t bits = 0;
      int held = 0;
      for (std::size_t i = 0; i < count; ++i) {
        while (held < width) {
          bits |= static_cast<std::uint64_t>(*in++) << held;
          held += 8;
        }
        const auto z = static_cast<std::uint32_t>(bits & mask);
        bits >>= width;
        held -= width;
        const std::int32_t x = unzigzag(z) + predict(order, h.last, h.beforeLast);
        writeSample(first + i * frameBytes, layout.width, x);
        h = {x, h.last};
      }
    }
  }
  const std::size_t rest = samples.size() - frames * frameBytes;
  if (rest > 0) std::memcpy(samples.data() + frames * frameBytes, in, rest);
}

}  // namespace wobble
