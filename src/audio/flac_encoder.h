#pragma once
// FLAC files written with libFLAC, into memory.

#include "audio/encoder_types.h"

namespace wobble {

// Every sample as it is: 8-bit frames (PcmFrames' values shifted left by 8) as 8-bit FLAC,
// 16-bit as 16-bit. Tags go in a Vorbis comment block: ENCODER and TITLE.
EncodedFile encodeFlac(const PcmFrames& frames, const FileTags& tags);

}  // namespace wobble
