#pragma once
// A buffer as a canonical PCM WAV file: its 44 header bytes with the RIFF size set to
// 36 + data size, then the data bytes, nothing after (no pad byte, even for odd sizes).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_buffer.h"
#include "core/save_file.h"

namespace wobble {

// The 44 header bytes of the file: the buffer's own, with the RIFF size stating the content.
using WavHeader = std::array<std::uint8_t, AudioBuffer::kHeaderSize>;
WavHeader wavFileHeader(const AudioBuffer& buffer);

// The file as content to write: `header` (from wavFileHeader) then the buffer's data bytes,
// read in place. Both must outlive the returned content.
FileContent wavFileContent(const AudioBuffer& buffer, const WavHeader& header);

// The whole file as one copy (empty for an absent buffer).
std::vector<std::uint8_t> wavFileBytes(const AudioBuffer& buffer);

// Writes the file by the program's save rules (core/save_file.h).
FileWriteResult writeWavFile(const AudioBuffer& buffer, const std::string& path);

}  // namespace wobble
