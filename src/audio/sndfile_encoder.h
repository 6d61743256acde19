#pragma once
// FLAC and MP3 files written by libsndfile, into memory.

#include "audio/encoder_types.h"
#include "audio/file_format.h"

namespace wobble {

// FLAC (8-bit frames as 8-bit PCM) or MP3 at a middle VBR quality. The frames must already
// be at a rate the format holds.
EncodedFile encodeWithSndfile(const PcmFrames& frames, const FileTags& tags, FileFormat format);

// Whether the installed libsndfile lists the format and writes a short trial file.
bool sndfileCanEncode(FileFormat format);

}  // namespace wobble
