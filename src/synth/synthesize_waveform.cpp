#include "synth/synthesize_waveform.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "audio/pcm16.h"
#include "audio/pcm8.h"
#include "core/number_text.h"
#include "synth/corner_residuals.h"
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
  // The square's levels as shares of the amplitude: the larger is 1, the smaller such that
  // the mean of a cycle is 0 (both 1 for the even square).
  float squareHigh = 1.0f;
  float squareLow = 1.0f;
  bool smooth = false;        // band-limited: see ToneShape
  float widestStep = kTwoPi;  // no step of the tone is wider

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

// Frames are made in blocks of this many: small enough to stay in the first-level cache,
// large enough that each stage runs as a long vector loop.
constexpr std::int32_t kFrameBlock = 256;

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
// The last stages of a block of values: the envelope, the samples, the fade, the store.
template <bool kShaped, class Store>
inline std::uint8_t* finishBlock(const FrameLoop& loop, std::int32_t first, std::int32_t count, float* values,
                                 std::int32_t* samples, std::uint8_t* out) {
  if (kShaped && loop.levelShaped) applyEnvelope(loop, first, count, values);
  for (std::int32_t j = 0; j < count; ++j) samples[j] = toSample(values[j]);
  if (loop.fade != kNoFade) {
    for (std::int32_t j = 0; j < count; ++j) samples[j] = applyFade(samples[j], loop.fade, first + j, loop.frames);
  }
  for (std::int32_t j = 0; j < count; ++j) out = Store::store(out, samples[j]);
  return out;
}

template <bool kShaped, class Store, class AtPhase, class WithNoise = WithoutNoise>
void runFrames(const FrameLoop& loop, AtPhase atPhase, WithNoise withNoise = {}) {
  constexpr bool kUsesNoise = !std::is_same_v<WithNoise, WithoutNoise>;
  // A local copy of the generator, written back at the end, so that its state stays in a
  // register.
  NoiseGenerator rng;
  if constexpr (kUsesNoise) rng = *loop.noise;
  [[maybe_unused]] float phases[kFrameBlock];
  float values[kFrameBlock];
  std::int32_t samples[kFrameBlock];
  std::uint8_t* out = loop.out;
  [[maybe_unused]] float p = loop.phase;
  [[maybe_unused]] float step = loop.phaseStep;
  for (std::int32_t first = 0; first < loop.frames; first += kFrameBlock) {
    const std::int32_t count = std::min(kFrameBlock, loop.frames - first);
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
    out = finishBlock<kShaped, Store>(loop, first, count, values, samples, out);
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

// ---- Band-limited tones ----
//
// A smooth tone is the plain tone with each corner (a jump of the value, a bend of its
// slope) replaced by the same corner band-limited: the residuals of corner_residuals.h are
// added around it. The corners are found between the phases of neighbouring frames, so a
// block needs the phases of kCornerReach frames on either side of it. Before the first
// frame the tone is taken to run on at its first step, and after the last at its own steps,
// so that both ends are cut from the band-limited tone instead of from the plain one.

// Walks the phases of frames first .. first + count - 1 in runs of at most a block, as the
// walks take them.
template <bool kShaped>
inline void walkPhaseRun(const FrameLoop& loop, std::int32_t first, std::int32_t count, float* phases, float& p,
                         float& step) {
  for (std::int32_t done = 0; done < count; done += kFrameBlock) {
    const std::int32_t n = std::min(kFrameBlock, count - done);
    if (kShaped && loop.pitchShaped) {
      walkShapedPhases(loop, first + done, n, phases + done, p);
    } else {
      walkPhases(loop, first + done, n, phases + done, p, step);
    }
  }
}

// The walks keep a phase in [0, 2 pi]; a smooth tone takes 2 pi as 0, so that a corner at
// the end of the cycle belongs to the step that reaches it and the frame there takes the
// value after it.
inline void turnPhases(float* phases, std::int32_t count) {
  for (std::int32_t j = 0; j < count; ++j) phases[j] = phases[j] >= kTwoPi ? phases[j] - kTwoPi : phases[j];
}

// The phase step from a frame at p0 to the next at p1: a step is always below pi, so a
// smaller p1 means the cycle ended between them.
inline float stepBetween(float p0, float p1) { return p1 < p0 ? p1 + kTwoPi - p0 : p1 - p0; }

// The share of the step from p0 to p1 (of length `span`) after which `at` lies, kept in
// (0, 1] against rounding.
inline float shareOfStep(float at, float p0, float span) { return std::clamp((at - p0) / span, 0x1p-20f, 1.0f); }

// A corner between two frames: where it lies, as a share (0, 1] of the step from the one
// before, and how the value, its slope and its second derivative change there.
struct Corner {
  float share;
  float jump;
  float bend;   // value per frame
  float curve;  // value per frame squared
};

// Adds the residual of one corner to the block's values: `base` is the block index of the
// corner's first tap, `u` how far before the next frame the corner lies (0 .. 1).
template <class Style>
inline void addCorner(const CornerTables& tables, float* __restrict values, std::int32_t count, std::int32_t base,
                      float u, const Corner& corner) {
  const float q = u * static_cast<float>(kCornerRows);
  const int row = std::min(static_cast<int>(q), kCornerRows - 1);
  const auto r0 = static_cast<std::size_t>(row);
  const float w = q - static_cast<float>(row);
  // The residual at every tap first (a fixed number of them, one vector loop), then added
  // where the block holds its frames: nearly always all of them.
  float residual[kCornerTaps];
  for (std::size_t k = 0; k < kCornerTaps; ++k) {
    float add = 0.0f;
    if constexpr (Style::kHasJumps) {
      add = corner.jump * (tables.step[r0][k] + w * (tables.step[r0 + 1][k] - tables.step[r0][k]));
    }
    if constexpr (Style::kHasBends) {
      add = add + corner.bend * (tables.slope[r0][k] + w * (tables.slope[r0 + 1][k] - tables.slope[r0][k]));
    }
    if constexpr (Style::kHasCurves) {
      add =
          add + corner.curve * (tables.curvature[r0][k] + w * (tables.curvature[r0 + 1][k] - tables.curvature[r0][k]));
    }
    residual[k] = add;
  }
  if (base >= 0 && base + kCornerTaps <= count) {
    float* at = values + base;
    for (std::size_t k = 0; k < kCornerTaps; ++k) at[k] = at[k] + residual[k];
    return;
  }
  const std::int32_t from = std::max<std::int32_t>(0, -base);
  const std::int32_t to = std::min<std::int32_t>(kCornerTaps, count - base);
  for (std::int32_t m = from; m < to; ++m) values[base + m] = values[base + m] + residual[m];
}

// The values of a block of a smooth tone at its phases `own` (one more than the block, for
// the step from its last frame). A style whose partials fade reads each frame's step, unless
// the tone never reaches a fade (`reachesFades`) or no step of the block does.
template <class Style>
inline void smoothValues(const Style style, const float* __restrict own, float* __restrict values, std::int32_t count,
                         bool reachesFades) {
  if constexpr (Style::kReadsStep) {
    if (!reachesFades) {
      for (std::int32_t j = 0; j < count; ++j) values[j] = style.plainValue(own[j]);
      return;
    }
    float widest = 0.0f;
    for (std::int32_t j = 0; j < count; ++j) widest = std::max(widest, stepBetween(own[j], own[j + 1]));
    if (widest > Style::kPlainUpToStep) {
      for (std::int32_t j = 0; j < count; ++j) values[j] = style.value(own[j], stepBetween(own[j], own[j + 1]));
      return;
    }
  }
  for (std::int32_t j = 0; j < count; ++j) values[j] = style.plainValue(own[j]);
}

// The frame walk of a smooth tone. `style` gives the plain value at a phase (it may read the
// step to the next frame) and, between two phases, its corners.
template <bool kShaped, class Store, class Style>
void runSmoothFrames(const FrameLoop& loop, Style style) {
  constexpr std::int32_t kReach = kCornerReach;
  const CornerTables& tables = cornerTables();
  // A tone whose steps all stay below where the style's partials start to fade or take
  // over is made of plain values throughout.
  bool reachesFades = false;
  if constexpr (Style::kReadsStep) reachesFades = loop.widestStep > Style::kPlainUpToStep;
  // The phases of frames first - kReach .. first + count + kReach.
  float phases[kFrameBlock + 2 * kReach + 1];
  float values[kFrameBlock];
  // One mark a step between neighbouring phases, rounded up to whole groups of eight.
  constexpr std::int32_t kMarks = (kFrameBlock + 2 * kReach + 7) / 8 * 8;
  [[maybe_unused]] std::uint8_t marks[kMarks];
  std::int32_t samples[kFrameBlock];
  std::uint8_t* out = loop.out;
  float p = loop.phase;
  float step = loop.phaseStep;
  for (std::int32_t first = 0; first < loop.frames; first += kFrameBlock) {
    const std::int32_t count = std::min(kFrameBlock, loop.frames - first);
    if (first == 0) {
      walkPhaseRun<kShaped>(loop, 0, count + kReach + 1, phases + kReach, p, step);
      turnPhases(phases + kReach, count + kReach + 1);
      const float back = stepBetween(phases[kReach], phases[kReach + 1]);
      for (std::int32_t i = 1; i <= kReach; ++i) {
        float q = phases[kReach] - static_cast<float>(i) * back;
        while (q < 0.0f) q = q + kTwoPi;
        phases[kReach - i] = q;
      }
      turnPhases(phases, kReach);
    } else {
      // Every block before the last is full, so the last 2 kReach + 1 phases of the one
      // before are the first of this one.
      std::copy(phases + kFrameBlock, phases + kFrameBlock + 2 * kReach + 1, phases);
      walkPhaseRun<kShaped>(loop, first + kReach + 1, count, phases + 2 * kReach + 1, p, step);
      turnPhases(phases + 2 * kReach + 1, count);
    }
    smoothValues(style, phases + kReach, values, count, reachesFades);
    if constexpr (Style::kHasJumps || Style::kHasBends || Style::kHasCurves) {
      // A corner between the frames at phases[i] and phases[i + 1] touches the block's
      // frames i + 1 - 2 kReach .. i. The steps that hold one are marked first, in one
      // vector loop; the marks are then read eight at a time, nearly all of them none.
      const std::int32_t intervals = count + 2 * kReach - 1;
      for (std::int32_t i = 0; i < intervals; ++i) marks[i] = style.hasCorner(phases[i], phases[i + 1]) ? 1 : 0;
      for (std::int32_t i = intervals; i < kMarks; ++i) marks[i] = 0;
      for (std::int32_t at = 0; at < intervals; at += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, marks + at, sizeof eight);
        while (eight != 0) {
          const std::int32_t i = at + std::countr_zero(eight) / 8;
          eight &= eight - 1;
          style.corners(phases[i], phases[i + 1], [&](const Corner& corner) {
            addCorner<Style>(tables, values, count, i + 1 - 2 * kReach, 1.0f - corner.share, corner);
          });
        }
      }
    }
    out = finishBlock<kShaped, Store>(loop, first, count, values, samples, out);
  }
}

template <class Store, class Style>
void runSmoothFramesShapedOrNot(const FrameLoop& loop, Style style) {
  if (loop.levelShaped || loop.pitchShaped) {
    runSmoothFrames<true, Store>(loop, style);
  } else {
    runSmoothFrames<false, Store>(loop, style);
  }
}

template <class Style>
void runSmoothFramesInLayout(const FrameLoop& loop, Style style) {
  if (loop.channels == 1 && loop.bytesPerSample == 1) {
    runSmoothFramesShapedOrNot<FrameStore<1, 1>>(loop, style);
  } else if (loop.channels == 1) {
    runSmoothFramesShapedOrNot<FrameStore<1, 2>>(loop, style);
  } else if (loop.bytesPerSample == 1) {
    runSmoothFramesShapedOrNot<FrameStore<2, 1>>(loop, style);
  } else {
    runSmoothFramesShapedOrNot<FrameStore<2, 2>>(loop, style);
  }
}

// How much of a partial whose phase advances by `step` a frame is kept: all of it up to
// 0.45 of the rate, then less in a straight line down to nothing at half the rate, above
// which it would fold back. A sweep thus fades a partial out instead of cutting it.
inline float partialShare(float step) { return std::clamp((kPi - step) / (0.1f * kPi), 0.0f, 1.0f); }

// A style's first three partials, each as c_k cos(k p) + s_k sin(k p) in units of the
// amplitude. From a sixth of the rate up no more than three partials of a tone fit below
// half the rate, and a tone with corners is made of them there instead: the filter behind
// the corners' residuals softens the top of the band (it stops at half the rate, so it must
// start falling below it), and the BuzzSaw's cusp at p = pi, smooth to the third derivative
// only, folds back from its second partial (-35 dB) on. Below an eighth of the rate the
// corners do it all, and between the two the tone passes from one to the other in a
// straight line, so a sweep through them is seamless.
struct TopPartials {
  std::array<float, 3> cosine{};
  std::array<float, 3> sine{};

  float sum(float p, float step) const {
    float total = 0.0f;
    for (std::size_t k = 0; k < 3; ++k) {
      const float kp = static_cast<float>(k + 1) * p;
      const float share = k == 0 ? 1.0f : partialShare(static_cast<float>(k + 1) * step);
      total = total + share * (cosine[k] * sineOf(kp + kHalfPi) + sine[k] * sineOf(kp));
    }
    return total;
  }
};

inline constexpr float kTopPartialsFromStep = 0.25f * kPi;  // an eighth of the rate
inline constexpr float kTopPartialsOnlyStep = kPi / 3.0f;   // a sixth of the rate

inline float topPartialWeight(float step) {
  return std::clamp((step - kTopPartialsFromStep) / (kTopPartialsOnlyStep - kTopPartialsFromStep), 0.0f, 1.0f);
}

// What the styles with corners share: the plain value below an eighth of the rate, the
// partials above a sixth, the corners' residuals weighed down to nothing as the partials
// take over.
template <class Style>
struct WithCorners {
  static constexpr bool kReadsStep = true;
  static constexpr float kPlainUpToStep = kTopPartialsFromStep;

  float value(float p, float step) const {
    const Style& style = static_cast<const Style&>(*this);
    const float plain = style.plainValue(p);
    return plain + topPartialWeight(step) * (style.a * style.top.sum(p, step) - plain);
  }
  // The share of a corner's residual that a step of `span` keeps.
  static float cornerWeight(float span) { return 1.0f - topPartialWeight(span); }
};

// The BuzzSaw's first three partials: buzz(p) = sum of b_k sin(k p). With x = (p - pi) / pi
// the BuzzSaw is sign(x) |x|^pi, odd in x, so b_k = (-1)^k 2 integral from 0 to 1 of
// x^pi sin(k pi x) dx, here by the sine's series integrated term by term (plain arithmetic,
// so the same on every machine): integral of x^pi (k pi x)^(2n+1) / (2n+1)! is
// (k pi)^(2n+1) / ((2n+1)! (pi + 2n + 2)).
TopPartials buzzSawPartials() {
  static const TopPartials partials = [] {
    constexpr double kPiD = 3.141592653589793;
    TopPartials b;
    for (int k = 1; k <= 3; ++k) {
      const double w = k * kPiD;
      double term = w;  // w^(2n+1) / (2n+1)!
      double sum = 0.0;
      for (int n = 0; n < 40; ++n) {
        sum += (n % 2 == 0 ? term : -term) / (kPiD + 2.0 * n + 2.0);
        term *= w * w / ((2.0 * n + 2.0) * (2.0 * n + 3.0));
      }
      b.sine[static_cast<std::size_t>(k - 1)] = static_cast<float>((k % 2 == 0 ? 2.0 : -2.0) * sum);
    }
    return b;
  }();
  return partials;
}

// (p - pi) / pi is -(2 / pi) times the sum of sin(k p) / k.
constexpr TopPartials kSawPartials = {{}, {-2.0f / kPi, -1.0f / kPi, -2.0f / (3.0f * kPi)}};

// The triangle is -(8 / pi^2) times the sum of cos(k p) / k^2 over odd k.
constexpr TopPartials kTrianglePartials = {{-8.0f / (kPi * kPi), 0.0f, -8.0f / (9.0f * kPi * kPi)}, {}};

// A square at `highLevel` below the duty phase h and at -`lowLevel` above it: its partial k
// is (J / (pi k)) (sin(k h) cos(k p) + (1 - cos(k h)) sin(k p)), J being the two levels'
// distance.
TopPartials squarePartials(float high, float highLevel, float lowLevel) {
  TopPartials partials;
  const float distance = highLevel + lowLevel;
  for (std::size_t k = 0; k < 3; ++k) {
    const float kh = static_cast<float>(k + 1) * high;
    const float scale = distance / (kPi * static_cast<float>(k + 1));
    partials.cosine[k] = scale * sineOf(kh);
    partials.sine[k] = scale * (1.0f - sineOf(kh + kHalfPi));
  }
  return partials;
}

// The smooth styles with corners. Each plain value is the plain style's at the phase, with
// the value after a jump at the jump itself; `corners` reports each corner between two
// phases.

// The saw falls by twice the amplitude where the cycle ends.
struct SmoothSaw : WithCorners<SmoothSaw> {
  static constexpr bool kHasJumps = true;
  static constexpr bool kHasBends = false;
  static constexpr bool kHasCurves = false;
  float a;
  TopPartials top;
  float plainValue(float p) const { return a * (p - kPi) / kPi; }
  bool hasCorner(float p0, float p1) const { return p1 < p0; }
  template <class Report>
  void corners(float p0, float p1, Report report) const {
    if (p1 < p0) {
      const float span = p1 + kTwoPi - p0;
      report(Corner{shareOfStep(kTwoPi, p0, span), -2.0f * a * cornerWeight(span), 0.0f, 0.0f});
    }
  }
};

// The BuzzSaw, a sign(x) |x|^pi with x = (p - pi) / pi, falls as the saw does where the
// cycle ends, with the same slope on both sides; its second derivative, a pi (pi - 1) / pi^2
// a radian squared, changes sign there.
struct SmoothBuzzSaw : WithCorners<SmoothBuzzSaw> {
  static constexpr bool kHasJumps = true;
  static constexpr bool kHasBends = false;
  static constexpr bool kHasCurves = true;
  float a;
  TopPartials top;
  float plainValue(float p) const { return a * sign(p - kPi) * powerOf(std::fabs((p - kPi) / kPi), kPi); }
  bool hasCorner(float p0, float p1) const { return p1 < p0; }
  template <class Report>
  void corners(float p0, float p1, Report report) const {
    if (p1 < p0) {
      const float span = p1 + kTwoPi - p0;
      const float kept = cornerWeight(span);
      const float curve = -2.0f * a * (kPi - 1.0f) / kPi * span * span;
      report(Corner{shareOfStep(kTwoPi, p0, span), -2.0f * a * kept, 0.0f, curve * kept});
    }
  }
};

// The square falls at the duty phase and rises where the cycle ends; a narrow pulse at a
// high pitch may do both, or rise and fall again, within one step.
struct SmoothSquare : WithCorners<SmoothSquare> {
  static constexpr bool kHasJumps = true;
  static constexpr bool kHasBends = false;
  static constexpr bool kHasCurves = false;
  float a;
  TopPartials top;
  float high;  // the duty phase
  float highLevel;
  float lowLevel;
  float plainValue(float p) const { return p < high ? a * highLevel : -a * lowLevel; }
  bool hasCorner(float p0, float p1) const { return (p1 < p0) | ((p0 < high) & (high <= p1)); }
  template <class Report>
  void corners(float p0, float p1, Report report) const {
    const bool wraps = p1 < p0;
    const float span = wraps ? p1 + kTwoPi - p0 : p1 - p0;
    const float drop = a * (highLevel + lowLevel) * cornerWeight(span);
    if (!wraps) {
      if (p0 < high && high <= p1) report(Corner{shareOfStep(high, p0, span), -drop, 0.0f, 0.0f});
      return;
    }
    if (p0 < high) report(Corner{shareOfStep(high, p0, span), -drop, 0.0f, 0.0f});
    report(Corner{shareOfStep(kTwoPi, p0, span), drop, 0.0f, 0.0f});
    if (p1 >= high) report(Corner{shareOfStep(high + kTwoPi, p0, span), -drop, 0.0f, 0.0f});
  }
};

// The triangle turns down at pi and up where the cycle ends: its slope, 2a / pi a radian,
// changes sign there.
struct SmoothTriangle : WithCorners<SmoothTriangle> {
  static constexpr bool kHasJumps = false;
  static constexpr bool kHasBends = true;
  static constexpr bool kHasCurves = false;
  float a;
  TopPartials top;
  float plainValue(float p) const { return a * (1.0f + sign(kPi - p) * (p - kPi) / kHalfPi); }
  bool hasCorner(float p0, float p1) const { return (p1 < p0) | ((p0 < kPi) & (kPi <= p1)); }
  template <class Report>
  void corners(float p0, float p1, Report report) const {
    const bool wraps = p1 < p0;
    const float span = wraps ? p1 + kTwoPi - p0 : p1 - p0;
    const float bend = 4.0f * a / kPi * span * cornerWeight(span);
    if (p0 < kPi && (wraps || kPi <= p1)) report(Corner{shareOfStep(kPi, p0, span), 0.0f, -bend, 0.0f});
    if (wraps) report(Corner{shareOfStep(kTwoPi, p0, span), 0.0f, bend, 0.0f});
  }
};

// Styles made of sines have no corners; only partials to leave out.
struct WithoutCorners {
  static constexpr bool kHasJumps = false;
  static constexpr bool kHasBends = false;
  static constexpr bool kHasCurves = false;
  bool hasCorner(float, float) const { return false; }
  template <class Report>
  void corners(float, float, Report) const {}
};

// sin p sin 2p is (cos p - cos 3p) / 2: its upper partial, at three times the pitch, fades
// out toward half the rate. Written as the plain product plus what the faded partial gives
// back, so that where nothing fades the value is the plain one.
struct SmoothChunosta : WithoutCorners {
  static constexpr bool kReadsStep = true;
  static constexpr float kPlainUpToStep = 0.3f * kPi;  // the third partial fades from 0.9 pi
  float a;
  float plainValue(float p) const { return a * sineOf(p) * sineOf(2.0f * p); }
  float value(float p, float step) const {
    const float lost = 1.0f - partialShare(3.0f * step);
    return a * (sineOf(p) * sineOf(2.0f * p) + lost * 0.5f * sineOf(3.0f * p + kHalfPi));
  }
};

// The organ's octave and double octave fade out toward half the rate.
struct SmoothOrgan : WithoutCorners {
  static constexpr bool kReadsStep = true;
  static constexpr float kPlainUpToStep = 0.225f * kPi;  // the double octave fades from 0.9 pi
  float a;
  float plainValue(float p) const { return a * (sineOf(p) + sineOf(2.0f * p) + sineOf(4.0f * p)); }
  float value(float p, float step) const {
    return a *
           (sineOf(p) + partialShare(2.0f * step) * sineOf(2.0f * p) + partialShare(4.0f * step) * sineOf(4.0f * p));
  }
};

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
  if (loop.smooth) return runSmoothFramesInLayout(loop, SmoothSaw{{}, a, kSawPartials});
  runFramesInLayout(loop, [a](float p) { return a * (p - kPi) / kPi; });
}

// The saw bent by the power pi.
WOBBLE_FOR_EVERY_VECTOR_UNIT
void buzzSaw(const FrameLoop& loop, float a) {
  if (loop.smooth) return runSmoothFramesInLayout(loop, SmoothBuzzSaw{{}, a, buzzSawPartials()});
  runFramesInLayout(loop, [a](float p) { return a * sign(p - kPi) * powerOf(std::fabs((p - kPi) / kPi), kPi); });
}

// At exactly the duty phase the plain square is 0.
WOBBLE_FOR_EVERY_VECTOR_UNIT
void square(const FrameLoop& loop, float a) {
  const float high = loop.dutyPhase;
  const float highLevel = loop.squareHigh;
  const float lowLevel = loop.squareLow;
  if (loop.smooth)
    return runSmoothFramesInLayout(
        loop, SmoothSquare{{}, a, squarePartials(high, highLevel, lowLevel), high, highLevel, lowLevel});
  runFramesInLayout(loop, [a, high, highLevel, lowLevel](float p) {
    const float s = sign(high - p);
    return a * s * (s > 0.0f ? highLevel : lowLevel);
  });
}

WOBBLE_FOR_EVERY_VECTOR_UNIT
void triangle(const FrameLoop& loop, float a) {
  if (loop.smooth) return runSmoothFramesInLayout(loop, SmoothTriangle{{}, a, kTrianglePartials});
  runFramesInLayout(loop, [a](float p) { return a * (1.0f + sign(kPi - p) * (p - kPi) / kHalfPi); });
}

WOBBLE_FOR_EVERY_VECTOR_UNIT
void chunosta(const FrameLoop& loop, float a) {
  if (loop.smooth) return runSmoothFramesInLayout(loop, SmoothChunosta{{}, a});
  runFramesInLayout(loop, [a](float p) { return a * sineOf(p) * sineOf(2.0f * p); });
}

WOBBLE_FOR_EVERY_VECTOR_UNIT
void organ(const FrameLoop& loop, float a) {
  if (loop.smooth) return runSmoothFramesInLayout(loop, SmoothOrgan{{}, a});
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
  // 50 % is the square of an unshaped tone exactly: high below pi, at +-a. Any other duty
  // keeps the larger level at the amplitude and sets the smaller so that a cycle's mean is
  // 0: a pulse high for a share d of the cycle is +a and -a d / (1 - d), and one high for
  // more than half +a (1 - d) / d and -a.
  const float duty = std::clamp(shape.dutyPercent, 1.0f, 99.0f);
  loop.dutyPhase = duty == 50.0f ? kPi : kTwoPi * duty / 100.0f;
  const float share = duty / 100.0f;
  if (duty < 50.0f) {
    loop.squareLow = share / (1.0f - share);
  } else if (duty > 50.0f) {
    loop.squareHigh = (1.0f - share) / share;
  }
  loop.smooth = shape.smooth;

  // The widest step a smooth tone may take, a little wide: the sweep's far end (reached a
  // few frames past the last, which the smooth walk looks at too), times the vibrato's top
  // and an upward pitch step.
  const float sweepEnd = loop.startFrequency + loop.frequencyStep * static_cast<float>(loop.frames + kCornerReach + 1);
  float widest = 1.01f * kTwoPi * std::max(loop.startFrequency, sweepEnd) / rate;
  if (!shape.pitchIsFlat()) {
    widest *= static_cast<float>(exp2Of(std::fabs(static_cast<double>(shape.vibratoCents)) / 1200.0 +
                                        std::max(0.0, static_cast<double>(shape.pitchStepSemitones) / 12.0)));
  }
  loop.widestStep = widest;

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
