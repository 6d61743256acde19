/*
 * Note pitches as baseHz * 2^(semitone/12), and that pitch rounded to whole cycles over a
 * duration.
 */
#include "synth/note_table.h"

#include <cmath>

#include "core/number_text.h"

namespace wobble {

float noteFrequencyHz(float baseHz, int semitone) {
  const float exponent = static_cast<float>(semitone) / 12.0f;
  return baseHz * std::pow(2.0f, exponent);
}

float wholeCycleNoteHz(float baseHz, int semitone, float durationSec) {
  // 441 Hz over 0.5 s is 220.5 cycles, which rounds to 221, so the result is 442 Hz.
  return roundHalfAway(noteFrequencyHz(baseHz, semitone) * durationSec) / durationSec;
}

}  // namespace wobble
