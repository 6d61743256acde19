#pragma once
// Effects on the sound a buffer holds, in place, in every layout: two-pole filters, echo,
// bit crush, normalize, loudness and trim. Each works on each channel's samples as levels
// around silence (an 8-bit sample is its byte - 128), in double precision, and rounds each
// result once at the end, halves to even, clipping at full scale there. A sample whose
// result equals it is not written, so a buffer that an effect leaves as it was keeps its
// version and makes no undo step.

#include <optional>

#include "audio/audio_buffer.h"
#include "core/output_format.h"

namespace wobble {

struct EffectResult {
  bool changed = false;  // a sample or the data size changed
  bool filled = false;   // the echo's tail ran out of room: the buffer's full bit must be set
  // Loudness stopped short of its target where the largest sample reached the ceiling: the
  // loudness the sound has instead, in LUFS.
  std::optional<double> stoppedAtLufs;
};

enum class FilterResponse { LowPass, HighPass };

// The two-pole resonant filter of the Audio EQ Cookbook (R. Bristow-Johnson), starting from
// silence: at the cutoff the level is q times the level the filter passes unchanged (-3 dB
// for q = 0.7071), and it falls by 12 dB an octave beyond. 0 < cutoffHz < rate / 2 and
// q > 0, or nothing changes. The sound keeps its length: the filter's ringing after the
// last frame is not kept.
EffectResult filterSound(AudioBuffer& buffer, const OutputFormat& format, FilterResponse response, double cutoffHz,
                         double q);

// Repeats of the sound every `delaySeconds` (rounded to whole frames, at least one), each
// `ratio` (0 < ratio < 1) times the one before, summed with it. The data grows by the
// repeats whose peak stays at or above one step of the sample size, up to the room a
// lengthening operation has (lengtheningLimit); a tail cut short there sets `filled`.
EffectResult echoSound(AudioBuffer& buffer, const OutputFormat& format, double delaySeconds, double ratio);

// Keeps `bits` bits of resolution (1 to 15; 8 or more leave 8-bit samples as they are):
// each level goes to the nearest of 2^bits levels symmetric about silence, the odd
// multiples of half a step of a `bits`-bit sample scaled up to the sample's range (1 bit
// of 16: -16384 and +16384), a level on a boundary away from silence; silence stays
// silence. Both halves of a wave are kept, with no offset. Every `holdFrames`-th frame
// (1 to 16) is then held for that many frames, as at a rate that many times lower.
EffectResult crushSound(AudioBuffer& buffer, const OutputFormat& format, int bits, int holdFrames);

// Scales the sound, both channels alike so the balance stays, so that its largest level
// becomes `percent` (1 to 100) of full scale (32767, or 127 for 8 bits), rounded half to
// even. A silent sound stays as it is.
EffectResult normalizeSound(AudioBuffer& buffer, const OutputFormat& format, int percent);

// The highest peak Loudness gives a sample: -1 dBFS (of 32767, or 127 for 8 bits), the
// headroom EBU R 128 keeps, as a lossy encoder or a rate converter makes peaks between the
// samples that can rise above them.
inline constexpr double kLoudnessCeilingDb = -1.0;

// Scales the sound, both channels alike, so that its maximum momentary loudness
// (synth/loudness_meter.h) becomes `targetLufs`, rounded half to even. The scale stops
// where the largest sample would pass the ceiling, the whole level at or below
// kLoudnessCeilingDb (29203 of 32767, 113 of 127), and `stoppedAtLufs` says so. A silent
// sound stays as it is.
EffectResult loudnessSound(AudioBuffer& buffer, const OutputFormat& format, double targetLufs);

// Removes the silent frames at the start and at the end; a frame is silent when each of its
// samples is. A sound that is silence throughout is removed whole.
EffectResult trimSound(AudioBuffer& buffer, const OutputFormat& format);

}  // namespace wobble
