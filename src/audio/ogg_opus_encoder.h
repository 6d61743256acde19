#pragma once
// Ogg Opus files (RFC 7845) made by the reference encoder, libopus, framed by libogg.

#include "audio/encoder_types.h"

namespace wobble {

// The frames (48000/s, one or two channels) as a whole Ogg Opus file in 20 ms packets,
// variable bit rate around `bitrateBitsPerSecond`. The comments are ENCODER=<software> and
// TITLE=<title>, each only when not empty. The file decodes to exactly the frames' length:
// the encoder's look-ahead is flushed and the last page's granule position trims the
// padding. The same frames and tags always give the same bytes. Another rate or channel
// count, or a bit rate libopus refuses, is an error with no bytes.
// The bit rate the program saves at: a middle quality, about 68 kbit/s over the twelve demos
// in mono at 44100/s (against 706 for the WAV).
constexpr int opusBitrateFor(int channels) { return channels == 1 ? 52000 : 96000; }

EncodedFile encodeOggOpus(const PcmFrames& frames, const FileTags& tags, int bitrateBitsPerSecond);

}  // namespace wobble
