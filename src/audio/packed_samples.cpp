#include "audio/packed_samples.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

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

// One channel's last four samples, newest first, carried from block to block.
struct History {
  std::array<std::int32_t, kMaxOrder> last{};
  void push(std::int32_t x) { last = {x, last[0], last[1], last[2]}; }
};

// The prediction of order 0 (nothing) to 4 (the polynomial through the last four samples,
// continued one step): the higher orders follow a smooth tone closely, the lower ones a
// noise or a square wave.
std::int32_t predict(int order, const History& h) {
  const auto& p = h.last;
  switch (order) {
    case 1: return p[0];
    case 2: return 2 * p[0] - p[1];
    case 3: return 3 * p[0] - 3 * p[1] + p[2];
    case 4: return 4 * p[0] - 6 * p[1] + 4 * p[2] - p[3];
    default: return 0;
  }
}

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
  explicit BitReader(const std::uint8_t* in, const std::uint8_t* end) : in_(in), end_(end) {}
  std::uint32_t get(int count) {
    fill();
    const auto value = static_cast<std::uint32_t>(bits_ & ((std::uint64_t{1} << count) - 1));
    bits_ >>= count;
    held_ -= count;
    return value;
  }
  std::uint32_t getRice(int k) {
    fill();
    const int zeros = bits_ == 0 ? 64 : std::countr_zero(bits_);
    if (zeros >= kEscapeZeros) {
      bits_ >>= kEscapeZeros;
      held_ -= kEscapeZeros;
      return get(kEscapedBits);
    }
    bits_ >>= zeros + 1;
    held_ -= zeros + 1;
    return (static_cast<std::uint32_t>(zeros) << k) | get(k);
  }
  // Skips the rest of the block's last byte.
  const std::uint8_t* finish() {
    in_ -= held_ / 8;
    bits_ = 0;
    held_ = 0;
    return in_;
  }

 private:
  // At least 56 bits at hand, or all that is left.
  void fill() {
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

// The bits a block's folded errors take with parameter k.
std::size_t riceBits(std::span<const std::uint32_t> errors, int k) {
  std::size_t bits = 0;
  for (const std::uint32_t e : errors) bits += riceCodeBits(e, k);
  return bits;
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
  const std::size_t frameBytes = layout.frameBytes();
  const std::size_t frames = samples.size() / frameBytes;
  std::array<History, kMaxChannels> histories{};
  std::array<std::uint32_t, kBlockFrames> errors{};
  std::uint8_t* o = out;
  for (std::size_t start = 0; start < frames; start += kBlockFrames) {
    const std::size_t count = std::min(kBlockFrames, frames - start);
    for (int channel = 0; channel < layout.channels; ++channel) {
      const std::uint8_t* first =
          samples.data() + start * frameBytes + static_cast<std::size_t>(channel * layout.width);
      History& h = histories[static_cast<std::size_t>(channel)];
      // The order whose errors add up to least.
      std::array<std::uint64_t, kMaxOrder + 1> sums{};
      History look = h;
      for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t x = readSample(first + i * frameBytes, layout.width);
        // The errors of every order at once, each the difference of the one below it.
        const auto& p = look.last;
        const std::int32_t e1 = x - p[0];
        const std::int32_t e2 = e1 - (p[0] - p[1]);
        const std::int32_t e3 = e2 - (p[0] - 2 * p[1] + p[2]);
        const std::int32_t e4 = e3 - (p[0] - 3 * p[1] + 3 * p[2] - p[3]);
        sums[0] += zigzag(x);
        sums[1] += zigzag(e1);
        sums[2] += zigzag(e2);
        sums[3] += zigzag(e3);
        sums[4] += zigzag(e4);
        look.push(x);
      }
      const int order = static_cast<int>(std::min_element(sums.begin(), sums.end()) - sums.begin());
      // The errors' sizes, counted by bit width, give each k's cost closely enough to
      // choose it (a mean would be thrown far off by a few corners among zeros).
      std::array<std::size_t, kEscapedBits + 1> widths{};
      look = h;
      for (std::size_t i = 0; i < count; ++i) {
        const std::int32_t x = readSample(first + i * frameBytes, layout.width);
        errors[i] = zigzag(x - predict(order, look));
        ++widths[static_cast<std::size_t>(std::bit_width(errors[i]))];
        look.push(x);
      }
      const std::span<const std::uint32_t> blockErrors(errors.data(), count);
      int guess = 0;
      std::size_t guessBits = SIZE_MAX;
      for (int candidate = 0; candidate <= kMaxRice; ++candidate) {
        std::size_t estimate = 0;
        for (std::size_t width = 1; width < widths.size(); ++width) {
          // A typical error of that width: halfway between its smallest and largest.
          estimate += widths[width] * riceCodeBits(std::uint32_t{3} << width >> 2, candidate);
        }
        estimate += widths[0] * riceCodeBits(0, candidate);
        if (estimate < guessBits) {
          guessBits = estimate;
          guess = candidate;
        }
      }
      const int k = guess;
      const std::size_t bits = riceBits(blockErrors, k);
      const std::size_t storedBits = count * static_cast<std::size_t>(layout.width) * 8;
      if (sums[static_cast<std::size_t>(order)] == 0) {
        *o++ = static_cast<std::uint8_t>((kExactKind << kKindShift) | order);
      } else if (bits >= storedBits) {
        *o++ = static_cast<std::uint8_t>(kStoredKind << kKindShift);
        BitWriter writer(o);
        for (std::size_t i = 0; i < count; ++i) {
          const auto x = static_cast<std::uint32_t>(readSample(first + i * frameBytes, layout.width));
          writer.put(x & ((std::uint32_t{1} << (8 * layout.width)) - 1), 8 * layout.width);
        }
        o = writer.finish();
      } else {
        *o++ = static_cast<std::uint8_t>((order << kKindShift) | k);
        BitWriter writer(o);
        for (std::size_t i = 0; i < count; ++i) writer.putRice(errors[i], k);
        o = writer.finish();
      }
      h = look;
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
  const std::uint8_t* end = packed.data() + packed.size();
  const int sampleBits = 8 * layout.width;
  for (std::size_t start = 0; start < frames; start += kBlockFrames) {
    const std::size_t count = std::min(kBlockFrames, frames - start);
    for (int channel = 0; channel < layout.channels; ++channel) {
      std::uint8_t* first = samples.data() + start * frameBytes + static_cast<std::size_t>(channel * layout.width);
      History& h = histories[static_cast<std::size_t>(channel)];
      const std::uint8_t header = *in++;
      BitReader reader(in, end);
      const int kind = header >> kKindShift;
      if (kind == kStoredKind) {
        for (std::size_t i = 0; i < count; ++i) {
          const std::uint32_t bits = reader.get(sampleBits);
          // Back to the signed value readSample gives: 16-bit two's complement, or 8-bit
          // counted from silence.
          const std::int32_t x = layout.width == 2 ? static_cast<std::int16_t>(static_cast<std::uint16_t>(bits))
                                                   : static_cast<std::int8_t>(static_cast<std::uint8_t>(bits));
          writeSample(first + i * frameBytes, layout.width, x);
          h.push(x);
        }
      } else {
        const bool exact = kind == kExactKind;
        const int order = exact ? header & kLowMask : kind;
        const int k = header & kLowMask;
        for (std::size_t i = 0; i < count; ++i) {
          const std::int32_t error = exact ? 0 : unzigzag(reader.getRice(k));
          const std::int32_t x = error + predict(order, h);
          writeSample(first + i * frameBytes, layout.width, x);
          h.push(x);
        }
      }
      in = reader.finish();
    }
  }
  const std::size_t rest = samples.size() - frames * frameBytes;
  if (rest > 0) std::memcpy(samples.data() + frames * frameBytes, in, rest);
}

}  // namespace wobble
