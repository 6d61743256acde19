#pragma once
// A buffer as a canonical PCM WAV file: its 44 header bytes with the RIFF size set to
// 36 + data size, then the data bytes, nothing after (no pad byte, even for odd sizes).

#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_buffer.h"
#include "core/replace_file.h"

namespace wobble {

std::vector<std::uint8_t> wavFileBytes(const AudioBuffer& buffer);

// Writes the file through a temporary file in the same folder, so that a failed write
// leaves no partial file and leaves an existing file untouched.
FileWriteResult writeWavFile(const AudioBuffer& buffer, const std::string& path);

}  // namespace wobble
