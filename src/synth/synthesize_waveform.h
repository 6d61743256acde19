#pragma once
// The synthesis core: one tone written into a buffer from its first sample.

#include <optional>
#include <string>

#include "audio/audio_buffer.h"
#include "synth/random_source.h"
#include "synth/wave_style.h"

namespace wobble {

// The panel settings the core reads besides its arguments. The chord builder and the DTMF
// generator pass the panel's own, so sweep and fades apply to their tones too.
struct ToneShape {
  bool sweep = false;
  float stopFrequencyHz = 0.0f;  // read only when sweep is on
  bool fadeIn = false;
  bool fadeOut = false;
  // Band-limited: the styles with corners (saw, BuzzSaw, square, triangle) have each
  // corner smoothed so that no tone above half the rate folds back, and from a sixth of the
  // rate up are made of their first partials; the partials of chunosta and organ that would
  // lie above half the rate are faded out. Off gives the tone as it always was.
  bool smooth = false;

  // The envelope, whose rules synth/envelope.h holds: a linear rise over the attack, a
  // fall to the sustain level over the decay, and a fall to 0 over the release at the
  // tone's end, the three shrunk in proportion when they exceed the tone.
  float attackSec = 0.0f;
  float decaySec = 0.0f;
  float sustainLevel = 1.0f;  // 0..1
  float releaseSec = 0.0f;
  // The frequency swings sinusoidally by +-vibratoCents at vibratoRateHz.
  float vibratoCents = 0.0f;
  float vibratoRateHz = 6.0f;
  // From pitchStepSec on, the frequency is multiplied by 2^(pitchStepSemitones / 12).
  float pitchStepSemitones = 0.0f;
  float pitchStepSec = 0.1f;
  // The share of each cycle the square style spends high. Its larger level is the
  // amplitude, the smaller one such that a cycle's mean is zero.
  float dutyPercent = 50.0f;

  // The defaults above leave the tone exactly as it is without them.
  bool levelIsFlat() const { return attackSec == 0.0f && releaseSec == 0.0f && sustainLevel == 1.0f; }
  bool pitchIsFlat() const { return vibratoCents == 0.0f && pitchStepSemitones == 0.0f; }

  bool operator==(const ToneShape&) const = default;
};

// Texts the core wants written back into the Frequency and FreqStop fields because it
// clamped their values. Empty when the field keeps its text.
struct FieldRewrites {
  std::optional<std::string> frequencyText;
  std::optional<std::string> freqStopText;
};

// Overwrites the buffer's samples from the start with one tone and sets its data size.
// The format comes from the buffer's own header. Frequencies are clamped to
// [20, rate/2 - 1] and rounded to whole cycles in the duration; amplitude (percent) to
// 0..100; duration (seconds) to 0.1..20 and to the buffer's room. The noise styles draw
// from `noise`, one integer per frame. An absent buffer is ignored.
FieldRewrites synthesizeWaveform(AudioBuffer* buffer, float frequencyHz, int amplitudePercent, float durationSec,
                                 WaveStyle style, const ToneShape& shape, NoiseGenerator& noise);

// The frequency a tone is made with: `frequencyHz` (already clamped) rounded to a whole
// number of cycles in `durationSec`, halves away from zero, and one cycle fewer where that
// would reach half the rate, where every sample of the tone would be a zero crossing.
float wholeCycleFrequency(float frequencyHz, float durationSec, int rate);
// The stop frequency a sweep from `startHz` (a whole-cycle frequency) is made with: the
// mean of start and stop gets whole cycles too, so the swept tone also ends near its start
// phase, and one cycle fewer where the stop would reach half the rate.
float wholeCycleStopFrequency(float startHz, float stopHz, float durationSec, int rate);

}  // namespace wobble
