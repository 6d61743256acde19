#pragma once
// The envelope's rules, in one place for the synthesis (in frames) and the Shape picture
// (in seconds): the level rises linearly from 0 to 1 over the attack, falls to the
// sustain level over the decay, holds, and falls from the sustain level to 0 over the
// release, the tone's last part. When the three times exceed the tone they shrink in
// proportion to fit it.

#include <algorithm>

#include "synth/synthesize_waveform.h"

namespace wobble {

// The envelope of a tone `length` long, in units of which `unitsPerSecond` make a second
// (the sample rate for frames, 1 for seconds).
struct Envelope {
  float attackEnd = 0.0f;
  float decayEnd = 0.0f;
  float inverseAttack = 0.0f;
  float decaySlope = 0.0f;  // level lost per unit of decay
  float sustain = 1.0f;
  float releaseStart = 0.0f;
  float releaseSlope = 0.0f;  // level lost per unit of release
};

inline Envelope fitEnvelope(const ToneShape& shape, float length, float unitsPerSecond) {
  float attack = std::max(0.0f, shape.attackSec) * unitsPerSecond;
  float decay = std::max(0.0f, shape.decaySec) * unitsPerSecond;
  float release = std::max(0.0f, shape.releaseSec) * unitsPerSecond;
  const float total = attack + decay + release;
  if (total > length) {
    const float fit = length / total;
    attack *= fit;
    decay *= fit;
    release *= fit;
  }
  Envelope e;
  e.sustain = std::clamp(shape.sustainLevel, 0.0f, 1.0f);
  e.attackEnd = attack;
  e.inverseAttack = attack > 0.0f ? 1.0f / attack : 0.0f;
  e.decayEnd = attack + decay;
  e.decaySlope = decay > 0.0f ? (1.0f - e.sustain) / decay : 0.0f;
  // Without a release the start lies past the tone's end, so no moment of it reaches it.
  e.releaseStart = release > 0.0f ? length - release : length + 1.0f;
  e.releaseSlope = release > 0.0f ? e.sustain / release : 0.0f;
  return e;
}

// The level at `x` units into the tone (0 up to its length). Plain arithmetic without
// calls, so that the synthesis's loop over a block of frames becomes vector code.
inline float envelopeLevel(const Envelope& e, float x) {
  const float level = x < e.attackEnd  ? x * e.inverseAttack
                      : x < e.decayEnd ? 1.0f - (x - e.attackEnd) * e.decaySlope
                                       : e.sustain;
  return x >= e.releaseStart ? e.sustain - (x - e.releaseStart) * e.releaseSlope : level;
}

}  // namespace wobble
