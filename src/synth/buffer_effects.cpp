#include "synth/buffer_effects.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "audio/pcm16.h"
#include "audio/pcm8.h"
#include "core/number_text.h"
#include "synth/combine_buffers.h"
#include "synth/loudness_meter.h"
#include "synth/tone_math.h"

namespace wobble {
namespace {

// A sample as a level around silence, in either width.
struct Levels8 {
  static constexpr std::size_t kWidth = 1;
  static constexpr int kMin = -128;
  static constexpr int kMax = 127;
  static int load(const std::uint8_t* p) { return static_cast<int>(*p) - kPcm8Silence; }
  static void store(std::uint8_t* p, int level) { *p = static_cast<std::uint8_t>(level + kPcm8Silence); }
};

struct Levels16 {
  static constexpr std::size_t kWidth = 2;
  static constexpr int kMin = -32768;
  static constexpr int kMax = 32767;
  static int load(const std::uint8_t* p) { return loadPcm16(p); }
  static void store(std::uint8_t* p, int level) { storePcm16(p, level); }
};

// Reads a buffer's samples as levels and writes back only the ones that change. The
// buffer is asked for write access (which moves its version on) at the first sample that
// does, so an effect that changes nothing leaves the buffer's version as it was.
template <class L>
class LevelWriter {
 public:
  using Levels = L;

  explicit LevelWriter(AudioBuffer& buffer) : buffer_(buffer), read_(std::as_const(buffer).samples()) {}

  int level(std::size_t sample) const { return L::load(read_ + sample * L::kWidth); }

  // The one rounding of a result: clipped at full scale, then halves to even.
  void write(std::size_t sample, double value) {
    writeLevel(sample, static_cast<int>(roundedToInteger(std::clamp(value, double{L::kMin}, double{L::kMax}))));
  }

  void writeLevel(std::size_t sample, int level) {
    if (level == this->level(sample)) return;
    if (written_ == nullptr) written_ = buffer_.samples();
    L::store(written_ + sample * L::kWidth, level);
  }

  bool changed() const { return written_ != nullptr; }

 private:
  AudioBuffer& buffer_;
  const std::uint8_t* read_;
  std::uint8_t* written_ = nullptr;
};

// Runs `body` with the writer of the format's sample width.
template <class Body>
bool withLevels(AudioBuffer& buffer, const OutputFormat& format, Body&& body) {
  if (format.bytesPerSample == 1) {
    LevelWriter<Levels8> writer(buffer);
    body(writer);
    return writer.changed();
  }
  LevelWriter<Levels16> writer(buffer);
  body(writer);
  return writer.changed();
}

std::size_t framesOf(const AudioBuffer& buffer, const OutputFormat& format) {
  const auto frameSize = static_cast<std::size_t>(format.frameSize());
  return buffer.isAbsent() || frameSize == 0 ? 0 : buffer.dataSize() / frameSize;
}

// The largest magnitude among the first `samples` levels.
template <class Io>
int peakLevel(const Io& io, std::size_t samples) {
  int peak = 0;
  for (std::size_t i = 0; i < samples; ++i) peak = std::max(peak, std::abs(io.level(i)));
  return peak;
}

// y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2], the coefficients divided
// by a0.
struct Biquad {
  double b0, b1, b2, a1, a2;
};

// The Audio EQ Cookbook's LPF and HPF: w0 = 2 pi f0 / Fs, alpha = sin(w0) / (2 Q).
Biquad cookbookBiquad(FilterResponse response, double cutoffHz, double q, double rate) {
  constexpr double kPi = 3.141592653589793;
  const double w0 = 2.0 * kPi * cutoffHz / rate;
  const double cosW0 = std::cos(w0);
  const double alpha = std::sin(w0) / (2.0 * q);
  const double a0 = 1.0 + alpha;
  const double pass = response == FilterResponse::LowPass ? (1.0 - cosW0) / 2.0 : (1.0 + cosW0) / 2.0;
  const double b1 = response == FilterResponse::LowPass ? 1.0 - cosW0 : -(1.0 + cosW0);
  return {pass / a0, b1 / a0, pass / a0, -2.0 * cosW0 / a0, (1.0 - alpha) / a0};
}

template <int kChannels, class Io>
void runFilter(Io& io, std::size_t frames, const Biquad& c) {
  // Each channel's last two inputs and unrounded outputs.
  double x1[kChannels] = {};
  double x2[kChannels] = {};
  double y1[kChannels] = {};
  double y2[kChannels] = {};
  for (std::size_t f = 0; f < frames; ++f) {
    for (int ch = 0; ch < kChannels; ++ch) {
      const std::size_t i = f * kChannels + static_cast<std::size_t>(ch);
      const double x = io.level(i);
      // The terms that need not wait for the last output come first, so that only one
      // multiplication and one subtraction lie on the recursion's path.
      const double y = (c.b0 * x + c.b1 * x1[ch] + c.b2 * x2[ch] - c.a2 * y2[ch]) - c.a1 * y1[ch];
      x2[ch] = x1[ch];
      x1[ch] = x;
      y2[ch] = y1[ch];
      y1[ch] = y;
      io.write(i, y);
    }
  }
}

// Every `hold`-th frame's levels mapped by `coarse` and held over that many frames, each
// channel by itself.
template <class Io, class Coarse>
void holdLevels(Io& io, std::size_t frames, std::size_t channels, std::size_t hold, Coarse coarse) {
  for (std::size_t f = 0; f < frames; f += hold) {
    const std::size_t end = std::min(frames, f + hold);
    for (std::size_t ch = 0; ch < channels; ++ch) {
      // Read before the frames it is held over, itself included, are written.
      const int held = coarse(io.level(f * channels + ch));
      for (std::size_t g = f; g < end; ++g) io.writeLevel(g * channels + ch, held);
    }
  }
}

}  // namespace

EffectResult filterSound(AudioBuffer& buffer, const OutputFormat& format, FilterResponse response, double cutoffHz,
                         double q) {
  const std::size_t frames = framesOf(buffer, format);
  const double rate = format.sampleRate;
  if (frames == 0 || !(cutoffHz > 0.0 && cutoffHz < rate / 2.0 && q > 0.0)) return {};
  const Biquad c = cookbookBiquad(response, cutoffHz, q, rate);
  const bool changed = withLevels(buffer, format, [&](auto& io) {
    if (format.channels == 2) {
      runFilter<2>(io, frames, c);
    } else {
      runFilter<1>(io, frames, c);
    }
  });
  return {changed, false, std::nullopt};
}

EffectResult echoSound(AudioBuffer& buffer, const OutputFormat& format, double delaySeconds, double ratio) {
  const std::size_t frames = framesOf(buffer, format);
  if (frames == 0 || !(ratio > 0.0 && ratio < 1.0 && delaySeconds > 0.0)) return {};
  const auto channels = static_cast<std::size_t>(format.channels);
  const auto frameSize = static_cast<std::size_t>(format.frameSize());
  const auto delayFrames = static_cast<std::size_t>(std::max(1.0, roundHalfEven(delaySeconds * format.sampleRate)));
  EffectResult result;
  const bool changed = withLevels(buffer, format, [&](auto& io) {
    // Repeat k has the peak peak * ratio^k; the repeats kept are those of one step or more.
    double repeatPeak = peakLevel(io, frames * channels);
    std::size_t repeats = 0;
    while (repeatPeak * ratio >= 1.0) {
      repeatPeak *= ratio;
      ++repeats;
    }
    if (repeats == 0) return;
    std::size_t total = frames + repeats * delayFrames;
    const std::size_t limitFrames = lengtheningLimit(buffer, frameSize) / frameSize;
    if (total > limitFrames) {
      // A sound that already reaches past the room (a 20 s tone fills the whole capacity)
      // keeps its length.
      total = std::max(frames, limitFrames);
      result.filled = true;
    }
    // Each result is the sound plus `ratio` times the result one delay earlier, so every
    // repeat is of the one before; the last delay's results are kept unrounded.
    const std::size_t delaySamples = delayFrames * channels;
    const std::size_t soundSamples = frames * channels;
    std::vector<double> earlier(delaySamples, 0.0);
    std::size_t slot = 0;
    for (std::size_t i = 0; i < total * channels; ++i) {
      const double y = (i < soundSamples ? io.level(i) : 0.0) + ratio * earlier[slot];
      earlier[slot] = y;
      if (++slot == delaySamples) slot = 0;
      io.write(i, y);
    }
    if (total != frames) {
      buffer.setDataSize(static_cast<std::uint32_t>(total * frameSize));
      result.changed = true;
    }
  });
  result.changed = result.changed || changed;
  return result;
}

EffectResult crushSound(AudioBuffer& buffer, const OutputFormat& format, int bits, int holdFrames) {
  const std::size_t frames = framesOf(buffer, format);
  if (frames == 0 || bits < 1 || holdFrames < 1) return {};
  const auto channels = static_cast<std::size_t>(format.channels);
  const auto hold = static_cast<std::size_t>(holdFrames);
  const bool changed = withLevels(buffer, format, [&](auto& io) {
    using L = typename std::remove_reference_t<decltype(io)>::Levels;
    const int sampleBits = static_cast<int>(L::kWidth) * 8;
    if (bits >= sampleBits) {
      // Nothing finer than the sample's own levels: only the hold works.
      holdLevels(io, frames, channels, hold, [](int level) { return level; });
      return;
    }
    // 2^bits levels symmetric about silence, at the odd multiples of half a step: a
    // quantizer with no level at 0 keeps both halves of a wave even at 1 bit (+step/2 and
    // -step/2), and one with a level at 0 would have one more level below it than above.
    // The top level, 2^(sampleBits-1) - step/2, lies within full scale.
    const int step = 1 << (sampleBits - bits);
    const int topHalfSteps = (1 << bits) - 1;  // the top level in half steps
    holdLevels(io, frames, channels, hold, [&](int level) {
      // Silence lies halfway between the two middle levels and stays silence, so the
      // gaps of a sound gain no offset. A level on a boundary goes away from silence, alike
      // in both halves, so that the result is odd: -x gives minus what x gives.
      if (level == 0) return 0;
      const int magnitude = std::min(2 * (std::abs(level) / step) + 1, topHalfSteps) * (step / 2);
      return level < 0 ? -magnitude : magnitude;
    });
  });
  return {changed, false, std::nullopt};
}

EffectResult normalizeSound(AudioBuffer& buffer, const OutputFormat& format, int percent) {
  const std::size_t frames = framesOf(buffer, format);
  if (frames == 0 || percent < 1 || percent > 100) return {};
  const std::size_t samples = frames * static_cast<std::size_t>(format.channels);
  const bool changed = withLevels(buffer, format, [&](auto& io) {
    using L = typename std::remove_reference_t<decltype(io)>::Levels;
    const int peak = peakLevel(io, samples);
    if (peak == 0) return;
    // The target is a whole level first, so the peak lands on it exactly whatever the
    // rounding of the scale.
    const double target = roundHalfEven(static_cast<double>(percent) * L::kMax / 100.0);
    const double scale = target / peak;
    for (std::size_t i = 0; i < samples; ++i) io.write(i, io.level(i) * scale);
  });
  return {changed, false, std::nullopt};
}

EffectResult loudnessSound(AudioBuffer& buffer, const OutputFormat& format, double targetLufs) {
  const std::size_t frames = framesOf(buffer, format);
  if (frames == 0) return {};
  const double loudness = maxMomentaryLoudness(buffer, format);
  // Only silence has no loudness: any other sample passes the weighting.
  if (!std::isfinite(loudness)) return {};
  const std::size_t samples = frames * static_cast<std::size_t>(format.channels);
  EffectResult result;
  result.changed = withLevels(buffer, format, [&](auto& io) {
    using L = typename std::remove_reference_t<decltype(io)>::Levels;
    const int peak = peakLevel(io, samples);
    if (peak == 0) return;
    // The ceiling as a whole level, rounded down, so that no rounding lifts a sample past it.
    const double ceiling = std::floor(L::kMax * std::pow(10.0, kLoudnessCeilingDb / 20.0));
    double scale = std::pow(10.0, (targetLufs - loudness) / 20.0);
    if (peak * scale > ceiling) {
      scale = ceiling / peak;
      result.stoppedAtLufs = loudness + 20.0 * std::log10(scale);
    }
    for (std::size_t i = 0; i < samples; ++i) io.write(i, io.level(i) * scale);
  });
  return result;
}

EffectResult trimSound(AudioBuffer& buffer, const OutputFormat& format) {
  const std::size_t frames = framesOf(buffer, format);
  if (frames == 0) return {};
  const auto frameSize = static_cast<std::size_t>(format.frameSize());
  const std::size_t bytes = frames * frameSize;
  const std::uint8_t* data = std::as_const(buffer).samples();
  // A frame is silent when every byte of it is the silence byte (both bytes 0 in 16 bits).
  const std::uint8_t silence = silenceByte(format.bytesPerSample);
  const std::uint8_t* first = std::find_if(data, data + bytes, [&](std::uint8_t b) { return b != silence; });
  std::size_t keptFrom = 0;
  std::size_t keptBytes = 0;
  if (first != data + bytes) {
    const std::uint8_t* last = std::find_if(std::make_reverse_iterator(data + bytes), std::make_reverse_iterator(data),
                                            [&](std::uint8_t b) { return b != silence; })
                                   .base() -
                               1;
    keptFrom = static_cast<std::size_t>(first - data) / frameSize * frameSize;
    const std::size_t keptTo = (static_cast<std::size_t>(last - data) / frameSize + 1) * frameSize;
    keptBytes = keptTo - keptFrom;
  }
  if (keptBytes == bytes) return {};
  if (keptBytes > 0 && keptFrom > 0) std::memmove(buffer.samples(), data + keptFrom, keptBytes);
  // What lay after the kept frames is silenced: operations that lengthen the sound add to
  // the bytes after its end.
  silenceSamples(buffer, format.bytesPerSample, keptBytes, bytes - keptBytes);
  buffer.setDataSize(static_cast<std::uint32_t>(keptBytes));
  return {true, false, std::nullopt};
}

}  // namespace wobble
