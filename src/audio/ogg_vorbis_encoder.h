#pragma once
// Ogg Vorbis files made by the reference encoder, libvorbisenc, framed by libogg.

#include "audio/encoder_types.h"

namespace wobble {

// The frames as a whole Ogg Vorbis file at their own rate, variable bit rate at `quality`
// on libvorbis's scale from -0.1 (smallest) to 1 (best); 0.5 is `oggenc -q 5`. The comments
// are ENCODER=<software> and TITLE=<title>, each only when not empty. The same frames and
// tags always give the same bytes. A refusal (a rate or quality libvorbis cannot encode) is
// its reason, with no bytes.
// The quality the program saves at, as `oggenc -q 5`: about 68 kbit/s over the twelve demos
// in mono at 44100/s.
inline constexpr float kVorbisQuality = 0.5f;

EncodedFile encodeOggVorbis(const PcmFrames& frames, const FileTags& tags, float quality);

}  // namespace wobble
