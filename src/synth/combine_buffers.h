#pragma once
// Sample-by-sample arithmetic that combines a source buffer into a destination buffer.

#include "audio/audio_buffer.h"
#include "core/output_format.h"

namespace wobble {

enum class BufferOperation { Add, Append, Mult, Mirror, Plus3dB, Minus3dB, MixAtEnd };

struct CombineResult {
  bool skipped = false;  // Add or Append of an empty source: nothing changed
  bool filled = false;   // the destination ran out of room: its full bit must be set
};

// The largest data size an operation that lengthens `buffer` may give it: its capacity less
// 2 bytes, in whole frames of `frameSize` bytes so that what follows never starts half-way
// through a frame.
std::size_t lengtheningLimit(const AudioBuffer& buffer, std::size_t frameSize);

// Applies `operation` to `destination`, reading `source` where the operation does.
// Samples are in `format` (all buffers carry it). Add and Mult work from the first
// sample; Append and MixAtEnd write after the destination's data (MixAtEnd without
// lengthening it); Mirror appends the data reversed in time and inverted; +3dB and -3dB
// scale the data. A destination that would overflow is filled to its capacity - 2 bytes.
CombineResult combineBuffers(const AudioBuffer& source, AudioBuffer& destination, BufferOperation operation,
                             const OutputFormat& format);

}  // namespace wobble
