#include "audio/packed_samples.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "audio/pcm8.h"

namespace wobble {
namespace {

// Frames per block: short enough that a loud passage does not widen the quiet one beside
// it, long enough that the one header byte per channel costs nothing.
constexpr std::size_t kBlockFrames = 1024;
// A block's header byte: its kind in the top three bits, a predictor's order (0 to 4) or
// one of the two marks below, and in the low five bits the Rice parameter k (or, for an
// exact block, the order).
constexpr int kKindShift = 5;
constexpr std::uint8_t kLowMask = 0x1f;
// The samples stored as they are, when coding would not make them smaller.
constexpr int kStoredKind = 7;
// Every error 0 (silence, a held level, a straight line): no bits follow.
constexpr int kExactKind = 6;
constexpr int kMaxOrder = 4;
constexpr int kMaxRice = 20;
constexpr int kMaxChannels = 8;
// Each error is coded as Rice codes are: its high part (error >> k) in unary, as that many
// 0 bits and a 1, then its k low bits. A high part of kEscapeZeros or more (the corner of
// a square wave, a click) is kEscapeZeros 0 bits and then the whole error in kEscapedBits
// bits, so no error costs more than 45 bits. Errors of order 4 on 16-bit samples lie within
// 16 * 32768 = 2^19 either way, below 2^20 once folded to unsigned.
constexpr int kEscapeZeros = 24;
constexpr int kEscapedBits = 21;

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
template <int Width>
std::int32_t readSample(const std::uint8_t* p) {
  if constexpr (Width == 2) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
  } else {
    return static_cast<std::int32_t>(p[0]) - kPcm8Silence;
  }
}

template <int Width>
void writeSample(std::uint8_t* p, std::int32_t value) {
  if constexpr (Width == 2) {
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

// The prediction of order 0 (nothing) to 4 (the polynomial through the last four samples,
// continued one step) for x[0], from x[-1] to x[-4]: the higher orders follow a smooth tone
// closely, the lower ones a noise or a square wave.
template <int Order>
std::int32_t predict(const std::int32_t* x) {
  if constexpr (Order == 0) {
    return 0;
  } else if constexpr (Order == 1) {
    return x[-1];
  } else if constexpr (Order == 2) {
    return 2 * x[-1] - x[-2];
  } else if constexpr (Order == 3) {
    return 3 * x[-1] - 3 * x[-2] + x[-3];
  } else {
    return 4 * x[-1] - 6 * x[-2] + 4 * x[-3] - x[-4];
  }
}

// Calls `f` with the order as a compile-time constant, so each order's loop is its own.
template <class F>
void withOrder(int order, F&& f) {
  switch (order) {
    case 0: return f(std::integral_constant<int, 0>{});
    case 1: return f(std::integral_constant<int, 1>{});
    case 2: return f(std::integral_constant<int, 2>{});
    case 3: return f(std::integral_constant<int, 3>{});
    default: return f(std::integral_constant<int, 4>{});
  }
}

// One channel's samples of a block, after the channel's last kMaxOrder samples before it:
// the predictors read back across the block's start.
struct ChannelBlock {
  std::array<std::int32_t, kMaxOrder + kBlockFrames> all{};
  std::int32_t* samples() { return all.data() + kMaxOrder; }
  // The block's last samples become the history of the next.
  void carry(std::size_t count) { std::copy_n(all.data() + count, kMaxOrder, all.data()); }
};

// Bits written from the lowest up, as they are read back.
class BitWriter {
 public:
  explicit BitWriter(std::uint8_t* out) : out_(out) {}
  // `count` is at most 32: the bits held stay below 64.
  void put(std::uint64_t value, int count) {
    bits_ |= value << held_;
    held_ += count;
    if (held_ >= 32) {
      for (int i = 0; i < 4; ++i) out_[i] = static_cast<std::uint8_t>(bits_ >> (8 * i));
      out_ += 4;
      bits_ >>= 32;
      held_ -= 32;
    }
  }
  void putRice(std::uint32_t value, int k) {
    const std::uint32_t high = value >> k;
    if (high >= kEscapeZeros) {
      put(0, kEscapeZeros);
      put(value, kEscapedBits);
      return;
    }
    const int length = static_cast<int>(high) + 1 + k;
    const std::uint64_t low = value & ((std::uint32_t{1} << k) - 1);
    if (length <= 32) {
      put((std::uint64_t{1} << high) | (low << (high + 1)), length);
    } else {
      put(std::uint64_t{1} << high, static_cast<int>(high) + 1);
      put(low, k);
    }
  }
  // Ends the block on a whole byte; returns where the next one starts.
  std::uint8_t* finish() {
    for (; held_ > 0; held_ -= 8) {
      *out_++ = static_cast<std::uint8_t>(bits_);
      bits_ >>= 8;
    }
    bits_ = 0;
    held_ = 0;
    return out_;
  }

 private:
  std::uint8_t* out_;
  std::uint64_t bits_ = 0;
  int held_ = 0;
};

class BitReader {
 public:
  BitReader(const std::uint8_t* in, const std::uint8_t* end) : in_(in), end_(end) {}
  std::uint32_t get(int count) {
    fill();
    return take(count);
  }
  std::uint32_t getRice(int k) {
    // One fill holds the longest code, 45 bits.
    fill();
    const int zeros = bits_ == 0 ? 64 : std::countr_zero(bits_);
    if (zeros >= kEscapeZeros) {
      bits_ >>= kEscapeZeros;
      held_ -= kEscapeZeros;
      return take(kEscapedBits);
    }
    bits_ >>= zeros + 1;
    held_ -= zeros + 1;
    return (static_cast<std::uint32_t>(zeros) << k) | take(k);
  }
  // Skips the rest of the block's last byte; returns where the next block starts.
  const std::uint8_t* finish() {
    in_ -= held_ / 8;
    bits_ = 0;
    held_ = 0;
    return in_;
  }

 private:
  std::uint32_t take(int count) {
    const auto value = static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << count) - 1));
    bits_ >>= count;
    held_ -= count;
    return value;
  }
  // At least 56 bits at hand, or all that is left: eight bytes at once where there are
  // eight more, of which the whole ones that fit are counted as read.
  void fill() {
    if (end_ - in_ >= 8) {
      std::uint64_t word = 0;
      for (int i = 7; i >= 0; --i) word = (word << 8) | in_[i];
      bits_ |= word << held_;
      in_ += (63 - held_) >> 3;
      held_ |= 56;
      return;
    }
    while (held_ <= 56 && in_ < end_) {
      bits_ |= static_cast<std::uint64_t>(*in_++) << held_;
      held_ += 8;
    }
  }
  const std::uint8_t* in_;
  const std::uint8_t* end_;
  std::uint64_t bits_ = 0;
  int held_ = 0;
};

// The bits one folded error takes with parameter k.
std::size_t riceCodeBits(std::uint32_t error, int k) {
  const std::uint32_t high = error >> k;
  return high >= kEscapeZeros ? kEscapeZeros + kEscapedBits : high + 1 + static_cast<std::size_t>(k);
}

// The k whose codes for `errors` are about shortest: the errors' sizes, counted by bit
// width, cost each k closely enough (a mean would be thrown far off by a few corners among
// zeros).
int chooseRice(std::span<const std::uint32_t> errors) {
  std::array<std::size_t, kEscapedBits + 1> widths{};
  for (const std::uint32_t e : errors) ++widths[static_cast<std::size_t>(std::bit_width(e))];
  int best = 0;
  std::size_t bestBits = SIZE_MAX;
  for (int k = 0; k <= kMaxRice; ++k) {
    std::size_t estimate = widths[0] * riceCodeBits(0, k);
    for (std::size_t width = 1; width < widths.size(); ++width) {
      // A typical error of that width: halfway between its smallest and largest.
      estimate += widths[width] * riceCodeBits(std::uint32_t{3} << width >> 2, k);
    }
    if (estimate < bestBits) {
      bestBits = estimate;
      best = k;
    }
  }
  return best;
}

template <int Width>
std::uint8_t* packChannels(std::span<const std::uint8_t> samples, int channels, std::size_t frames, std::uint8_t* o) {
  const std::size_t frameBytes = static_cast<std::size_t>(channels * Width);
  std::array<ChannelBlock, kMaxChannels> blocks{};
  std::array<std::uint32_t, kBlockFrames> errors{};
  for (std::size_t start = 0; start < frames; start += kBlockFrames) {
    const std::size_t count = std::min(kBlockFrames, frames - start);
    for (int channel = 0; channel < channels; ++channel) {
      const std::uint8_t* first = samples.data() + start * frameBytes + static_cast<std::size_t>(channel * Width);
      ChannelBlock& block = blocks[static_cast<std::size_t>(channel)];
      std::int32_t* x = block.samples();
      for (std::size_t i = 0; i < count; ++i) x[i] = readSample<Width>(first + i * frameBytes);
      // The order whose errors add up to least; the errors of each order are the
      // differences of those of the order below.
      std::array<std::uint32_t, kMaxOrder + 1> sums{};
      for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t* at = x + i;
        const std::int32_t e1 = at[0] - at[-1];
        const std::int32_t e2 = e1 - (at[-1] - at[-2]);
        const std::int32_t e3 = e2 - (at[-1] - 2 * at[-2] + at[-3]);
        const std::int32_t e4 = e3 - (at[-1] - 3 * at[-2] + 3 * at[-3] - at[-4]);
        sums[0] += zigzag(at[0]);
        sums[1] += zigzag(e1);
        sums[2] += zigzag(e2);
        sums[3] += zigzag(e3);
        sums[4] += zigzag(e4);
      }
      const int order = static_cast<int>(std::min_element(sums.begin(), sums.end()) - sums.begin());
      if (sums[static_cast<std::size_t>(order)] == 0) {
        *o++ = static_cast<std::uint8_t>((kExactKind << kKindShift) | order);
        block.carry(count);
        continue;
      }
      withOrder(order, [&](auto o2) {
        for (std::size_t i = 0; i < count; ++i) errors[i] = zigzag(x[i] - predict<o2>(x + i));
      });
      const std::span<const std::uint32_t> blockErrors(errors.data(), count);
      const int k = chooseRice(blockErrors);
      std::size_t bits = 0;
      for (const std::uint32_t e : blockErrors) bits += riceCodeBits(e, k);
      if (bits >= count * Width * 8) {
        *o++ = static_cast<std::uint8_t>(kStoredKind << kKindShift);
        BitWriter writer(o);
        for (std::size_t i = 0; i < count; ++i) {
          writer.put(static_cast<std::uint32_t>(x[i]) & ((std::uint32_t{1} << (8 * Width)) - 1), 8 * Width);
        }
        o = writer.finish();
      } else {
        *o++ = static_cast<std::uint8_t>((order << kKindShift) | k);
        BitWriter writer(o);
        for (std::size_t i = 0; i < count; ++i) writer.putRice(errors[i], k);
        o = writer.finish();
      }
      block.carry(count);
    }
  }
  return o;
}

template <int Width>
const std::uint8_t* unpackChannels(std::span<const std::uint8_t> packed, int channels, std::size_t frames,
                                   std::uint8_t* samples) {
  const std::size_t frameBytes = static_cast<std::size_t>(channels * Width);
  std::array<ChannelBlock, kMaxChannels> blocks{};
  const std::uint8_t* in = packed.data();
  const std::uint8_t* end = packed.data() + packed.size();
  for (std::size_t start = 0; start < frames; start += kBlockFrames) {
    const std::size_t count = std::min(kBlockFrames, frames - start);
    for (int channel = 0; channel < channels; ++channel) {
      ChannelBlock& block = blocks[static_cast<std::size_t>(channel)];
      std::int32_t* x = block.samples();
      const std::uint8_t header = *in++;
      const int kind = header >> kKindShift;
      BitReader reader(in, end);
      if (kind == kStoredKind) {
        for (std::size_t i = 0; i < count; ++i) {
          const std::uint32_t bits = reader.get(8 * Width);
          // Back to the signed value readSample gives: 16-bit two's complement, or 8-bit
          // counted from silence.
          x[i] = Width == 2 ? static_cast<std::int16_t>(static_cast<std::uint16_t>(bits))
                            : static_cast<std::int8_t>(static_cast<std::uint8_t>(bits));
        }
      } else if (kind == kExactKind) {
        withOrder(header & kLowMask, [&](auto order) {
          for (std::size_t i = 0; i < count; ++i) x[i] = predict<order>(x + i);
        });
      } else {
        const int k = header & kLowMask;
        withOrder(kind, [&](auto order) {
          for (std::size_t i = 0; i < count; ++i) x[i] = unzigzag(reader.getRice(k)) + predict<order>(x + i);
        });
      }
      in = reader.finish();
      std::uint8_t* first = samples + start * frameBytes + static_cast<std::size_t>(channel * Width);
      for (std::size_t i = 0; i < count; ++i) writeSample<Width>(first + i * frameBytes, x[i]);
      block.carry(count);
    }
  }
  return in;
}

}  // namespace

std::size_t packedSamplesBound(std::size_t byteCount, int channels, int bytesPerSample) {
  const Layout layout = layoutOf(channels, bytesPerSample);
  const std::size_t frames = byteCount / layout.frameBytes();
  const std::size_t blocks = (frames + kBlockFrames - 1) / kBlockFrames;
  // A block that coding would not make smaller is stored as it is, so a block is at most its
  // own bytes plus, per channel, a header byte.
  return byteCount + blocks * static_cast<std::size_t>(layout.channels);
}

std::size_t packSamples(std::span<const std::uint8_t> samples, int channels, int bytesPerSample, std::uint8_t* out) {
  const Layout layout = layoutOf(channels, bytesPerSample);
  const std::size_t frames = samples.size() / layout.frameBytes();
  std::uint8_t* o = layout.width == 2 ? packChannels<2>(samples, layout.channels, frames, out)
                                      : packChannels<1>(samples, layout.channels, frames, out);
  const std::size_t rest = samples.size() - frames * layout.frameBytes();
  if (rest > 0) std::memcpy(o, samples.data() + frames * layout.frameBytes(), rest);
  return static_cast<std::size_t>(o - out) + rest;
}

void unpackSamples(std::span<const std::uint8_t> packed, int channels, int bytesPerSample,
                   std::span<std::uint8_t> samples) {
  const Layout layout = layoutOf(channels, bytesPerSample);
  const std::size_t frames = samples.size() / layout.frameBytes();
  const std::uint8_t* in = layout.width == 2 ? unpackChannels<2>(packed, layout.channels, frames, samples.data())
                                             : unpackChannels<1>(packed, layout.channels, frames, samples.data());
  const std::size_t rest = samples.size() - frames * layout.frameBytes();
  if (rest > 0) std::memcpy(samples.data() + frames * layout.frameBytes(), in, rest);
}

}  // namespace wobble
