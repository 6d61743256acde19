#pragma once
// A buffer as a canonical PCM WAV file: its 44 header bytes with the RIFF size set to
// 36 + data size, then the data bytes, nothing after (no pad byte, even for odd sizes).

#include <cstdint>
#include <string>
#include <vector>

#include "audio/audio_buffer.h"
#include "core/save_file.h"

namespace wobble {

std::vector<std::uint8_t> wavFileBytes(const AudioBuffer& buffer);

// Writes the file by the program's save rules (core/save_file.h).
FileWriteResult writeWavFile(const AudioBuffer& buffer, const std::string& path);

}  // namespace wobble
