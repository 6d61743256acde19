#pragma once
// The serial number of an Ogg stream we write. Ogg only asks that streams in one file
// differ; making it a hash of the sound instead of a random number keeps two saves of the
// same sound identical byte for byte.

#include <cstdint>

#include "audio/encoder_types.h"

namespace wobble {

// FNV-1a (32 bits) over the samples (16-bit little-endian), the channel count and the rate.
std::uint32_t oggStreamSerial(const PcmFrames& frames);

}  // namespace wobble
