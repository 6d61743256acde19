#include "audio/wav_file.h"

#include <optional>
#include <span>

namespace wobble {
namespace {

// The buffer's header fields, when it holds a header the program writes and its data
// lies inside its block; nothing otherwise, and then there is nothing to save.
std::optional<WavHeaderFields> savableFields(const AudioBuffer& buffer) {
  if (buffer.isAbsent()) return std::nullopt;
  std::optional<WavHeaderFields> fields = readWavHeader(buffer.block());
  if (!fields || fields->dataSize > buffer.capacity()) return std::nullopt;
  return fields;
}

}  // namespace

WavHeader wavFileHeader(const AudioBuffer& buffer) {
  WavHeader header{};
  std::optional<WavHeaderFields> fields = savableFields(buffer);
  if (!fields) return header;
  // The file's RIFF size states the content; the buffer's own field states its room and
  // stays as it is.
  fields->riffSize = riffSizeFor(fields->dataSize);
  writeWavHeader(header.data(), *fields);
  return header;
}

FileContent wavFileContent(const AudioBuffer& buffer, const WavHeader& header) {
  if (!savableFields(buffer)) return FileContent({});
  return FileContent(header, {buffer.samples(), buffer.dataSize()});
}

std::vector<std::uint8_t> wavFileBytes(const AudioBuffer& buffer) {
  const WavHeader header = wavFileHeader(buffer);
  std::vector<std::uint8_t> bytes;
  for (const std::span<const std::uint8_t> piece : wavFileContent(buffer, header)) {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
  }
  return bytes;
}

FileWriteResult writeWavFile(const AudioBuffer& buffer, const std::string& path) {
  const WavHeader header = wavFileHeader(buffer);
  const FileContent content = wavFileContent(buffer, header);
  // Content always holds at least the header; none means the buffer has nothing to save,
  // which is refused before the save begins so that the target stays as it was.
  if (content.size() == 0) return {false, "No valid WAV header in the buffer", {}};
  return saveFile(path, content);
}

}  // namespace wobble
