#pragma once

namespace wobble {

// The pitch of note j (0 = A .. 11 = G#): j equal-tempered semitones above `baseHz`,
// baseHz * 2^(j/12) with j/12 as a 32-bit float.
float noteFrequencyHz(float baseHz, int semitone);

// The note's pitch rounded to whole cycles in `durationSec`, halves away from zero.
float wholeCycleNoteHz(float baseHz, int semitone, float durationSec);

}  // namespace wobble
