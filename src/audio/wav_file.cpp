#include "audio/wav_file.h"

#include <algorithm>

#include "core/little_endian.h"

namespace wobble {

WavHeader wavFileHeader(const AudioBuffer& buffer) {
  WavHeader header{};
  if (buffer.isAbsent()) return header;
  std::copy_n(buffer.block(), AudioBuffer::kHeaderSize, header.begin());
  // The file's RIFF size states the content (file length - 8); the buffer's own field
  // states its room and stays as it is.
  writeLe32(header.data() + AudioBuffer::kRiffSizeOffset, 36 + buffer.dataSize());
  return header;
}

FileContent wavFileContent(const AudioBuffer& buffer, const WavHeader& header) {
  if (buffer.isAbsent()) return FileContent({});
  return FileContent(header, {buffer.samples(), buffer.dataSize()});
}

std::vector<std::uint8_t> wavFileBytes(const AudioBuffer& buffer) {
  if (buffer.isAbsent()) return {};
  const WavHeader header = wavFileHeader(buffer);
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  bytes.insert(bytes.end(), buffer.samples(), buffer.samples() + buffer.dataSize());
  return bytes;
}

FileWriteResult writeWavFile(const AudioBuffer& buffer, const std::string& path) {
  const WavHeader header = wavFileHeader(buffer);
  return saveFile(path, wavFileContent(buffer, header));
}

}  // namespace wobble
