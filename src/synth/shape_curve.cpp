/*
 * Reads the tone's shape at one moment, for drawing: the envelope's level and the pitch offset in
 * semitones.
 */
#include "synth/shape_curve.h"

#include <algorithm>
#include <cmath>

#include "synth/envelope.h"

namespace wobble {

float shapeLevelAt(const ToneShape& shape, float durationSec, float timeSec) {
  if (shape.levelIsFlat()) return 1.0f;
  // With a rate of one frame a second, the envelope's frames are seconds, and times outside the
  // tone clamp to its ends.
  return envelopeLevel(fitEnvelope(shape, durationSec, 1.0f), std::clamp(timeSec, 0.0f, durationSec));
}

float shapeSemitonesAt(const ToneShape& shape, float timeSec) {
  constexpr double kTwoPi = 6.283185307179586;
  const double swing = std::sin(kTwoPi * static_cast<double>(shape.vibratoRateHz) * static_cast<double>(timeSec));
  const double vibrato = static_cast<double>(shape.vibratoCents) / 100.0 * swing;
  const float step = timeSec >= shape.pitchStepSec ? shape.pitchStepSemitones : 0.0f;
  return static_cast<float>(vibrato) + step;
}

}  // namespace wobble
