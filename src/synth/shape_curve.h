#pragma once
// The tone's shape over time, as the Shape window draws it: the envelope's level and the
// pitch's offset at a moment of the tone. The envelope is the synthesis's own
// (synth/envelope.h), in seconds instead of frames.

#include "synth/synthesize_waveform.h"

namespace wobble {

// The envelope's level (0..1) at `timeSec` into a tone of `durationSec`: a linear rise over
// the attack, a linear fall to the sustain level over the decay, the sustain level, and a
// linear fall from the sustain level to 0 over the release, the tone's last part. When
// attack, decay and release together exceed the tone they shrink in proportion to fit it.
float shapeLevelAt(const ToneShape& shape, float durationSec, float timeSec);

// The pitch at `timeSec` in semitones above the tone's own frequency: the vibrato's
// sinusoidal swing plus, from the step time on, the pitch step. The frequency ratio is
// 2^(semitones / 12).
float shapeSemitonesAt(const ToneShape& shape, float timeSec);

}  // namespace wobble
