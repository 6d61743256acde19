#include "audio/wav_file.h"

#include <algorithm>

#include "core/little_endian.h"

namespace wobble {

std::vector<std::uint8_t> wavFileBytes(const AudioBuffer& buffer) {
  if (buffer.isAbsent()) return {};
  const std::uint32_t dataSize = buffer.dataSize();
  std::vector<std::uint8_t> bytes(AudioBuffer::kHeaderSize + dataSize);
  std::copy_n(buffer.block(), AudioBuffer::kHeaderSize + dataSize, bytes.begin());
  // The file's RIFF size states the content (file length - 8); the buffer's own field
  // states its room and stays as it is.
  writeLe32(bytes.data() + AudioBuffer::kRiffSizeOffset, 36 + dataSize);
  return bytes;
}

FileWriteResult writeWavFile(const AudioBuffer& buffer, const std::string& path) {
  return saveFile(path, wavFileBytes(buffer));
}

}  // namespace wobble
