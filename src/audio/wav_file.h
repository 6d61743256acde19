#pragma once
// A buffer as a canonical PCM WAV file: its 44 header bytes with the RIFF size set to
// 36 + data size, then the data bytes, nothing after (no pad byte, even for odd sizes).
// Only a buffer whose header is one the program writes (audio/wav_header.h), with its data
// inside the block, is saved; any other gives no file content at all.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_buffer.h"
#include "audio/wav_header.h"
#include "core/save_file.h"

namespace wobble {

// The 44 header bytes of the file: the buffer's own, with the RIFF size stating the
// content (all zero when the buffer cannot be saved).
using WavHeader = std::array<std::uint8_t, kWavHeaderSize>;
WavHeader wavFileHeader(const AudioBuffer& buffer);

// The file as content to write: `header` (from wavFileHeader) then the buffer's data bytes,
// read in place (nothing when the buffer cannot be saved). Both must outlive the content.
FileContent wavFileContent(const AudioBuffer& buffer, const WavHeader& header);

// The whole file as one copy (empty when the buffer cannot be saved).
std::vector<std::uint8_t> wavFileBytes(const AudioBuffer& buffer);

// Writes the file by the program's save rules (core/save_file.h). A buffer that cannot be
// saved is an error, and the target is left untouched.
FileWriteResult writeWavFile(const AudioBuffer& buffer, const std::string& path);

}  // namespace wobble
