#include "synth/shape_curve.h"

#include <algorithm>
#include <cmath>

namespace wobble {

float shapeLevelAt(const ToneShape& shape, float durationSec, float timeSec) {
  float attack = std::max(0.0f, shape.attackSec);
  float decay = std::max(0.0f, shape.decaySec);
  float release = std::max(0.0f, shape.releaseSec);
  const float total = attack + decay + release;
  if (total > durationSec && total > 0.0f) {
    const float fit = durationSec / total;
    attack *= fit;
    decay *= fit;
    release *= fit;
  }
  const float sustain = std::clamp(shape.sustainLevel, 0.0f, 1.0f);
  if (release > 0.0f && timeSec >= durationSec - release) {
    const float intoRelease = std::min(timeSec - (durationSec - release), release);
    return sustain * (1.0f - intoRelease / release);
  }
  if (timeSec < attack) return std::max(0.0f, timeSec) / attack;
  if (timeSec < attack + decay) return 1.0f - (timeSec - attack) / decay * (1.0f - sustain);
  return sustain;
}

float shapeSemitonesAt(const ToneShape& shape, float timeSec) {
  constexpr double kTwoPi = 6.283185307179586;
  const double swing = std::sin(kTwoPi * static_cast<double>(shape.vibratoRateHz) * static_cast<double>(timeSec));
  const double vibrato = static_cast<double>(shape.vibratoCents) / 100.0 * swing;
  const float step = timeSec >= shape.pitchStepSec ? shape.pitchStepSemitones : 0.0f;
  return static_cast<float>(vibrato) + step;
}

}  // namespace wobble
