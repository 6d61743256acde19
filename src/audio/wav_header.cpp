#include "audio/wav_header.h"

#include <array>
#include <cstring>
#include <utility>

namespace wobble {
namespace {

// The fields in file order, to check that they tile the header with no gap or overlap.
constexpr std::array<std::pair<std::size_t, std::size_t>, 13> kLayout{{
    {wav::kRiffId.offset, WavIdField::kWidth},
    {wav::kRiffSize.offset, WavLe32Field::kWidth},
    {wav::kWaveId.offset, WavIdField::kWidth},
    {wav::kFmtId.offset, WavIdField::kWidth},
    {wav::kFmtSize.offset, WavLe32Field::kWidth},
    {wav::kFormatTag.offset, WavLe16Field::kWidth},
    {wav::kChannels.offset, WavLe16Field::kWidth},
    {wav::kSampleRate.offset, WavLe32Field::kWidth},
    {wav::kByteRate.offset, WavLe32Field::kWidth},
    {wav::kBlockAlign.offset, WavLe16Field::kWidth},
    {wav::kBitsPerSample.offset, WavLe16Field::kWidth},
    {wav::kDataId.offset, WavIdField::kWidth},
    {wav::kDataSize.offset, WavLe32Field::kWidth},
}};

constexpr bool fieldsTileTheHeader() {
  std::size_t next = 0;
  for (const auto& [offset, width] : kLayout) {
    if (offset != next) return false;
    next = offset + width;
  }
  return next == kWavHeaderSize;
}
static_assert(fieldsTileTheHeader());
// The fmt chunk's size counts what lies between its size field and the data chunk.
static_assert(wav::kPcmFmtSize == wav::kDataId.offset - wav::kFormatTag.offset);

void writeId(std::uint8_t* header, WavIdField field) {
  std::memcpy(header + field.offset, field.id.data(), WavIdField::kWidth);
}

}  // namespace

void writeWavHeader(std::uint8_t* header, const WavHeaderFields& fields) {
  const std::uint32_t bytesPerSample = fields.bitsPerSample / 8u;
  writeId(header, wav::kRiffId);
  writeWavField(header, wav::kRiffSize, fields.riffSize);
  writeId(header, wav::kWaveId);
  writeId(header, wav::kFmtId);
  writeWavField(header, wav::kFmtSize, wav::kPcmFmtSize);
  writeWavField(header, wav::kFormatTag, wav::kPcmFormatTag);
  writeWavField(header, wav::kChannels, fields.channels);
  writeWavField(header, wav::kSampleRate, fields.sampleRate);
  writeWavField(header, wav::kByteRate, fields.sampleRate * bytesPerSample * fields.channels);
  writeWavField(header, wav::kBlockAlign, static_cast<std::uint16_t>(fields.channels * bytesPerSample));
  writeWavField(header, wav::kBitsPerSample, fields.bitsPerSample);
  writeId(header, wav::kDataId);
  writeWavField(header, wav::kDataSize, fields.dataSize);
}

std::optional<WavHeaderFields> readWavHeader(const std::uint8_t* header) {
  WavHeaderFields fields;
  fields.channels = readWavField(header, wav::kChannels);
  fields.sampleRate = readWavField(header, wav::kSampleRate);
  fields.bitsPerSample = readWavField(header, wav::kBitsPerSample);
  fields.dataSize = readWavField(header, wav::kDataSize);
  fields.riffSize = readWavField(header, wav::kRiffSize);
  const bool programFormat = (fields.channels == 1 || fields.channels == 2) &&
                             (fields.bitsPerSample == 8 || fields.bitsPerSample == 16) && fields.sampleRate > 0;
  // Compared with the room the RIFF size leaves, since riffSizeFor(dataSize) could wrap.
  const bool dataInsideRiff = fields.riffSize >= riffSizeFor(0) && fields.dataSize <= fields.riffSize - riffSizeFor(0);
  if (!programFormat || !dataInsideRiff) return std::nullopt;
  // Everything else is what the writer derives or fixes, so a header is one it wrote
  // exactly when writing its fields again gives the same bytes.
  std::uint8_t rewritten[kWavHeaderSize];
  writeWavHeader(rewritten, fields);
  if (std::memcmp(rewritten, header, kWavHeaderSize) != 0) return std::nullopt;
  return fields;
}

}  // namespace wobble
