#include "synth/synthesize_waveform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "audio/pcm16.h"
#include "audio/pcm8.h"
#include "core/number_text.h"
#include "synth/envelope.h"
#include "synth/random_source.h"
#include "synth/tone_math.h"

namespace wobble {
namespace {

// All working values are 32-bit floats, and the rounding of samples follows from that.
constexpr float kPi = kStylePi;
constexpr float kHalfPi = kStyleHalfPi;
constexpr float kTwoPi = 6.2831855f;
constexpr float kTwoPow30 = 1073741824.0f;
constexpr float kMinFrequencyHz = 20.0f;

// 1, -1 or 0, written without branches so that loops of it run as vector code.
float sign(float x) { return static_cast<float>(x > 0.0f) - static_cast<float>(x < 0.0f); }

// Clamps a frequency to [20, rate/2 - 1]; when it clamps, `rewrite` gets the field text.
float clampFrequency(float f, int rate, std::optional<std::string>& rewrite) {
  const float limit = static_cast<float>(rate) / 2.0f;
  if (std::isnan(f)) f = 0.0f;
  if (f >= limit) {
    f = limit - 1.0f;
    rewrite = std::to_string(roundHalfEvenToInt(f));
  } else if (f < kMinFrequencyHz) {
    f = kMinFrequencyHz;
    rewrite = "20";
  }
  return f;
}

// Rounds to the nearest integer, halves to even (the default rounding mode), and keeps
// the result a signed 16-bit value.
std::int32_t toSample(float value) {
  // Clamped while still a float (the bounds are whole numbers, so the rounding is the
  // same). Adding and subtracting 1.5 * 2^23 rounds a float of this size to the nearest
  // integer, halves to even, as lrintf would, but inline: a block of them becomes vector
  // instructions instead of a library call per sample.
  constexpr float kShifter = 12582912.0f;
  const float clamped = std::clamp(value, -32768.0f, 32767.0f);
  return static_cast<std::int32_t>((clamped + kShifter) - kShifter);
}

enum FadeMode { kNoFade = 0, kFadeIn = 1, kFadeOut = 2, kFadeBoth = 3 };

}  // namespace

struct FrameLoop {
  std::uint8_t* out = nullptr;
  int channels = 1;
  int bytesPerSample = 2;
  std::int32_t frames = 0;
  NoiseGenerator* noise = nullptr;  // read by the noise styles only
  int fade = kNoFade;
  bool sweep = false;
  float startFrequency = 0.0f;
  float frequencyStep = 0.0f;  // per frame, with sweep
  float rate = 44100.0f;
  float phaseStep = 0.0f;
  float phase = 0.0f;
  float dutyPhase = kPi;  // the square is high below this phase

  // The shape, read by the shaped frame walk only. Times are in frames.
  bool levelShaped = false;
  Envelope envelope;
  bool pitchShaped = false;
  float highestStep = kPi;  // the step of the highest frequency the rate holds
  std::int32_t pitchStepFrame = 0;
  float pitchStepRatio = 1.0f;
  double vibratoCyclesPerFrame = 0.0;
  double vibratoOctaves = 0.0;
};

namespace {

std::int32_t applyFade(std::int32_t s, int fade, std::int32_t i, std::int32_t frames) {
  const float t = static_cast<float>(i) / static_cast<float>(frames);
  switch (fade) {
    case kFadeIn: return toSample(static_cast<float>(s) * t);
    case kFadeOut: return toSample(static_cast<float>(s) * (1.0f - t));
    default: return toSample(static_cast<float>(4 * s) * (1.0f - t) * t);
  }
}

// Stores one frame: the same sample in every channel, left first.
template <int Channels, int BytesPerSample>
struct FrameStore {
  static std::uint8_t* store(std::uint8_t* out, std::int32_t s) {
    if constexpr (BytesPerSample == 1) {
      // guidedNoise can leave the 8-bit range; store it clamped.
      const auto byte = static_cast<std::uint8_t>(std::clamp(s, -128, 127) + kPcm8Silence);
      for (int c = 0; c < Channels; ++c) *out++ = byte;
      return out;
    } else if constexpr (Channels == 2) {
      storePcm16StereoFrame(out, s);
      return out + 4;
    } else {
      storePcm16(out, s);
      return out + 2;
    }
  }
};

// No noise stage: the value at the phase is the sample value.
struct WithoutNoise {};

// The value of a style that has no pitch (silence, noise): 0 at every phase, so the frame
// walk need not track the phase at all.
struct IgnoresPhase {
  float operator()(float) const { return 0.0f; }
};

// The phases of frames first .. first + count - 1 of an unshaped tone: a constant step, or
// with sweep a step that follows the frequency line.
inline void walkPhases(const FrameLoop& loop, std::int32_t first, std::int32_t count, float* phases, float& p,
                       float& step) {
  for (std::int32_t j = 0; j < count; ++j) {
    phases[j] = p;
    if (loop.sweep) {
      // The frequency of frame i sets the step to frame i + 1: linear in frequency,
      // continuous in phase.
      step = kTwoPi * (loop.startFrequency + static_cast<float>(first + j) * loop.frequencyStep) / loop.rate;
    }
    p = p + step;
    if (p > kTwoPi) p = p - kTwoPi;
  }
}

// The same with vibrato and the pitch step: each frame's step is the unshaped one times
// the frame's ratio, so the phase stays continuous through every change of pitch. No step
// goes past that of half the rate less 1 Hz, where every frequency is clamped, so a high
// step holds the top instead of folding back to a low tone.
inline void walkShapedPhases(const FrameLoop& loop, std::int32_t first, std::int32_t count, float* phases, float& p) {
  // Each loop here is plain arithmetic over the block, with every setting in a local, so
  // that each becomes vector code.
  float steps[256];
  const double cyclesPerFrame = loop.vibratoCyclesPerFrame;
  const double octaves = loop.vibratoOctaves;
  const std::int32_t stepFrame = loop.pitchStepFrame;
  const float stepRatio = loop.pitchStepRatio;
  for (std::int32_t j = 0; j < count; ++j) {
    const std::int32_t i = first + j;
    // The vibrato's own phase is taken from the frame number, not summed, so it does not
    // drift over a long tone.
    const double cycles = static_cast<double>(i) * cyclesPerFrame;
    const double swing = sineOf(static_cast<float>(6.283185307179586 * (cycles - roundedToInteger(cycles))));
    const auto ratio = static_cast<float>(exp2Of(octaves * swing));
    steps[j] = i >= stepFrame ? ratio * stepRatio : ratio;
  }
  const float highest = loop.highestStep;
  if (loop.sweep) {
    const float start = loop.startFrequency;
    const float slope = loop.frequencyStep;
    const float rate = loop.rate;
    for (std::int32_t j = 0; j < count; ++j) {
      const float unshaped = kTwoPi * (start + static_cast<float>(first + j) * slope) / rate;
      steps[j] = std::min(unshaped * steps[j], highest);
    }
  } else {
    const float unshaped = loop.phaseStep;
    for (std::int32_t j = 0; j < count; ++j) steps[j] = std::min(unshaped * steps[j], highest);
  }
  for (std::int32_t j = 0; j < count; ++j) {
    phases[j] = p;
    p = p + steps[j];
    if (p > kTwoPi) p = p - kTwoPi;
  }
}

// The envelope's level at each frame, multiplied into the values.
inline void applyEnvelope(const FrameLoop& loop, std::int32_t first, std::int32_t count, float* values) {
  const Envelope envelope = loop.envelope;
  for (std::int32_t j = 0; j < count; ++j)
    values[j] = values[j] * envelopeLevel(envelope, static_cast<float>(first + j));
}

// The frame walk, instantiated per style and sample layout so neither is chosen per
// frame, and once more for shaped tones so that an unshaped tone pays nothing for the
// shape. `atPhase` maps a phase to a value; for the noise styles `withNoise` then maps
// that value and the frame's noise integer to the sample value, frame after frame (it may
// carry state from one frame to the next). It runs in blocks: first the phases (each
// depends on the one before), then the values (independent of one another, so the
// compiler can keep several in flight or in one vector), then the noise stage, the
// envelope, then the samples.
template <bool kShaped, class Store, class AtPhase, class WithNoise = WithoutNoise>
void runFrames(const FrameLoop& loop, AtPhase atPhase, WithNoise withNoise = {}) {
  constexpr bool kUsesNoise = !std::is_same_v<WithNoise, WithoutNoise>;
  // A local copy of the generator, written back at the end, so that its state stays in a
  // register.
  NoiseGenerator rng;
  if constexpr (kUsesNoise) rng = *loop.noise;
  constexpr std::int32_t kBlock = 256;
  [[maybe_unused]] float phases[kBlock];
  float values[kBlock];
  std::int32_t samples[kBlock];
  std::uint8_t* out = loop.out;
  [[maybe_unused]] float p = loop.phase;
  [[maybe_unused]] float step = loop.phaseStep;
  for (std::int32_t first = 0; first < loop.frames; first += kBlock) {
    const std::int32_t count = std::min(kBlock, loop.frames - first);
    if constexpr (std::is_same_v<AtPhase, IgnoresPhase>) {
      for (std::int32_t j = 0; j < count; ++j) values[j] = 0.0f;
    } else {
      if (kShaped && loop.pitchShaped) {
        walkShapedPhases(loop, first, count, phases, p);
      } else {
        walkPhases(loop, first, count, phases, p, step);
      }
      for (std::int32_t j = 0; j < count; ++j) values[j] = atPhase(phases[j]);
    }
    if constexpr (kUsesNoise) {
      for (std::int32_t j = 0; j < count; ++j) values[j] = withNoise(values[j], rng.next());
    }
    if (kShaped && loop.levelShaped) applyEnvelope(loop, first, count, values);
    for (std::int32_t j = 0; j < count; ++j) samples[j] = toSample(values[j]);
    if (loop.fade != kNoFade) {
      for (std::int32_t j = 0; j < count; ++j) samples[j] = applyFade(samples[j], loop.fade, first + j, loop.frames);
    }
    for (std::int32_t j = 0; j < count; ++j) out = Store::store(out, samples[j]);
  }
  if constexpr (kUsesNoise) *loop.noise = rng;
}

template <class Store, class AtPhase, class WithNoise>
void runFramesShapedOrNot(const FrameLoop& loop, AtPhase atPhase, WithNoise withNoise) {
  if (loop.levelShaped || loop.pitchShaped) {
    runFrames<true, Store>(loop, atPhase, withNoise);
  } else {
    runFrames<false, Store>(loop, atPhase, withNoise);
  }
}

// The frame walk in the buffer's layout, so that neither the layout nor the style is
// chosen per frame.
template <class AtPhase, class WithNoise = WithoutNoise>
void runFramesInLayout(const FrameLoop& loop, AtPhase atPhase, WithNoise withNoise = {}) {
  if (loop.channels == 1 && loop.bytesPerSample == 1) {
    runFramesShapedOrNot<FrameStore<1, 1>>(loop, atPhase, withNoise);
  } else if (loop.channels == 1) {
    runFramesShapedOrNot<FrameStore<1, 2>>(loop, atPhase, withNoise);
  } else if (loop.bytesPerSample == 1) {
    runFramesShapedOrNot<FrameStore<2, 1>>(loop, atPhase, withNoise);
  } else {
    runFramesShapedOrNot<FrameStore<2, 2>>(loop, atPhase, withNoise);
  }
}

}  // namespace

// Each renderer is compiled also for the wider vector units of newer x86-64 processors and
// chosen once when the program starts; `flatten` pulls the frame walk and the per-sample
// maths into each copy. Floating-point contraction is off for this library, so every copy
// computes the same samples, operation for operation.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define WOBBLE_FOR_EVERY_VECTOR_UNIT \
  __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default"), flatten))
#else
#define WOBBLE_FOR_EVERY_VECTOR_UNIT
#endif

namespace style_renderers {

WOBBLE_FOR_EVERY_VECTOR_UNIT
void silence(const FrameLoop& loop, float) { runFramesInLayout(loop, IgnoresPhase{}); }

WOBBLE_FOR_EVERY_VECTOR_UNIT
void sine(const FrameLoop& loop, float a) {
  runFramesInLayout(loop, [a](float p) { return a * sineOf(p); });
}

WOBBLE_FOR_EVERY_VECTOR_UNIT
void saw(const FrameLoop& loop, float a) {
  runFramesInLayout(loop, [a](float p) { return a * (p - kPi) / kPi; });
}

// The saw bent by the power pi.
WOBBLE_FOR_EVERY_VECTOR_UNIT
void buzzSaw(const FrameLoop& loop, float a) {
  runFramesInLayout(loop, [a](float p) { return a * sign(p - kPi) * powerOf(std::fabs((p - kPi) / kPi), kPi); });
}

WOBBLE_FOR_EVERY_VECTOR_UNIT
void square(const FrameLoop& loop, float a) {
  runFramesInLayout(loop, [a, high = loop.dutyPhase](float p) { return a * sign(high - p); });
}

WOBBLE_FOR_EVERY_VECTOR_UNIT
void triangle(const FrameLoop& loop, float a) {
  runFramesInLayout(loop, [a](float p) { return a * (1.0f + sign(kPi - p) * (p - kPi) / kHalfPi); });
}

WOBBLE_FOR_EVERY_VECTOR_UNIT
void chunosta(const FrameLoop& loop, float a) {
  runFramesInLayout(loop, [a](float p) { return a * sineOf(p) * sineOf(2.0f * p); });
}

WOBBLE_FOR_EVERY_VECTOR_UNIT
void organ(const FrameLoop& loop, float a) {
  runFramesInLayout(loop, [a](float p) { return a * (sineOf(p) + sineOf(2.0f * p) + sineOf(4.0f * p)); });
}

WOBBLE_FOR_EVERY_VECTOR_UNIT
void noise(const FrameLoop& loop, float a) {
  runFramesInLayout(loop, IgnoresPhase{}, [a](float, std::uint32_t n) {
    const auto r = static_cast<float>(n);
    return a * ((r + 1.0f) / kTwoPow30 - 1.0f);
  });
}

// Random steps pulled halfway back towards a sine of the tone each sample. g lives in the
// stage itself, so it can stay in a register from frame to frame.
WOBBLE_FOR_EVERY_VECTOR_UNIT
void guidedNoise(const FrameLoop& loop, float a) {
  runFramesInLayout(
      loop, [](float p) { return sineOf(p); },
      [a, g = 0.0f](float sine, std::uint32_t n) mutable {
        const auto r = static_cast<float>(n);
        g = g + (r / kTwoPow30 - 1.0f) + 0.5f * (sine - g);
        return a * g;
      });
}

}  // namespace style_renderers

namespace {

// Puts the tone's shape into the frame walk's terms. A flat shape leaves the loop unshaped.
void shapeFrameLoop(const ToneShape& shape, float rate, FrameLoop& loop) {
  // 50 % is the square of an unshaped tone exactly: high below pi.
  const float duty = std::clamp(shape.dutyPercent, 1.0f, 99.0f);
  loop.dutyPhase = duty == 50.0f ? kPi : kTwoPi * duty / 100.0f;

  const auto frames = static_cast<float>(loop.frames);
  if (!shape.levelIsFlat() && frames > 0.0f) {
    loop.levelShaped = true;
    loop.envelope = fitEnvelope(shape, frames, rate);
  }

  if (!shape.pitchIsFlat()) {
    loop.pitchShaped = true;
    loop.highestStep = kTwoPi * (rate / 2.0f - 1.0f) / rate;
    loop.pitchStepFrame = roundHalfEvenToInt(static_cast<double>(std::max(0.0f, shape.pitchStepSec)) * rate);
    loop.pitchStepRatio = static_cast<float>(exp2Of(static_cast<double>(shape.pitchStepSemitones) / 12.0));
    loop.vibratoCyclesPerFrame = static_cast<double>(shape.vibratoRateHz) / rate;
    loop.vibratoOctaves = static_cast<double>(shape.vibratoCents) / 1200.0;
  }
}

}  // namespace

float wholeCycleFrequency(float frequencyHz, float durationSec, int rate) {
  const float cycles = roundHalfAway(frequencyHz * durationSec);
  const float whole = cycles / durationSec;
  return whole >= static_cast<float>(rate) / 2.0f ? (cycles - 1.0f) / durationSec : whole;
}

float wholeCycleStopFrequency(float startHz, float stopHz, float durationSec, int rate) {
  float mean = wholeCycleFrequency((startHz + stopHz) / 2.0f, durationSec, rate);
  float stop = 2.0f * mean - startHz;
  if (stop >= static_cast<float>(rate) / 2.0f) {
    mean = (roundHalfAway(mean * durationSec) - 1.0f) / durationSec;
    stop = 2.0f * mean - startHz;
  }
  return stop;
}

FieldRewrites synthesizeWaveform(AudioBuffer* buffer, float frequencyHz, int amplitudePercent, float durationSec,
                                 WaveStyle style, const ToneShape& shape, NoiseGenerator& noise) {
  FieldRewrites rewrites;
  if (buffer == nullptr || buffer->isAbsent()) return rewrites;

  const int channels = buffer->channels();
  const int rate = buffer->sampleRate();
  const int bytesPerSample = buffer->bytesPerSample();
  const std::uint32_t capacity = buffer->capacity();
  const int frameSize = channels * bytesPerSample;
  if (rate <= 0 || (channels != 1 && channels != 2) || (bytesPerSample != 1 && bytesPerSample != 2)) {
    return rewrites;
  }

  float f = clampFrequency(frequencyHz, rate, rewrites.frequencyText);
  const int amplitude = std::clamp(amplitudePercent, 0, 100);
  float d = durationSec;
  if (!(d >= 0.1f)) {
    d = 0.1f;  // also NaN
  } else if (d > 20.0f) {
    d = 20.0f;
  }

  f = wholeCycleFrequency(f, d, rate);

  float sweepRange = 0.0f;
  if (shape.sweep) {
    // The FreqStop text keeps the unadjusted value.
    const float stop = clampFrequency(shape.stopFrequencyHz, rate, rewrites.freqStopText);
    sweepRange = wholeCycleStopFrequency(f, stop, d, rate) - f;
  }

  const float roomSec = static_cast<float>(capacity) / static_cast<float>(rate * frameSize);
  if (d > roomSec) d = roomSec;

  // Y is made even, then whole frames: in 16-bit stereo an even size can end half-way
  // through a frame, and everything appended after it would have its channels swapped.
  auto dataBytes = static_cast<std::uint32_t>(
      std::max<std::int32_t>(0, roundHalfEvenToInt(d * static_cast<float>(rate) * static_cast<float>(bytesPerSample) *
                                                   static_cast<float>(channels))));
  if (dataBytes % 2 != 0) dataBytes += 1;
  dataBytes = std::min(dataBytes, capacity);
  dataBytes -= dataBytes % static_cast<std::uint32_t>(frameSize);
  buffer->setDataSize(dataBytes);
  const auto frames = static_cast<std::int32_t>(dataBytes / static_cast<std::uint32_t>(frameSize));

  const WaveStyleRow& row = styleRow(style);
  const float rateF = static_cast<float>(rate);
  const float fullScale = static_cast<float>((1 << (8 * bytesPerSample)) / 2 - 1);
  // Divided by the style's peak even where that is 1, which leaves the value as it is.
  const float a = (fullScale * static_cast<float>(amplitude)) / 100.0f / row.peak;

  FrameLoop loop;
  loop.out = buffer->samples();
  loop.channels = channels;
  loop.bytesPerSample = bytesPerSample;
  loop.frames = frames;
  loop.noise = &noise;
  loop.fade = (shape.fadeIn ? kFadeIn : 0) | (shape.fadeOut ? kFadeOut : 0);
  loop.sweep = shape.sweep;
  loop.startFrequency = f;
  loop.frequencyStep = frames > 0 ? sweepRange / static_cast<float>(frames) : 0.0f;
  loop.rate = rateF;
  loop.phaseStep = kTwoPi * f / rateF;
  loop.phase = row.startPhase;
  shapeFrameLoop(shape, rateF, loop);
  row.render(loop, a);
  return rewrites;
}

}  // namespace wobble
