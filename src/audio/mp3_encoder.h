#pragma once
// MP3 files written with LAME, into memory.

#include "audio/encoder_types.h"

namespace wobble {

// Variable bit rate at LAME's quality 3 (about 80 kbit/s over the demos in mono at 44100/s),
// with a LAME header that records the encoder's delay and padding, so that players which
// read it give back exactly the sound's length, and an ID3v2 tag: TSSE (the software) and
// TIT2 (the title). The frames must be at a rate MP3 holds (8000 to 48000/s).
EncodedFile encodeMp3(const PcmFrames& frames, const FileTags& tags);

}  // namespace wobble
