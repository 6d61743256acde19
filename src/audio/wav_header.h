#pragma once
// The 44-byte header of a PCM WAV file, as the program writes it: at the head of every
// sound's memory block and at the head of every file it saves. Every field has one name
// here, and one writer fills them all.
//
//   offset  size  field
//        0     4  "RIFF"
//        4     4  RIFF size: the bytes after this field
//        8     4  "WAVE"
//       12     4  "fmt "
//       16     4  fmt chunk size, 16
//       20     2  format tag, 1 = PCM
//       22     2  channels
//       24     4  sample rate
//       28     4  byte rate = rate * bytes per sample * channels
//       32     2  block align = channels * bytes per sample
//       34     2  bits per sample
//       36     4  "data"
//       40     4  data size
//       44        samples (8-bit unsigned with 128 silence, or 16-bit signed LE)

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/little_endian.h"

namespace wobble {

inline constexpr std::size_t kWavHeaderSize = 44;

// A header field by its place and its width; the chunk ids also carry their text.
struct WavIdField {
  static constexpr std::size_t kWidth = 4;
  std::size_t offset;
  std::string_view id;
};
struct WavLe16Field {
  static constexpr std::size_t kWidth = 2;
  std::size_t offset;
};
struct WavLe32Field {
  static constexpr std::size_t kWidth = 4;
  std::size_t offset;
};

namespace wav {

inline constexpr WavIdField kRiffId{0, "RIFF"};
inline constexpr WavLe32Field kRiffSize{4};
inline constexpr WavIdField kWaveId{8, "WAVE"};
inline constexpr WavIdField kFmtId{12, "fmt "};
inline constexpr WavLe32Field kFmtSize{16};
inline constexpr WavLe16Field kFormatTag{20};
inline constexpr WavLe16Field kChannels{22};
inline constexpr WavLe32Field kSampleRate{24};
inline constexpr WavLe32Field kByteRate{28};
inline constexpr WavLe16Field kBlockAlign{32};
inline constexpr WavLe16Field kBitsPerSample{34};
inline constexpr WavIdField kDataId{36, "data"};
inline constexpr WavLe32Field kDataSize{40};

// Plain PCM: a 16-byte fmt chunk with format tag 1.
inline constexpr std::uint32_t kPcmFmtSize = 16;
inline constexpr std::uint16_t kPcmFormatTag = 1;

// The RIFF chunk's own id and size field, which its size does not count.
inline constexpr std::size_t kRiffChunkHeaderSize = kWaveId.offset;

}  // namespace wav

inline std::uint16_t readWavField(const std::uint8_t* header, WavLe16Field field) {
  return readLe16(header + field.offset);
}
inline std::uint32_t readWavField(const std::uint8_t* header, WavLe32Field field) {
  return readLe32(header + field.offset);
}
inline void writeWavField(std::uint8_t* header, WavLe16Field field, std::uint16_t value) {
  writeLe16(header + field.offset, value);
}
inline void writeWavField(std::uint8_t* header, WavLe32Field field, std::uint32_t value) {
  writeLe32(header + field.offset, value);
}

// The RIFF size of a file image whose data chunk is followed by `dataChunkBytes` bytes:
// the samples, plus the pad byte where one is written. A buffer counts the pad byte of an
// odd room; a saved file holds no pad byte and counts only its samples.
constexpr std::uint32_t riffSizeFor(std::uint32_t dataChunkBytes) {
  return static_cast<std::uint32_t>(kWavHeaderSize - wav::kRiffChunkHeaderSize) + dataChunkBytes;
}

// What varies from one header to another; the rest follows from these.
struct WavHeaderFields {
  std::uint16_t channels = 0;
  std::uint32_t sampleRate = 0;
  std::uint16_t bitsPerSample = 0;
  std::uint32_t dataSize = 0;
  std::uint32_t riffSize = 0;  // from riffSizeFor

  bool operator==(const WavHeaderFields&) const = default;
};

// Writes all 44 header bytes, byte rate and block align derived from the format.
void writeWavHeader(std::uint8_t* header, const WavHeaderFields& fields);

// The fields of a header exactly as writeWavHeader writes it for a format the program
// makes (1 or 2 channels, 8 or 16 bits, a rate above 0) with the data chunk inside the
// RIFF chunk; nothing for anything else.
std::optional<WavHeaderFields> readWavHeader(const std::uint8_t* header);

}  // namespace wobble
